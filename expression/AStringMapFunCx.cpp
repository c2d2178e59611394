/*
 * Keeps a table of functions that expressions can call and carries each one from lookup to call.
 * Registration fills the table; FindFunction checks and converts the arguments and hands out the
 * table entry as an opaque descriptor, which the later methods cast back. A whole call goes
 * through EnterArguments, CallFunction and LeaveArguments and ends in a callback or a plug-in.
 * CallReals, CallRealsAt and CallIntegers are shortcuts on plain doubles: they answer false when
 * they cannot give the value, and the caller then makes the whole call.
 */
#include "expression/AStringMapFunCx.h"

#include "expression/AEvaluateContext.h"
#include "expression/AExprListItemInfo.h"
#include "expression/ExpressionValues.h"
#include "expression/XPlugInHost.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

using namespace expr;

// Register stores its keys through this function and FunctionNamed searches through it, so names
// match whatever their case. Only a to z change, whatever the locale; other bytes must match
// exactly.
std::string UpperCasedName(const std::string& name) {
    std::string key = name;
    for (char& c : key) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return key;
}

namespace {

// Wraps the node in the conversion that the declared type asks for.
AParseNode* ConvertedFor(std::int32_t declaredType, AParseNode* node) {
    // The mask drops the low four bits before the type is compared. Booleans share the integer
    // conversion. A node that already yields the wanted handler is returned as it is, and a type
    // that matches none of the cases leaves its argument unconverted.
    switch (declaredType & 0xff0) {
    case kBooleanType:
    case kIntegerType:
        return node->ResultHandler() == IntegerHandler() ? node : new AConvertToInteger(node);
    case kRealType:
        return node->ResultHandler() == RealHandler() ? node : new AConvertToFloat(node);
    default:
        if ((declaredType & 0x40) != 0) {
            return node->ResultHandler() == StringHandler() ? node : new AConvertToString(node);
        }
        return node;
    }
}

std::string CountMessage(const std::string& name, std::int32_t required, std::int32_t found) {
    std::string message = "* Parameters count for '" + name;
    if (required < 0) {
        // The count is widened to 64 bits before it is negated, because the smallest 32-bit value
        // has no positive counterpart in 32 bits. A required count of -3 gives the number 2 here.
        message += "' doesn't match\n  (expecting more than" + std::to_string(-static_cast<std::int64_t>(required) - 1);
    } else {
        message += "' doesn't match\n  (expecting " + std::to_string(required);
    }
    message += " parameter";
    if (required != 1) message += "s";
    message += " but " + std::to_string(found);
    message += found == 1 ? " was found!).\n\n" : " were found!).\n\n";
    return message;
}

// Whether calls of a plug-in function on plain reals may take the compiled
// shortcut: its result is a real and no argument is handed over unevaluated
// (past the listed positions of a function with any number of arguments,
// the last listed type repeats).
bool PlugInTakesReals(const ALWFunctionDesc& function) {
    if (function.IsPlugIn() == 0 || (function.ResultType() & 0xff0) != kRealType) return false;
    // A negative optional count means any number of further arguments, so one position past the
    // required ones is tested as well. With 2 required and -1 optional, positions 0, 1 and 2 are
    // looked at.
    const std::int32_t required = std::max(function.RequiredCount(), 0);
    const std::int32_t listed =
        function.OptionalCount() < 0 ? required + 1 : required + function.OptionalCount();
    for (std::int32_t i = 0; i < listed; ++i) {
        if ((function.ArgumentType(i) & kUnevaluatedArgument) != 0) return false;
    }
    return true;
}

}  // namespace

AStringMapFunCx::AStringMapFunCx(ALayer* layer) : fLayer(layer) {}

AStringMapFunCx::~AStringMapFunCx() = default;

ALWFunctionDesc* AStringMapFunCx::FunctionNamed(const std::string& name) const {
    auto it = fTable.find(UpperCasedName(name));
    return it != fTable.end() ? it->second.get() : nullptr;
}

// Answers null both when the function is not offered here and when its arguments do not fit.
// Flags, call kind or an unknown name leave the message as it was; a wrong count appends to it.
// The descriptor, handler and type are written only on success.
AFunctionContext* AStringMapFunCx::FindFunction(const std::string& name, ParseNodeBlock& arguments,
                                                std::int32_t callKind, std::int32_t requestedFlags,
                                                void** descriptor, ADataHandler** resultHandler,
                                                std::int32_t* resultType, std::string& message) {
    if ((fFlagsMask & requestedFlags) == 0 || callKind != kRoundCall) return nullptr;
    ALWFunctionDesc* function = FunctionNamed(name);
    if (function == nullptr) return nullptr;
    // This has to come before the result type is read, since a resolver may set that type in the
    // entry during the check. It also replaces the argument nodes by their converted forms.
    if (CheckArguments(name, arguments, requestedFlags, message, *function) == 0) return nullptr;
    *descriptor = function;
    ADataHandler* handler = nullptr;
    if (function->ResultType() != 0) {
        handler = ADataHandlerManager::FindByCode(function->ResultType());
    } else if (function->Resolver() != nullptr) {
        // The resolver is asked with 1 here and with 0 in CheckArguments. This branch is reached
        // only while the entry still has no result type.
        handler = function->Resolver()(1, arguments);
    }
    *resultHandler = handler;
    *resultType = handler != nullptr ? handler->TypeCode() : 0;
    return this;
}

int AStringMapFunCx::CheckArguments(const std::string& name, ParseNodeBlock& arguments, std::int32_t,
                                    std::string& message, ALWFunctionDesc& function) {
    const std::int32_t n = arguments.Count();
    const std::int32_t r = function.RequiredCount();
    const std::int32_t o = function.OptionalCount();
    // The sum is formed in 64 bits so that a large optional count cannot overflow. With 1 required
    // and 2 optional, 1 to 3 arguments fit; with a negative optional count there is no upper
    // limit.
    const bool countFits = o < 0 ? n >= r : n >= r && static_cast<std::int64_t>(n) <= static_cast<std::int64_t>(r) + o;
    if (!countFits) {
        message += CountMessage(name, r, n);
        return 0;
    }
    // The resolver sees the arguments as they were parsed, so it runs before the loop wraps them
    // in conversions. When it finds no handler the call is refused, but the loop still runs.
    int accepted = 1;
    if (function.Resolver() != nullptr) {
        if (ADataHandler* handler = function.Resolver()(0, arguments)) {
            function.SetResultType(handler->TypeCode());
        } else {
            accepted = 0;
        }
    }
    for (std::int32_t i = 0; i < n; ++i) {
        AParseNode* node = arguments.At(i);
        // The converted node takes the place of the original in the caller's block. Empty places
        // are skipped.
        if (node != nullptr) arguments.SetAt(i, ConvertedFor(function.ArgumentType(i), node));
    }
    return accepted;
}

int AStringMapFunCx::ArgumentIsEvaluated(std::int32_t index, void* descriptor) {
    const auto* function = static_cast<const ALWFunctionDesc*>(descriptor);
    return (function->ArgumentType(index) & kUnevaluatedArgument) != 0 ? 0 : 1;
}

int AStringMapFunCx::HasRealCall(void* descriptor) {
    const auto& function = *static_cast<const ALWFunctionDesc*>(descriptor);
    // A body that needs no context is preferred over one that takes it. A plug-in without either
    // body still qualifies for the call at the context when its types allow.
    if (function.RealBody() != nullptr) return kRealCall;
    if (function.RealAtBody() != nullptr) return kRealCallAt;
    return PlugInTakesReals(function) ? kRealCallAt : 0;
}

bool AStringMapFunCx::CallReals(void* descriptor, std::span<const double> arguments, double& result) {
    const RealFunction body = RealBodyOf(descriptor);
    return body != nullptr && body(arguments.data(), static_cast<std::int32_t>(arguments.size()), result);
}

int AStringMapFunCx::HasIntegerCall(void* descriptor) {
    return static_cast<const ALWFunctionDesc*>(descriptor)->IntegerAtBody() != nullptr ? 1 : 0;
}

bool AStringMapFunCx::CallIntegers(void* descriptor, std::span<const double> arguments, AEvaluateContext& context,
                                   double& result) {
    // Integer bodies share the signature of the real ones: arguments and result travel as doubles,
    // which hold 32-bit integers exactly.
    const RealAtFunction body = static_cast<const ALWFunctionDesc*>(descriptor)->IntegerAtBody();
    return body != nullptr && body(*this, arguments.data(), static_cast<std::int32_t>(arguments.size()), context, result);
}

bool AStringMapFunCx::CallRealsAt(void* descriptor, std::span<const double> arguments, AEvaluateContext& context,
                                  double& result) {
    const auto& function = *static_cast<const ALWFunctionDesc*>(descriptor);
    // A body set for the function comes first, then the plug-in itself, and whatever is left goes
    // to CallReals, which answers false when there is no body.
    if (const RealAtFunction body = function.RealAtBody()) {
        return body(*this, arguments.data(), static_cast<std::int32_t>(arguments.size()), context, result);
    }
    if (!PlugInTakesReals(function)) return CallReals(descriptor, arguments, result);
    // The argument words address the reals themselves, as they address the
    // payloads of the values on the whole call; the result is the payload.
    constexpr std::size_t kWords = 16;
    // More arguments than this decline the shortcut. The whole call then handles them, because
    // CallPlugIn moves its words to a vector when the stack array is too small.
    if (arguments.size() > kWords) return false;
    const void* words[kWords];
    for (std::size_t i = 0; i < arguments.size(); ++i) words[i] = &arguments[i];
    GeneralValue::Payload payload{};
    try {
        CallPlugInBody(function, static_cast<std::int32_t>(arguments.size()), words, context, &payload);
    } catch (const kit::Failure&) {
        // An error raised through a host callback: the whole call, run
        // again, gives "$NaN" with the error pending, as it always has.
        ERR_Catched();
        ERR_Recover();
        return false;
    }
    // The bytes are a double because PlugInTakesReals has accepted only functions with a real
    // result. Copying them avoids reading the payload through a particular member.
    std::memcpy(&result, &payload, sizeof result);
    return true;
}

void AStringMapFunCx::EnterArguments(const std::string&, AEvaluateContext& context, void* descriptor,
                                     ParseNodeBlock& arguments) {
    // Hooks are optional, and functions registered through RegisterFunction or as plug-ins have
    // none. The hook receives the argument nodes, not their values.
    if (ArgumentHook hook = static_cast<ALWFunctionDesc*>(descriptor)->EnterHook()) hook(context, arguments, *this);
}

void AStringMapFunCx::LeaveArguments(const std::string&, AEvaluateContext& context, void* descriptor,
                                     ParseNodeBlock& arguments) {
    if (ArgumentHook hook = static_cast<ALWFunctionDesc*>(descriptor)->LeaveHook()) hook(context, arguments, *this);
}

void AStringMapFunCx::CallFunction(const std::string&, GeneralValueList& arguments, void* descriptor,
                                   AEvaluateContext& context, GeneralValue& result) {
    auto& function = *static_cast<ALWFunctionDesc*>(descriptor);
    if (function.IsPlugIn() != 0) {
        CallPlugIn(function, arguments, context, result);
        return;
    }
    // The callback gets the position as an array of two doubles, x first. It is a copy, so it
    // keeps its values even if the context is moved during the call.
    const double position[2] = {context.fX, context.fY};
    function.Callback()(position, arguments, function, context.fKey1, *this, context, result);
}

void AStringMapFunCx::CallPlugIn(ALWFunctionDesc& function, GeneralValueList& arguments, AEvaluateContext& context,
                                 GeneralValue& result) {
    // The result gets its type before RawBuffer is asked for the word below, since the plug-in
    // only fills in a payload or a text and never says what type it is.
    if ((function.ResultType() & kStringType) != 0) {
        StringHandler()->MakeDefault(result);
    } else {
        // A plain value of the result type; no mark of an earlier value stays.
        result.SetPlain(function.ResultType() & 0xff0, GeneralValue::Payload{});
    }
    // The argument words on the stack for the usual few arguments.
    constexpr std::size_t kWords = 16;
    const void* few[kWords];
    std::vector<const void*> many;
    const void** words = few;
    if (arguments.size() > kWords) {
        many.resize(arguments.size());
        words = many.data();
    }
    // Each word addresses storage inside the argument list, so the list must stay unchanged until
    // the plug-in returns.
    for (std::size_t i = 0; i < arguments.size(); ++i) words[i] = arguments[i].RawPointer();
    // A string result: a slot where the plug-in stores its own text, which
    // is copied here; the plug-in never writes into a buffer of ours.
    void* resultWord = result.RawBuffer();
    // The destructor hands the word back to the result after the call, and also when an error
    // raised in a callback passes through here. It is declared after the vector and the word, so
    // both still exist when it runs.
    struct GiveBack {
        GeneralValue& result;
        void* word;
        ~GiveBack() { result.SetFromRaw(word); }
    } giveBack{result, resultWord};
    CallPlugInBody(function, static_cast<std::int32_t>(arguments.size()), words, context, resultWord);
}

void AStringMapFunCx::CallPlugInBody(const ALWFunctionDesc& function, std::int32_t count, const void* const* words,
                                     AEvaluateContext& context, void* resultWord) {
    // The host context of the call, its words set one by one: its message
    // is empty, as every callback leaves it, and what follows the
    // message's end is never read, so it is not cleared (the 512 bytes
    // cleared on every call cost as much as the call itself).
    APIEHostContext host;
    host.callback = XPlugInHost::CurrentHostCallback();
    host.layer = nullptr;
    for (intptr_t& word : host.reserved) word = 0;
    host.document = nullptr;
    host.message[0] = '\0';
    host.ownerCommand = nullptr;
    ALayer* layer = context.GetLayer();
    // Without a layer the document stays null, even if the context has one. With a layer the
    // installed host decides which document it is, and the context's own document is used only
    // when no host is installed.
    if (layer != nullptr) {
        XPlugInHost* installed = XPlugInHost::Installed();
        host.document = installed != nullptr ? installed->DocumentOfLayer(layer) : context.GetDocument();
    }
    // The plug-in takes the position by address. These locals keep it from being handed addresses
    // inside the context.
    const double x = context.fX;
    const double y = context.fY;
    function.PlugInFunction()(&x, &y, count, words, &host, resultWord);
}

void AStringMapFunCx::ListFunctions(AObjectBlock& items, std::int32_t requestedFlags) {
    // With an empty table or no matching flag nothing is added, not even the category. If all the
    // functions are hidden, the category is still added, without rows.
    if ((fFlagsMask & requestedFlags) == 0 || fTable.empty()) return;
    std::string category;
    CategoryName(category);
    auto* item = new AExprListItemInfo(category, 0);
    for (const auto& [key, function] : fTable) {
        if (function->IsHidden() != 0) continue;
        item->Names().InsertAt(function->Name());
        // Builds a row such as "Substring(String, From, Count)". Only required arguments are
        // named, so optional ones do not show, and a function whose required count is zero or
        // negative gets empty brackets. A null in the name list ends it early.
        std::string row = std::string(function->Name()) + "(";
        const char* const* names = function->ArgumentNames();
        for (std::int32_t i = 0; names != nullptr && i < function->RequiredCount() && names[i] != nullptr; ++i) {
            if (i > 0) row += ", ";
            row += names[i];
        }
        row += ")";
        item->Rows().InsertAt(row);
    }
    items.InsertAt(item);
}

void AStringMapFunCx::SetRealFunction(const char* name, RealFunction body) {
    // The function must have been registered before. An unknown name stops a build with assertions
    // and is ignored in one without.
    ALWFunctionDesc* function = FunctionNamed(name);
    assert(function != nullptr);
    if (function != nullptr) function->SetRealBody(body);
}

namespace {

// The entry of a body that reads the evaluation: no argument hooks, no
// plug-in, every argument evaluated.
ALWFunctionDesc* PlainEntry(AStringMapFunCx& functions, const char* name) {
    // The shortcuts hand over finished numbers and run no hooks, so a function that depends on
    // hooks or on unevaluated arguments would behave differently through them. These conditions
    // are only asserted: without assertions the entry is returned whatever it is like.
    ALWFunctionDesc* function = functions.FunctionNamed(name);
    assert(function != nullptr);
    if (function == nullptr) return nullptr;
    assert(function->EnterHook() == nullptr && function->LeaveHook() == nullptr);
    assert(function->IsPlugIn() == 0);
    // Negative counts are taken as 0, so that the -1 of an open-ended function does not shorten
    // the check of its required arguments.
    for (std::int32_t i = 0; i < std::max(function->RequiredCount(), 0) + std::max(function->OptionalCount(), 0); ++i) {
        assert((function->ArgumentType(i) & kUnevaluatedArgument) == 0);
    }
    return function;
}

}  // namespace

void AStringMapFunCx::SetRealFunctionAt(const char* name, RealAtFunction body) {
    if (ALWFunctionDesc* function = PlainEntry(*this, name)) function->SetRealAtBody(body);
}

void AStringMapFunCx::SetIntegerFunctionAt(const char* name, RealAtFunction body) {
    ALWFunctionDesc* function = PlainEntry(*this, name);
    if (function == nullptr) return;
    // An integer body may also serve a function with a real result, but no other result type.
    assert(function->ResultType() == kIntegerType || function->ResultType() == kRealType);
    function->SetIntegerAtBody(body);
}

void AStringMapFunCx::Register(const FunctionRegistration& words) {
    assert(words.name != nullptr);
    // Registering a name again, in whatever case, replaces the entry and destroys the earlier one.
    // Bodies set on it are lost, and descriptors that FindFunction handed out for it must not be
    // used any more.
    fTable[UpperCasedName(words.name)] = std::make_unique<ALWFunctionDesc>(words);
}

void AStringMapFunCx::RegisterFunctionWithHooks(const char* name, FunctionCallback callback, ArgumentHook enter,
                                                ArgumentHook leave, std::int32_t resultType, std::int32_t required,
                                                std::int32_t optional, const char* const* argumentNames,
                                                const std::int32_t* argumentTypes, ResultTypeResolver resolver,
                                                std::int32_t hidden) {
    // The words are matched by position, so their order must follow the fields of
    // FunctionRegistration. The null before hidden is the place of the plug-in function, which a
    // function with a callback does not have.
    Register({name, callback, enter, leave, resultType, required, optional, argumentNames, argumentTypes, resolver,
              nullptr, hidden});
}

void AStringMapFunCx::RegisterPlugInFunction(const char* name, PIEFunctionFn function, std::int32_t resultType,
                                             std::int32_t required, std::int32_t optional,
                                             const char* const* argumentNames, const std::int32_t* argumentTypes,
                                             std::int32_t hidden) {
    // A plug-in has no callback, hooks or resolver, so its result type has to be given here.
    Register({name, nullptr, nullptr, nullptr, resultType, required, optional, argumentNames, argumentTypes, nullptr,
              function, hidden});
}

void AStringMapFunCx::RegisterFunction(const char* name, FunctionCallback callback, std::int32_t resultType,
                                       std::int32_t required, std::int32_t optional,
                                       const char* const* argumentNames, const std::int32_t* argumentTypes,
                                       ResultTypeResolver resolver, std::int32_t hidden) {
    // The qualified name calls this class's version directly, even if a derived class were to
    // override it.
    AStringMapFunCx::RegisterFunctionWithHooks(name, callback, nullptr, nullptr, resultType, required, optional,
                                               argumentNames, argumentTypes, resolver, hidden);
}
