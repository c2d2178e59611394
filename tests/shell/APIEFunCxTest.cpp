// The sample plug-in's functions in projects with and without its document
// type "T": which belong, which are listed, and their calls through
// expressions.
#include "shell/APIEFunCx.h"

#include "document/layers/ALayerManager.h"
#include "expression/AExprListItemInfo.h"
#include "expression/ExpressionValues.h"
#include "framework/base/AObjectBlock.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/expression/FunctionTestSupport.h"
#include "tests/shell/SamplePlugInFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using expr::IntOf;
using expr::IsSpecial;
using expr::RealOf;
using expr::TextOf;
using expr::TypeOf;

// What one function name must give: untyped is the answer for a project without a plug-in document
// type, typeT the one for a project of type "T".
struct BelongCase {
    const char* function;
    bool untyped;
    bool typeT;
};

class PIEFunctionsBelongTest : public ::testing::TestWithParam<BelongCase> {
protected:
    // The sample must be loaded before the function lists are built in the test body, which a
    // fixture member ensures.
    sampletest::SampleHost sample;
};

TEST_P(PIEFunctionsBelongTest, ByRecordVersionRestrictionAndDocumentType) {
    const BelongCase& c = GetParam();
    APIEFunCx untyped(nullptr, "");
    APIEFunCx typeT(nullptr, "T");
    // "Tee" begins with the letter of the real type, so a comparison by prefix would be noticed.
    // Its expected answers are those of the untyped project.
    APIEFunCx other(nullptr, "Tee");
    EXPECT_EQ(untyped.FunctionNamed(c.function) != nullptr, c.untyped);
    EXPECT_EQ(typeT.FunctionNamed(c.function) != nullptr, c.typeT);
    EXPECT_EQ(other.FunctionNamed(c.function) != nullptr, c.untyped);
}

// "sampleonlyt" is written in small letters on purpose: the lookup must find SampleOnlyT whatever
// the letter case. SampleHidden is found too, since being hidden affects listing and not calling.
INSTANTIATE_TEST_SUITE_P(Sample, PIEFunctionsBelongTest,
                         ::testing::Values(BelongCase{"SampleTwice", true, true},  // version 1: flags ignored
                                           BelongCase{"sampleonlyt", false, true},
                                           BelongCase{"SampleNowhere", false, false},
                                           BelongCase{"SampleHidden", true, true},
                                           BelongCase{"SampleText", true, true}),
                         [](const auto& info) { return std::string(info.param.function); });

TEST(APIEFunCxTest, ListsUnderPIEsWithoutTheHiddenOne) {
    sampletest::SampleHost sample;
    APIEFunCx functions(nullptr, "T");
    AObjectBlock items;
    functions.ListFunctions(items, 0x10);
    ASSERT_EQ(items.Count(), 1);
    auto* item = static_cast<AExprListItemInfo*>(items[0]);
    EXPECT_EQ(item->Category(), "PIEs");
    std::string names;
    // Each name is followed by a space, so the expected text ends in one too.
    for (std::int32_t i = 0; i < item->Names().Count(); ++i) names += item->Names()[i] + " ";
    EXPECT_EQ(names, "SampleOnlyT SampleText SampleTwice ");
    // The block is filled with items the caller has to delete.
    for (std::int32_t i = 0; i < items.Count(); ++i) delete items[i];
}

// Projects made while the sample is loaded: their root layers hold the
// plug-in functions of their type.
class PIEFunctionCallTest : public projecttest::NewProjectTest {
protected:
    GeneralValue Evaluate(AMeshDocument& project, const std::string& text) {
        // The root layer is the context, as it holds the functions that fit the project's type.
        return EvaluateFormula(*project.GetLayerManager()->GetRootLayer(), text);
    }
    std::unique_ptr<AMeshDocument> NewProjectOfTypeT() {
        // The type's record comes from the loaded sample and is passed on by pointer, so the
        // project must not outlive the sample.
        const APIEDescriptor* t = sample.Manager().FindPIEByName(kAPIEDocumentType, "T");
        EXPECT_NE(t, nullptr);
        auto project = std::make_unique<AMeshDocument>();
        project->InitDocument(application.get(), nullptr, static_cast<const DocumentTypeRecord*>(t->record));
        project->SetUpNewDocument(0);
        return project;
    }

    // Made before SetUp runs and destroyed after the test body, so the sample is there before the
    // first project and outlives the typed one.
    sampletest::SampleHost sample;
};

TEST_F(PIEFunctionCallTest, CallsGoToThePlugInFromEveryProjectExpression) {
    // 21 doubled is 42, plus 1 gives 43, so the plug-in's result goes on into the rest of the
    // expression.
    EXPECT_EQ(RealOf(Evaluate(*document, "SampleTwice(21) + 1")), 43.0);
    EXPECT_EQ(IntOf(Evaluate(*document, "SampleHidden()")), 3);
    // The untyped project doesn't know the function, and the formula gives a special value in
    // place of a number.
    EXPECT_TRUE(IsSpecial(Evaluate(*document, "SampleOnlyT()")));

    std::unique_ptr<AMeshDocument> typed = NewProjectOfTypeT();
    // The function itself gives 7, and times 2 that is 14.
    EXPECT_EQ(IntOf(Evaluate(*typed, "SampleOnlyT() * 2")), 14);
    EXPECT_TRUE(IsSpecial(Evaluate(*typed, "SampleNowhere()")));
}

TEST_F(PIEFunctionCallTest, TextResultArrivesWhole) {
    // The one b in the middle of 3000 characters reveals a text whose parts were repeated or
    // moved, which a row of equal letters would hide.
    std::string long_text(3000, 'a');
    long_text[1500] = 'b';
    const GeneralValue text = Evaluate(*document, "SampleText(\"" + long_text + "\")");
    ASSERT_EQ(TypeOf(text), kVLMString);
    EXPECT_EQ(TextOf(text), "<" + long_text + ">");
    // An empty argument must still arrive as a text, shown by the bare brackets around it.
    EXPECT_EQ(TextOf(Evaluate(*document, "SampleText(\"\")")), "<>");
}

}  // namespace
