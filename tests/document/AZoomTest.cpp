// The zoom: the tool's click and rectangle, the rectangle's factor, the
// zoom field, and undo and redo of a zoom.
#include <gtest/gtest.h>

#include "ScrollTestSupport.h"
#include "document/commands/AZoomCommand.h"
#include "document/tools/AZoomField.h"
#include "document/tools/AZoomRectTool.h"
#include "document/tools/AZoomTrack.h"
#include "framework/ACommandHandler.h"
#include "framework/AOIResource.h"
#include "framework/AToolManager.h"
#include "kit/core/keys.h"
#include "kit/events/event.h"
#include "tests/framework/ToolsTestSupport.h"

namespace scroll_test {
namespace {

using Step = tools_test::StepSupplier::Action;

// The fixture puts a zoom field and a zoom tool of its own on the scroll test's window. Neither
// zooms by itself: a click, a drag or a confirmed percentage posts an AZoomCommand to the
// application's queue, and the tests take it out with Posted and check its target scale and
// centre. What a zoom does to the manager and the scroll position is tested by carrying the
// command out, through DoIt or the document's PerformCommand. The scale starts at 1.0, so pixels
// and drawing units agree until a test changes it.
class AZoomTest : public ScrollTest {
protected:
    void SetUp() override {
        ScrollTest::SetUp();
        field = dynamic_cast<AZoomField*>(window->FindChild("Zoom*ZoomField"));
        ASSERT_NE(field, nullptr);
        const ACursorToolRecord* record = FindCursorToolRecord("ZoomTool");
        ASSERT_NE(record, nullptr);
        tool = std::make_unique<AZoomRectTool>(nullptr, record);
        tool->BindLayer(layer);
    }
    // Makes the modifier keys of the current event these.
    void HoldKeys(int mods) {
        // DoClick is given a point and no keys, so the keys have to come in with an event first.
        // The move must be drained before the tool is called, or it would still be waiting in the
        // queue.
        kit::testing::Move(area, At(200, 150, mods));
        kit::testing::Drain();
    }
    // Types into the zoom field and confirms with a key.
    void Enter(const std::string& text, int key = kit::kKeyReturn) {
        // The text is set directly; only the confirming key travels as an event, so what is tested
        // is the confirmation and not the typing.
        field->SetText(text);
        kit::testing::Key(field->GetKitWidget(), key);
        kit::testing::Drain();
    }
    ALocalPoint ScrollPosition() {
        ALocalPoint at;
        scroller->GetScrollPosition(at);
        return at;
    }

    AZoomField* field = nullptr;
    std::unique_ptr<AZoomRectTool> tool;
};

// ---- the tool

struct ClickCase {
    const char* name;
    int mods;
    // The scale is absolute, not a factor on the present one. From 1.0, doubling gives 2.0 and
    // halving 0.5.
    double scale;
};

// The test library finds this by argument lookup and prints the case's name in messages instead of
// the bytes of the struct.
void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class ZoomClickTest : public AZoomTest, public testing::WithParamInterface<ClickCase> {};

TEST_P(ZoomClickTest, AClickZoomsAroundThePoint) {
    HoldKeys(GetParam().mods);
    EXPECT_EQ(tool->DoClick(ALocalPoint{150, 120}), 1);
    std::unique_ptr<AZoomCommand> zoom = Posted<AZoomCommand>();
    ASSERT_NE(zoom, nullptr);
    EXPECT_DOUBLE_EQ(zoom->GetTargetScale(), GetParam().scale);
    EXPECT_EQ(zoom->GetCentre(), (ARealPoint{150, 120}));
    std::string name;
    zoom->GetName(name, true);
    EXPECT_EQ(name, "Zoom");
    EXPECT_EQ(zoom->GetCommandNumber(), 10005);
    EXPECT_TRUE(zoom->CanUndo());
    EXPECT_EQ(zoom->GetContext(), document);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZoomClickTest,
                         testing::Values(ClickCase{"InDoubles", 0, 2.0}, ClickCase{"OutWithShiftHalves", 0x08, 0.5}),
                         [](const testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

TEST_F(AZoomTest, TheCursorShowsWhichWayTheToolZooms) {
    kit::Window* kitWindow = WGT_GetWindow(area);
    for (const auto& [mods, name] : {std::pair{0, "crZoomIn"}, std::pair{0x08, "crZoomOut"}}) {
        HoldKeys(mods);
        tool->AdjustCursor(ALocalPoint{10, 10}, 0);
        const ACursor expected("Zoom", name);
        // A missing resource has to fail here, since two null cursors would pass the comparison
        // below. That comparison is by pointer, so the same resource must give the same cursor
        // object each time it is loaded.
        ASSERT_NE(expected.Get(), nullptr) << name;
        EXPECT_EQ(kitWindow->cursor, expected.Get()) << name;
    }
}

TEST_F(AZoomTest, TheToolIsOneShotWithItsButtonAlwaysShown) {
    const ACursorToolRecord* record = FindCursorToolRecord("ZoomTool");
    EXPECT_EQ(record->sticky, 0);
    EXPECT_EQ(record->isDefault, 0);
    EXPECT_EQ(record->button.id, "ZoomButton");
    EXPECT_EQ(record->layerTypes, (std::vector<std::string>{"*"}));
    // Stays false when no record bears the id, so a missing button fails the test as well as one
    // that is not always shown.
    bool shown = false;
    for (const AToolButtonRecord* button : ToolButtonRecords()) {
        if (button->id == "ZoomButton") shown = button->widgetName == "Zoom*ToolButton" && button->alwaysShown == 1;
    }
    EXPECT_TRUE(shown);
}

// The view is 398 x 298: 400 x 300 with the 2 pixels the rectangle adds.
struct RectCase {
    const char* name;
    ALocalRect rect;
    int zoomOut;
    double factor;
    ARealPoint centre;
};

void PrintTo(const RectCase& c, std::ostream* os) { *os << c.name; }

class ZoomRectTest : public AZoomTest, public testing::WithParamInterface<RectCase> {};

TEST_P(ZoomRectTest, TheRectangleFillsTheView) {
    const RectCase& c = GetParam();
    AZoomCommand zoom(layer, c.rect, c.zoomOut);
    EXPECT_DOUBLE_EQ(zoom.GetTargetScale(), c.factor);
    EXPECT_EQ(zoom.GetCentre(), c.centre);
}

// For 100 x 50 pixels the ratios are 400 / 100 = 4 and 300 / 50 = 6. Zooming in takes the smaller,
// 4, so that the whole rectangle fits; zooming out takes the larger of 1/4 and 1/6. The centre is
// 10 + 100 / 2 = 60 and 10 + 50 / 2 = 35. For a single pixel half the side rounds down to 0, so
// the centre stays at (7, 9).
INSTANTIATE_TEST_SUITE_P(
    Cases, ZoomRectTest,
    testing::Values(RectCase{"InByTheSmallerRatio", {10, 10, 100, 50}, 0, 4.0, {60, 35}},
                    RectCase{"OutByTheLargerRatio", {10, 10, 100, 50}, 1, 0.25, {60, 35}},
                    RectCase{"OnePixelByTheSmallerSide", {7, 9, 1, 1}, 0, 300.0, {7, 9}}),
    [](const testing::TestParamInfo<RectCase>& info) { return std::string(info.param.name); });

TEST_F(AZoomTest, TheScaleIsCappedWhereTheDrawingStopsFittingTheScreen) {
    AZoomCommand zoom(layer, ALocalRect{7, 9, 1, 1}, 0);
    // The one-pixel case above still has a target of 300 before it is done, so the cap is looked
    // for in the manager's scale afterwards.
    zoom.DoIt();
    EXPECT_DOUBLE_EQ(manager.zoom, 32.766);  // 32766 pixels for the 1000 of the drawing
}

TEST_F(AZoomTest, ADraggedRectangleZoomsToFitIt) {
    // Clears the modifier keys, because a held key can turn the zoom round.
    HoldKeys(0);
    scroller->TakeFocus();
    kit::testing::Press(area, At(66, 66));
    kit::testing::Drain();
    EXPECT_EQ(tool->DoDrag(ALocalPoint{50, 50}), 1);
    std::unique_ptr<AEvent> track(application->NextEvent());
    ASSERT_NE(dynamic_cast<AZoomTrack*>(track.get()), nullptr);
    // The steps must be in place before Dispatch, which follows the pointer until the release.
    // Area points lie 16 pixels beyond the layer's: the press at 66 is the layer's 50, the release
    // at (165, 115) its (149, 99).
    tools_test::StepSupplier input(area, {{Step::Move, 120, 100}, {Step::Release, 165, 115}});
    static_cast<AZoomTrack*>(track.release())->Dispatch();
    std::unique_ptr<AZoomCommand> zoom = Posted<AZoomCommand>();
    ASSERT_NE(zoom, nullptr);
    // From (50, 50) to (149, 99): 100 x 50 pixels.
    EXPECT_DOUBLE_EQ(zoom->GetTargetScale(), 4.0);
    // Both end pixels count, so the width is 149 - 50 + 1 = 100 and the centre 50 + 100 / 2 = 100;
    // down the page it is 50 + 50 / 2 = 75.
    EXPECT_EQ(zoom->GetCentre(), (ARealPoint{100, 75}));
}

// ---- undo

TEST_F(AZoomTest, UndoAndRedoPutBackTheScaleAndTheScroll) {
    const ALocalPoint before = ScrollPosition();
    document->PerformCommand(new AZoomCommand(layer, 2.0, ARealPoint{600, 500}));
    EXPECT_DOUBLE_EQ(manager.zoom, 2.0);
    const ALocalPoint zoomed = ScrollPosition();
    ALocalPoint centre;
    scroller->GetViewCenter(centre);
    // The view centre is in pixels at the new scale: 600 * 2 = 1200 and 500 * 2 = 1000.
    EXPECT_EQ(centre.x, 1200);
    EXPECT_EQ(centre.y, 1000);
    // The same kind of command serves both ways: the first one undoes the zoom, the next one
    // redoes it.
    document->PerformCommand(new AUndoRedoCommand(document));
    EXPECT_DOUBLE_EQ(manager.zoom, 1.0);
    EXPECT_EQ(ScrollPosition().x, before.x);
    EXPECT_EQ(ScrollPosition().y, before.y);
    document->PerformCommand(new AUndoRedoCommand(document));
    EXPECT_DOUBLE_EQ(manager.zoom, 2.0);
    EXPECT_EQ(ScrollPosition().x, zoomed.x);
    EXPECT_EQ(ScrollPosition().y, zoomed.y);
}

// ---- the field

TEST_F(AZoomTest, TheFieldFollowsTheScale) {
    EXPECT_EQ(field->GetText(), "100");  // as the resource file has it
    manager.zoom = 1.239;
    // The field takes its new text from this announcement. 1.239 is 123.9 percent and is shown
    // rounded, as 124.
    manager.Changed(5800);
    EXPECT_EQ(field->GetText(), "124");
    EXPECT_GT(layer->refreshed, 0);
}

TEST_F(AZoomTest, AConfirmedPercentageZoomsAroundTheViewCentre) {
    Enter("150");
    std::unique_ptr<AZoomCommand> zoom = Posted<AZoomCommand>();
    ASSERT_NE(zoom, nullptr);
    EXPECT_DOUBLE_EQ(zoom->GetTargetScale(), 1.5);
    ALocalPoint centre;
    scroller->GetViewCenter(centre);
    EXPECT_EQ(zoom->GetCentre(), (ARealPoint{static_cast<double>(centre.x), static_cast<double>(centre.y)}));
}

TEST_F(AZoomTest, TheSamePercentagePostsNothing) {
    // Blanks around the number are ignored, and 100 is the present scale: nothing to do, but no
    // error either, hence no beep.
    Enter(" 100 ");
    EXPECT_TRUE(application->QueueIsEmpty());
    EXPECT_EQ(kit::testing::Beeps(), 0);
}

class ZoomFieldRefusalTest : public AZoomTest, public testing::WithParamInterface<const char*> {};

TEST_P(ZoomFieldRefusalTest, AnythingButAPositiveWholeNumberIsRefused) {
    // The answer has to be ready before the key is sent, because the alert comes up while the key
    // is being handled.
    kit::testing::AnswerAlert(1);
    Enter(GetParam());
    EXPECT_TRUE(application->QueueIsEmpty());
    EXPECT_GE(kit::testing::Beeps(), 1);
    ASSERT_EQ(kit::testing::Alerts().size(), 1u);
    EXPECT_EQ(kit::testing::Alerts()[0].text, "Please enter a valid number for zoom factor");
    EXPECT_EQ(field->GetText(), "100");
}

INSTANTIATE_TEST_SUITE_P(Cases, ZoomFieldRefusalTest, testing::Values("150x", "0", "-5", "", "1.5"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // differ: "-5" becomes "Text_5", "1.5" becomes "Text1_5", and the
                             // empty text needs a name of its own.
                             const std::string text = info.param;
                             if (text.empty()) return std::string("Empty");
                             std::string name = "Text";
                             for (char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST_F(AZoomTest, TabGivesTheKeyboardBackToTheDrawing) {
    // Tab leaves the field without zooming, even though 150 differs from the present 100.
    Enter("150", kit::kKeyTab);
    EXPECT_TRUE(application->QueueIsEmpty());
    EXPECT_TRUE(WGT_HasFocus(area, 0));
}

TEST_F(AZoomTest, APressWithControlZoomsTo100Percent) {
    // The scale must differ from 1.0 first, since asking for the present percentage posts nothing.
    manager.zoom = 2.0;
    manager.Changed(5800);
    kit::testing::Click(field->GetKitWidget(), At(5, 5, kit::kModControl));
    kit::testing::Drain();
    EXPECT_EQ(field->GetText(), "100");
    std::unique_ptr<AZoomCommand> zoom = Posted<AZoomCommand>();
    ASSERT_NE(zoom, nullptr);
    EXPECT_DOUBLE_EQ(zoom->GetTargetScale(), 1.0);
}

}  // namespace
}  // namespace scroll_test
