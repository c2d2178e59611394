/*
 * Drives a drag tracker over selected rectangles and checks the limits on the pointer, the offsets
 * the objects receive, undo, and a refused move. Each test selects objects, starts a tracker with
 * a press inside b, and then either constrains single points or runs it on supplied mouse steps.
 */
#include <gtest/gtest.h>

#include "SelectionTestSupport.h"
#include "document/tools/ADragTracker.h"

namespace selection_test {
namespace {

using Step = tools_test::StepSupplier::Action;

class ADragTrackerTest : public ThreeRectsTest {
protected:
    ADragTracker* StartDrag(ALocalPoint at) {
        // The repaints of the selection go first, then the press.
        kit::testing::Drain();
        PressAt(at.x, at.y);
        // The caller gets a bare pointer. The test that never calls Run must delete it; after a
        // completed drag it is the document's last command.
        auto* tracker = new ADragTracker;
        tracker->InitForDrag(0, document, sel, at, &sel->container, PartOfObject(b), 1, 0);
        return tracker;
    }
};

TEST_F(ADragTrackerTest, TheDraggedObjectsStayInsideTheVisibleRectangle) {
    b->Select(sel);
    c->Select(sel);
    ALocalRect visible;
    sel->GetVisibleRect(visible);
    std::unique_ptr<ADragTracker> tracker(StartDrag(ALocalPoint{60, 20}));
    for (ALocalPoint pointer : {ALocalPoint{-500, -500}, ALocalPoint{5000, 20}, ALocalPoint{60, 5000},
                                ALocalPoint{61, 21}}) {
        // ConstrainPoint changes the point in place, so it works on a copy and the failure
        // messages show the original.
        ALocalPoint current = pointer;
        tracker->ConstrainPoint(1, ALocalPoint{60, 20}, ALocalPoint{60, 20}, current, 1);
        // b and c together span 50..110 by 10..30.
        const ALocalRect moved{50 + current.x - 60, 10 + current.y - 20, 60, 20};
        EXPECT_GE(moved.x, visible.x) << Pt(pointer);
        EXPECT_GE(moved.y, visible.y) << Pt(pointer);
        EXPECT_LE(moved.x + moved.width, visible.x + visible.width) << Pt(pointer);
        EXPECT_LE(moved.y + moved.height, visible.y + visible.height) << Pt(pointer);
    }
}

TEST_F(ADragTrackerTest, ADragMovesBothWaysByThePixelAndRealOffsets) {
    b->Select(sel);
    ADragTracker* tracker = StartDrag(ALocalPoint{60, 20});
    // Only the net way from the press counts: 60,20 to 90,30 is 30,10, which takes b from 50,10 to
    // 80,20.
    tools_test::StepSupplier input(area, {{Step::Move, 80, 40}, {Step::Move, 90, 30}, {Step::Release, 90, 30}});
    tracker->Run();
    ASSERT_EQ(document->GetLastCommand(), tracker);
    std::string name;
    tracker->GetName(name, true);
    EXPECT_EQ(name, "Edit");
    EXPECT_EQ(b->rect, (ALocalRect{80, 20, 20, 20}));
    tracker->UndoIt();
    EXPECT_EQ(b->rect, (ALocalRect{50, 10, 20, 20}));
    // Real offsets are half the pixel offsets here. Undo sends both negated and ends the drag with
    // 1 instead of 0.
    const std::vector<std::string> tail(Log().end() - 4, Log().end());
    EXPECT_EQ(tail, (std::vector<std::string>{"move 30,10 real 15.000000,5.000000", "end drag 0",
                                              "move -30,-10 real -15.000000,-5.000000 undoing", "end drag 1"}));
}

TEST_F(ADragTrackerTest, ARefusedMoveOnlyEndsTheDrag) {
    b->Select(sel);
    // The container now refuses moves, so b keeps its place.
    sel->container.acceptMoves = 0;
    ADragTracker* tracker = StartDrag(ALocalPoint{60, 20});
    tools_test::StepSupplier input(area, {{Step::Move, 90, 30}, {Step::Release, 90, 30}});
    tracker->Run();
    EXPECT_EQ(b->rect, (ALocalRect{50, 10, 20, 20}));
    EXPECT_EQ(Log().back(), "end drag 0");
}

}  // namespace
}  // namespace selection_test
