// The common base of the objects that know names for the expression language:
// function registries, global variables, layer parameters, the layers of a
// project.  The parser resolves names through these operations, and the call
// node evaluates calls and renames names through them.  Every operation has a
// neutral default: a context that replaces none of them never answers a name.
//
// The descriptor is a word that only the answering context interprets (the
// registry keeps its function entry there); the call node keeps it and hands
// it back.
#pragma once

#include "expression/AParseNode.h"
#include "framework/base/AObject.h"
#include "framework/base/AObjectBlock.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class ADataHandler;
class AEvaluateContext;
class XFunctionAware;

class AFunctionContext : public AObject {
public:
    // How a name was written: alone, with "(", or with "[".
    enum CallKind : std::int32_t { kBareName = 0, kRoundCall = 1, kSquareCall = 2 };

    // Fields of the evaluation context that a stand-alone name may stand for
    // (DirectField).
    enum ContextField : std::int32_t {
        kNoField = 0,
        kFieldX,          // fX, a real
        kFieldY,          // fY, a real
        kFieldKey0,       // fKey0, an integer
        kFieldObject,     // fKey1's low 32 bits, an integer
        kFieldMode,       // fMode, an integer
    };

    AFunctionContext() = default;
    ~AFunctionContext() override;

    // The owner that the qualifier (the text before a ".") names, or null.
    virtual XFunctionAware* ResolvePrefix(void** descriptor, const std::string& qualifier);
    // A flag word to push while the arguments of a call of that name are
    // parsed, or 0.
    virtual std::int32_t ArgumentFlags(const std::string& name);
    // This context when it accepts the name, else null.  A context that
    // rejects a call for a reason of its own appends a line beginning with
    // "* " to the message.
    virtual AFunctionContext* FindFunction(const std::string& name, ParseNodeBlock& arguments, std::int32_t callKind,
                                           std::int32_t requestedFlags, void** descriptor,
                                           ADataHandler** resultHandler, std::int32_t* resultType,
                                           std::string& message);
    virtual void PrepareSuffix(const std::string& name, GeneralValueList& arguments, void** descriptor,
                               AEvaluateContext& context);
    virtual void CallFunction(const std::string& name, GeneralValueList& arguments, void* descriptor,
                              AEvaluateContext& context, GeneralValue& result);
    // Adds one item per category to the expression editor's list.
    virtual void ListFunctions(AObjectBlock& items, std::int32_t requestedFlags);
    virtual void CategoryName(std::string& out);
    virtual int IsSingleTermCall();
    virtual int IsConstantCall(void* descriptor);
    // Nonzero: evaluate the argument before the call; 0: hand over its node.
    virtual int ArgumentIsEvaluated(std::int32_t index, void* descriptor);
    virtual void EnterArguments(const std::string& name, AEvaluateContext& context, void* descriptor,
                                ParseNodeBlock& arguments);
    virtual void LeaveArguments(const std::string& name, AEvaluateContext& context, void* descriptor,
                                ParseNodeBlock& arguments);
    virtual void ReleaseDescriptor(void** descriptor);
    // Nonzero when a call with this descriptor refers to the item.
    virtual int DescriptorMatches(void* item, void* descriptor);
    // Nonzero when the old name occurs in the text at the call's place and is
    // to be replaced.
    virtual int NameOccursAt(const std::string& text, const std::string& oldName, const std::string& newName,
                             std::int32_t start, std::int32_t length, void* item, void* descriptor,
                             std::intptr_t* renameState);
    // The field of the evaluation context that a stand-alone name with this
    // descriptor reads, or kNoField.  A context that answers a field promises
    // that entering, leaving and calling the name change nothing and that
    // the call writes exactly that field (a real for the position, an
    // integer for the others), so the compiled program reads the field
    // itself instead of going through the call.
    virtual std::int32_t DirectField(void* descriptor);
    // A shortcut for calls whose arguments are all plain reals.  A context
    // that answers nonzero to HasRealCall promises that entering and leaving
    // such a call change nothing and that every argument is evaluated; the
    // program then evaluates the arguments and asks CallReals first.
    // CallReals answers true and writes the plain real that CallFunction
    // would give for these arguments, or answers false whenever the call
    // would give anything else (a special value, another type, an error);
    // the whole call then runs as usual.
    // HasRealCall answers kRealCallAt when the shortcut needs the evaluation
    // context: the program then calls CallRealsAt instead of CallReals.
    static constexpr int kRealCall = 1;
    static constexpr int kRealCallAt = 2;
    virtual int HasRealCall(void* descriptor);
    virtual bool CallReals(void* descriptor, std::span<const double> arguments, double& result);
    // CallReals for a shortcut that needs the evaluation context (the
    // position, the layer); by default CallReals.
    virtual bool CallRealsAt(void* descriptor, std::span<const double> arguments, AEvaluateContext& context,
                             double& result);
    // The same shortcut for calls whose arguments are plain integers or
    // reals and whose result is an integer or a real: the functions of an
    // object's numbers and counts.  A context that answers nonzero to
    // HasIntegerCall makes the promises of HasRealCall; the program hands
    // each integer argument over as its exact real, and CallIntegers
    // answers true and writes the number that CallFunction would give, an
    // integer result as its exact real (within 32 bits), or answers false
    // wherever the call would give anything else.  The whole call of a
    // function of integer result answered here gives an integer or a
    // special value, and its arguments have the types it takes (the
    // registry converts them when parsing).
    virtual int HasIntegerCall(void* descriptor);
    virtual bool CallIntegers(void* descriptor, std::span<const double> arguments, AEvaluateContext& context,
                              double& result);
    // A stand-alone name whose value is a reference (a layer parameter's
    // name).  A context that answers nonzero to HasResolvedCall promises
    // that entering, leaving and calling the name change nothing and cannot
    // fail; where the reference is resolved or converted to a real at once
    // (a parameter's name in arithmetic), the program asks
    // CallResolved instead of making the reference and resolving it through
    // the result handler.  CallResolved answers true and writes what the
    // handler's resolving would give at the context, raising what it would
    // raise, or answers false, with nothing done; the call and the
    // resolving then run as usual.
    virtual int HasResolvedCall(void* descriptor);
    virtual bool CallResolved(void* descriptor, AEvaluateContext& context, GeneralValue& result);
    // Asked first where the resolved value is wanted as a plain real: true
    // and the real where the value is one known without evaluating anything
    // (a layer-wide constant), exactly what CallResolved would give; false,
    // with nothing done, otherwise.  It raises nothing and notes no error.
    virtual bool CallResolvedConstant(void* descriptor, AEvaluateContext& context, double& result);
    // Replaces the old name at the call's place by the new one.
    virtual int ReplaceNameInText(std::string& text, const std::string& oldName, const std::string& newName,
                                  std::int32_t start, std::int32_t length, std::intptr_t renameState);
};
