// AExpression::EvaluateForWriting and a single call's run inline: an
// export template's item takes them for every object of its loops, and a
// call of a public function of a position-independent library costs its
// frame every time.
#pragma once

#include "expression/AEvaluationChain.h"
#include "expression/AExpression.h"
#include "expression/AFunctionContext.h"
#include "expression/AParseNode.h"
#include "expression/AProgram.h"
#include "kit/core/err.h"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <span>

// A call's real shortcut asked the way `way` names (any but kResolved),
// with the evaluation context where the callee asks for it.  Every shortcut
// call of a program goes through it.
[[gnu::always_inline]] inline bool CallShortcutBy(AProgram::SingleCall::Way way, AFunctionContext* callee,
                                                  void* descriptor, std::span<const double> arguments,
                                                  AEvaluateContext& context, double& value) {
    assert(way != AProgram::SingleCall::kResolved);
    if (way == AProgram::SingleCall::kIntegers) return callee->CallIntegers(descriptor, arguments, context, value);
    return way == AProgram::SingleCall::kRealsAt ? callee->CallRealsAt(descriptor, arguments, context, value)
                                                 : callee->CallReals(descriptor, arguments, value);
}

// The integer that a shortcut of integer result wrote as its real.
inline std::int32_t ShortcutInteger(double value) {
    assert(value == std::trunc(value) && value >= -2147483648.0 && value <= 2147483647.0);
    return static_cast<std::int32_t>(value);
}

// AProgram::TryRunSingleCallNumber's run: the call's shortcut on its
// arguments' values, or 0 (nothing written) where a run of the program is
// under way, an argument is marked, the shortcut declines or an error is
// raised inside (the error state as the raise left it, caught).
[[gnu::always_inline]] inline int RunSingleCallNumber(const AProgram::SingleCall& call, double& number,
                                                      GeneralValue& result, AEvaluateContext& context) {
    if (*call.running) return 0;
    try {
        if (call.way == AProgram::SingleCall::kResolved)
            return call.callee->CallResolved(call.descriptor, context, result) ? 3 : 0;
        double arguments[AProgram::SingleCall::kMostArguments];
        for (std::size_t k = 0; k < call.count; ++k) {
            const AProgram::SingleCall::Argument& argument = call.arguments[k];
            if (*argument.mark != 0) return 0;
            arguments[k] = argument.isInteger ? static_cast<double>(*argument.integer) : *argument.real;
        }
        double value = 0.0;
        if (!CallShortcutBy(call.way, call.callee, call.descriptor, {arguments, call.count}, context, value))
            return 0;
        if (call.integerResult) {
            number = ShortcutInteger(value);
            return 1;
        }
        number = value;
        return 2;
    } catch (const kit::Failure&) {
        ERR_Catched();
        ERR_Recover();
        return 0;
    }
}

// The call may evaluate other expressions (a parameter's formula), which
// may lead back here: busy meanwhile.  Whatever makes it decline, the
// guarded run starts over.
[[gnu::always_inline]] inline int AExpression::TryRunSingleCallBusy(const AProgram& program,
                                                                   AEvaluateContext& context, double& number,
                                                                   GeneralValue& result) {
    if (AEvaluationChain::Full()) return 0;
    const AEvaluationChain::Link link(this);
    fBusy = 1;
    struct Idle {
        std::int32_t& busy;
        ~Idle() { busy = 0; }
    } idle{fBusy};
    return RunSingleCallNumber(program.SingleCallRun(), number, result, context);
}

[[gnu::always_inline]] inline AExpression::Written AExpression::EvaluateForWritingInline(
    AEvaluateContext& context, GeneralValue& result, double& number, const GeneralValue*& held) {
    // Evaluate's ways, in its order, but for the two that give a value as
    // it comes.
    if (fTree != nullptr && fBusy == 0) {
        if (const AProgram* program = fTree->CompiledProgram()) {
            if (program->IsSingleCall()) {
                const int written = TryRunSingleCallBusy(*program, context, number, result);
                if (written == 1) return Written::kInteger;
                if (written == 2) return Written::kReal;
                if (written != 3) EvaluateCompiled(context, result);
                return Written::kValue;
            }
            if (!program->IsTiny() && !program->RunsReal() && !program->RestartsReal() && program->IsHeldValue()) {
                held = &program->HeldValue();
                return Written::kHeld;
            }
        }
    }
    AExpression::Evaluate(context, result);
    return Written::kValue;
}
