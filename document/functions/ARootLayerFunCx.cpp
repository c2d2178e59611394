/*
 * Resolves names of the root's sub-layers while an expression is parsed and yields their
 * parameters when it is evaluated. FindFunction makes a descriptor record for a layer or a
 * numbered family; called again with that descriptor, it passes to FindSuffix, which chooses a
 * parameter for each member. During evaluation PrepareSuffix stores the chosen member in the
 * record and the next CallFunction uses it up. A single layer can also be evaluated by the direct
 * calls, without a reference. Records live until ReleaseDescriptor deletes them.
 */
#include "document/functions/ARootLayerFunCx.h"

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/functions/ALayerParamHandler.h"
#include "expression/AStringMapFunCx.h"
#include "framework/base/ADataHandler.h"

namespace {

// The value type of the layer's parameter (kind mask, index); real without one.
std::int32_t ParameterType(ALayer* layer, std::int32_t mask, std::int32_t index) {
    // The count is tested before the handler is asked for, so an index past the end gives real
    // instead of an invalid request.
    ADataHandler* handler = layer->CountParameters(mask) > index ? layer->GetParameterHandler(mask, index) : nullptr;
    return handler != nullptr ? handler->GetBaseTypeCode() : valuetype::kReal;
}

// Whether two names are equal once 'a' to 'z' are upper-cased.
bool SameNameUpperCased(const std::string& a, const std::string& b) {
    // Equal lengths also keep b[i] within range in the loop below.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// Gives null for a layer without layer parameters.
AExpression* FirstLayerParameter(ALayer* layer) {
    return layer->CountParameters(ALayer::kLayerParameters) >= 1
               ? layer->GetParameterExpression(ALayer::kLayerParameters, 0)
               : nullptr;
}

}  // namespace

ARootLayerFunCx::ARootLayerFunCx(ALayer* root) : fRoot(root) {}

ARootLayerFunCx::~ARootLayerFunCx() = default;

ALayer* ARootLayerFunCx::SubLayerNamed(const std::string& name) const {
    // One pass, comparing in place: names are looked up for every parse of
    // every expression, and a chain of a thousand layers names them all.
    for (std::int32_t i = 0, count = fRoot->CountSubLayers(); i < count; ++i) {
        ALayer* layer = fRoot->GetSubLayer(i);
        if (SameNameUpperCased(layer->GetName(), name)) return layer;
    }
    return nullptr;
}

// An empty qualifier stands for the root itself. Null tells the caller that no direct sub-layer
// has the name.
XFunctionAware* ARootLayerFunCx::ResolvePrefix(void**, const std::string& qualifier) {
    if (qualifier.empty()) return fRoot->FunctionAware();
    ALayer* layer = SubLayerNamed(qualifier);
    return layer != nullptr ? layer->FunctionAware() : nullptr;
}

AFunctionContext* ARootLayerFunCx::FindFunction(const std::string& name, ParseNodeBlock& arguments,
                                                std::int32_t callKind, std::int32_t requestedFlags,
                                                void** descriptor, ADataHandler** resultHandler,
                                                std::int32_t* resultType, std::string& message) {
    if (fRoot->CountSubLayers() == 0) return nullptr;
    // The descriptor arrives as an untyped pointer, perhaps from another context. Only one found
    // in the set may be cast to this record type.
    if (*descriptor != nullptr && fDescriptors.contains(*descriptor)) {
        auto& record = *static_cast<ARootLayerFunCxInfoRecord*>(*descriptor);
        // A suffix after a call that named one layer names nothing.
        if (record.kind == 0) return nullptr;
        return FindSuffix(record, name, callKind, requestedFlags, resultHandler, resultType, message);
    }

    auto record = std::make_unique<ARootLayerFunCxInfoRecord>();
    std::int32_t type = valuetype::kReal;
    if (callKind == kSquareCall) {
        record->kind = 1;
        const std::string wanted = UpperCasedName(name);
        ALayer* last = nullptr;
        for (std::int32_t i = 0, count = fRoot->CountSubLayers(); i < count; ++i) {
            ALayer* layer = fRoot->GetSubLayer(i);
            long number = 0;
            // Both names are upper-cased first, so Well[3] also finds a layer named WELL3, under
            // number 3.
            if (!ALayerFunCx::FamilyNumber(wanted, UpperCasedName(layer->GetName()), number)) continue;
            auto member = std::make_unique<ARootLayerFunCxLayerInfoRecord>();
            member->layer = layer;
            // If two layers give the same number, the later one in sub-layer order replaces the
            // earlier.
            record->members[number] = std::move(member);
            last = layer;
        }
        if (last == nullptr) return nullptr;
        // The family has one result type, taken from the first parameter of the last matching
        // layer in sub-layer order.
        type = ParameterType(last, ALayer::kAllParameters, 0);
    } else {
        ALayer* layer = SubLayerNamed(name);
        // A layer that is no value source is treated like an unknown name: null, with no message.
        if (layer == nullptr || layer->GetLayerInfoConst().IsValueSource() == 0) return nullptr;
        // A position is exactly two arguments. Any other count adds a message, and the unfinished
        // record is freed on return.
        if (callKind == kRoundCall && arguments.Count() != 2) {
            message += ALayerFunCx::PositionMessage(name, arguments.Count());
            return nullptr;
        }
        record->layer = layer;
        // Scattered data counts as real, whatever type its first parameter has.
        type = layer->GetLayerInfoConst().Kind().scatteredData
                   ? valuetype::kReal
                   : ParameterType(layer, ALayer::kAllParameters, 0);
        // Both flags are fixed here so that HasRealCall and HasResolvedCall can choose the
        // evaluation path from the descriptor alone.
        record->atPosition = callKind == kRoundCall;
        record->real = type == valuetype::kReal;
    }
    *descriptor = record.get();
    // The set holds plain pointers, so from here on ReleaseDescriptor has to delete the record.
    // The descriptor is stored first because release empties the unique_ptr.
    fDescriptors.insert(record.release());
    *resultHandler = ALayerParamHandler::Instance();
    *resultType = type;
    return this;
}

// Works on every member of the family, since the number in the first brackets is known only at
// evaluation.
AFunctionContext* ARootLayerFunCx::FindSuffix(ARootLayerFunCxInfoRecord& record, const std::string& name,
                                              std::int32_t callKind, std::int32_t requestedFlags,
                                              ADataHandler** resultHandler, std::int32_t* resultType,
                                              std::string& message) {
    // Layer parameters are always searched, and the requested flags can add other kinds.
    const std::int32_t mask = requestedFlags | ALayer::kLayerParameters;
    const std::string wanted = UpperCasedName(name);
    bool found = false;
    std::int32_t type = valuetype::kReal;
    for (auto& [number, member] : record.members) {
        ALayer* layer = member->layer;
        // Clears what an earlier suffix lookup on the same descriptor may have left.
        member->parameters.clear();
        member->parameter = nullptr;
        if (callKind == kSquareCall) {
            member->kind = 1;
            // For a form such as Well[3].Top[2] each member collects its own numbered parameters;
            // CallFunction picks among them by the second number.
            ALayerFunCx::CollectFamily(layer, name, ALayer::kLayerParameters, member->parameters, type);
            if (!member->parameters.empty()) found = true;
            continue;
        }
        member->kind = 0;
        const std::int32_t count = layer->CountParameters(mask);
        std::int32_t index = -1;
        for (std::int32_t i = 0; i < count && index < 0; ++i) {
            std::string parameterName;
            layer->GetParameterName(parameterName, mask, i);
            if (UpperCasedName(parameterName) == wanted) index = i;
        }
        // One member with the name is enough. If Well2 has "Top" and Well1 does not, the lookup
        // succeeds and Well1 uses its parameter 0.
        if (index >= 0) {
            found = true;
        } else {
            index = 0;
        }
        // A member without any parameter under the mask keeps null here, and CallFunction then
        // tries its first layer parameter.
        if (index < count) member->parameter = layer->GetParameterExpression(mask, index);
        // Each member overwrites the type, so the one with the highest number decides, the map
        // being ordered by number.
        type = ParameterType(layer, mask, index);
    }
    if (!found) {
        message += "* Unknown parameter \"" + name + ".\" !\n";
        return nullptr;
    }
    *resultHandler = ALayerParamHandler::Instance();
    *resultType = type;
    return this;
}

void ARootLayerFunCx::PrepareSuffix(const std::string&, GeneralValueList& arguments, void** descriptor,
                                    AEvaluateContext& context) {
    auto& record = *static_cast<ARootLayerFunCxInfoRecord*>(*descriptor);
    if (record.kind != 1) return;
    // These are the arguments of the first brackets. They are gone when CallFunction gets those of
    // the suffix, so the choice is kept in the record.
    const auto member = record.members.find(ALayerFunCx::FirstArgument(arguments));
    if (member == record.members.end()) {
        record.selection = nullptr;
        record.noMemberSelected = true;
        return;
    }
    record.selection = member->second.get();
    record.noMemberSelected = false;
    // The context moves to the chosen member's layer.
    context.SetLayer(member->second->layer);
}

void ARootLayerFunCx::CallFunction(const std::string&, GeneralValueList& arguments, void* descriptor,
                                   AEvaluateContext& context, GeneralValue& result) {
    auto& record = *static_cast<ARootLayerFunCxInfoRecord*>(descriptor);
    if (record.kind == 0) {
        ALayerParamHandler::MakeReference(result, record.layer, FirstLayerParameter(record.layer));
        // Only a call with a position has two arguments: the value there.
        if (arguments.size() == 2) {
            // The copy is needed because result is about to be overwritten while the reference is
            // still read.
            const GeneralValue reference = result;
            ALayerParamHandler::ResolveAtArguments(result, reference, context, arguments);
        }
        return;
    }
    // The mark serves one call only. It is cleared before returning so that it cannot affect the
    // next evaluation of this record.
    if (record.noMemberSelected) {
        record.noMemberSelected = false;
        result.SetSpecial(valuetype::kNA);
        return;
    }
    if (ARootLayerFunCxLayerInfoRecord* member = record.selection) {
        // Cleared for the same reason: a later call must get its own choice from PrepareSuffix.
        record.selection = nullptr;
        AExpression* parameter = member->parameter;
        if (member->kind == 1) {
            // Here the arguments are those of the suffix's brackets. A number the member lacks
            // gives null and so the first layer parameter below.
            const auto found = member->parameters.find(ALayerFunCx::FirstArgument(arguments));
            parameter = found != member->parameters.end() ? found->second : nullptr;
        }
        if (parameter == nullptr) parameter = FirstLayerParameter(member->layer);
        ALayerParamHandler::MakeReference(result, member->layer, parameter);
        return;
    }
    // No suffix was prepared, so the arguments hold the family number itself.
    const auto member = record.members.find(ALayerFunCx::FirstArgument(arguments));
    if (member == record.members.end()) {
        // An unknown number gives a reference without layer or parameter, whereas the suffixed
        // form gives N/A.
        ALayerParamHandler::MakeReference(result, nullptr, nullptr);
        return;
    }
    ALayerParamHandler::MakeReference(result, member->second->layer, FirstLayerParameter(member->second->layer));
}

// A family is excluded because its layer depends on an argument, and other types because the
// direct call returns a double.
int ARootLayerFunCx::HasRealCall(void* descriptor) {
    const auto& record = *static_cast<const ARootLayerFunCxInfoRecord*>(descriptor);
    return record.kind == 0 && record.atPosition && record.real ? kRealCallAt : 0;
}

// Excludes calls with a position, so a descriptor never offers both direct paths.
int ARootLayerFunCx::HasResolvedCall(void* descriptor) {
    const auto& record = *static_cast<const ARootLayerFunCxInfoRecord*>(descriptor);
    return record.kind == 0 && !record.atPosition ? 1 : 0;
}

bool ARootLayerFunCx::CallRealsAt(void* descriptor, std::span<const double> arguments, AEvaluateContext& context,
                                  double& result) {
    const auto& record = *static_cast<const ARootLayerFunCxInfoRecord*>(descriptor);
    // False reports that no value was produced.
    if (arguments.size() != 2) return false;
    return ALayerParamHandler::ResolveRealAt(record.layer, FirstLayerParameter(record.layer), context, arguments[0],
                                             arguments[1], result);
}

bool ARootLayerFunCx::CallResolved(void* descriptor, AEvaluateContext& context, GeneralValue& result) {
    const auto& record = *static_cast<const ARootLayerFunCxInfoRecord*>(descriptor);
    ALayerParamHandler::ResolveParameter(result, record.layer, FirstLayerParameter(record.layer), context);
    return true;
}

bool ARootLayerFunCx::CallResolvedConstant(void* descriptor, AEvaluateContext& context, double& result) {
    const auto& record = *static_cast<const ARootLayerFunCxInfoRecord*>(descriptor);
    return ALayerParamHandler::ConstantParameter(record.layer, FirstLayerParameter(record.layer), context, result);
}

void ARootLayerFunCx::ReleaseDescriptor(void** descriptor) {
    // Erased before the delete, so the set never holds the address of a freed record that
    // FindFunction would accept.
    fDescriptors.erase(*descriptor);
    delete static_cast<ARootLayerFunCxInfoRecord*>(*descriptor);
    *descriptor = nullptr;
}

// A family matches every item, as it is not tied to one layer; a single layer matches only itself.
int ARootLayerFunCx::DescriptorMatches(void* item, void* descriptor) {
    const auto& record = *static_cast<ARootLayerFunCxInfoRecord*>(descriptor);
    return record.kind == 1 || item == record.layer ? 1 : 0;
}
