/*
 * Tests tool buttons that offer variants in a pop-up, and beside them radio, plain and panel
 * buttons. The fixture registers an arrow tool with a two-icon button and a zoom tool with a
 * six-icon one, then gets both buttons from a tool manager. A supplier feeds timed steps to a
 * simulated press, and the outcome is read from the button, the recorded pop-ups, the manager's
 * current tool and the window's status line.
 */
#include <gtest/gtest.h>

#include "ToolsTestSupport.h"
#include "framework/ARadioIButton.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/ibut.h"

namespace tools_test {
namespace {

using Step = StepSupplier::Action;

// A tool whose variants 3 and up may not be chosen, and says why.
class VariantTool : public ACursorTool {
public:
    using ACursorTool::ACursorTool;
    // The index is an icon number, not a variant number. Of the zoom button's pop-up icons 1, 3
    // and 5, this allows 1 and refuses 3 and 5.
    int IsVariantEnabled(int index, const std::string& iconName) override {
        Log().push_back("variant " + std::to_string(index) + " " + iconName);
        return index < 3 ? 1 : 0;
    }
    std::string VariantHint(int, const std::string& iconName) override { return "Select first for " + iconName + "."; }
};

class AIButtonTest : public ToolsTest {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        RegisterToolButton({"ArrowButton", "Arrow*ToolButton", 1, 0});
        RegisterToolButton({"ZoomButton", "Zoom*ToolButton", 1, 1});
        ACursorToolRecord arrow;
        arrow.name = "ArrowTool";
        arrow.factory = &MakeCursorTool<VariantTool>;
        arrow.button = AToolButtonRef("ArrowButton", 0);
        arrow.sticky = arrow.isDefault = 1;
        arrow.layerTypes = {"*"};
        RegisterCursorTool(arrow);
        // Starts from the arrow's record, so both tools share the factory and the layer types;
        // name, button and the two flags differ.
        ACursorToolRecord zoom = arrow;
        zoom.name = "ZoomTool";
        zoom.button = AToolButtonRef("ZoomButton", 0);
        zoom.sticky = zoom.isDefault = 0;
        RegisterCursorTool(zoom);
        manager = std::make_unique<AToolManager>(document);
        manager->SetEnabledTools("Information", layer);
        zoomButton = manager->FindToolButton("ZoomButton");
        arrowButton = manager->FindToolButton("ArrowButton");
        kit::testing::Drain();
        Log().clear();
    }
    void TearDown() override {
        manager.reset();
        UnregisterToolButton("ArrowButton");
        UnregisterToolButton("ZoomButton");
        UnregisterCursorTool("ArrowTool");
        UnregisterCursorTool("ZoomTool");
        ToolsTest::TearDown();
    }
    // Presses a button and lets the steps come as the supplier gives them.
    void PressButton(AToolButton* button, std::vector<Step> steps) {
        kit::testing::Drain();
        // The supplier has to be in place before the press and stay alive until the event is
        // processed, because the button draws its steps while handling the press.
        StepSupplier input(button->GetKitWidget(), std::move(steps));
        kit::testing::Press(button->GetKitWidget());
        EVENT_ProcessNext();
    }

    std::unique_ptr<AToolManager> manager;
    AToolButton* zoomButton = nullptr;
    AToolButton* arrowButton = nullptr;
};

// Starting from the zoom tool makes the click visible, as the current tool must change. The 1000
// ms are well past the 451 ms that open the six-icon button's pop-up.
TEST_F(AIButtonTest, ATwoIconButtonNeverPopsUpHoweverLongItIsHeld) {
    manager->SelectTool("ZoomTool");
    PressButton(arrowButton, {{Step::Idle, 1000}, {Step::Release, 14, 14}});
    EXPECT_TRUE(kit::testing::PopUps().empty());
    EXPECT_EQ(manager->GetCurrentTool(), "ArrowTool");
    EXPECT_TRUE(WGT_HasFocus(area, 0));
}

TEST_F(AIButtonTest, ASixIconButtonReleasedWithin450MillisecondsOnlyClicks) {
    PressButton(zoomButton, {{Step::Idle, 450}, {Step::Release, 14, 14}});
    EXPECT_TRUE(kit::testing::PopUps().empty());
    EXPECT_EQ(manager->GetCurrentTool(), "ZoomTool");
}

TEST_F(AIButtonTest, ASixIconButtonHeld451MillisecondsPopsUpItsOddIcons) {
    // Without its tool the button no longer refuses icon 5. Icons come in pairs and the pop-up
    // offers the odd one of each, so choosing icon 5 gives value 4, which is variant 4 / 2 + 1 =
    // 3.
    zoomButton->SetTool(nullptr);
    kit::testing::ChoosePopUpId(5);
    PressButton(zoomButton, {{Step::Idle, 451}});
    ASSERT_EQ(kit::testing::PopUps().size(), 1u);
    // Each picture with its variant's name; the label names no third one.
    EXPECT_EQ(kit::testing::PopUps()[0].labels, (std::vector<std::string>{"Zoom in", "Zoom out", ""}));
    EXPECT_EQ(kit::testing::PopUps()[0].chosenId, 5);
    // The chosen icon's pair: the button shows its normal picture.
    EXPECT_EQ(zoomButton->GetValue(), 4);
    EXPECT_EQ(manager->GetCurrentTool(), "ZoomTool");
    EXPECT_EQ(manager->GetButtonVariant(), 3);
}

TEST_F(AIButtonTest, NoChoiceKeepsTheValue) {
    zoomButton->SetValue(2);
    kit::testing::DismissPopUp();
    PressButton(zoomButton, {{Step::Idle, 500}});
    ASSERT_EQ(kit::testing::PopUps().size(), 1u);
    EXPECT_EQ(zoomButton->GetValue(), 2);
}

TEST_F(AIButtonTest, TheToolDecidesWhichVariantsMayBeChosen) {
    manager->UpdateButtons();
    Log().clear();
    EXPECT_EQ(zoomButton->IsIconEnabled(5), 0);
    EXPECT_EQ(zoomButton->IsIconEnabled(1), 1);
    EXPECT_EQ(Log(), (std::vector<std::string>{"variant 5 iZoomOut", "variant 1 iTool1"}));
    zoomButton->SetTool(nullptr);
    EXPECT_EQ(zoomButton->IsIconEnabled(5), 1);
    zoomButton->SetValue(4);
    EXPECT_EQ(zoomButton->GetIconToolName(), "iZoomOut");
}

// A variant's text runs from its bracketed number to the next one. Blanks after the number are
// dropped, but those before the next number stay, hence the two spaces after "Zoom in". A number
// the label lacks gives back the whole label.
TEST(VariantLabelTest, EachVariantShowsItsOwnText) {
    const std::string label = "Zoom (1) Zoom in  (2)\tZoom out";
    EXPECT_EQ(VariantLabel(label, 1), "Zoom in  ");
    EXPECT_EQ(VariantLabel(label, 2), "Zoom out");
    EXPECT_EQ(VariantLabel(label, 3), label);
}

// A button with variants carries the kit's corner mark; one without does
// not.  While its pop-up is open, the status line says what the dimmed
// variants need; then it shows what it showed before.
TEST_F(AIButtonTest, AButtonWithVariantsIsMarkedAndItsDimmedVariantsSayWhatTheyNeed) {
    EXPECT_TRUE(IBUT_HasVariantMark(zoomButton->GetKitWidget()));
    EXPECT_FALSE(IBUT_HasVariantMark(arrowButton->GetKitWidget()));
    manager->UpdateButtons();
    window->SetStatusString("before");
    kit::testing::Drain();
    std::string whileOpen;
    std::vector<Step> steps{{Step::Idle, 451}};
    StepSupplier input(zoomButton->GetKitWidget(), steps);
    // PressButton does not fit here, as the status line must be read while the pop-up is open. Two
    // hints are expected because the tool refuses icons 3 and 5.
    input.onPopUp = [&] {
        whileOpen = window->GetStatusString();
        kit::testing::DismissPopUp();
        return true;
    };
    kit::testing::Press(zoomButton->GetKitWidget());
    EVENT_ProcessNext();
    ASSERT_EQ(kit::testing::PopUps().size(), 1u);
    EXPECT_EQ(whileOpen, "Select first for iZoomIn. Select first for iZoomOut.");
    EXPECT_EQ(window->GetStatusString(), "before");
}

TEST_F(AIButtonTest, TheStatusLineShowsTheCurrentVariantsText) {
    manager->SelectTool("ZoomTool");
    zoomButton->SetValue(2);  // the second variant
    kit::testing::Move(zoomButton->GetKitWidget());
    kit::testing::Drain();
    // The text of the variant, then how to choose another.
    EXPECT_EQ(window->GetStatusString(), "Zoom out (hold the mouse button down on the button to choose another kind)");
}

TEST_F(AIButtonTest, RadioButtonsDeselectEachOtherThroughUpdate150) {
    auto* one = dynamic_cast<ARadioIButton*>(window->FindChild("One*RadioIButton"));
    auto* two = dynamic_cast<ARadioIButton*>(window->FindChild("Two*RadioIButton"));
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    one->SetSelected(1);
    two->SetSelected(1);
    // Both buttons were selected by hand. The change carries the button that stays selected, and
    // the other one deselects itself in answer.
    window->Changed(150, AsChangeData(static_cast<AObject*>(one)));
    EXPECT_EQ(one->IsSelected(), 1);
    EXPECT_EQ(two->IsSelected(), 0);
    EXPECT_FALSE(IBUT_IsSelected(two->GetKitWidget()));
}

TEST_F(AIButtonTest, APlainButtonNeverChangesItsFramePen) {
    auto* plain = dynamic_cast<AIButton*>(window->FindChild("Plain*IPlainButton"));
    ASSERT_NE(plain, nullptr);
    // The pen is compared by address, so even an equal pen put in its place would fail.
    kit::Pen* pen = WGT_GetPen(plain->GetKitWidget());
    plain->SetSelected(1);
    plain->SetValue(1);
    EXPECT_EQ(WGT_GetPen(plain->GetKitWidget()), pen);
    EXPECT_NE(WGT_GetPen(arrowButton->GetKitWidget()), nullptr);
}

TEST_F(AIButtonTest, AButtonNamedLikeItsPanelShowsAndHidesThePanel) {
    auto* grid = dynamic_cast<AIButton*>(window->FindChild("Grid*IButton"));
    auto* other = dynamic_cast<AIButton*>(window->FindChild("Other*IButton"));
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(other, nullptr);
    // Hiding the grid button hides its parent panel, while the button's own widget still counts as
    // visible: WGT_IsVisible does not take the parent into account.
    kit::Widget* panel = WGT_GetParent(grid->GetKitWidget())->AsWidget();
    grid->Hide();
    EXPECT_FALSE(WGT_IsVisible(panel));
    EXPECT_TRUE(WGT_IsVisible(grid->GetKitWidget()));
    grid->Show();
    // The panel had to be shown again first, or the check that it stays visible would mean
    // nothing.
    other->Hide();
    EXPECT_TRUE(WGT_IsVisible(panel));
    EXPECT_FALSE(WGT_IsVisible(other->GetKitWidget()));
}

}  // namespace
}  // namespace tools_test
