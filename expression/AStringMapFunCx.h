// The function registry: a function context that holds named functions in a
// table ordered by their upper-cased names and answers the parser and the
// call node for them.  Every context of ordinary named functions derives from
// it and registers its functions once, in its constructor.
//
// Names match without regard to the case of the ASCII letters; only calls
// written with round brackets are answered.  The argument check appends the
// parse message for a wrong count, inserts the conversions that the declared
// argument types ask for, and lets a resolver settle the result type.
#pragma once

#include "expression/AFunctionContext.h"
#include "expression/ALWFunctionDesc.h"
#include "expression/ExpressionValues.h"
#include "kit/core/err.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class ALayer;

class AStringMapFunCx : public AFunctionContext {
public:
    explicit AStringMapFunCx(ALayer* layer = nullptr);
    ~AStringMapFunCx() override;

    AFunctionContext* FindFunction(const std::string& name, ParseNodeBlock& arguments, std::int32_t callKind,
                                   std::int32_t requestedFlags, void** descriptor, ADataHandler** resultHandler,
                                   std::int32_t* resultType, std::string& message) override;
    void CallFunction(const std::string& name, GeneralValueList& arguments, void* descriptor,
                      AEvaluateContext& context, GeneralValue& result) override;
    // One item of this context's category, its visible functions in table
    // order; the item is added even when every function is hidden.
    void ListFunctions(AObjectBlock& items, std::int32_t requestedFlags) override;
    int ArgumentIsEvaluated(std::int32_t index, void* descriptor) override;
    // Functions with a plain-real body take the compiled evaluation's
    // shortcut for calls on plain reals.
    int HasRealCall(void* descriptor) override;
    bool CallReals(void* descriptor, std::span<const double> arguments, double& result) override;
    // Plug-in functions of reals are called here directly, with the
    // position and the host context of the evaluation, and so are the
    // plain-real bodies that read the evaluation.
    bool CallRealsAt(void* descriptor, std::span<const double> arguments, AEvaluateContext& context,
                     double& result) override;
    // Functions with a body for integers take the shortcut for calls on
    // plain integers and reals.
    int HasIntegerCall(void* descriptor) override;
    bool CallIntegers(void* descriptor, std::span<const double> arguments, AEvaluateContext& context,
                      double& result) override;
    void EnterArguments(const std::string& name, AEvaluateContext& context, void* descriptor,
                        ParseNodeBlock& arguments) override;
    void LeaveArguments(const std::string& name, AEvaluateContext& context, void* descriptor,
                        ParseNodeBlock& arguments) override;

    // Nonzero when the call is accepted; a wrong count appends its message.
    virtual int CheckArguments(const std::string& name, ParseNodeBlock& arguments, std::int32_t requestedFlags,
                               std::string& message, ALWFunctionDesc& function);
    // The three registration forms.  A name registered again replaces the
    // earlier entry.  The last word is both the tag and the hidden flag.
    virtual void RegisterFunctionWithHooks(const char* name, FunctionCallback callback, ArgumentHook enter,
                                           ArgumentHook leave, std::int32_t resultType, std::int32_t required,
                                           std::int32_t optional, const char* const* argumentNames,
                                           const std::int32_t* argumentTypes, ResultTypeResolver resolver,
                                           std::int32_t hidden);
    virtual void RegisterPlugInFunction(const char* name, PIEFunctionFn function, std::int32_t resultType,
                                        std::int32_t required, std::int32_t optional,
                                        const char* const* argumentNames, const std::int32_t* argumentTypes,
                                        std::int32_t hidden);
    virtual void RegisterFunction(const char* name, FunctionCallback callback, std::int32_t resultType,
                                  std::int32_t required, std::int32_t optional, const char* const* argumentNames,
                                  const std::int32_t* argumentTypes, ResultTypeResolver resolver,
                                  std::int32_t hidden);
    virtual ALayer* GetLayer() const { return fLayer; }

    // The entry registered under the name (any letter case), or null.
    ALWFunctionDesc* FunctionNamed(const std::string& name) const;
    std::int32_t FlagsMask() const { return fFlagsMask; }

    // The plain-real body of the call's entry, or null.
    static RealFunction RealBodyOf(void* descriptor) {
        return static_cast<const ALWFunctionDesc*>(descriptor)->RealBody();
    }

protected:
    void SetFlagsMask(std::int32_t mask) { fFlagsMask = mask; }
    // Gives the registered function a plain-real body.
    void SetRealFunction(const char* name, RealFunction body);
    // Gives the registered function a plain-real body that reads the
    // evaluation; the function has no argument hooks and evaluates every
    // argument.
    void SetRealFunctionAt(const char* name, RealAtFunction body);
    // Gives the registered function a body for calls on plain integers and
    // reals whose result is an integer or a real: integers come and go as
    // their exact reals.  The function has no argument hooks and evaluates
    // every argument.
    void SetIntegerFunctionAt(const char* name, RealAtFunction body);

private:
    void Register(const FunctionRegistration& words);
    void CallPlugIn(ALWFunctionDesc& function, GeneralValueList& arguments, AEvaluateContext& context,
                    GeneralValue& result);
    // The plug-in's body with its host context; the result goes to the word.
    static void CallPlugInBody(const ALWFunctionDesc& function, std::int32_t count, const void* const* words,
                               AEvaluateContext& context, void* resultWord);

    ALayer* fLayer;
    std::map<std::string, std::unique_ptr<ALWFunctionDesc>> fTable;
    std::int32_t fFlagsMask = 0;
};

// The name with 'a' to 'z' upper-cased and every other byte kept.
std::string UpperCasedName(const std::string& name);

// Runs a function body in a frame of its own: an error raised inside gives
// the result that `failed` makes (by default "$NaN") and ends there, its
// record left pending for the caller to report.  Memory that ran out is no
// value's failure: it passes on to the command's frames.
template <class Body, class Failed>
void RunInOwnFrame(GeneralValue& result, Body body, Failed failed) {
    kit::CatchFrame(body, [&](const kit::ErrorRecord& record) {
        failed(result);
        return kit::IsOutOfMemory(record) ? kit::FrameEnd::Propagate : kit::FrameEnd::Recover;
    });
}

template <class Body>
void RunInOwnFrame(GeneralValue& result, Body body) {
    RunInOwnFrame(result, body, [](GeneralValue& value) { expr::SetNaN(value); });
}
