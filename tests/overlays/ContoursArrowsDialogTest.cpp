// The dialogs of the contour map and the arrow field as a person uses them:
// the levels proposed when automatic levels are turned off, a delta that is
// refused, the algorithm chosen, the lines copied; the arrows' colouring
// ("None", "By Length" or a value) and the factor entered by hand.
#include "framework/ADialogBox.h"
#include "framework/SystemServices.h"
#include "kit/testing/testing.h"
#include "kit/widgets/cbox.h"
#include "kit/widgets/nbook.h"
#include "kit/widgets/ted.h"
#include "overlays/AArrowsOverlay.h"
#include "overlays/AContoursOverlay.h"
#include "overlays/AOverlayKindRegistry.h"
#include "tests/export/EditorTestSupport.h"
#include "tests/overlays/ColorMapFixture.h"
#include "tests/overlays/DialogChildren.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using editortest::Steps;

class KindDialogTest : public colormaptest::ColorMapTest {
protected:
    void TearDown() override {
        kit::SetInputSupplier(nullptr);
        ColorMapTest::TearDown();
    }
    static kit::Widget* Child(const char* dialogName, const char* name) {
        return overlaytest::DialogChild(dialogName, name);
    }
    static void Click(const char* dialogName, const char* name) { overlaytest::ClickInDialog(dialogName, name); }
    // Shows page n of the dialog's notebook (0 the chart, 1 the kind's own).
    static void Page(const char* dialogName, int n) {
        kit::Widget* notebook = Child(dialogName, "NBook*Notebook");
        ASSERT_NE(notebook, nullptr);
        NBOOK_ActivateNthPage(notebook, n);
        kit::testing::Drain();
    }
    static void Choose(const char* dialogName, const char* combo, const std::string& label) {
        kit::testing::ChoosePopUp(label);
        Click(dialogName, combo);
    }
    static std::string Text(const char* dialogName, const char* field) {
        kit::Widget* widget = Child(dialogName, field);
        return widget != nullptr ? TED_GetStr(widget) : std::string("(none)");
    }
    // The labels of a combo box, in order.
    static std::vector<std::string> Items(const char* dialogName, const char* combo) {
        std::vector<std::string> labels;
        kit::Widget* widget = Child(dialogName, combo);
        if (widget == nullptr) return labels;
        const int current = CBOX_GetCurIndex(widget);
        for (int i = 0; i < CBOX_GetMaxElts(widget); ++i) {
            CBOX_GoIndex(widget, i);
            labels.push_back(CBOX_CurGetLabel(widget));
        }
        CBOX_GoIndex(widget, current);
        return labels;
    }
    template <typename Kind>
    std::unique_ptr<Kind> New() {
        std::unique_ptr<Kind> made(dynamic_cast<Kind*>(NewOverlayOfKind(Kind::kKindName, host)));
        EXPECT_NE(made, nullptr);
        if (made != nullptr) made->StoreBoundRect(ARealRect(0.0, 0.0, 10.0, 8.0));
        return made;
    }
};

constexpr const char* kContours = "dContoursInfoDBox";
constexpr const char* kArrows = "dArrowInfoDBox";

TEST_F(KindDialogTest, ContoursLevelsAreProposedEnteredAndRefused) {
    ASSERT_NE(Mesh(4, 4, {{"Head", "X() * 10"}, {"Conc", "Y()"}}), nullptr);
    std::unique_ptr<AContoursOverlay> contours = New<AContoursOverlay>();
    ASSERT_NE(contours, nullptr);
    // A chart of Conc: the proposal evaluates the value the dialog shows.
    contours->SetValueParameter("Conc");
    contours->Compute(host, 1, nullptr);
    std::vector<std::string> algorithms;
    std::vector<std::string> proposal;
    std::string thickness;
    Steps steps;
    steps.steps = {[&] {
        Choose(kContours, "Value*CBox", "Head");
        Page(kContours, 1);
        algorithms = Items(kContours, "Algorithm*CBox");
        thickness = Items(kContours, "Thickness*CBox").at(1);
        // Turned off, the levels are proposed from the chosen value.
        Click(kContours, "AutoCalc*TButton");
        proposal = {Text(kContours, "Min*TField"), Text(kContours, "Max*TField"), Text(kContours, "Delta*TField")};
        TED_SetStr(Child(kContours, "Delta*TField"), "10");
        Choose(kContours, "Algorithm*CBox", "Linear");
        Click(kContours, "Ok*TButton");
    }};
    kit::SetInputSupplier(&steps);
    ASSERT_TRUE(contours->InfoDialog(host));
    EXPECT_TRUE(steps.AllTaken());
    EXPECT_EQ(algorithms, (std::vector<std::string>{"Linear", "Algorithm 626 (use layer triangulation)",
                                                   "Algorithm 626 (algorithm's triangulation)"}));
    EXPECT_EQ(thickness, "Medium");
    EXPECT_EQ(proposal, (std::vector<std::string>{"0", "40", "4"}));
    EXPECT_EQ(contours->GetValueParameter(), "Head");
    EXPECT_EQ(contours->GetAlgorithm(), "Linear");
    EXPECT_EQ(contours->GetAutoCalc(), 0);
    EXPECT_EQ(contours->GetMaximum(), 40.0);
    EXPECT_EQ(contours->GetDelta(), 10.0);
    // Levels 0.1, 10.1, ..., 40.1 (the last without lines).
    EXPECT_EQ(contours->GetLevels().size(), 5u);

    // A delta left empty or not positive is a tenth of the range (a text
    // that is no number is refused as in every number field); the copy
    // button puts the chart's lines on the clipboard.
    std::string lines = contours->LevelsText();
    lines.erase(std::remove(lines.begin(), lines.end(), '\r'), lines.end());
    ASSERT_EQ(lines.substr(0, 4), "9\t0\n") << "a line of 9 points at the level of 0 first";
    for (const char* delta : {"0", "-2", ""}) {
        SCOPED_TRACE(delta);
        Steps again;
        again.steps = {[&] {
            Page(kContours, 1);
            TED_SetStr(Child(kContours, "Delta*TField"), delta);
            Click(kContours, "Copy*TButton");
            Click(kContours, "Ok*TButton");
        }};
        kit::SetInputSupplier(&again);
        ASSERT_TRUE(contours->InfoDialog(host));
        EXPECT_EQ(contours->GetDelta(), 4.0);
        EXPECT_EQ(GetClipboardText(), lines) << "the lines of the levels before OK";
        lines = contours->LevelsText();
        lines.erase(std::remove(lines.begin(), lines.end(), '\r'), lines.end());
    }
}

TEST_F(KindDialogTest, ContoursOnAProjectWithoutLevelsCopyWhatTheDialogChose) {
    ASSERT_NE(Mesh(1, 1, {{"Head", "X()"}, {"Conc", "Y() * 4"}}), nullptr);
    std::unique_ptr<AContoursOverlay> contours = New<AContoursOverlay>();
    ASSERT_NE(contours, nullptr);
    Steps steps;
    steps.steps = {[&] {
        Choose(kContours, "Value*CBox", "Conc");
        Page(kContours, 1);
        Choose(kContours, "Algorithm*CBox", "Linear");
        Click(kContours, "Copy*TButton");
        Click(kContours, "Cancel*TButton");
    }};
    kit::SetInputSupplier(&steps);
    EXPECT_FALSE(contours->InfoDialog(host));
    // Conc from 0 to 4 by 0.4: the first level (traced at 0.004) crosses
    // both triangles of the square.
    EXPECT_EQ(contours->GetValueParameter(), "Conc");
    EXPECT_EQ(GetClipboardText().substr(0, 4), "3\t0\n");
}

TEST_F(KindDialogTest, ArrowsColouringAndFactorComeFromTheDialog) {
    ASSERT_NE(Mesh(1, 1, {{"VX", "1"}, {"VY", "0"}, {"C", "X()"}}, "Mesh", 10.0, 10.0), nullptr);
    std::unique_ptr<AArrowsOverlay> arrows = New<AArrowsOverlay>();
    ASSERT_NE(arrows, nullptr);
    EXPECT_EQ(arrows->GetXValueName(), "VX");
    EXPECT_EQ(arrows->GetYValueName(), "VY");
    EXPECT_EQ(arrows->GetColorByLength(), 1);
    const struct {
        const char* color;
        std::int32_t byLength;
        const char* name;
        std::int32_t legend;
    } cases[] = {{"None", 0, "", 0}, {"C", 0, "C", 1}, {"By Length", 1, "", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.color);
        std::vector<std::string> colors;
        std::string proposed;
        Steps steps;
        steps.steps = {[&] {
            Page(kArrows, 1);
            colors = Items(kArrows, "Color*CBox");
            Choose(kArrows, "Color*CBox", c.color);
            Click(kArrows, "AutoCalc*TButton");
            proposed = Text(kArrows, "Factor*TField");
            TED_SetStr(Child(kArrows, "Factor*TField"), "2");
            Click(kArrows, "Ok*TButton");
        }};
        kit::SetInputSupplier(&steps);
        arrows->SetShowLegend(1);
        arrows->SetAutoFactor(true);
        ASSERT_TRUE(arrows->InfoDialog(host));
        EXPECT_TRUE(steps.AllTaken());
        ASSERT_GE(colors.size(), 2u);
        EXPECT_EQ(colors[0], "None");
        EXPECT_EQ(colors[1], "By Length");
        EXPECT_EQ(proposed, "5");
        EXPECT_EQ(arrows->GetColorByLength(), c.byLength);
        EXPECT_EQ(arrows->GetColorValueName(), c.name);
        EXPECT_EQ(arrows->GetAutoFactor(), 0);
        EXPECT_EQ(arrows->GetFactor(), 2.0);
        EXPECT_EQ(arrows->HasData(), c.legend != 0);
        EXPECT_EQ(arrows->GetShowLegend(), c.legend);
    }
}

// A typed factor that would carry the arrows' tips beyond the coordinates a
// project keeps (their extent would be infinite, and every save of the
// project would fail naming the chart) is refused with a word: the arrows
// keep the factor they had and an extent that is a number.
TEST_F(KindDialogTest, AFactorThatCarriesTheArrowsBeyondTheCoordinatesAProjectKeepsIsRefused) {
    ASSERT_NE(Mesh(1, 1, {{"VX", "1"}, {"VY", "-2"}}, "Mesh", 10.0, 10.0), nullptr);
    const struct {
        const char* typed;
        bool refused;
    } cases[] = {{"1e308", true}, {"-1e308", true}, {"3e307", true}, {"1e307", false}, {"3", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        std::unique_ptr<AArrowsOverlay> arrows = New<AArrowsOverlay>();
        ASSERT_NE(arrows, nullptr);
        arrows->SetAutoFactor(false);
        arrows->SetFactor(2.0);
        arrows->Compute(host, 0, nullptr);
        const ARealRect before = arrows->GetExtent();
        Steps steps;
        steps.steps = {[&] {
            Page(kArrows, 1);
            TED_SetStr(Child(kArrows, "Factor*TField"), c.typed);
            Click(kArrows, "Ok*TButton");
        }};
        kit::SetInputSupplier(&steps);
        const std::size_t alerts = kit::testing::Alerts().size();
        if (c.refused) kit::testing::AnswerAlert(1);
        ASSERT_TRUE(arrows->InfoDialog(host));
        EXPECT_TRUE(steps.AllTaken());
        EXPECT_TRUE(arrows->GetExtent().IsStorable());
        if (c.refused) {
            ASSERT_EQ(kit::testing::Alerts().size(), alerts + 1);
            EXPECT_EQ(kit::testing::Alerts().back().text, AArrowsOverlay::kFactorTooLargeText);
            EXPECT_EQ(arrows->GetFactor(), 2.0);
            EXPECT_EQ(arrows->GetExtent(), before);
        } else {
            EXPECT_EQ(kit::testing::Alerts().size(), alerts);
            EXPECT_EQ(arrows->GetFactor(), std::stod(c.typed));
        }
    }
}

}  // namespace
