// One function registered with a string-map function context: its name,
// body, argument counts and types, and how it is shown in the expression
// editor.  The name and the argument arrays are not copied: built-in contexts
// pass literals and plug-ins texts in their own static data, which outlive
// the registry.
#pragma once

#include "expression/AParseNode.h"
#include "framework/base/AObject.h"
#include "pluginapi/PlugInInterface.h"

#include <cstdint>
#include <memory>

class ADataHandler;
class AEvaluateContext;
class AStringMapFunCx;
class ALWFunctionDesc;

// The body of a built-in function: the evaluation position (x, y), the
// argument values in call order, the entry, the object being evaluated (the
// second word of the context's object key), the function context, the
// evaluation context and the result, which the body assigns.
using FunctionCallback = void (*)(const double* position, GeneralValueList& arguments, ALWFunctionDesc& function,
                                  std::intptr_t object, AStringMapFunCx& functions, AEvaluateContext& context,
                                  GeneralValue& result);
// Decides the result type from the argument nodes.  Mode 0 (the argument
// check) may replace nodes by conversions and answers null to reject the
// call; mode 1 only answers the handler.
using ResultTypeResolver = ADataHandler* (*)(std::int32_t mode, ParseNodeBlock& arguments);
// Runs before or after a call's arguments are evaluated.
using ArgumentHook = void (*)(AEvaluateContext& context, ParseNodeBlock& arguments, AStringMapFunCx& functions);

// The body of a function of plain reals, where it has one: the arguments
// as numbers, the result; false where the call would give anything but a
// plain real (a domain error).  The call of such a function and a compiled
// evaluation's shortcut share it.
using RealFunction = bool (*)(const double* arguments, std::int32_t count, double& result);
// The same for a function that also reads the evaluation: the object, the
// position, the registry's layer.  It raises nothing and answers false
// wherever the call would give anything but a plain real.
using RealAtFunction = bool (*)(AStringMapFunCx& functions, const double* arguments, std::int32_t count,
                                AEvaluateContext& context, double& result);

// The integer that an argument of a body for integers stands for: false
// for a real that is no 32-bit integer.
inline bool ExactInteger(double x, std::int32_t& n) {
    if (!(x >= -2147483648.0 && x <= 2147483647.0) || x != static_cast<double>(static_cast<std::int32_t>(x))) {
        return false;
    }
    n = static_cast<std::int32_t>(x);
    return true;
}

// Argument type bit: the argument is handed over unevaluated, as its node.
inline constexpr std::int32_t kUnevaluatedArgument = 0x8000;

// The words of one registration.
struct FunctionRegistration {
    const char* name = nullptr;
    FunctionCallback callback = nullptr;
    ArgumentHook enter = nullptr;
    ArgumentHook leave = nullptr;
    std::int32_t resultType = 0;
    std::int32_t required = 0;
    std::int32_t optional = 0;  // -1: any number
    const char* const* argumentNames = nullptr;
    const std::int32_t* argumentTypes = nullptr;
    ResultTypeResolver resolver = nullptr;
    PIEFunctionFn plugIn = nullptr;
    std::int32_t hidden = 0;
};

class ALWFunctionDesc : public AObject {
public:
    explicit ALWFunctionDesc(const FunctionRegistration& words);
    ~ALWFunctionDesc() override;

    const char* Name() const { return fName; }
    FunctionCallback Callback() const { return fCallback; }
    PIEFunctionFn PlugInFunction() const { return fPlugIn; }
    ArgumentHook EnterHook() const { return fEnter; }
    ArgumentHook LeaveHook() const { return fLeave; }
    std::int32_t ResultType() const { return fResultType; }
    void SetResultType(std::int32_t type) { fResultType = type; }
    std::int32_t RequiredCount() const { return fRequired; }
    std::int32_t OptionalCount() const { return fOptional; }
    const char* const* ArgumentNames() const { return fArgumentNames; }
    ResultTypeResolver Resolver() const { return fResolver; }
    std::int32_t IsPlugIn() const { return fPlugIn != nullptr ? 1 : 0; }
    std::int32_t Tag() const { return fHidden; }
    std::int32_t IsHidden() const { return fHidden; }
    // The declared type of argument i: past the listed positions of a
    // function with any number of arguments, the last listed type repeats.
    std::int32_t ArgumentType(std::int32_t index) const;
    // The plain-real body, or null.
    RealFunction RealBody() const { return fReal; }
    void SetRealBody(RealFunction body) { fReal = body; }
    // The plain-real body that reads the evaluation, or null.
    RealAtFunction RealAtBody() const { return fRealAt; }
    void SetRealAtBody(RealAtFunction body) { fRealAt = body; }
    // The body of calls with integer arguments or an integer result, of the
    // same form (integers as their exact reals), or null.
    RealAtFunction IntegerAtBody() const { return fIntegerAt; }
    void SetIntegerAtBody(RealAtFunction body) { fIntegerAt = body; }
    // An object owned by the entry; empty after registration.
    AObject* Attachment() const { return fAttachment.get(); }
    void SetAttachment(std::unique_ptr<AObject> attachment) { fAttachment = std::move(attachment); }

private:
    const char* fName;
    FunctionCallback fCallback;
    ArgumentHook fEnter;
    ArgumentHook fLeave;
    std::int32_t fResultType;
    std::int32_t fRequired;
    std::int32_t fOptional;
    const char* const* fArgumentNames;
    const std::int32_t* fArgumentTypes;
    ResultTypeResolver fResolver;
    PIEFunctionFn fPlugIn;
    std::int32_t fHidden;  // also the registration's tag
    RealFunction fReal = nullptr;
    RealAtFunction fRealAt = nullptr;
    RealAtFunction fIntegerAt = nullptr;
    std::unique_ptr<AObject> fAttachment;
};
