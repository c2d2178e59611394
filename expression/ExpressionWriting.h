// AExpression::EvaluateForWriting inline: an export template's item takes
// it for every object of its loops, and a call of a public function of a
// position-independent library costs its frame every time.
#pragma once

#include "expression/AExpression.h"
#include "expression/AParseNode.h"
#include "expression/AProgram.h"

// The call may evaluate other expressions (a parameter's formula), which
// may lead back here: busy meanwhile.  Whatever makes it decline, the
// guarded run starts over.
[[gnu::always_inline]] inline int AExpression::TryRunSingleCallBusy(const AProgram& program,
                                                                   AEvaluateContext& context, double& number,
                                                                   GeneralValue& result) {
    fBusy = 1;
    struct Idle {
        std::int32_t& busy;
        ~Idle() { busy = 0; }
    } idle{fBusy};
    return program.TryRunSingleCallNumber(number, result, context);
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
