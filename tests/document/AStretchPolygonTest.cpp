/*
 * Works the polygon tracker without a display: a subclass answers the button, key and time queries
 * from plain fields, and the fixture calls TrackStep by hand. Start places the first vertex at the
 * anchor and must come before Click or Key, since these use the polygon it makes. The tests then
 * read the vertex count and the finished and cancelled states.
 */
#include <gtest/gtest.h>

#include "SelectionTestSupport.h"
#include "document/tools/AStretchPolygon.h"

namespace selection_test {
namespace {

// A polygon whose button and keys the test works.
class ScriptedPolygon : public AStretchPolygon {
public:
    using AStretchPolygon::AStretchPolygon;
    int IsButtonReleased() override { return down ? 0 : 1; }
    int PressedButton() override { return down ? button : 0; }
    int GetKeyEvent(int& code, int& character, int&) override {
        code = keyCode;
        character = keyChar;
        // Either value alone makes an event, so Key(4, 0, 11) counts; with both zero there is no
        // key.
        return keyCode != 0 || keyChar != 0 ? 1 : 0;
    }
    std::int64_t KeyEventTime() override { return keyTime; }

    bool down = true;
    int button = 1;
    int keyCode = 0;
    int keyChar = 0;
    std::int64_t keyTime = 0;
};

class AStretchPolygonTest : public SelectionTest {
protected:
    // The polygon goes before its layer.
    void TearDown() override {
        polygon.reset();
        SelectionTest::TearDown();
    }
    ScriptedPolygon& Start(bool closed) {
        polygon = std::make_unique<ScriptedPolygon>(sel, anchor, closed, true, true, true);
        // The press at the anchor is released here, so a later click starts from a button that is
        // up.
        Step(0, anchor);
        Release();
        return *polygon;
    }
    void Step(std::int32_t phase, ALocalPoint at) {
        // Local copies keep the anchor at (100, 100) whatever the step writes to them, while
        // current is the member, so the next Release or Key step happens at the last point.
        ALocalPoint a = anchor, previous = at;
        current = at;
        polygon->TrackStep(phase, a, previous, current, 1);
    }
    // A click of a button at a point: the press step, then the release.
    void Click(ALocalPoint at, int button = 1) {
        polygon->down = true;
        polygon->button = button;
        Step(1, at);
        Release();
    }
    void Release() {
        polygon->down = false;
        Step(1, current);
    }
    void Key(int code, int character, std::int64_t time) {
        polygon->keyCode = code;
        polygon->keyChar = character;
        polygon->keyTime = time;
        Step(1, current);
        // Without this reset, the steps of later clicks would report the same key again.
        polygon->keyCode = polygon->keyChar = 0;
    }
    int Count() const { return polygon->GetPolygon().VertexCount(); }

    ALocalPoint anchor{100, 100};
    ALocalPoint current;
    std::unique_ptr<ScriptedPolygon> polygon;
};

struct SecondClickCase {
    const char* name;
    ALocalPoint at;
    bool finished;
    int vertices;
};

void PrintTo(const SecondClickCase& c, std::ostream* os) { *os << c.name; }

class AStretchPolygonSecondClick : public AStretchPolygonTest, public testing::WithParamInterface<SecondClickCase> {};

TEST_P(AStretchPolygonSecondClick, AClickOnTheLastVertexFinishes) {
    Start(false);
    Click(ALocalPoint{150, 100});
    ASSERT_EQ(Count(), 2);
    Click(GetParam().at);
    EXPECT_EQ(polygon->IsFinished(), GetParam().finished);
    EXPECT_EQ(Count(), GetParam().vertices);
}

// Measured from the last vertex at (150, 100), the first case gives 3*3 = 9 and finishes with two
// vertices; the second gives 9 + 1 = 10 and adds a third.
INSTANTIATE_TEST_SUITE_P(Cases, AStretchPolygonSecondClick,
                         testing::Values(SecondClickCase{"ThreePixelsAway", {153, 100}, true, 2},
                                         SecondClickCase{"SquaredDistanceTen", {153, 101}, false, 3}),
                         [](const testing::TestParamInfo<SecondClickCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(AStretchPolygonTest, AClickNearTheFirstVertexClosesAClosedPolygon) {
    Start(true);
    Click(ALocalPoint{150, 100});
    Click(ALocalPoint{150, 150});
    Click(ALocalPoint{102, 101});
    EXPECT_TRUE(polygon->IsFinished());
    // The click at (102, 101) misses the anchor by a squared distance of 5. The fourth vertex is
    // the anchor itself, not the clicked point.
    ASSERT_EQ(Count(), 4);
    EXPECT_EQ(polygon->GetScreenVertices().back(), anchor);
}

TEST_F(AStretchPolygonTest, TheRightButtonAndTheClearKeysRemoveTheLastVertexOncePerEvent) {
    Start(false);
    for (int x : {130, 160, 190, 220}) Click(ALocalPoint{x, 120});
    ASSERT_EQ(Count(), 5);
    // Button 3 removes the vertex at (220, 120) and adds none at its own position.
    Click(ALocalPoint{300, 300}, 3);
    EXPECT_EQ(Count(), 4);
    Key(1, 'd', 10);
    Key(1, 'd', 10);  // the same event seen in a second step
    EXPECT_EQ(Count(), 3);
    Key(4, 0, 11);
    Key(5, 0, 12);
    EXPECT_EQ(Count(), 1);
    EXPECT_FALSE(polygon->IsCancelled());
    Key(1, 'x', 13);
    EXPECT_EQ(Count(), 1);
    // The one vertex left is the anchor; removing it cancels the polygon and ends the tracking.
    Key(1, 'd', 14);
    EXPECT_EQ(Count(), 0);
    EXPECT_TRUE(polygon->IsCancelled());
    EXPECT_EQ(polygon->IsTrackingDone(), 1);
}

TEST_F(AStretchPolygonTest, ARefusedVertexLeavesThePolygonAsItWas) {
    Start(false);
    Click(ALocalPoint{200, 100});
    Click(ALocalPoint{200, 200});
    // Back across the first edge: the checked append refuses it.
    Click(ALocalPoint{150, 50});
    // The refused edge from (200, 200) to (150, 50) would cross y = 100 near x = 167, inside the
    // first edge, which runs from 100 to 200.
    EXPECT_EQ(Count(), 3);
    EXPECT_FALSE(polygon->IsFinished());
}

}  // namespace
}  // namespace selection_test
