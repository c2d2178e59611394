/*
 * Parses formula texts against owners whose test contexts supply a few functions and names, and
 * checks what the parser hands back. On success that is a tree owned by the caller, whose node
 * classes show precedence, conversions and resolved names. On failure it is a null tree, with the
 * message lines both in the parser and in the pending error. The fixture builds a new owner for
 * each test, and names must be registered before the parse that uses them.
 */
#include "expression/AParser.h"

#include "ExpressionTestSupport.h"
#include "expression/AParseNode.h"
#include "expression/ExpressionValues.h"
#include "kit/core/err.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace expr;

namespace {

class ParserTest : public testing::Test {
protected:
    void SetUp() override {
        // The pending error outlives a test, so one left by an earlier test is dropped first.
        ERR_Clear();
        auto* context = new TestContext;
        fContext = context;
        context->Add("f", RealHandler(), [](GeneralValueList&, AEvaluateContext&, GeneralValue& r) { SetReal(r, 1); });
        // The trailing 0 registers x as a bare name instead of a call, which is why x(1) is
        // reported below as an unknown function.
        context->Add("x", RealHandler(), [](GeneralValueList&, AEvaluateContext&, GeneralValue& r) { SetReal(r, 2); },
                     0);
        auto& counted = context->Add("two", RealHandler(), [](GeneralValueList&, AEvaluateContext&, GeneralValue&) {});
        // Gives the context a reason to refuse two(1) with its own message.
        counted.arguments = 2;
        fOwner.AddFunctionContext(context);
    }

    // Parses and expects a failure with exactly these message lines.
    void ExpectFailure(const std::string& text, const std::string& lines) {
        ERR_Clear();
        AParser parser(text, &fOwner, 0x7fff);
        std::unique_ptr<AParseNode> tree;
        // A failed parse must not throw. It answers null and leaves the error pending, even where
        // there are no message lines, as for the empty text.
        EXPECT_NO_THROW(tree.reset(parser.Parse(nullptr)));
        EXPECT_EQ(tree, nullptr) << text;
        EXPECT_EQ(parser.MessageText(), lines) << text;
        const kit::ErrorRecord& error = kit::PendingError();
        EXPECT_EQ(error.severity, 3);
        EXPECT_EQ(error.code, 5002);
        EXPECT_EQ(error.messageId, 5011);
        EXPECT_EQ(error.args[0], lines);
    }

    TestOwner fOwner;
    // Points at the context handed to fOwner, so that a test can add names later and read what was
    // recorded.
    TestContext* fContext = nullptr;
};

TEST_F(ParserTest, FailuresLeaveTheParserLinesWordForWord) {
    // Comes when a complete expression is followed by something that cannot continue it: in 2x the
    // 2 is complete and the x is left over.
    const std::string trailing = "* Unknown character encountered when expecting one of: +, -, *, /.\n";
    ExpectFailure("", "");
    ExpectFailure("(1 + 2", "* A ')' or ']' is missing at end of the parameter list of the function or array .\n");
    ExpectFailure("2x", trailing);
    ExpectFailure("$nab", trailing);
    ExpectFailure("-(1 > 0)", "");
    ExpectFailure("1 +", "* Unknown character encountered.\n");
    ExpectFailure("nothing", "* Unknown Layer or Parameter name encountered: 'nothing'.\n");
    ExpectFailure("g(1)", "* Unknown function 'g' encountered.\n");
    ExpectFailure("x(1)", "* Unknown function 'x' encountered.\n");
    // The lines add up as the parser backs out: first the bad argument after the comma, then the
    // rest of the text that nobody consumed.
    ExpectFailure("f(1, !x)",
                  "* A bad character was detected after ',' within the parameter list of the function 'f' - did "
                  "you forget a ')' ?\n" +
                      trailing);
    // The message names the closing bracket that matches the opening one, here ']' and not ')'.
    ExpectFailure("f[1 2]",
                  "* The parameter list of the function 'f' is not complete - did you forget a ']' ?\n* Unknown "
                  "function 'f' encountered.\n" +
                      trailing);
    // A context's own explanation replaces the unknown-function line.
    ExpectFailure("two(1)", "* Wrong count for 'two'.\n");
    ExpectFailure("1\xff", trailing);
    // A call whose argument did not parse is not looked up.
    ExpectFailure("f(1 +)", "* Unknown character encountered.\n");
}

TEST_F(ParserTest, GivesUpOnBracketsAfterFiveLines) {
    // Each bracket left open adds its own line as the nested levels return, so seven lines are
    // expected.
    ExpectFailure("(((((((1",
                  std::string() + "* A ')' or ']' is missing at end of the parameter list of the function or array .\n" +
                      "* A ')' or ']' is missing at end of the parameter list of the function or array .\n" +
                      "* A ')' or ']' is missing at end of the parameter list of the function or array .\n" +
                      "* A ')' or ']' is missing at end of the parameter list of the function or array .\n" +
                      "* A ')' or ']' is missing at end of the parameter list of the function or array .\n" +
                      "* A ')' or ']' is missing at end of the parameter list of the function or array .\n" +
                      "* A ')' or ']' is missing at end of the parameter list of the function or array .\n");
}

TEST_F(ParserTest, OperatorsBindAndAssociateAsTheGrammarSays) {
    AParser parser("1 - 2 - 3 * -x", &fOwner, 0x7fff);
    std::unique_ptr<AParseNode> tree(parser.Parse(nullptr));
    ASSERT_NE(tree, nullptr);
    // ((1 - 2) - (3 * (-x))), reals because x is real.
    auto* outer = dynamic_cast<AFloatMinus*>(tree.get());
    ASSERT_NE(outer, nullptr);
    // The conversion stands above the finished integer difference: 1 - 2 is computed in integers
    // and only its result -1 becomes a real, where it meets the real product.
    auto* inner = dynamic_cast<AConvertToFloat*>(outer->Left());
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(dynamic_cast<AIntMinus*>(inner->Operand()), nullptr);
    auto* times = dynamic_cast<AFloatTimes*>(outer->Right());
    ASSERT_NE(times, nullptr);
    EXPECT_NE(dynamic_cast<AFloatUMinus*>(times->Right()), nullptr);
}

// A conversion node is put on top only where the tree's own type differs from the wanted one: 1
// wanted as an integer stays a bare number. A wanted boolean is served by a conversion to integer,
// and a null handler leaves the tree as parsed.
TEST_F(ParserTest, WantedResultTypeWrapsTheTree) {
    struct Case {
        const char* text;
        ADataHandler* wanted;
        bool (*check)(AParseNode*);
    };
    const Case cases[] = {
        {"1 + 1", BooleanHandler(), [](AParseNode* n) { return dynamic_cast<AConvertToInteger*>(n) != nullptr; }},
        {"1", StringHandler(), [](AParseNode* n) { return dynamic_cast<AConvertToString*>(n) != nullptr; }},
        {"1", RealHandler(), [](AParseNode* n) { return dynamic_cast<AConvertToFloat*>(n) != nullptr; }},
        {"1.5", IntegerHandler(), [](AParseNode* n) { return dynamic_cast<AConvertToInteger*>(n) != nullptr; }},
        {"1", IntegerHandler(), [](AParseNode* n) { return dynamic_cast<AINumber*>(n) != nullptr; }},
        {"1 > 0", nullptr, [](AParseNode* n) { return dynamic_cast<AIntRelationGT*>(n) != nullptr; }},
    };
    for (const Case& c : cases) {
        AParser parser(c.text, &fOwner, 0x7fff);
        std::unique_ptr<AParseNode> tree(parser.Parse(c.wanted));
        ASSERT_NE(tree, nullptr) << c.text;
        EXPECT_TRUE(c.check(tree.get())) << c.text;
    }
}

TEST_F(ParserTest, CallRecordsWhereItsNameStands) {
    AParser parser("1 +  f(2)", &fOwner, 0x7fff);
    std::unique_ptr<AParseNode> tree(parser.Parse(nullptr));
    ASSERT_NE(tree, nullptr);
    auto* call = dynamic_cast<AFunction*>(dynamic_cast<ADyad*>(tree.get())->Right());
    ASSERT_NE(call, nullptr);
    // Both blanks after the plus are skipped, so f stands at 5, and the length leaves out the
    // bracket and the argument.
    EXPECT_EQ(call->NameStart(), 5);
    EXPECT_EQ(call->NameLength(), 1);
    EXPECT_EQ(call->Arguments().Count(), 1);
}

TEST_F(ParserTest, NameAfterADotIsTheCallsSuffix) {
    // An integer name, unlike the real f, so that the type of the sum shows which of the two
    // decides.
    fContext->Add("val", IntegerHandler(), [](GeneralValueList&, AEvaluateContext&, GeneralValue& r) {
        SetInteger(r, 42);
    }, 0);
    AParser parser("f(1).val + 1", &fOwner, 0x7fff);
    std::unique_ptr<AParseNode> tree(parser.Parse(nullptr));
    ASSERT_NE(tree, nullptr) << parser.MessageText();
    // The call takes the suffix's type: the sum is an integer sum.
    auto* sum = dynamic_cast<AIntPlus*>(tree.get());
    ASSERT_NE(sum, nullptr);
    auto* call = dynamic_cast<AFunction*>(sum->Left());
    ASSERT_NE(call, nullptr);
    ASSERT_NE(call->Suffix(), nullptr);
    AEvaluateContext cx;
    GeneralValue result;
    tree->Evaluate(result, cx);
    EXPECT_EQ(IntOf(result), 43);
    // The suffix is prepared with the call's name and gives the value 42 by itself; the body of f
    // never runs.
    EXPECT_EQ(fContext->suffixPreparedFor, "f");
    EXPECT_EQ(fContext->At("f").calls, 0);
}

// A qualified name is split at its dots: the first qualifier may be found
// through the parents, later ones only in the owner found so far, and the
// last part only there.
TEST(ParserNames, QualifiersAreResolvedAlongTheOwners) {
    TestOwner root;
    TestOwner layer;
    TestOwner child;
    child.SetParent(&root);
    auto* rootContext = new TestContext;
    auto* layerContext = new TestContext;
    root.AddFunctionContext(rootContext);
    layer.AddFunctionContext(layerContext);
    // The key keeps the blank before the dot, and the name added below keeps the one after it,
    // because splitting at the dot trims neither part. Only the root knows this prefix, so the
    // parse from child has to reach it through the parent.
    rootContext->prefixes["My Layer "] = &layer;
    layerContext->Add(" Value", RealHandler(), [](GeneralValueList&, AEvaluateContext&, GeneralValue& r) {
        SetReal(r, 7);
    }, 0);

    {
        AParser parser("My Layer . Value", &child, 0x7fff);
        std::unique_ptr<AParseNode> tree(parser.Parse(nullptr));
        ASSERT_NE(tree, nullptr) << parser.MessageText();
        auto* call = dynamic_cast<AFunction*>(tree.get());
        ASSERT_NE(call, nullptr);
        // The call belongs to the context of the owner that the qualifier led to, not to the one
        // where the search began.
        EXPECT_EQ(call->Context(), layerContext);
        EXPECT_EQ(layerContext->lastName, " Value");
    }
    // A second qualifier is not looked up in the parents.
    rootContext->prefixes["Other"] = &layer;
    AParser parser("My Layer .Other.x", &child, 0x7fff);
    std::unique_ptr<AParseNode> tree(parser.Parse(nullptr));
    EXPECT_EQ(tree, nullptr);
    EXPECT_EQ(parser.MessageText(), "* Unknown Layer or Parameter name encountered: 'My Layer .Other.x'.\n");
}

}  // namespace
