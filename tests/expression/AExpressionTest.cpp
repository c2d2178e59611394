/*
 * Exercises AExpression as an object: its default text, the tree it caches, copying, validation,
 * result types and renaming. The tree is built from the text when it is needed, and HasTree lets
 * the tests see when it exists and when a change has dropped it. The fixture's owner holds a
 * context with three names and a function f. A rename runs in a fixed order: BeginRename,
 * PrepareRename to mark the uses, then ApplyRename to edit the text.
 */
#include "expression/AExpression.h"

#include "ExpressionTestSupport.h"
#include "expression/ExpressionValues.h"
#include "kit/core/err.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace expr;

namespace {

// The three names each evaluate to 1.5 and f doubles its argument, so results can be worked out by
// hand.
class ExpressionTest : public testing::Test {
protected:
    void SetUp() override {
        ERR_Clear();
        fContext = new TestContext;
        fOwner.AddFunctionContext(fContext);
        for (const char* name : {"Old", "NewName", "Other"}) {
            TestContext::Entry& entry = fContext->Add(name, RealHandler(), [](GeneralValueList&, AEvaluateContext&,
                                                                              GeneralValue& r) { SetReal(r, 1.5); },
                                                      0);
            entry.item = &fItem;
        }
        // "Other" stands for a name that resolves but has no item behind it.
        fContext->At("Other").item = nullptr;
        fContext->Add("f", RealHandler(), [](GeneralValueList& args, AEvaluateContext&, GeneralValue& r) {
            SetReal(r, RealOf(args.at(0)) * 2);
        });
    }

    std::string Text(const AExpression& e) {
        std::string text;
        e.GetText(text);
        return text;
    }

    TestOwner fOwner;
    TestContext* fContext = nullptr;
    int fItem = 0;
};

TEST_F(ExpressionTest, TextIsNeverEmpty) {
    AExpression e(&fOwner, nullptr);
    EXPECT_EQ(Text(e), "0");
    e.SetText("");
    EXPECT_EQ(Text(e), "0");
    AEvaluateContext cx;
    GeneralValue result;
    e.Evaluate(cx, result);
    EXPECT_EQ(TypeOf(result), 32);
    EXPECT_EQ(IntOf(result), 0);
    // With a result type the 0 is converted.
    e.SetDataHandler(RealHandler());
    e.Evaluate(cx, result);
    EXPECT_EQ(TypeOf(result), 48);
}

// BeginRename returns 0 for these texts and builds nothing; Evaluate is what forces the tree.
TEST_F(ExpressionTest, NotAvailableTextKeepsNoTreeUnlessForced) {
    for (const char* text : {"$N/A", "$NA", "$n/a", "$na"}) {
        AExpression e(&fOwner, nullptr);
        e.SetText(text);
        EXPECT_EQ(e.BeginRename(), 0) << text;
        EXPECT_EQ(e.HasTree(), 0) << text;
        AEvaluateContext cx;
        GeneralValue result;
        e.Evaluate(cx, result);
        EXPECT_EQ(TypeOf(result), 50) << text;
        EXPECT_EQ(e.HasTree(), 1) << text;
    }
}

TEST_F(ExpressionTest, TreeIsACacheOfTextHandlerAndOwner) {
    AExpression e(&fOwner, nullptr);
    e.SetText("f(2.0)");
    AEvaluateContext cx;
    GeneralValue result;
    e.Evaluate(cx, result);
    EXPECT_EQ(e.HasTree(), 1);
    e.SetFunctionContext(&fOwner);
    // Setting the owner it already has keeps the tree; a different one drops it.
    EXPECT_EQ(e.HasTree(), 1);
    TestOwner other;
    e.SetFunctionContext(&other);
    EXPECT_EQ(e.HasTree(), 0);
    e.SetFunctionContext(&fOwner);
    e.Evaluate(cx, result);
    e.SetDataHandler(IntegerHandler());
    EXPECT_EQ(e.HasTree(), 0);
    e.Evaluate(cx, result);
    EXPECT_EQ(TypeOf(result), 32);
    // f(2.0) gives the real 4.0, which the new handler turns into the integer 4.
    EXPECT_EQ(IntOf(result), 4);
    e.SetText("1");
    EXPECT_EQ(e.HasTree(), 0);
}

TEST_F(ExpressionTest, CopyTakesTextOwnerAndHandlerButNoTree) {
    AExpression e(&fOwner, StringHandler());
    e.SetText("f(1)");
    std::string message;
    // Validation leaves a tree in the source, so its absence from the copy shows that it was not
    // taken along.
    ASSERT_EQ(e.Validate(message, 0x7fff, 0), 1);
    AExpression copy(e);
    EXPECT_EQ(Text(copy), "f(1)");
    EXPECT_EQ(copy.FunctionOwner(), &fOwner);
    EXPECT_EQ(copy.DataHandler(), StringHandler());
    EXPECT_EQ(copy.HasTree(), 0);
}

TEST_F(ExpressionTest, SingleTerms) {
    struct Case {
        const char* text;
        int single;
    };
    // Signs, "!" and brackets around one term still count as a single term, while a binary
    // operator does not. Text that fails to parse, such as "f(", gives 0.
    for (const Case& c : {Case{"1", 1}, Case{"-f(1)", 1}, Case{"!Old", 1}, Case{"\"s\"", 1}, Case{"(Old)", 1},
                          Case{"1 + 2", 0}, Case{"Old > 1", 0}, Case{"f(", 0}, Case{"$NA", 1}}) {
        AExpression e(&fOwner, nullptr);
        e.SetText(c.text);
        EXPECT_EQ(e.IsSingleTerm(), c.single) << c.text;
        EXPECT_EQ(e.HasTree(), 0) << c.text;
    }
}

TEST_F(ExpressionTest, ValidateHandsOverTheParserLines) {
    AExpression e(&fOwner, nullptr);
    e.SetText("nothing");
    std::string message;
    EXPECT_EQ(e.Validate(message, 0x7fff, 0), 0);
    EXPECT_EQ(message, "* Unknown Layer or Parameter name encountered: 'nothing'.\n");
    EXPECT_EQ(kit::PendingError().messageId, 5011);
    e.SetText("Old");
    EXPECT_EQ(e.Validate(message, 0x7fff, 0), 1);
    EXPECT_EQ(message, "");
    EXPECT_EQ(e.HasTree(), 1);
}

TEST_F(ExpressionTest, ResultHandler) {
    AExpression noOwner(nullptr, nullptr);
    noOwner.SetText("\"text\"");
    // Without an owner the answer is the real handler, even for a string literal; text that does
    // not parse falls back to it as well.
    EXPECT_EQ(noOwner.ResultHandler(1), RealHandler());
    AExpression e(&fOwner, nullptr);
    e.SetText("\"text\" + 1");
    EXPECT_EQ(e.ResultHandler(1), StringHandler());
    e.SetText("1 > 0");
    EXPECT_EQ(e.ResultHandler(1), BooleanHandler());
    e.SetText("1 +");
    EXPECT_EQ(e.ResultHandler(1), RealHandler());
}

TEST_F(ExpressionTest, RenameEditsTheTextFromItsEndAndTheTreeIsRebuilt) {
    AExpression e(&fOwner, nullptr);
    e.SetText("Old + f(Old) * Other - Old");
    // The rename is tied to these items, so a lookup of the name with a null item finds nothing.
    void* items[] = {&fItem};
    ASSERT_EQ(e.BeginRename(), 1);
    ASSERT_EQ(e.PrepareRename("Old", "NewName", items), 1);
    EXPECT_EQ(e.RefersTo("Old", &fItem, 1), 1);
    EXPECT_EQ(e.RefersTo("Old", nullptr, 1), 0);
    // "NewName" is four characters longer than "Old", so each replacement shifts the text behind
    // it; all three uses must still be hit at their right places.
    EXPECT_EQ(e.ApplyRename("Old", "NewName"), 1);
    EXPECT_EQ(Text(e), "NewName + f(NewName) * Other - NewName");
    EXPECT_EQ(e.HasTree(), 0);
    // ApplyRename dropped the tree, so the lookup with 1 finds nothing, while the same lookup with
    // 0 does find the name.
    EXPECT_EQ(e.RefersTo("NewName", &fItem, 1), 0);
    EXPECT_EQ(e.RefersTo("NewName", &fItem, 0), 1);

    // The rebuilt tree evaluates the new text: 1.5 + 3 * 1.5 - 1.5.
    AEvaluateContext cx;
    GeneralValue result;
    e.Evaluate(cx, result);
    EXPECT_DOUBLE_EQ(RealOf(result), 4.5);
    // One call for each of the three uses in the text: neither the rename nor the lookups evaluate
    // anything.
    EXPECT_EQ(fContext->At("NewName").calls, 3);

    // Nothing marked: nothing changes and the tree stays.
    e.BeginRename();
    e.PrepareRename("Absent", "X", items);
    EXPECT_EQ(e.ApplyRename("Absent", "X"), 0);
    EXPECT_EQ(e.HasTree(), 1);
}

}  // namespace
