// The arrow's hand variant in a project's window: a drag pans the view by
// the pointer's way and leaves the objects and the selection alone; the
// pointer shows the hand's cursor whatever lies under it.
#include "document/tools/AArrowTool.h"

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "framework/AKitResources.h"
#include "framework/AScroller.h"
#include "framework/AToolButton.h"
#include "framework/AToolManager.h"
#include "kit/draw/curs.h"
#include "kit/objects/wgt.h"
#include "kit/testing/testing.h"
#include "tests/document/NewProjectFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ArrowHandTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        NewProjectTest::SetUp();
        while (!application->QueueIsEmpty()) delete application->NextEvent();
        // A drawing much larger than the view, scrolled away from its corner.
        static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(0.0, 0.0, 200.0, 200.0));
        document->GetMainWindow()->Show();
        kit::testing::Drain();
        layer = document->GetLayerManager()->GetCurrentLayer();
        ASSERT_NE(layer, nullptr);
        scroller = document->GetDrawingScroller();
        ASSERT_NE(scroller, nullptr);
        scroller->ScrollTo(ALocalPoint{300, 300}, 1);
        kit::testing::Drain();
        tools = document->GetToolManager();
        ASSERT_NE(tools, nullptr);
        tools->SelectTool(kArrowToolName);
        arrow = tools->FindTool(kArrowToolName);
        ASSERT_NE(arrow, nullptr);
        button = tools->FindToolButton("ArrowButton");
        ASSERT_NE(button, nullptr);
    }
    ALocalPoint Scroll() {
        ALocalPoint at;
        scroller->GetScrollPosition(at);
        return at;
    }

    ALayer* layer = nullptr;
    AScroller* scroller = nullptr;
    AToolManager* tools = nullptr;
    ACursorTool* arrow = nullptr;
    AToolButton* button = nullptr;
};

TEST_F(ArrowHandTest, TheHandPansTheViewByThePointersWay) {
    button->SetValue(2);
    ASSERT_EQ(arrow->GetVariant(), AArrowTool::kHandVariant);
    kit::Widget* port = layer->GetPort();
    const ALocalPoint before = Scroll();
    ASSERT_GE(before.x, 46);
    ASSERT_GE(before.y, 29);
    // A press on the drawing; a first step past the drag threshold tells
    // the drag from a click, then the pointer goes on to 46 right and 29
    // down of the press and the button comes up: the drawing follows the
    // hand the whole way, the first step too, so the point taken hold of
    // stays under the pointer.
    const std::string area = "MainWin/A*Scroller";
    kit::testing::PlayScriptText("press " + area + " at 200 150\nmove " + area + " at 206 154\nmove " + area +
                                     " at 246 179\nrelease " + area + " at 246 179\nwait 20\nquit\n",
                                 "hand.script");
    application->MainLoop();
    kit::testing::StopScript();
    const ALocalPoint after = Scroll();
    EXPECT_EQ(before.x - after.x, 46);
    EXPECT_EQ(before.y - after.y, 29);
    EXPECT_TRUE(application->QueueIsEmpty()) << "no selection or move is posted";
    ASSERT_NE(WGT_GetCursor(port), nullptr);
    EXPECT_EQ(WGT_GetCursor(port)->shape, kit::Cursor::Shape::Hand);
}

TEST_F(ArrowHandTest, ThePointerShowsTheHandOnlyInTheHandVariant) {
    kit::Widget* port = layer->GetPort();
    for (const std::int32_t value : {2, 0}) {
        SCOPED_TRACE(value);
        button->SetValue(value);
        layer->SetCursor(nullptr);
        arrow->AdjustCursor(ALocalPoint{10, 10}, 0);
        const kit::Cursor* cursor = WGT_GetCursor(port);
        EXPECT_EQ(cursor != nullptr && cursor->shape == kit::Cursor::Shape::Hand, value == 2);
    }
}

}  // namespace
