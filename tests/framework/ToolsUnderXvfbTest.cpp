// The mouse machinery on a real display: an SDL window under a private Xvfb
// server, captured from the screen while a gesture runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ToolsOnDisplay.h"
#include "kit/core/keys.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "tests/kit/backend/Xvfb.h"

namespace tools_test {
namespace {

using kit::testsupport::CaptureScreen;
using kit::testsupport::Crop;
using Step = StepSupplier::Action;

using ToolsUnderXvfb = OnDisplay<ToolsTest>;

TEST_F(ToolsUnderXvfb, ARealDragDrawsAndErasesItsFeedback) {
    PressAt(40, 40);
    kit::testing::Drain();
    const kit::CairoSurface before = Screen();
    auto* tracker = new LineTracker(layer, scroller, ALocalPoint{40, 40});
    tracker->SetAutoScroll(false);
    StepSupplier input(area, {{Step::Move, 200, 120}, {Step::Idle}, {Step::Release, 200, 120}});
    kit::CairoSurface during;
    input.hookAt = 2;
    input.beforeAction = [&] { during = Screen(); };
    tracker->Run();
    kit::testing::Drain();
    const kit::CairoSurface after = Screen();
    EXPECT_GT(during.CountDifferences(before), 100);
    EXPECT_EQ(after.CountDifferences(before), 0);
}

TEST_F(ToolsUnderXvfb, TheHoldPopUpOpensAtTheButtonsTopRightCorner) {
    AToolButtonRecord zoom{"ZoomButton", "Zoom*ToolButton", 1, 1};
    RegisterToolButton(zoom);
    auto* button = dynamic_cast<AToolButton*>(window->FindChild("Zoom*ToolButton"));
    ASSERT_NE(button, nullptr);
    kit::Point corner{};
    WGT_ConvertWgtToAbs(button->GetKitWidget(), corner);
    corner.x = static_cast<std::int16_t>(corner.x + WGT_GetBox(button->GetKitWidget()).w);
    kit::Rect popUpFrame;
    kit::CairoSurface before, during;
    std::string why;
    kit::testing::Drain();
    ASSERT_TRUE(CaptureScreen(server.Display(), &before, &why)) << why;
    StepSupplier input(button->GetKitWidget(), {{Step::Idle, 451}, {Step::Idle}});
    // The pop-up runs as a real modal window: the person's part is played
    // once it is open and on the screen.
    input.onPopUp = [] { return true; };
    input.hookAt = 1;
    input.beforeAction = [&] {
        kit::Window* popUp = WIN_GetNthOpen(WIN_GetNumOpen() - 1);
        popUpFrame = WGT_GetBox(popUp);
        EXPECT_TRUE(CaptureScreen(server.Display(), &during, &why)) << why;
        kit::testing::Key(popUp, kit::kKeyEscape);
    };
    kit::testing::Press(button->GetKitWidget());
    EVENT_ProcessNext();
    UnregisterToolButton("ZoomButton");
    EXPECT_EQ(popUpFrame.x, corner.x);
    EXPECT_EQ(popUpFrame.y, corner.y);
    EXPECT_EQ(popUpFrame.h, 3 * kit::kMenuItemHeight);
    // It is on the screen where it says it is.
    ASSERT_FALSE(during.IsNull());
    EXPECT_GT(Crop(during, popUpFrame).CountDifferences(Crop(before, popUpFrame)), 0);
    ASSERT_EQ(kit::testing::PopUps().size(), 1u);
    EXPECT_EQ(kit::testing::PopUps()[0].chosenId, -1);
}

}  // namespace
}  // namespace tools_test
