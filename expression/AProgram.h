// The compiled form of a parse tree: a flat list of instructions run by one
// loop, without a virtual call or a recursion per node.
//
// Operand types are settled when the tree is built, so integer and real work
// runs on unboxed slots (a double or a 32-bit integer with a mark for "$NaN"
// and "$N/A"); values are boxed into a GeneralValue only for strings, calls,
// conversions through data handlers and nodes this library does not know.
// Constant subtrees are computed once when the program is built, unless
// computing them leaves an error behind.  Names that a function context
// answers with a field of the evaluation context are read directly.
//
// Plain arithmetic runs without the marks until a division by zero or a
// call whose shortcut declines could make a special value; from there the
// marked loop takes over.  Many positions run in blocks, an instruction over
// a block at a time, and skip the marks where no operand can be special.
//
// The program gives the same values, special values and pending errors as
// the nodes' rules; calls keep their whole protocol (enter, arguments,
// call, leave, error frame).  A call is the only construct that is run
// through a nested loop, so recursion is bounded by the nesting of calls,
// which the parser bounds.
#pragma once

#include "expression/AEvaluateContext.h"
#include "framework/base/GeneralValue.h"
#include "geometry/ARealPoint.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

class ADataHandler;
class AFunction;
class AFunctionContext;
class AParseNode;

class AProgram {
public:
    // Compiles the subtree under the root.  The tree must outlive the
    // program and must not change while it is kept.
    static std::unique_ptr<AProgram> Compile(AParseNode* root);

    AProgram(const AProgram&) = delete;
    AProgram& operator=(const AProgram&) = delete;
    ~AProgram();

    // The value of the subtree at the context.  Errors that no node ends are
    // raised, as by the nodes.
    void Run(GeneralValue& result, AEvaluateContext& context);

    // The values at many positions: results[i] is what Run gives for a copy of
    // the context moved to positions[i].  The context is left unchanged.
    // Straight-line arithmetic runs a block of positions per instruction.
    void RunMany(AEvaluateContext& context, std::span<const ARealPoint> positions,
                 std::span<GeneralValue> results);

    // The same into plain doubles, as PlainReal gives them; marks, when not
    // empty, receive the marks.
    void RunMany(AEvaluateContext& context, std::span<const ARealPoint> positions, std::span<double> values,
                 std::span<std::uint8_t> marks);

    // A closed program runs nothing but its own arithmetic: no call, no
    // conversion, nothing that raises an error past it or meets its tree
    // again.  RunClosed is Run for it.
    bool IsClosed() const { return fClosed; }
    // A closed program that reads nothing of the context: it gives the same
    // value wherever it runs, which RunConstant writes.
    bool IsConstant() const { return fConstant; }
    void RunConstant(GeneralValue& result) const;
    // True and the value where RunConstant writes a plain real.
    bool ConstantReal(double& value) const {
        if (!fConstantIsReal) return false;
        value = fConstantReal;
        return true;
    }
    void RunClosed(GeneralValue& result, AEvaluateContext& context);
    // Run and RunClosed into a plain double, as PlainReal gives it; `mark`,
    // when given, receives the mark.
    double RunReal(AEvaluateContext& context, std::uint8_t* mark = nullptr);
    double RunClosedReal(AEvaluateContext& context, std::uint8_t* mark = nullptr) {
        if (IsTiny()) {
            if (mark != nullptr) *mark = 0;
            return RunTinyReal(context);
        }
        return RunClosedLoopReal(context, mark);
    }
    // A closed program of one real operation on the position and a
    // constant: RunTinyReal and RunTinyInto are RunClosedReal and RunClosed
    // for it.
    bool IsTiny() const { return fTinyReal != nullptr; }
    double RunTinyReal(const AEvaluateContext& context) const { return fTinyReal(&fTinyK, context); }
    void RunTinyInto(const AEvaluateContext& context, GeneralValue& result) const {
        fTinyInto(&fTinyK, context, result);
    }

    // A program that is closed but for calls of the real shortcut that need
    // nothing of the context (which give what the whole call gives, and
    // have no effect): it runs without a frame until a shortcut declines.
    // TryRunShortcuts and TryRunShortcutsReal are Run and RunReal for it,
    // or false, with nothing written, when a shortcut declined: the caller
    // then runs the program as usual.
    bool IsClosedButForShortcuts() const { return fShortcutsOnly; }

    // A program whose fast code resolves references, which may evaluate
    // other expressions and raise: TryRunFast is Run for it, or false, with
    // nothing written, when the fast code has to leave; the caller then runs
    // the program as usual.  The caller marks its expression busy first.
    bool RestartsFast() const { return fRestarts; }
    // A closed program, or one closed but for shortcut calls, whose value
    // is a real and whose code is real arithmetic and such calls alone runs
    // as a short code over an accumulator (RunsReal).  TryRunReal gives the
    // value that the fast code gives, or done false, with nothing else
    // changed, where the fast code would leave (a failed division test, a
    // declined shortcut): the caller then runs the program as usual.
    struct RealOutcome {
        double value;
        bool done;
    };
    RealOutcome TryRunReal(AEvaluateContext& context) const { return fRealEntry(fRealData, context); }
    bool RunsReal() const { return fRealEntry != nullptr; }
    bool TryRunFast(GeneralValue& result, AEvaluateContext& context);
    // A program that starts over when its fast code leaves, whose fast
    // code is real code: TryRunRestartingReal is TryRunFast into a real,
    // done false where TryRunFast answers false.
    bool RestartsReal() const { return fRestartsReal; }
    RealOutcome TryRunRestartingReal(AEvaluateContext& context) const;
    bool TryRunShortcuts(GeneralValue& result, AEvaluateContext& context);

    // A program of one call and nothing else, whose value is the call's: a
    // function of the context, a parameter named on its own ("NodeNumber()",
    // "Head").  TryRunSingleCall is Run for it through the call's shortcut,
    // or false when the shortcut declines or raises (the error state as the
    // raise left it, caught): the caller then runs the program as usual,
    // which meets the same again and gives what its frame makes of it.  The
    // caller marks its expression busy first.
    bool IsSingleCall() const { return fSingleCall; }
    bool TryRunSingleCall(GeneralValue& result, AEvaluateContext& context) const;
    // TryRunSingleCall for a caller that takes a number as it is: 0 when
    // it would answer false (nothing written), else what it would write: 1
    // an integer, whose number `number` holds; 2 a real, `number`; 3 the
    // value in `result` (a reference resolved at once).
    int TryRunSingleCallNumber(double& number, GeneralValue& result, AEvaluateContext& context) const;
    // What TryRunSingleCallNumber reads, taken once when the program is
    // compiled: the flag of a run under way, the callee and its entry, the
    // shortcut the call takes and where its arguments' slots are.  Its run
    // is inline in ExpressionWriting.h, for the callers that take it for
    // every object.
    struct SingleCall {
        enum Way : std::uint8_t { kResolved, kIntegers, kRealsAt, kReals };
        struct Argument {
            const double* real = nullptr;
            const std::int32_t* integer = nullptr;
            const std::int32_t* mark = nullptr;
            bool isInteger = false;
        };
        static constexpr std::size_t kMostArguments = 8;
        const bool* running = nullptr;
        AFunctionContext* callee = nullptr;
        void* descriptor = nullptr;
        Way way = kReals;
        bool integerResult = false;
        std::size_t count = 0;
        Argument arguments[kMostArguments];
    };
    // Only for a single call.
    const SingleCall& SingleCallRun() const { return *fSingleRun; }
    // A program that runs nothing and whose value is a value it holds (a
    // text written as it is): RunHeldValue is Run for it.
    bool IsHeldValue() const { return fHeldValue; }
    void RunHeldValue(GeneralValue& result) const;
    // The value that RunHeldValue copies.
    const GeneralValue& HeldValue() const;
    bool TryRunShortcutsReal(AEvaluateContext& context, std::uint8_t* mark, double& value);

    // True when nothing the program runs reads the context's object word
    // (fKey1): no instruction loads it and no call is handed the context.
    // RunMany then gives, for contexts that differ in their object as well
    // as their position, what Run gives at each.
    bool IgnoresObject() const;

    // For tests and benchmarks: the number of instructions, whether RunMany
    // works in blocks, and whether Run starts on the numbers alone.
    std::size_t InstructionCount() const;
    bool RunsInBlocks() const;
    bool RunsFast() const;
    // One line per instruction, for diagnosing a program.
    std::string Listing() const;

private:
    struct Impl;
    AProgram();
    void FindTiny();
    double RunClosedLoopReal(AEvaluateContext& context, std::uint8_t* mark);
    std::unique_ptr<Impl> fImpl;
    // TryRunReal's code: a function of its data and the context.
    using RealEntry = RealOutcome (*)(const void* data, AEvaluateContext& context);
    RealEntry fRealEntry = nullptr;
    const void* fRealData = nullptr;
    bool fClosed = false;
    bool fConstant = false;
    bool fRestarts = false;
    bool fRestartsReal = false;
    bool fConstantIsReal = false;
    double fConstantReal = 0.0;
    bool fShortcutsOnly = false;
    bool fSingleCall = false;
    bool fHeldValue = false;
    // A single call's run, taken once when compiled.
    std::unique_ptr<SingleCall> fSingleRun;
    // A closed program of one real operation on the position and a
    // constant runs without the loop: a function of the constant and the
    // position for each operation and operands.
    double (*fTinyReal)(const double* constant, const AEvaluateContext& context) = nullptr;
    void (*fTinyInto)(const double* constant, const AEvaluateContext& context, GeneralValue& result) = nullptr;
    void (*fTinyMany)(const double* constant, std::span<const ARealPoint> positions, GeneralValue* results) = nullptr;
    void (*fTinyManyReals)(const double* constant, std::span<const ARealPoint> positions, double* values) = nullptr;
    double fTinyK = 0.0;
};

// Evaluates the positions one at a time, on a copy of the context moved to
// each, through `evaluate`, into plain doubles as PlainReal gives them and,
// when marks are not empty, their marks.  The spans hold as many values
// (and marks) as positions.
void EvaluateEachIntoReals(AEvaluateContext& context, std::span<const ARealPoint> positions,
                           std::span<double> values, std::span<std::uint8_t> marks,
                           const std::function<void(AEvaluateContext&, GeneralValue&)>& evaluate);
