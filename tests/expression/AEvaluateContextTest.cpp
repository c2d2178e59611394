/*
 * Checks how an evaluation context chooses between an expression's own value and stored override
 * values, and which owner answers when a function name is looked up. The context puts its
 * questions about layers and overrides to an installed services object, so the fixture installs a
 * recording fake for each test and puts the former one back afterwards. The lookup tests build a
 * parent and a child owner with their own function contexts and need no services.
 */
#include "expression/AEvaluateContext.h"

#include "ExpressionTestSupport.h"
#include "expression/AExpression.h"
#include "expression/ExpressionValues.h"

#include <gtest/gtest.h>

using namespace expr;

namespace {

TEST(EvaluateContext, NewContextAndCopies) {
    AEvaluateContext cx;
    EXPECT_EQ(cx.fKey0, 0);
    EXPECT_EQ(cx.fKey1, -1);
    EXPECT_EQ(cx.fMode, -1);
    EXPECT_EQ(cx.fTime.GetValue(), 0.0);
    EXPECT_EQ(cx.fLayer, nullptr);

    AEvaluateContext at(3.5, -2.0, 1);
    at.fKey1 = 17;
    at.fTime.SetValue(146097.5);
    at.fWord3 = 9;
    // Any distinct address serves as the document here, since the test compares the pointer and
    // reads nothing through it.
    at.SetDocument(reinterpret_cast<ADocument*>(&at));
    AEvaluateContext copy(at);
    EXPECT_EQ(copy.fX, 3.5);
    EXPECT_EQ(copy.fY, -2.0);
    EXPECT_EQ(copy.fQuiet, 1);
    EXPECT_EQ(copy.fKey1, 17);
    EXPECT_EQ(copy.fTime.GetValue(), 146097.5);
    EXPECT_EQ(copy.fWord3, 9);
    EXPECT_EQ(copy.GetDocument(), reinterpret_cast<ADocument*>(&at));
    cx = at;
    // Self-assignment must leave the fields intact, so the key is still 17 afterwards.
    cx = cx;
    EXPECT_EQ(cx.fKey1, 17);
}

// Layer model services that record what they are asked.
class FakeServices : public XEvaluateServices {
public:
    bool CurrentTimeOf(ALayer* layer, ATimeRecord& time) override {
        // On a refusal the time record stays untouched, which lets a test tell a refused request
        // from an answered one.
        if (layer != projectLayer) return false;
        time.SetValue(146097.0);
        return true;
    }
    bool AutomaticUpdate(ALayer*) override { return automatic; }
    int IsNotOverridden(AOverrideValues*, AExpression*, std::int32_t, std::int64_t key1) override {
        // The sense is inverted: 0 means that the object has an override. With the default of 5,
        // key 5 gives 0 and key 6 gives 1.
        return key1 == overriddenObject ? 0 : 1;
    }
    void GetOverrideValue(AOverrideValues*, GeneralValue& result, AExpression*, std::int32_t, std::int64_t,
                          AEvaluateContext&, std::int32_t flag, std::int32_t explicit0, std::int64_t explicit1) override {
        ++asked;
        lastFlag = flag;
        lastExplicit = {explicit0, explicit1};
        // 99.0 differs from the 1.5 that the tests' expression yields, so the result alone shows
        // which path answered.
        SetReal(result, 99.0);
    }

    ALayer* projectLayer = nullptr;
    bool automatic = true;
    std::int32_t overriddenObject = 5;
    int asked = 0;
    std::int32_t lastFlag = 0;
    std::pair<std::int32_t, std::int64_t> lastExplicit{0, 0};
};

class ContextServices : public testing::Test {
protected:
    // The installed pointer refers to a member of the fixture, so the previous services must
    // return in TearDown, before that member is destroyed.
    void SetUp() override { fPrevious = XEvaluateServices::Install(&fServices); }
    void TearDown() override { XEvaluateServices::Install(fPrevious); }

    double Value(AEvaluateContext& cx) {
        GeneralValue result;
        cx.Evaluate(result, &fExpression);
        return RealOf(result);
    }

    FakeServices fServices;
    XEvaluateServices* fPrevious = nullptr;
    AExpression fExpression{nullptr, nullptr};
    // Made-up addresses, non-null and distinct: they can be compared or tested for null, but
    // reading through them would be undefined.
    ALayer* fLayer = reinterpret_cast<ALayer*>(std::uintptr_t{0x40});
    AOverrideValues* fOverrides = reinterpret_cast<AOverrideValues*>(std::uintptr_t{0x80});
};

TEST_F(ContextServices, SetLayerTakesTheProjectTime) {
    AEvaluateContext cx;
    // The fake's project layer is still null, so it refuses this layer and the time keeps its
    // initial 0.0.
    cx.SetLayer(fLayer);
    EXPECT_EQ(cx.fTime.GetValue(), 0.0);
    fServices.projectLayer = fLayer;
    cx.SetLayer(fLayer);
    EXPECT_EQ(cx.GetLayer(), fLayer);
    EXPECT_EQ(cx.fTime.GetValue(), 146097.0);
}

TEST_F(ContextServices, OverridesAnswerOnlyForOverriddenObjects) {
    fExpression.SetText("1.5");
    AEvaluateContext cx;
    cx.fOverrides = fOverrides;
    cx.fKey1 = 5;
    EXPECT_EQ(cx.UsesOverride(&fExpression), 1);
    EXPECT_EQ(Value(cx), 99.0);
    EXPECT_EQ(fServices.lastFlag, 1);
    // The explicit keys are both -1 although the context's key is 5: the object's key is not
    // handed on as an explicit one.
    EXPECT_EQ(fServices.lastExplicit, std::make_pair(-1, std::int64_t{-1}));

    cx.fIgnoreOverrides = 1;
    EXPECT_EQ(cx.UsesOverride(&fExpression), 0);
    EXPECT_EQ(Value(cx), 1.5);

    // No override for the object and no layer: evaluated directly even with
    // override values set.
    cx.fIgnoreOverrides = 0;
    cx.fKey1 = 6;
    fServices.automatic = false;
    // Reset because the earlier evaluation already asked once; a count of zero now proves that the
    // stored values were bypassed.
    fServices.asked = 0;
    EXPECT_EQ(Value(cx), 1.5);
    EXPECT_EQ(fServices.asked, 0);

    // With a layer whose project does not update automatically, the stored
    // values answer.
    cx.SetLayer(fLayer);
    EXPECT_EQ(Value(cx), 99.0);
    // Key 6 still has no override, so switching automatic updating back on is enough to return
    // from the stored 99.0 to the computed 1.5.
    fServices.automatic = true;
    EXPECT_EQ(Value(cx), 1.5);
}

// Owners: the parent chain is asked first, the own contexts in order.
TEST(FunctionOwner, OuterOwnersAnswerFirst) {
    TestOwner root;
    TestOwner layer;
    layer.SetParent(&root);
    auto* rootContext = new TestContext;
    auto* firstOwn = new TestContext;
    auto* secondOwn = new TestContext;
    root.AddFunctionContext(rootContext);
    layer.AddFunctionContext(firstOwn);
    layer.AddFunctionContext(secondOwn);
    // The callbacks can be empty because only the lookup is tested and no function found is
    // evaluated.
    auto none = [](GeneralValueList&, AEvaluateContext&, GeneralValue&) {};
    rootContext->Add("shared", RealHandler(), none);
    firstOwn->Add("shared", RealHandler(), none);
    firstOwn->Add("own", RealHandler(), none);
    secondOwn->Add("own", RealHandler(), none);
    secondOwn->Add("second", RealHandler(), none);

    struct Case {
        const char* name;
        std::int32_t localOnly;
        AFunctionContext* expected;
        XFunctionAware* owner;
    };
    // "shared" exists in both owners, so the root wins until localOnly keeps the search to the
    // layer. "own" is in both of the layer's contexts and the one added first wins, while "second"
    // is reached only after the first context fails.
    for (const Case& c : {Case{"shared", 0, rootContext, &root}, Case{"shared", 1, firstOwn, &layer},
                          Case{"own", 0, firstOwn, &layer}, Case{"second", 0, secondOwn, &layer},
                          Case{"absent", 0, nullptr, nullptr}}) {
        ParseNodeBlock args;
        void* descriptor = nullptr;
        ADataHandler* handler = nullptr;
        std::int32_t type = 0;
        std::string message;
        XFunctionAware* answering = nullptr;
        EXPECT_EQ(layer.FindFunction(c.name, args, 1, c.localOnly, 0x7fff, &descriptor, &handler, &type, message,
                                     &answering),
                  c.expected)
            << c.name;
        EXPECT_EQ(answering, c.owner) << c.name;
    }
    // The parent's context is not counted, though lookups reach it.
    EXPECT_EQ(layer.CountFunctionContexts(), 2);
}

TEST(FunctionOwner, BaseContextKnowsNothing) {
    AFunctionContext base;
    ParseNodeBlock args;
    void* descriptor = nullptr;
    ADataHandler* handler = nullptr;
    std::int32_t type = 0;
    std::string message;
    EXPECT_EQ(base.FindFunction("sin", args, 1, 0x7fff, &descriptor, &handler, &type, message), nullptr);
    EXPECT_EQ(base.ResolvePrefix(&descriptor, "layer"), nullptr);
    std::string category;
    base.CategoryName(category);
    EXPECT_EQ(category, "Functions");
    // The base renaming replaces the first occurrence inside the name's place.
    std::string text = "ab + abc";
    // The second "ab" starts at index 5, within the given place. In the next check "abc" also
    // occurs only at index 5, outside a place of length 3 near the start, so the answer is 0.
    EXPECT_EQ(base.NameOccursAt(text, "ab", "x", 5, 3, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(base.NameOccursAt(text, "abc", "x", 1, 3, nullptr, nullptr, nullptr), 0);
    // The "ab" at index 0 lies outside the place and survives; only the one at index 5 becomes
    // "xyz", keeping the "c" behind it.
    base.ReplaceNameInText(text, "ab", "xyz", 5, 3, 0);
    EXPECT_EQ(text, "ab + xyzc");
}

}  // namespace
