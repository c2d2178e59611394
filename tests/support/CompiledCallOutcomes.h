// Compares what a formula gives when its calls take the compiled
// evaluation's shortcuts with what it gives when every call goes the whole
// way: the value, its type and text, the pending error and the error mark,
// and the same evaluation into a plain real, bit for bit.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "expression/AFunctionContext.h"
#include "expression/ExpressionValues.h"
#include "expression/XFunctionAware.h"
#include "kit/core/err.h"

namespace testsupport {

// A function context without its shortcuts: no direct field, no real or
// integer call, no resolved call.
template <class Context>
class Unhurried : public Context {
public:
    using Context::Context;
    std::int32_t DirectField(void*) override { return AFunctionContext::kNoField; }
    int HasRealCall(void*) override { return 0; }
    int HasIntegerCall(void*) override { return 0; }
    int HasResolvedCall(void*) override { return 0; }
};

// Puts the replacement in the original's place among the owner's contexts,
// the order kept; neither is deleted.
inline void ReplaceFunctionContext(XFunctionAware& owner, AFunctionContext* original, AFunctionContext* replacement) {
    std::vector<AFunctionContext*> contexts;
    for (std::int32_t i = 0; i < owner.CountFunctionContexts(); ++i) contexts.push_back(owner.FunctionContextAt(i));
    for (AFunctionContext* context : contexts) owner.ReleaseFunctionContext(context);
    for (AFunctionContext* context : contexts) owner.AddFunctionContext(context == original ? replacement : context);
}

struct CallOutcome {
    std::int32_t type = 0;
    std::uint64_t bits = 0;
    std::string text;
    kit::ErrorRecord error;
    bool inError = false;
    std::uint64_t realBits = 0;
    std::uint8_t realMark = 0;
};

inline std::string OutcomeText(const GeneralValue& value) {
    if (value.IsSpecial()) return expr::SpecialText(value);
    if (value.Type() == valuetype::kString) return expr::TextOf(value);
    if (value.Type() == valuetype::kInteger || value.Type() == valuetype::kBoolean) {
        return std::to_string(value.IntegerValue());
    }
    return std::to_string(value.RealValue());
}

// The expression evaluated in a copy of the context, from a cleared error
// state, into a value and into a plain real.
inline CallOutcome OutcomeOf(AExpression& expression, const AEvaluateContext& at) {
    CallOutcome o;
    ERR_Clear();
    kit::PendingError() = {};
    AEvaluateContext context(at);
    GeneralValue value;
    try {
        expression.Evaluate(context, value);
    } catch (const kit::Failure&) {
        ERR_Catched();
        ERR_Recover();
        value.SetText("raised");
    }
    o.type = value.TypeCode();
    if (value.Type() == valuetype::kReal) o.bits = std::bit_cast<std::uint64_t>(value.RealValue());
    o.text = OutcomeText(value);
    o.error = kit::PendingError();
    o.inError = ERR_InError();
    ERR_Clear();
    kit::PendingError() = {};
    AEvaluateContext again(at);
    try {
        o.realBits = std::bit_cast<std::uint64_t>(expression.EvaluateReal(again, &o.realMark));
    } catch (const kit::Failure&) {
        ERR_Catched();
        ERR_Recover();
        o.realMark = 0xff;
    }
    if (!(kit::PendingError() == o.error) || ERR_InError() != o.inError) o.realMark = 0xfe;
    ERR_Clear();
    kit::PendingError() = {};
    return o;
}

inline void ExpectSameOutcome(const CallOutcome& a, const CallOutcome& b, const std::string& where) {
    EXPECT_EQ(a.type, b.type) << where;
    EXPECT_EQ(a.bits, b.bits) << where;
    EXPECT_EQ(a.text, b.text) << where;
    EXPECT_TRUE(a.error == b.error) << where << ": message " << a.error.messageId << " against "
                                    << b.error.messageId;
    EXPECT_EQ(a.inError, b.inError) << where;
    EXPECT_EQ(a.realBits, b.realBits) << where << " into a real";
    EXPECT_EQ(a.realMark, b.realMark) << where << " into a real";
}

// Both expressions, the same text bound to contexts with and without the
// shortcuts, evaluated at each context.
inline void ExpectSameOutcomes(AExpression& fast, AExpression& slow, const std::vector<AEvaluateContext>& contexts,
                               const std::string& text) {
    for (std::size_t i = 0; i < contexts.size(); ++i) {
        // Twice: a first evaluation may prepare what later ones use.
        for (int round = 0; round < 2; ++round) {
            ExpectSameOutcome(OutcomeOf(fast, contexts[i]), OutcomeOf(slow, contexts[i]),
                              text + " at context " + std::to_string(i) + " round " + std::to_string(round));
        }
    }
}

}  // namespace testsupport
