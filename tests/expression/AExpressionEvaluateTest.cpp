/*
 * Runs formula texts through AExpression and checks the value, the type code and the error left
 * behind. The table-driven part compares plain results; the later tests register handlers in a
 * TestContext to count calls, capture arguments or raise errors, and two of them evaluate
 * hand-built nodes without the parser. A failed operation shows up twice, as a "$NaN" result and
 * as a record read through kit::PendingError. That record outlives the evaluation, so the tests
 * that read it call ERR_Clear first.
 */
#include "expression/AExpression.h"

#include "ExpressionTestSupport.h"
#include "expression/ExpressionValues.h"
#include "kit/core/err.h"
#include "tests/support/ParamName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <variant>

using namespace expr;

namespace {

// What an evaluation is expected to give: its type code and its integer,
// real or text payload (none for special values).
struct Expect {
    // Compared with TypeOf. In the table 32 goes with an integer payload, 48 with a real one and
    // 4160 with text.
    std::int32_t type;
    // The alternative held here picks the comparison, so a real result must be written 2.0 and not
    // 2: an int would be read back through IntOf. An empty {} holds monostate, and then the type
    // code alone is checked.
    std::variant<std::monostate, std::int32_t, double, std::string> value;
};

struct EvalCase {
    const char* text;
    Expect expected;
};

class EvaluateTest : public testing::TestWithParam<EvalCase> {};

TEST_P(EvaluateTest, Value) {
    const EvalCase& c = GetParam();
    TestOwner owner;
    // With no data handler the result keeps the type that the formula itself produces, so the
    // table can tell 32 from 48.
    AExpression expression(&owner, nullptr);
    expression.SetText(c.text);
    AEvaluateContext context;
    GeneralValue result;
    EXPECT_NO_THROW(expression.Evaluate(context, result));
    // A wrong type ends the case here, before a payload is read with the accessor of another type.
    ASSERT_EQ(TypeOf(result), c.expected.type) << c.text;
    if (auto* n = std::get_if<std::int32_t>(&c.expected.value)) {
        EXPECT_EQ(IntOf(result), *n) << c.text;
    }
    if (auto* x = std::get_if<double>(&c.expected.value)) {
        EXPECT_DOUBLE_EQ(RealOf(result), *x) << c.text;
    }
    if (auto* s = std::get_if<std::string>(&c.expected.value)) {
        EXPECT_EQ(TextOf(result), *s) << c.text;
    }
}

// These two codes carry no payload in the table, hence the {} beside them.
constexpr std::int32_t kNaN = 49;
constexpr std::int32_t kNA = 50;

// Division gives a real even for two integers, so 7 / 2 is 3.5, and it groups from the left: 8 / 2
// / 2 is 2.0, where grouping from the right would give 8. For the wrapping cases, 0 - 2147483647 -
// 2 is -2147483649, and adding 2^32 gives 2147483647; 65536 * 65536 is exactly 2^32 and leaves 0.
// When "$NaN" and "$N/A" meet in a sum, "$N/A" wins in either order.
INSTANTIATE_TEST_SUITE_P(
    Cases, EvaluateTest,
    testing::Values(
        // Arithmetic takes the type of its operands.
        EvalCase{"1 + 2.5", {48, 3.5}}, EvalCase{"7 / 2", {48, 3.5}}, EvalCase{"7 - 2", {32, 5}},
        EvalCase{"-3 * 2", {32, -6}}, EvalCase{"1.5 * 2", {48, 3.0}}, EvalCase{"8 / 2 / 2", {48, 2.0}},
        EvalCase{"2 - -1.5", {48, 3.5}},
        // Integer arithmetic wraps as 32-bit two's complement.
        EvalCase{"2147483647 + 1", {32, INT32_MIN}}, EvalCase{"0 - 2147483647 - 2", {32, INT32_MAX}},
        EvalCase{"65536 * 65536", {32, 0}}, EvalCase{"-(0 - 2147483647 - 1)", {32, INT32_MIN}},
        // Special values flow through.
        EvalCase{"$NA = $NA", {32, 1}}, EvalCase{"$NA <> 1", {32, 1}}, EvalCase{"$NA = 1", {32, 0}},
        EvalCase{"$NA > 1", {kNA, {}}}, EvalCase{"$NA + 1", {kNA, {}}}, EvalCase{"-$NA", {kNA, {}}},
        EvalCase{"!$NA", {kNA, {}}}, EvalCase{"$n/a", {kNA, {}}},
        EvalCase{"(1 / 0) + $NA", {kNA, {}}}, EvalCase{"$NA + (1 / 0)", {kNA, {}}},
        EvalCase{"(1 / 0) + 1", {kNaN, {}}}, EvalCase{"(1 / 0) = (1 / 0)", {32, 0}},
        EvalCase{"(1 / 0) <> $NA", {32, 1}}, EvalCase{"$NA & 1", {kNA, {}}}, EvalCase{"0 | $NA", {kNA, {}}},
        // Truth values are the integers 0 and 1.
        EvalCase{"!0", {32, 1}}, EvalCase{"!(2 > 1)", {32, 0}}, EvalCase{"1 & 0", {32, 0}},
        EvalCase{"0 | 2", {32, 1}}, EvalCase{"2.5 >= 2.5", {32, 1}}, EvalCase{"1 = 1.0", {32, 1}},
        EvalCase{"!1 = 0", {32, 1}},
        // Strings.
        EvalCase{R"("abc" < "abd")", {32, 1}}, EvalCase{R"("ab" < "abc")", {32, 1}},
        EvalCase{R"("B" < "a")", {32, 1}}, EvalCase{R"("b" >= "ab")", {32, 1}}, EvalCase{R"("ab" = "ab")", {32, 1}},
        EvalCase{R"("x" + 1)", {4160, std::string("x1")}}, EvalCase{R"("5" - 1)", {32, 4}},
        EvalCase{R"(2 = "2")", {32, 1}}, EvalCase{R"("a" + (1 / 0))", {4160, std::string("a$NaN")}},
        EvalCase{R"("a" + $NA)", {4160, std::string("a$N/A")}}),
    testsupport::NameBy([](const EvalCase& c) { return c.text; }));

class EvaluateErrors : public testing::Test {
protected:
    // A record left by an earlier test could otherwise satisfy the checks on the pending error.
    void SetUp() override { ERR_Clear(); }

    // Builds a new expression for each call, so no tree is carried from one text to the next; the
    // contexts registered in fOwner are shared.
    GeneralValue Evaluate(const std::string& text, std::int32_t quiet = 0) {
        AExpression expression(&fOwner, nullptr);
        expression.SetText(text);
        AEvaluateContext context(0, 0, quiet);
        GeneralValue result;
        expression.Evaluate(context, result);
        return result;
    }

    TestOwner fOwner;
};

TEST_F(EvaluateErrors, DivisionByZeroGivesNaNAndLeavesItsMessage) {
    // In "1 - (1 / 0)" the subtraction passes the "$NaN" on without an error of its own, so the
    // division's message 5009 is still the one pending.
    for (const char* text : {"1 / 0", "0 / 0", "1 - (1 / 0)", "0 / 0.0"}) {
        // Without this, the 5009 of the previous text would let the next one pass even if it left
        // no message.
        ERR_Clear();
        GeneralValue result;
        EXPECT_NO_THROW(result = Evaluate(text)) << text;
        EXPECT_EQ(TypeOf(result), 49) << text;
        const kit::ErrorRecord& error = kit::PendingError();
        EXPECT_EQ(error.severity, 3) << text;
        EXPECT_EQ(error.code, 5002) << text;
        EXPECT_EQ(error.messageId, 5009) << text;
    }
}

TEST_F(EvaluateErrors, AnErrorInsideAnOperandEndsAtTheArithmeticNode) {
    auto* context = new TestContext;
    fOwner.AddFunctionContext(context);
    // The handler raises without setting a result, so the "$NaN" has to come from the code that
    // calls it.
    context->Add("fail", RealHandler(), [](GeneralValueList&, AEvaluateContext&, GeneralValue&) {
        kit::Raise(3, 5002, 5004);
    });
    // The call ends the error itself; the sum only sees "$NaN".
    GeneralValue result = Evaluate("1 + fail()");
    EXPECT_EQ(TypeOf(result), 49);
    // Had the error reached the sum, the message would be 5008, as in the table of arithmetic
    // nodes further down; 5004 shows that the handler's own message was kept.
    EXPECT_EQ(kit::PendingError().messageId, 5004);
}

// The parse happens inside Evaluate here, and its failure leaves 5011, the same id that a failed
// Validate leaves.
TEST_F(EvaluateErrors, TextThatDoesNotParseGivesNaNWithoutRaising) {
    GeneralValue result;
    EXPECT_NO_THROW(result = Evaluate("1 +"));
    EXPECT_EQ(TypeOf(result), 49);
    EXPECT_EQ(kit::PendingError().messageId, 5011);
}

// The right operand of "&" and "|" is evaluated only when the left one does
// not decide.
TEST(EvaluateCalls, LogicalOperatorsSkipTheRightOperand) {
    TestOwner owner;
    auto* context = new TestContext;
    owner.AddFunctionContext(context);
    // The reference is used after another Add on the same context, so the entries must keep their
    // addresses as more are added.
    TestContext::Entry& f = context->Add("f", IntegerHandler(),
                                         [](GeneralValueList&, AEvaluateContext&, GeneralValue& r) { SetInteger(r, 1); });
    // The final 0 goes with names used without brackets, as x is in the texts below.
    context->Add("x", IntegerHandler(), [](GeneralValueList&, AEvaluateContext&, GeneralValue& r) { SetInteger(r, 1); },
                 0);
    struct Case {
        const char* text;
        int calls;
        std::int32_t value;
    };
    // A left operand of 0 settles "&" and a left operand of 1 settles "|", which gives 0 calls; in
    // the other two cases f runs once and its 1 becomes the result.
    for (const Case& c : {Case{"0 & f(x)", 0, 0}, Case{"1 | f(x)", 0, 1}, Case{"1 & f(x)", 1, 1},
                          Case{"0 | f(x)", 1, 1}}) {
        // The counter belongs to the entry in the context, which outlives the expression of each
        // round.
        f.calls = 0;
        AExpression expression(&owner, nullptr);
        expression.SetText(c.text);
        AEvaluateContext cx;
        GeneralValue result;
        expression.Evaluate(cx, result);
        EXPECT_EQ(f.calls, c.calls) << c.text;
        EXPECT_EQ(IntOf(result), c.value) << c.text;
    }
}

TEST(EvaluateCalls, ArgumentsAreEvaluatedOrHandedOverAsNodes) {
    TestOwner owner;
    auto* context = new TestContext;
    owner.AddFunctionContext(context);
    GeneralValueList seen;
    auto record = [&seen](GeneralValueList& args, AEvaluateContext&, GeneralValue& r) {
        // The list is copied so that it can be inspected after the call has returned.
        seen = args;
        SetInteger(r, 0);
    };
    context->Add("eager", IntegerHandler(), record);
    // With this flag the handler receives the argument's node in place of its value.
    context->Add("lazy", IntegerHandler(), record).unevaluated = true;
    AEvaluateContext cx;
    GeneralValue result;

    AExpression eager(&owner, nullptr);
    eager.SetText("eager(1 + 1, 2.5)");
    eager.Evaluate(cx, result);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(IntOf(seen[0]), 2);
    EXPECT_DOUBLE_EQ(RealOf(seen[1]), 2.5);

    // Must stay alive, with its tree, until the end of the test: the node taken from the list
    // below is part of that tree.
    AExpression lazy(&owner, nullptr);
    lazy.SetText("lazy(1 + 1)");
    lazy.Evaluate(cx, result);
    ASSERT_EQ(seen.size(), 1u);
    // 2048 is the type code of an argument handed over as a node.
    EXPECT_EQ(TypeOf(seen[0]), 2048);
    AParseNode* node = UnevaluatedNode(seen[0]);
    ASSERT_NE(node, nullptr);
    GeneralValue value;
    // The sum 1 + 1 is computed at this point, not during the call. A node takes the result first
    // and the context second, the reverse of AExpression::Evaluate.
    node->Evaluate(value, cx);
    EXPECT_EQ(IntOf(value), 2);
}

// An argument node that raises instead of giving a value.
class RaisingNode : public AParseNode {
public:
    void Evaluate(GeneralValue&, AEvaluateContext&) override { kit::Raise(3, 5002, 5004); }
    ADataHandler* ResultHandler() const override { return RealHandler(); }
};

// Builds the call by hand so that its argument is a node that really throws. In a parsed text a
// failing function ends its own error, and the call around it would see just a "$NaN".
TEST(EvaluateCalls, LeaveRunsAfterAnArgumentRaises) {
    ERR_Clear();
    TestContext context;
    TestContext::Entry& f = context.Add("f", RealHandler(), [](GeneralValueList&, AEvaluateContext&,
                                                               GeneralValue& r) { SetReal(r, 1); });
    // Enter and leave write different values, so the final -1 shows that leave ran, and ran last.
    context.onEnter = [](AEvaluateContext& cx) { cx.fMode = 2; };
    context.onLeave = [](AEvaluateContext& cx) { cx.fMode = -1; };
    auto* args = new ParseNodeBlock;
    args->InsertAt(new RaisingNode);
    {
        AFunction call(&context, "f", &f, RealHandler(), 48, args);
        AEvaluateContext cx;
        GeneralValue result;
        EXPECT_NO_THROW(call.Evaluate(result, cx));
        EXPECT_EQ(TypeOf(result), 49);
        EXPECT_EQ(cx.fMode, -1);
        // The argument failed, so the function body must not have been entered.
        EXPECT_EQ(f.calls, 0);
        EXPECT_EQ(kit::PendingError().messageId, 5004);
    }
    // Checked outside the inner block, once the destructor of the call has run.
    EXPECT_EQ(context.released, 1);
}

// An error that reaches an arithmetic node ends there in "$NaN" and leaves
// the message of the operation; a division whose divisor has a zero payload
// (a zero or a special value) leaves the division-by-zero message instead.
TEST(EvaluateErrorsInArithmetic, TheNodeNamesItsOperation) {
    struct Case {
        const char* name;
        AParseNode* node;
        int message;
        const char* argument;
    };
    // The nodes are allocated when the table is built, and each is freed in the round of the loop
    // that takes it. The last case has both a raising dividend and a "$N/A" divisor: the divisor
    // decides, giving 5009 and not 5008. The operation names are compared letter by letter, so
    // their spelling is part of the check.
    const Case cases[] = {
        {"int plus", new AIntPlus(new AINumber(1), new RaisingNode), 5008, "adding"},
        {"real plus", new AFloatPlus(new RaisingNode, new AFNumber(1.0)), 5008, "adding"},
        {"string plus", new AStringPlus(new AString("a"), new RaisingNode), 5008, "adding"},
        {"int minus", new AIntMinus(new RaisingNode, new AINumber(1)), 5008, "substructing"},
        {"real minus", new AFloatMinus(new AFNumber(1.0), new RaisingNode), 5008, "substructing"},
        {"int times", new AIntTimes(new RaisingNode, new AINumber(2)), 5008, "multiplying"},
        {"real times", new AFloatTimes(new AFNumber(2.0), new RaisingNode), 5008, "multiplying"},
        {"divide by 2", new AFloatDivide(new RaisingNode, new AFNumber(2.0)), 5008, "dividing"},
        {"divisor raises", new AFloatDivide(new AFNumber(1.0), new RaisingNode), 5008, "dividing"},
        {"divide by $N/A", new AFloatDivide(new RaisingNode, AFNumber::NotAvailable()), 5009, ""},
    };
    for (const Case& c : cases) {
        // Takes over the node. The checks below are EXPECT and not ASSERT, so a failure does not
        // leave the loop and leak the remaining nodes.
        std::unique_ptr<AParseNode> node(c.node);
        ERR_Clear();
        AEvaluateContext cx;
        GeneralValue result;
        EXPECT_NO_THROW(node->Evaluate(result, cx)) << c.name;
        EXPECT_EQ(TypeOf(result), 49) << c.name;
        const kit::ErrorRecord& error = kit::PendingError();
        EXPECT_EQ(error.severity, 3) << c.name;
        EXPECT_EQ(error.code, 5002) << c.name;
        EXPECT_EQ(error.messageId, c.message) << c.name;
        EXPECT_EQ(error.args[0], c.argument) << c.name;
    }
}

// A parameter whose default expression names the parameter itself: a
// context that evaluates the expression behind a name.
class SelfReference : public testing::Test {
protected:
    void SetUp() override {
        ERR_Clear();
        auto* context = new TestContext;
        fOwner.AddFunctionContext(context);
        // Evaluates whatever text fExpression holds at the time of the call, so one registration
        // serves all the texts.
        context->Add("P", RealHandler(), [this](GeneralValueList&, AEvaluateContext& cx, GeneralValue& r) {
            ++fDepth;
            fExpression.Evaluate(cx, r);
        }, 0);
    }

    TestOwner fOwner;
    // Declared after fOwner and therefore destroyed before it, as it keeps a pointer to the owner.
    AExpression fExpression{&fOwner, nullptr};
    // Counts entries into the handler and is not lowered on return, so it must be reset before
    // each evaluation.
    int fDepth = 0;
};

TEST_F(SelfReference, EndsInNaNWithTheSelfReferenceMessage) {
    for (const char* text : {"P", "P + 1", "P + P"}) {
        ERR_Clear();
        fDepth = 0;
        fExpression.SetText(text);
        AEvaluateContext cx;
        GeneralValue result;
        EXPECT_NO_THROW(fExpression.Evaluate(cx, result)) << text;
        EXPECT_EQ(TypeOf(result), 49) << text;
        // Shows that the recursion is cut short at once and does not run until the stack is used
        // up.
        EXPECT_LE(fDepth, 2) << text;
        const kit::ErrorRecord& error = kit::PendingError();
        EXPECT_EQ(error.messageId, 5003) << text;
        // The message names the whole text, such as "P + 1", and not just the parameter P.
        EXPECT_EQ(error.args[0], text);
        // The expression is usable again afterwards.
        fExpression.SetText("4");
        fExpression.Evaluate(cx, result);
        EXPECT_EQ(IntOf(result), 4);
    }
}

// The third context argument of 1 keeps the "$NaN" result but leaves no error pending.
TEST_F(SelfReference, QuietContextEndsWithoutAnError) {
    fExpression.SetText("P + 1");
    AEvaluateContext cx(0, 0, 1);
    GeneralValue result;
    EXPECT_NO_THROW(fExpression.Evaluate(cx, result));
    EXPECT_EQ(TypeOf(result), 49);
    EXPECT_FALSE(ERR_InError());
}

}  // namespace
