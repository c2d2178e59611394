// The palette's post-processing tool as a person uses it: the button offers
// the registered overlay kinds, a kind is chosen from the pop-up of its
// pictures, a rectangle dragged on a "Maps" layer opens the kind's dialog,
// and OK places the framed overlay.
#include "document/layers/ALayerManager.h"
#include "framework/AToolButton.h"
#include "framework/AToolManager.h"
#include "kit/dialogs/answers.h"
#include "kit/draw/icon.h"
#include "kit/objects/menu.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/testing/testing.h"
#include "kit/widgets/ibut.h"
#include "meshlayers/AMeshLayer.h"
#include "overlays/AContoursOverlay.h"
#include "overlays/AOverlayKindRegistry.h"
#include "picture/APictLayer.h"
#include "picture/APictPostProc.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/document/ProjectTestSupport.h"
#include "tests/document/ProjectUnderXvfb.h"
#include "tests/framework/ToolsTestSupport.h"
#include "tests/kit/backend/Xvfb.h"
#include "tests/overlays/ChartPictures.h"
#include "tests/overlays/DialogChildren.h"
#include "tests/overlays/TestOverlayKind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Step = tools_test::StepSupplier::Action;
constexpr const char* kButton = "CreatePPPButton";

// The aquifer mesh with a node parameter "Head" below the current "Maps"
// layer, the drawing shown and the overlay tool chosen; its button, or null.
AToolButton* OverlayToolOnAquifer(AMeshDocument& project, APictLayer*& maps) {
    AMeshLayer* mesh = nullptr;
    maps = overlaytest::AquiferProject(project, {{"Head", "X() * X() - 2 * Y()"}}, mesh);
    if (maps == nullptr) return nullptr;
    overlaytest::ShowDrawing(project);
    kit::testing::Drain();
    AToolManager* tools = project.GetToolManager();
    tools->SelectToolButton(kButton);
    if (tools->GetCurrentTool() != "CreatePPPTool") return nullptr;
    return tools->FindToolButton(kButton);
}

class PostProcToolTest : public projecttest::ProjectTest {
protected:
    void TearDown() override {
        kit::SetInputSupplier(nullptr);
        ProjectTest::TearDown();
    }
    void ProcessQueue() {
        kit::testing::Drain();
        while (AEvent* event = application->NextEvent()) application->ProcessEvent(event);
        kit::testing::Drain();
    }
    // The kind a pop-up line names: its icon's name up to "*", without the
    // leading "p".
    static std::string KindOf(const std::string& iconName) {
        const std::string tool = iconName.substr(0, iconName.find('*'));
        return tool.empty() ? tool : tool.substr(1);
    }
    // A new project with the overlay tool on the aquifer (above); its
    // button, its "Maps" layer.
    AToolButton* ToolOnAquifer(AMeshDocument*& project, APictLayer*& maps) {
        project = NewProject();
        AToolButton* button = OverlayToolOnAquifer(*project, maps);
        ProcessQueue();
        return button;
    }
    // The pair of the kind's pictures on the button (its variant less 1); -1
    // for none.
    static int PairOf(const std::string& kind) {
        const std::vector<std::string> kinds = ProgramKinds();
        const auto found = std::find(kinds.begin(), kinds.end(), kind);
        return found == kinds.end() ? -1 : static_cast<int>(found - kinds.begin());
    }
    // The program's kinds in the registry's order, without the tests' own.
    static std::vector<std::string> ProgramKinds() {
        std::vector<std::string> kinds;
        ListOverlayKinds(kinds);
        kinds.erase(std::remove(kinds.begin(), kinds.end(), std::string(overlaytest::kTestKindName)), kinds.end());
        return kinds;
    }
};

TEST_F(PostProcToolTest, TheButtonOffersTheRegisteredKindsInTheirOrder) {
    AMeshDocument* project = NewProject();
    AToolButton* button = project->GetToolManager()->FindToolButton(kButton);
    ASSERT_NE(button, nullptr);
    kit::Widget* widget = button->GetKitWidget();
    const std::vector<std::string> kinds = ProgramKinds();
    ASSERT_EQ(kinds.size(), 6u);
    kit::Array* icons = IBUT_GetIcons(widget);
    ASSERT_NE(icons, nullptr);
    ASSERT_EQ(icons->count, 12);
    std::vector<std::string> offered;
    for (int i = 0; i < icons->count; ++i) {
        const std::string name = IBUT_GetIconName(widget, i);
        EXPECT_NE(*static_cast<kit::Icon**>(ARRAY_GenGetI(icons, i)), nullptr) << name << " has no picture";
        if (i % 2 == 0) {
            offered.push_back(KindOf(name));
        } else {
            EXPECT_EQ(KindOf(name), offered.back()) << "a pair names one kind: " << name;
        }
    }
    EXPECT_EQ(offered, kinds);
}

// Without a selected line on the "Maps" layer, "Place a Cross Section" is
// dimmed in the pop-up, and the status line says what would enable it
// while the pop-up is open.
TEST_F(PostProcToolTest, TheDimmedCrossSectionSaysInTheStatusLineWhatEnablesIt) {
    AMeshDocument* project = nullptr;
    APictLayer* maps = nullptr;
    AToolButton* button = ToolOnAquifer(project, maps);
    ASSERT_NE(button, nullptr);
    AWindow* window = project->GetMainWindow();
    std::string whileOpen;
    {
        tools_test::StepSupplier hold(button->GetKitWidget(), {{Step::Idle, 500}});
        hold.onPopUp = [&] {
            whileOpen = window->GetStatusString();
            kit::testing::DismissPopUp();
            return true;
        };
        kit::testing::Press(button->GetKitWidget());
        ProcessQueue();
    }
    ASSERT_EQ(kit::testing::PopUps().size(), 1u);
    const std::vector<std::string>& labels = kit::testing::PopUps()[0].labels;
    ASSERT_NE(std::find(labels.begin(), labels.end(), "Place a Cross Section"), labels.end());
    EXPECT_NE(whileOpen.find("Place a Cross Section: first select"), std::string::npos) << whileOpen;
    EXPECT_EQ(window->GetStatusString().find("Cross Section"), std::string::npos) << "gone when the pop-up closes";
}

// A mesh with a node parameter below the current "Maps" layer: "Contours
// Map" chosen in the pop-up, a rectangle dragged, the dialog answered OK.
TEST_F(PostProcToolTest, AContoursMapIsChosenDraggedAndPlacedThroughItsDialog) {
    AMeshDocument* project = nullptr;
    APictLayer* maps = nullptr;
    AToolButton* button = ToolOnAquifer(project, maps);
    ASSERT_NE(button, nullptr);
    AToolManager* tools = project->GetToolManager();

    // Held, the button pops up a picture per kind; the fourth is "Contours Map".
    const std::vector<std::string> kinds = ProgramKinds();
    const int pair = PairOf("Contours Map");
    ASSERT_GE(pair, 0);
    kit::testing::ChoosePopUpId(2 * pair + 1);
    {
        tools_test::StepSupplier hold(button->GetKitWidget(), {{Step::Idle, 500}});
        kit::testing::Press(button->GetKitWidget());
        ProcessQueue();
    }
    ASSERT_EQ(kit::testing::PopUps().size(), 1u);
    EXPECT_EQ(kit::testing::PopUps()[0].labels.size(), kinds.size());
    EXPECT_EQ(button->GetValue(), 2 * pair);
    EXPECT_EQ(tools->GetCurrentTool(), "CreatePPPTool");

    const std::int32_t count = maps->GetContainer().Count();
    kit::Widget* area = maps->GetPort();
    const ALocalPoint from = projecttest::PortPointOf(*maps, 1, 9), to = projecttest::PortPointOf(*maps, 7, 5);
    bool dialogOpened = false;
    {
        tools_test::StepSupplier drag(area, {{Step::Move, (from.x + to.x) / 2, (from.y + to.y) / 2},
                                             {Step::Move, to.x, to.y},
                                             {Step::Release, to.x, to.y}});
        drag.dialogName = "dContoursInfoDBox";
        drag.dialogStep = [&](kit::Window*) {
            dialogOpened = true;
            overlaytest::ClickInDialog("dContoursInfoDBox", "Ok*TButton");
        };
        kit::testing::Pointer press;
        press.at = kit::Point{static_cast<std::int16_t>(from.x), static_cast<std::int16_t>(from.y)};
        kit::testing::Press(area, press);
        ProcessQueue();
    }
    EXPECT_TRUE(dialogOpened);
    ASSERT_EQ(maps->GetContainer().Count(), count + 1);
    auto* frame = dynamic_cast<APictPostProc*>(maps->GetContainer().GetObject(count));
    ASSERT_NE(frame, nullptr);
    auto* overlay = dynamic_cast<AContoursOverlay*>(frame->GetOverlay());
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->GetValueParameter(), "Head");
    const ARealRect placed = overlay->GetBoundRect();
    EXPECT_NEAR(placed.x, 1.0, 0.1);
    EXPECT_NEAR(placed.y, 5.0, 0.1);
    EXPECT_NEAR(placed.width, 6.0, 0.1);
    EXPECT_NEAR(placed.height, 4.0, 0.1);
    std::string name;
    ASSERT_NE(project->GetLastCommand(), nullptr);
    project->GetLastCommand()->GetName(name, true);
    EXPECT_EQ(name, "Create Post Proc. Object");

    // Dragged with the arrow out into the grey area right of the drawing
    // (14 wide): the frame stops where the drag meets the drawing's edge,
    // whole and in sight.
    tools->SelectToolButton("ArrowButton");
    ProcessQueue();
    const ALocalPoint grab = projecttest::PortPointOf(*maps, 4, 7);
    const ALocalPoint edge = projecttest::PortPointOf(*maps, 14, 7);
    const int beyond = std::min<int>(edge.x + 60, WGT_GetBox(area).w - 2);
    ASSERT_GT(beyond, edge.x) << "no grey area right of the drawing";
    for (const bool select : {true, false}) {
        tools_test::StepSupplier drag(area, select ? std::vector<Step>{{Step::Release, grab.x, grab.y}}
                                                   : std::vector<Step>{{Step::Move, grab.x + 20, grab.y},
                                                                       {Step::Move, beyond, grab.y},
                                                                       {Step::Release, beyond, grab.y}});
        kit::testing::Pointer press;
        press.at = kit::Point{static_cast<std::int16_t>(grab.x), static_cast<std::int16_t>(grab.y)};
        kit::testing::Press(area, press);
        ProcessQueue();
        // The click that selects, then time enough for the press that drags
        // not to make a double click.
        kit::testing::StepClock(1000);
    }
    const ARealRect dragged = overlay->GetBoundRect();
    EXPECT_GT(dragged.x, placed.x + 1.0) << "the frame moved right";
    EXPECT_NEAR(dragged.x + dragged.width, 14.0, 0.1) << "to the drawing's edge, not beyond";
    EXPECT_NEAR(dragged.width, placed.width, 1e-9);
}

// The rectangle of a new overlay dragged partly in the grey area beside the
// drawing (14 x 12) keeps the part on the drawing; one wholly beside it is
// refused with a word, and no dialog opens.
TEST_F(PostProcToolTest, AnOverlayDraggedBesideTheDrawingIsPlacedOnItOrRefused) {
    AMeshDocument* project = nullptr;
    APictLayer* maps = nullptr;
    AToolButton* button = ToolOnAquifer(project, maps);
    ASSERT_NE(button, nullptr);
    // The tool on "Contours Map".
    ASSERT_GE(PairOf("Contours Map"), 0);
    button->SetValue(2 * PairOf("Contours Map"));
    kit::Widget* area = maps->GetPort();
    const ALocalPoint edge = projecttest::PortPointOf(*maps, 14, 5);
    const int grey = std::min<int>(edge.x + 50, WGT_GetBox(area).w - 4);
    ASSERT_GT(grey, edge.x + 10) << "no grey area right of the drawing";
    const ALocalPoint on = projecttest::PortPointOf(*maps, 10, 9), low = projecttest::PortPointOf(*maps, 10, 5);
    const struct Case {
        const char* name;
        ALocalPoint from, to;
        bool placed;
    } cases[] = {
        {"from the drawing into the grey area", on, {grey, low.y}, true},
        {"wholly in the grey area", {grey, on.y}, {grey - 5, low.y}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::dialogs::ClearRecords();
        const std::int32_t count = maps->GetContainer().Count();
        bool dialogOpened = false;
        {
            tools_test::StepSupplier drag(area, {{Step::Move, (c.from.x + c.to.x) / 2, (c.from.y + c.to.y) / 2},
                                                 {Step::Move, c.to.x, c.to.y},
                                                 {Step::Release, c.to.x, c.to.y}});
            drag.dialogName = "dContoursInfoDBox";
            drag.dialogStep = [&](kit::Window*) {
                dialogOpened = true;
                overlaytest::ClickInDialog("dContoursInfoDBox", "Ok*TButton");
            };
            if (!c.placed) kit::testing::AnswerAlert(1);
            kit::testing::Pointer press;
            press.at = kit::Point{static_cast<std::int16_t>(c.from.x), static_cast<std::int16_t>(c.from.y)};
            kit::testing::Press(area, press);
            ProcessQueue();
        }
        EXPECT_EQ(dialogOpened, c.placed);
        if (!c.placed) {
            EXPECT_EQ(maps->GetContainer().Count(), count);
            ASSERT_EQ(kit::testing::Alerts().size(), 1u);
            EXPECT_NE(kit::testing::Alerts()[0].text.find("on the drawing"), std::string::npos);
            continue;
        }
        ASSERT_EQ(maps->GetContainer().Count(), count + 1);
        auto* frame = dynamic_cast<APictPostProc*>(maps->GetContainer().GetObject(count));
        ASSERT_NE(frame, nullptr);
        const ARealRect placed = frame->GetOverlay()->GetBoundRect();
        EXPECT_NEAR(placed.x, 10.0, 0.1);
        EXPECT_NEAR(placed.x + placed.width, 14.0, 1e-9) << "up to the drawing's edge";
        EXPECT_NEAR(placed.y, 5.0, 0.1);
        EXPECT_NEAR(placed.height, 4.0, 0.1);
        kit::testing::StepClock(1000);
    }
}

class PostProcToolUnderXvfb : public projecttest::ProjectUnderXvfb {
protected:
    const char* WhatIsTried() const override { return "the pop-up of the overlay kinds on a display"; }
};

// Held on a real display, the button opens its pop-up beside it: a line
// with its picture for each kind, each line drawn.
TEST_F(PostProcToolUnderXvfb, TheHeldButtonPopsUpAPictureForEachKind) {
    APictLayer* maps = nullptr;
    AToolButton* button = OverlayToolOnAquifer(*document, maps);
    ASSERT_NE(button, nullptr);
    ProcessQueue();
    const kit::CairoSurface before = WholeScreen();
    kit::Rect popUpFrame;
    kit::CairoSurface during;
    tools_test::StepSupplier input(button->GetKitWidget(), {{Step::Idle, 451}, {Step::Idle}});
    input.onPopUp = [] { return true; };
    input.hookAt = 1;
    input.beforeAction = [&] {
        kit::Window* popUp = WIN_GetNthOpen(WIN_GetNumOpen() - 1);
        popUpFrame = WGT_GetBox(popUp);
        during = WholeScreen();
        kit::testing::Key(popUp, kit::kKeyEscape);
    };
    kit::testing::Press(button->GetKitWidget());
    ProcessQueue();
    ASSERT_FALSE(during.IsNull());
    EXPECT_EQ(popUpFrame.h, 6 * kit::kMenuItemHeight);
    for (int line = 0; line < 6; ++line) {
        const kit::Rect row{popUpFrame.x, static_cast<std::int16_t>(popUpFrame.y + line * kit::kMenuItemHeight),
                            popUpFrame.w, static_cast<std::int16_t>(kit::kMenuItemHeight)};
        EXPECT_GT(kit::testsupport::Crop(during, row).CountDifferences(kit::testsupport::Crop(before, row)), 20)
            << "line " << line;
    }
    EXPECT_EQ(button->GetValue(), 0) << "nothing chosen";
}

}  // namespace
