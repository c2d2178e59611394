// One formula of the expression language as the program holds it: the default
// value of a layer parameter, a global variable, an item of an export
// template.  The text is kept and the typed parse tree built from it when it
// is first needed; the tree is a cache of the text and is dropped whenever
// the text, the result handler or the function owner changes.
//
// The text is never empty ("0" by default).  "$N/A" and "$NA", in any letter
// case, stand for a value that is not available.
#pragma once

#include "framework/base/AObject.h"
#include "framework/base/XSaveable.h"

#include <cstdint>
#include <span>
#include <string>

struct ARealPoint;

class ADataHandler;
class AEvaluateContext;
class AProgram;
class AParseNode;
class AStream;
class GeneralValue;
class XFunctionAware;

class AExpression : public AObject, public XSaveable {
public:
    explicit AExpression(XFunctionAware* owner = nullptr, ADataHandler* resultHandler = nullptr);
    // The same owner and result handler, the other's text, no tree.
    AExpression(const AExpression& other);
    AExpression& operator=(const AExpression&) = delete;
    ~AExpression() override;

    // The value of the formula at the context.  A text that does not parse
    // gives "$NaN"; an expression met again inside its own evaluation gives
    // "$NaN" and, unless the context is quiet, raises message 5003.
    virtual void Evaluate(AEvaluateContext& context, GeneralValue& result);
    // Evaluate for a caller that writes the value as it comes (an export
    // template's item), with the same effects: kValue with the value in
    // `result`, as Evaluate writes it; kInteger or kReal where Evaluate
    // would write an integer or a real of `number` (the formula is one call
    // whose shortcut gave it); kHeld where Evaluate would copy `*held`, a
    // value the formula holds (a text written as it is), valid until the
    // tree is dropped.  `result` is left alone but for kValue.
    enum class Written : std::int8_t { kValue, kInteger, kReal, kHeld };
    Written EvaluateForWriting(AEvaluateContext& context, GeneralValue& result, double& number,
                               const GeneralValue*& held);
    // The same, inline where expression/ExpressionWriting.h is included
    // (a template item's step, which takes it for every object).
    inline Written EvaluateForWritingInline(AEvaluateContext& context, GeneralValue& result, double& number,
                                            const GeneralValue*& held);
    // The values at many positions at once (a mesh's nodes, a grid's
    // blocks): results[i] is what Evaluate gives at positions[i], evaluating
    // the positions in order on a copy of the context whose position is
    // moved each time; the context itself is not changed.  Formulas of plain
    // arithmetic over the position (calls with the real shortcut included)
    // run a block of positions per instruction.
    void EvaluatePositions(AEvaluateContext& context, std::span<const ARealPoint> positions,
                           std::span<GeneralValue> results);
    // The same into plain doubles, for formulas of a numeric result: a real
    // as it is, an integer or a boolean as its number.  "$NaN" and "$N/A"
    // come out as a quiet NaN; marks, when given, tell them apart: 0 for a
    // number (which may itself be a NaN of the arithmetic), 1 for "$NaN",
    // 2 for "$N/A".  A value of another type (a string) comes out as a NaN
    // with mark 1.  Positions without a place for their value, or for their
    // mark when marks are given, are left out.
    void EvaluatePositions(AEvaluateContext& context, std::span<const ARealPoint> positions,
                           std::span<double> values, std::span<std::uint8_t> marks = {});
    // What Evaluate gives, as a plain double by the rule of the doubles
    // above: "$NaN" and "$N/A" as a quiet NaN, told apart by `mark` when
    // given.  Errors are raised as by Evaluate.
    double EvaluateReal(AEvaluateContext& context, std::uint8_t* mark = nullptr);
    // Stores the text ("0" for an empty one) and drops the tree.
    virtual void SetText(const std::string& text);
    // 1 for a literal, a call or a parameter reference (also under unary
    // operators and conversions); 0 for a binary operator or a bad text.
    virtual int IsSingleTerm();
    // Parses with the requested flags unless a tree is held; keeps the tree.
    // 0 when the text does not parse; the parser's lines go to `message`.
    virtual int Validate(std::string& message, std::int32_t requestedFlags, std::int32_t keep);
    virtual void GetText(std::string& out) const;
    virtual void SetDataHandler(ADataHandler* handler);
    // The handler of the tree's result; "Real" without owner or tree.
    virtual ADataHandler* ResultHandler(std::int32_t force);
    virtual void SetFunctionContext(XFunctionAware* owner);
    // Renaming a layer or parameter inside the text, in three steps.
    virtual int BeginRename();
    virtual int PrepareRename(const std::string& oldName, const std::string& newName, std::span<void* const> items);
    // 1 when the text changed; the tree is then dropped.
    virtual int ApplyRename(const std::string& oldName, const std::string& newName);
    virtual int RefersTo(const std::string& name, void* item, std::int32_t heldTreeOnly);
    virtual void DiscardTree();
    virtual int HasTree() const;

    // Stream body "Expr": the text, then the result type code (-1 for none).
    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override;

    const std::string& Text() const { return fText; }
    XFunctionAware* FunctionOwner() const { return fOwner; }
    ADataHandler* DataHandler() const { return fResultHandler; }
    // The tree held, or null.
    AParseNode* Tree() const { return fTree; }

private:
    // Kept out of line, so that the entries stay small for closed programs:
    // Evaluate and EvaluateReal through the program's real code, through
    // the real code of a program that starts over (under the busy mark),
    // past them, and under the busy mark and the error frame.
    [[gnu::noinline]] void EvaluateRealCode(const AProgram& program, AEvaluateContext& context,
                                            GeneralValue& result);
    [[gnu::noinline]] double EvaluateRealCode(const AProgram& program, AEvaluateContext& context,
                                              std::uint8_t* mark);
    [[gnu::noinline]] void EvaluateRestartingReal(const AProgram& program, AEvaluateContext& context,
                                                  GeneralValue& result);
    [[gnu::noinline]] double EvaluateRestartingReal(const AProgram& program, AEvaluateContext& context,
                                                    std::uint8_t* mark);
    bool RunRestartingReal(const AProgram& program, AEvaluateContext& context, double& value);
    [[gnu::noinline]] bool RunSingleCall(const AProgram& program, AEvaluateContext& context, GeneralValue& result);
    // The single call's run with the expression busy meanwhile: what
    // AProgram::TryRunSingleCallNumber answers.
    inline int TryRunSingleCallBusy(const AProgram& program, AEvaluateContext& context, double& number,
                                    GeneralValue& result);
    [[gnu::noinline]] void EvaluateCompiled(AEvaluateContext& context, GeneralValue& result);
    [[gnu::noinline]] double EvaluateRealCompiled(AEvaluateContext& context, std::uint8_t* mark);
    [[gnu::noinline]] void EvaluateGuarded(AEvaluateContext& context, GeneralValue& result);
    [[gnu::noinline]] double EvaluateRealGuarded(AEvaluateContext& context, std::uint8_t* mark);
    // Runs `run(tree)` under the busy mark and the error frame of Evaluate;
    // `failed()` when the text does not parse, the expression is met again,
    // or an error ends the run.
    template <class Run, class Failed>
    void Guarded(AEvaluateContext& context, Run&& run, Failed&& failed);
    AParseNode* BuildTree(bool force) { return fTree != nullptr ? fTree : ParseTree(force); }
    AParseNode* ParseTree(bool force);

    std::string fText = "0";
    AParseNode* fTree = nullptr;
    XFunctionAware* fOwner = nullptr;
    ADataHandler* fResultHandler = nullptr;
    std::int32_t fBusy = 0;
};
