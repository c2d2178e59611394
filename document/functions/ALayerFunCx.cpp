/*
 * Lets the expression language use a layer's parameters by name. FindFunction turns a name into a
 * descriptor holding one parameter or a numbered family, and CallFunction turns that descriptor
 * into a reference which ALayerParamHandler evaluates. The real and resolved calls go round the
 * reference, for descriptors that HasRealCall or HasResolvedCall answered for. A descriptor lives
 * until ReleaseDescriptor and points to expressions it does not own. On a rename, NameOccursAt
 * records in bits which side of a dot is affected, and ReplaceNameInText edits the text by those
 * bits.
 */
#include "document/functions/ALayerFunCx.h"

#include "document/layers/ALayer.h"
#include "document/functions/ALayerParamHandler.h"
#include "expression/AStringMapFunCx.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "kit/core/err.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

namespace {

constexpr std::int32_t kRename = 1;        // state bit: names followed by "."
constexpr std::int32_t kRenameAfterDot = 2;  // state bit: names after a "."

// A parameter without a handler counts as real.
std::int32_t ValueTypeOf(ADataHandler* handler) {
    return handler != nullptr ? handler->GetBaseTypeCode() : valuetype::kReal;
}

}  // namespace

ALayerFunCx::ALayerFunCx(ALayer* layer) : fLayer(layer) {}

ALayerFunCx::~ALayerFunCx() = default;

// Reads the number after the name and then writes it back to compare. With the name "K", "K10"
// gives 10, but "K02" is refused because 2 is written "K2"; a blank or a plus sign before the
// digits and text after them fail the same way. `number` is left alone on failure.
bool ALayerFunCx::FamilyNumber(const std::string& name, const std::string& candidate, long& number) {
    if (candidate.size() <= name.size() || candidate.compare(0, name.size(), name) != 0) return false;
    const char* rest = candidate.c_str() + name.size();
    char* end = nullptr;
    errno = 0;
    const long read = std::strtol(rest, &end, 10);
    if (end == rest || errno == ERANGE) return false;
    if (name + std::to_string(read) != candidate) return false;
    number = read;
    return true;
}

// Names are upper-cased on both sides, so K[2] also finds a parameter "k2". `resultType` keeps the
// caller's value when no member is found.
void ALayerFunCx::CollectFamily(ALayer* layer, const std::string& name, std::int32_t mask, Family& family,
                                std::int32_t& resultType) {
    const std::string wanted = UpperCasedName(name);
    const std::int32_t count = layer->CountParameters(mask);
    for (std::int32_t i = 0; i < count; ++i) {
        std::string parameterName;
        layer->GetParameterName(parameterName, mask, i);
        long number = 0;
        if (!FamilyNumber(wanted, UpperCasedName(parameterName), number)) continue;
        family[number] = layer->GetParameterExpression(mask, i);
        resultType = ValueTypeOf(layer->GetParameterHandler(mask, i));
    }
}

std::string ALayerFunCx::PositionMessage(const std::string& name, std::int32_t count) {
    return "* To evaluate '" + name + "' at certain position, specify " + name + "(X,Y).  (" +
           std::to_string(count) + " parameter(s) were found!).\n\n";
}

// Integers and truths are read directly; another type goes through its handler without a context.
// What does not convert to an integer counts as 0, the same as no argument.
long ALayerFunCx::FirstArgument(const GeneralValueList& arguments) {
    if (arguments.empty()) return 0;
    const GeneralValue& value = arguments.front();
    if (value.Type() == valuetype::kInteger || value.Type() == valuetype::kBoolean) return value.IntegerValue();
    GeneralValue converted;
    ADataHandlerManager::FindByCode(value.TypeCode())->ToInteger(value, converted, nullptr, 0);
    return converted.Type() == valuetype::kInteger ? converted.IntegerValue() : 0;
}

AFunctionContext* ALayerFunCx::FindFunction(const std::string& name, ParseNodeBlock& arguments,
                                            std::int32_t callKind, std::int32_t requestedFlags, void** descriptor,
                                            ADataHandler** resultHandler, std::int32_t* resultType,
                                            std::string& message) {
    if (fLayer == nullptr) return nullptr;
    if (name.empty()) {
        message += "* Don't understand \"" + fLayer->GetName() + ".\" !\n";
        return nullptr;
    }
    // The indices below count within this mask, so the name, the expression and the handler must
    // be asked for with the same mask; another one could pick a different parameter.
    const std::int32_t mask = requestedFlags | ALayer::kLayerParameters;
    const std::int32_t count = fLayer->CountParameters(mask);
    if (count == 0) return nullptr;

    // The unique_ptr frees the record on the early returns below; ownership leaves it only when
    // the call has been accepted.
    auto record = std::make_unique<ALayerFunCxInfoRecord>();
    std::int32_t type = valuetype::kReal;
    if (callKind == kSquareCall) {
        record->kind = 1;
        CollectFamily(fLayer, name, mask, record->family, type);
        if (record->family.empty()) return nullptr;
    } else {
        const std::string wanted = UpperCasedName(name);
        std::int32_t found = -1;
        // The first parameter whose name matches without regard to case wins.
        for (std::int32_t i = 0; i < count && found < 0; ++i) {
            std::string parameterName;
            fLayer->GetParameterName(parameterName, mask, i);
            if (UpperCasedName(parameterName) == wanted) found = i;
        }
        if (found < 0) return nullptr;
        record->parameter = fLayer->GetParameterExpression(mask, found);
        type = ValueTypeOf(fLayer->GetParameterHandler(mask, found));
        record->real = type == valuetype::kReal;
        record->atPosition = callKind == kRoundCall;
        if (callKind == kRoundCall) {
            // Round brackets on a parameter always mean a position. Head(1) is refused with a
            // message that ends in "(1 parameter(s) were found!)", the number being the count of
            // arguments given.
            if (arguments.Count() != 2) {
                message += PositionMessage(name, arguments.Count());
                return nullptr;
            }
            // The two arguments are a position.
            for (std::int32_t i = 0; i < 2; ++i) {
                AParseNode* node = arguments.At(i);
                // Arguments not already handled as reals are wrapped in a conversion, so that both
                // coordinates arrive as reals.
                if (node->ResultHandler() != expr::RealHandler()) arguments.SetAt(i, new AConvertToFloat(node));
            }
        }
    }
    *descriptor = record.release();
    *resultHandler = ALayerParamHandler::Instance();
    *resultType = type;
    // The outputs are written on success alone. The handler is that of references, as this is what
    // CallFunction gives, while the type is that of the parameter's value.
    return this;
}

void ALayerFunCx::CallFunction(const std::string&, GeneralValueList& arguments, void* descriptor,
                               AEvaluateContext& context, GeneralValue& result) {
    auto* record = static_cast<ALayerFunCxInfoRecord*>(descriptor);
    AExpression* parameter = record->parameter;
    if (record->kind == 1) {
        // A number without a member leaves the expression null: K[7] without a K7 gives a
        // reference naming just the layer, which the handler resolves to the layer's first layer
        // parameter.
        const auto member = record->family.find(FirstArgument(arguments));
        parameter = member != record->family.end() ? member->second : nullptr;
    }
    ALayerParamHandler::MakeReference(result, fLayer, parameter);
    // Only a call with a position has two arguments: the value there.
    if (record->kind == 0 && arguments.size() == 2) {
        // The copy is needed because `result` is both the reference to read and the place for the
        // value.
        const GeneralValue reference = result;
        ALayerParamHandler::ResolveAtArguments(result, reference, context, arguments);
    }
}

// The shortcut needs a single parameter, a position and a real type, all noted by FindFunction.
// The value is still checked when evaluated, so CallRealsAt may answer false even then.
int ALayerFunCx::HasRealCall(void* descriptor) {
    const auto* record = static_cast<const ALayerFunCxInfoRecord*>(descriptor);
    return record->kind == 0 && record->atPosition && record->real ? kRealCallAt : 0;
}

// A name alone qualifies; a family does not, because its member is known only once the argument is
// evaluated.
int ALayerFunCx::HasResolvedCall(void* descriptor) {
    const auto* record = static_cast<const ALayerFunCxInfoRecord*>(descriptor);
    return record->kind == 0 && !record->atPosition ? 1 : 0;
}

bool ALayerFunCx::CallRealsAt(void* descriptor, std::span<const double> arguments, AEvaluateContext& context,
                              double& result) {
    const auto* record = static_cast<const ALayerFunCxInfoRecord*>(descriptor);
    if (arguments.size() != 2) return false;
    return ALayerParamHandler::ResolveRealAt(fLayer, record->parameter, context, arguments[0], arguments[1], result);
}

bool ALayerFunCx::CallResolved(void* descriptor, AEvaluateContext& context, GeneralValue& result) {
    const auto* record = static_cast<const ALayerFunCxInfoRecord*>(descriptor);
    ALayerParamHandler::ResolveParameter(result, fLayer, record->parameter, context);
    return true;
}

bool ALayerFunCx::CallResolvedConstant(void* descriptor, AEvaluateContext& context, double& result) {
    const auto* record = static_cast<const ALayerFunCxInfoRecord*>(descriptor);
    return ALayerParamHandler::ConstantParameter(fLayer, record->parameter, context, result);
}

void ALayerFunCx::ReleaseDescriptor(void** descriptor) {
    delete static_cast<ALayerFunCxInfoRecord*>(*descriptor);
    *descriptor = nullptr;
}

// A family matches whatever item is asked about, since its members are not compared. A single
// parameter matches its own expression or the layer.
int ALayerFunCx::DescriptorMatches(void* item, void* descriptor) {
    auto* record = static_cast<ALayerFunCxInfoRecord*>(descriptor);
    if (record->kind == 1) return 1;
    if (item == record->parameter) return 1;
    // The layer's name qualifies the call ("Well.Head") or names its first
    // parameter; NameOccursAt tells where it is written.
    return item == fLayer ? 1 : 0;
}

// Tells whether a rename touches this call and, for dotted names, which side of the dot. The base
// class is asked for the name together with its dot, so that the same word on the other side is
// not taken for it.
int ALayerFunCx::NameOccursAt(const std::string& text, const std::string& oldName, const std::string& newName,
                              std::int32_t start, std::int32_t length, void* item, void* descriptor,
                              std::intptr_t* renameState) {
    std::string first;
    const bool hasFirst = fLayer->CountParameters(ALayer::kAllParameters) > 0;
    if (hasFirst) fLayer->GetParameterName(first, ALayer::kAllParameters, 0);
    const std::string layerName = fLayer->GetName();
    std::string range;
    // substr throws when the start lies past the end, and a negative length would turn into a huge
    // unsigned one; both are kept out here.
    if (start >= 0 && static_cast<std::size_t>(start) <= text.size()) {
        range = text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(std::max(length, 0)));
    }
    const bool hasDot = range.find('.') != std::string::npos;
    const std::string upperLayer = UpperCasedName(layerName);
    auto base = [&](const std::string& o, const std::string& n) {
        return AFunctionContext::NameOccursAt(text, o, n, start, length, item, descriptor, renameState);
    };
    // Layer and first parameter share a name, so "Well.Well" changes on both sides when the layer
    // is renamed. If both places are found, the state is 1 + 2 = 3.
    if (item == fLayer && hasFirst && UpperCasedName(first) == upperLayer &&
        UpperCasedName(range) == upperLayer + "." + upperLayer) {
        // The bits are gathered apart from `*renameState`, because the base calls are handed that
        // same pointer.
        std::intptr_t state = 0;
        if (base(oldName + ".", newName + ".") != 0) state |= kRename;
        if (base("." + oldName, "." + newName) != 0) state |= kRenameAfterDot;
        *renameState = state;
        return state != 0 ? 1 : 0;
    }
    // With "Well.Head", renaming the layer Well finds "Well." and sets kRename, while renaming its
    // first parameter Head finds ".Head" and sets kRenameAfterDot.
    if (hasDot && (item == fLayer ||
                   (hasFirst && item == fLayer->GetParameterExpression(ALayer::kAllParameters, 0) &&
                    UpperCasedName(oldName) == UpperCasedName(first)))) {
        std::intptr_t state = 0;
        if (base("." + oldName, "." + newName) != 0) state |= kRenameAfterDot;
        // The renamed layer as the qualifier.
        if (item == fLayer && UpperCasedName(range).starts_with(UpperCasedName(oldName) + ".") &&
            base(oldName + ".", newName + ".") != 0) {
            state |= kRename;
        }
        *renameState |= state;
        return state != 0 ? 1 : 0;
    }
    // Unqualified, the layer's name can only be its first parameter's.
    if (item == fLayer && !(hasFirst && first == layerName)) return 0;
    return base(oldName, newName);
}

// Carries out what NameOccursAt recorded; state 0 is the plain, undotted replacement. With state
// 3, renaming Well to Bore turns "Well.Well" first into "Well.Bore" and then into "Bore.Bore". The
// answer is non-zero if either replacement reported one.
int ALayerFunCx::ReplaceNameInText(std::string& text, const std::string& oldName, const std::string& newName,
                                   std::int32_t start, std::int32_t length, std::intptr_t renameState) {
    if (renameState == 0) return AFunctionContext::ReplaceNameInText(text, oldName, newName, start, length, 0);
    int replaced = 0;
    // The later place first, so that the earlier one keeps its position.
    if ((renameState & kRenameAfterDot) != 0) {
        replaced |= AFunctionContext::ReplaceNameInText(text, "." + oldName, "." + newName, start, length, 0);
    }
    if ((renameState & kRename) != 0) {
        replaced |= AFunctionContext::ReplaceNameInText(text, oldName + ".", newName + ".", start, length, 0);
    }
    return replaced;
}
