/*
 * Runs whole tracking gestures from scripted input and checks the steps a tracker sees, its
 * lifetime, the scrolling it causes and its picture on the screen. A test presses at a point,
 * creates a LineTracker on the heap, gives a StepSupplier the moves and the release, and calls
 * Run, which works through them before returning. Press and supplier must be in place before Run
 * starts. Run also disposes of the tracker, so a test must not touch it afterwards and reads the
 * outcome from the shared log, the layer and static counters.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ToolsTestSupport.h"
#include "kit/objects/wgt.h"
#include "kit/testing/Capture.h"
#include "tests/support/ExpectedFiles.h"

namespace tools_test {
namespace {

using Step = StepSupplier::Action;

// Counts exact matches of a whole entry, so "step 2 51,60 51,60" does not also count the entry
// that ends in "moved".
int Count(const std::string& entry) { return static_cast<int>(std::count(Log().begin(), Log().end(), entry)); }

class ATrackerTest : public ToolsTest {};

// ---- the phases

struct HysteresisCase {
    const char* name;
    int hysteresis;
    // The log entry expected for the final step: phase, previous point, current point, and "moved"
    // if the gesture counts as a move.
    const char* endStep;
};

void PrintTo(const HysteresisCase& c, std::ostream* os) { *os << c.name; }

class TrackerHysteresisTest : public ATrackerTest, public testing::WithParamInterface<HysteresisCase> {};

TEST_P(TrackerHysteresisTest, TheEndStepSeesWhereTheGestureEnded) {
    PressAt(50, 60);
    auto* tracker = new LineTracker(layer, scroller, ALocalPoint{50, 60});
    // The same limit is set for both axes. The script moves 1 pixel, which passes a limit of 0 but
    // stays within a limit of 3.
    tracker->SetHysteresis(GetParam().hysteresis, GetParam().hysteresis);
    StepSupplier input(area, {{Step::Move, 51, 60}, {Step::Release, 51, 60}});
    tracker->Run();
    EXPECT_EQ(Count(GetParam().endStep), 1) << testing::PrintToString(Log());
    EXPECT_EQ(LineTracker::alive, 0);
    EXPECT_EQ(layer->GetCurrentTracker(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrackerHysteresisTest,
    testing::Values(HysteresisCase{"NoHysteresisTheFirstStepIsAMove", 0, "step 2 51,60 51,60 moved"},
                    HysteresisCase{"WithinTheHysteresisNothingCountsAsMoved", 3, "step 2 51,60 51,60"}),
    [](const testing::TestParamInfo<HysteresisCase>& info) { return std::string(info.param.name); });

TEST_F(ATrackerTest, PressAndReleaseInPlaceEndAtThePressPoint) {
    PressAt(50, 60);
    auto* tracker = new LineTracker(layer, scroller, ALocalPoint{50, 60});
    StepSupplier input(area, {{Step::Release, 50, 60}});
    tracker->Run();
    // No hysteresis is set here, and even a release in place then arrives as a moved end step.
    EXPECT_EQ(Count("step 2 50,60 50,60 moved"), 1) << testing::PrintToString(Log());
    EXPECT_EQ(Count("done 1 50,60"), 1);
}

TEST_F(ATrackerTest, TheClampAdmitsTheRightAndBottomEdges) {
    PressAt(50, 60);
    // A tracker also runs without a scroller; the end point is then held to the visible rectangle.
    auto* tracker = new LineTracker(layer, nullptr, ALocalPoint{50, 60});
    ALocalRect visible;
    layer->GetVisibleRect(visible);
    StepSupplier input(area, {{Step::Move, 290, 199}, {Step::Release, 290, 199}});
    tracker->Run();
    // The limit is x + width and y + height themselves, not one less, so a line can end right on
    // the far edges.
    const std::string edge = Pt(ALocalPoint{visible.x + visible.width, visible.y + visible.height});
    EXPECT_EQ(Count("done 1 " + edge), 1) << testing::PrintToString(Log());
}

// ---- hand-over and deletion

struct OwnershipCase {
    // The flags are set on the first tracker and also govern the one it hands over to: when both
    // handOver and fail are set, the second tracker is the one that fails, and both must still be
    // deleted.
    const char* name;
    bool handOver;
    bool endWithNone;
    bool fail;
    // The "deleted" entries in the order expected; the number tells the trackers apart.
    std::vector<std::string> deleted;
    const char* done;  // "" when nothing is performed
};

void PrintTo(const OwnershipCase& c, std::ostream* os) { *os << c.name; }

class TrackerOwnershipTest : public ATrackerTest, public testing::WithParamInterface<OwnershipCase> {};

TEST_P(TrackerOwnershipTest, EveryTrackerIsDeletedOnce) {
    const OwnershipCase& c = GetParam();
    PressAt(50, 60);
    auto* tracker = new LineTracker(layer, scroller, ALocalPoint{50, 60});
    tracker->handOver = c.handOver;
    tracker->endWithNone = c.endWithNone;
    tracker->fail = c.fail;
    StepSupplier input(area, {{Step::Move, 70, 60}, {Step::Release, 70, 60}});
    if (c.fail) {
        // The failure must reach the caller, yet the checks after the run are the same as for a
        // normal end: no tracker alive, none current on the layer and none in hand.
        EXPECT_THROW(tracker->Run(), kit::Failure);
    } else {
        tracker->Run();
    }
    std::vector<std::string> deleted, done;
    for (const std::string& entry : Log()) {
        if (entry.starts_with("deleted")) deleted.push_back(entry);
        if (entry.starts_with("done")) done.push_back(entry);
    }
    EXPECT_EQ(deleted, c.deleted) << testing::PrintToString(Log());
    // An empty string stands for no entry at all, so it becomes an empty list rather than a list
    // with one empty entry.
    EXPECT_EQ(done, std::string(c.done).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.done});
    EXPECT_EQ(LineTracker::alive, 0);
    EXPECT_EQ(layer->GetCurrentTracker(), nullptr);
    EXPECT_EQ(gTrackerInHand, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrackerOwnershipTest,
    testing::Values(
        OwnershipCase{"Performed", false, false, false, {"deleted 1"}, "done 1 70,60"},
        OwnershipCase{"HandedOver", true, false, false, {"deleted 1", "deleted 2"}, "done 2 70,60"},
        OwnershipCase{"EndsWithNone", false, true, false, {"deleted 1"}, ""},
        OwnershipCase{"HandedOverThenEndsWithNone", true, true, false, {"deleted 1", "deleted 2"}, ""},
        OwnershipCase{"FailsAtTheEnd", false, false, true, {"deleted 1"}, ""},
        OwnershipCase{"HandedOverThenFails", true, false, true, {"deleted 1", "deleted 2"}, ""}),
    [](const testing::TestParamInfo<OwnershipCase>& info) { return std::string(info.param.name); });

// ---- automatic scrolling

TEST_F(ATrackerTest, AutoScrollAmountRoundsToSteps) {
    struct Case {
        int distance, step, room, amount;
    };
    // The distance is rounded up to whole steps and then limited by the room: 25 with step 16
    // gives 32, and 40 would give 48 but is cut to 20. Room 0 does not limit, so 3 still gives 16,
    // and step 0 gives 0.
    for (const Case& c : {Case{7, 16, 500, 16}, Case{25, 16, 500, 32}, Case{40, 16, 20, 20}, Case{3, 16, 0, 16},
                          Case{40, 0, 500, 0}}) {
        EXPECT_EQ(scroller->AutoScrollAmount(c.distance, c.step, c.room), c.amount)
            << c.distance << " " << c.step << " " << c.room;
    }
}

TEST_F(ATrackerTest, DragPastTheEdgeScrollsAndGoesOnWhileThePointerRests) {
    PressAt(100, 100);
    auto* tracker = new LineTracker(layer, scroller, ALocalPoint{100, 100});
    // With clipping on, the point would be held at the visible edge and the logged step could not
    // reach beyond it.
    tracker->SetClipToView(false);
    const kit::Rect content = SAREA_PartToRect(area, 1);
    const int right = content.x + content.w;
    // 25 pixels right of the visible part: 32 with a step of 16, then again
    // on each idle step while the pointer rests there, and at the release.
    StepSupplier input(area, {{Step::Move, 200, 100},
                              {Step::Move, right + 25, 100},
                              {Step::Idle},
                              {Step::Idle},
                              {Step::Release, right + 25, 100}});
    tracker->Run();
    // Four inputs scroll by 32 each: the move past the edge, two idle steps and the release. The
    // earlier move to 200 lies inside and adds nothing.
    EXPECT_EQ(SAREA_QueryInfo(area).scrollX, 4 * 32);
    // The logged point already includes the first scroll of 32, since the content under the
    // resting pointer has shifted by that much.
    EXPECT_EQ(Count("step 1 200,100 " + std::to_string(right + 25 + 32) + ",100 moved"), 1)
        << testing::PrintToString(Log());
}

// ---- feedback on the screen

TEST_F(ATrackerTest, RubberLineIsDrawnInvertedInThePartAndErasedAtTheEnd) {
    kit::Window* kitWindow = WGT_GetWindow(area);
    PressAt(40, 40);
    const kit::CairoSurface before = kit::testing::CaptureWindow(kitWindow);
    auto* tracker = new LineTracker(layer, scroller, ALocalPoint{40, 40});
    tracker->SetClipToView(false);
    // Scrolling would shift the content and make the captures differ for reasons other than the
    // line.
    tracker->SetAutoScroll(false);
    StepSupplier input(area, {{Step::Move, 120, 90}, {Step::Move, 330, 150}, {Step::Release, 330, 150}});
    kit::CairoSurface during;
    input.hookAt = 2;
    // Captured from inside Run, as the line is gone again by the time Run returns.
    input.beforeAction = [&] { during = kit::testing::CaptureWindow(kitWindow); };
    tracker->Run();
    const kit::CairoSurface after = kit::testing::CaptureWindow(kitWindow);
    EXPECT_EQ(after.CountDifferences(before), 0);
    const std::string stored = windows_test::DataPath("rubber-line.png");
    ::testsupport::ExpectPictureLikeStored(during, stored);
    // Shows that a line was there at all; without it the erasure check above could pass with
    // nothing drawn.
    EXPECT_GT(during.CountDifferences(before), 0);
}

}  // namespace
}  // namespace tools_test
