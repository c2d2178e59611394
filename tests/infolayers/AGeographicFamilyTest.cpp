// Domain contours: islands, the island placement rule, nesting, and how
// islands follow their outline in drags.
#include "infolayers/AGeographicFamily.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/AKitResources.h"
#include "infolayers/AContourDragInformation.h"
#include "infolayers/AGeographicContour.h"
#include "kit/core/err.h"
#include "tests/framework/base/StreamTestSupport.h"
#include "tests/infolayers/ContourLayerFixture.h"
#include "tests/infolayers/ContourTestSupport.h"

using contourtest::Line;
using contourtest::Square;
using contourtest::Vertices;

namespace {

// An outline (0..20) holding an island (5..8) and a well at (15, 15).
struct DomainSketch {
    // The outline goes in first, so it is already in the family when the two contours inside it
    // are added. Both the family and Add work with a null layer, so these tests need no project.
    explicit DomainSketch(std::int32_t allowIntersection) : family(nullptr, allowIntersection) {
        outline = Add(Square(0, 0, 20));
        island = Add(Square(5, 5, 3));
        well = Add(APolygon{{15, 15}});
    }
    // The cast gives the tests access to IsIsland, which they cannot call through the base contour
    // pointer. The pointers returned here are used only while the sketch and its family live.
    AGeographicContour* Add(const APolygon& polygon) {
        auto* contour = dynamic_cast<AGeographicContour*>(family.NewContour(polygon));
        family.AddLayerContour(nullptr, contour, true);
        return contour;
    }
    AGeographicFamily family;
    AGeographicContour* outline;
    AGeographicContour* island;
    AGeographicContour* well;
};

class DomainInLayerTest : public contourtest::ContourInLayerTest {
protected:
    bool Domain() const override { return true; }
    // A drag is given as a distance in pixels, not as a position. Subtracting the pixel of (0, 0)
    // takes out where the origin lies in the window and leaves only the scaled distance.
    ALocalPoint PixelOffset(double dx, double dy) {
        const ALocalPoint to = Pixel(dx, dy);
        const ALocalPoint origin = Pixel(0, 0);
        return ALocalPoint{to.x - origin.x, to.y - origin.y};
    }
};

// The resources come from the project's resource file.
TEST_F(DomainInLayerTest, AContourInsideAnOutlineIsAnIslandUnlessContoursMayCross) {
    DomainSketch domain(0);
    EXPECT_EQ(domain.family.IsDomainFamily(), 1);
    EXPECT_EQ(domain.outline->IsIsland(), 0);
    EXPECT_EQ(domain.island->IsIsland(), 1);
    EXPECT_EQ(domain.family.NestingIsValid(), 1);
    const APen outlinePen("Contour", "pnGeographic");
    const APen islandPen("Contour", "pnIsland");
    // The checks below compare resource pointers. If both names failed to load, null would equal
    // null and the pen comparisons would pass without proving anything.
    ASSERT_NE(outlinePen.Get(), nullptr);
    ASSERT_NE(islandPen.Get(), nullptr);
    EXPECT_EQ(domain.outline->GetPen().Get(), outlinePen.Get());
    EXPECT_EQ(domain.island->GetPen().Get(), islandPen.Get());
    EXPECT_EQ(domain.island->GetPattern().Get(), APattern("Contour", "ptIsland").Get());
    EXPECT_EQ(domain.island->IsFilled(), 1);
    EXPECT_EQ(domain.outline->IsFilled(), 0);
    EXPECT_NE(domain.outline->GetPattern().Get(), domain.island->GetPattern().Get());
    // The same three contours with crossing allowed: the inner square and the well still lie
    // inside the outline, yet neither counts as an island and all three use the outline's pen.
    DomainSketch crossing(1);
    for (AGeographicContour* c : {crossing.outline, crossing.island, crossing.well}) {
        EXPECT_EQ(c->IsIsland(), 0);
        EXPECT_EQ(c->GetPen().Get(), outlinePen.Get());
    }
}

// The name becomes part of the test's name, so it must be unique and hold only letters and digits.
// The expected answer holds for a family that refuses crossings.
struct Placement {
    const char* name;
    APolygon polygon;
    int closed;
    bool accepted;
};

class IslandPlacementTest : public ::testing::TestWithParam<Placement> {};

// The polygon is only asked about and never added, so each case meets just the three contours of a
// fresh sketch.
TEST_P(IslandPlacementTest, NewContoursKeepClearOfIslands) {
    const Placement& c = GetParam();
    DomainSketch domain(0);
    EXPECT_EQ(domain.family.NoContourCrossesPolygon(c.polygon, c.closed, 0), c.accepted);
    // Allowing intersection accepts everything.
    DomainSketch crossing(1);
    EXPECT_TRUE(crossing.family.NoContourCrossesPolygon(c.polygon, c.closed, 0));
}

// The sketch has its outline at 0..20 and its island at 5..8. Square(7, 7, 3) spans 7..10 and cuts
// the island's edge. Square(4, 4, 6) spans 4..10 around it and Square(6, 6, 1) spans 6..7 within
// it; neither touches an edge, so a test for crossing edges alone would let both through.
INSTANTIATE_TEST_SUITE_P(
    Cases, IslandPlacementTest,
    ::testing::Values(Placement{"CrossingTheIsland", Square(7, 7, 3), 1, false},
                      Placement{"EnclosingTheIsland", Square(4, 4, 6), 1, false},
                      Placement{"InsideTheIsland", Square(6, 6, 1), 1, false},
                      Placement{"OpenLineInsideTheOutline", Line({{10, 2}, {14, 2}}), 0, true},
                      Placement{"ClosedInsideTheOutline", Square(10, 2, 2), 1, true},
                      Placement{"CrossingTheOutline", Square(18, 2, 4), 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GeographicFamilyTest, AnIslandGoesWithItsOutlineUnlessOnlyTheOutlinesVerticesAre) {
    DomainSketch domain(0);
    // The island itself is never selected in this test, so each answer has to come from the state
    // of its outline.
    domain.outline->Select(nullptr);
    EXPECT_EQ(domain.island->IsDragged(1), 1);
    EXPECT_EQ(domain.island->IsDragged(0), 1);
    // With a vertex selected the two questions part: IsDragged(1) turns to 0 because a moving
    // vertex leaves the island behind, while IsDragged(0) stays 1 because the outline is still
    // selected.
    domain.outline->SelectVertex(2);
    EXPECT_EQ(domain.island->IsDragged(1), 0);
    EXPECT_EQ(domain.island->IsDragged(0), 1);
    domain.outline->Deselect(nullptr);
    EXPECT_EQ(domain.island->IsDragged(0), 0);
}

TEST_F(DomainInLayerTest, DraggingTheOutlineWholeMovesItsIslandsADraggedVertexDoesNot) {
    AGraphicContour* outline = Add(Square(0, 0, 20));
    AGraphicContour* island = Add(Square(5, 5, 3));
    // Without this nesting the island would have no reason to follow, and the checks below would
    // test nothing.
    ASSERT_EQ(dynamic_cast<AGeographicContour*>(island)->IsIsland(), 1);
    // Part 0 takes the contour as a whole; part 3, used further down, takes a single vertex.
    family->SelectPart(layer, PartOfObject(outline), 0);
    const ALocalPoint whole = PixelOffset(2, 2);
    {
        std::unique_ptr<ADragSelectInfo> info(family->NewDragInfo(layer, PartOfObject(outline), 0, {}));
        EXPECT_EQ(family->AcceptMove(layer, info.get(), whole), 1);
        family->MoveBy(layer, info.get(), whole, Real(whole), 0);
    }
    // Whole pixels rarely match exactly 2 units, so the expected place is worked out from the
    // distance that was really dragged.
    const ARealPoint moved = Real(whole);
    EXPECT_EQ(Vertices(*island), Vertices(AGeographicContour(Square(5 + moved.x, 5 + moved.y, 3))));
    // Taken after the first drag, so that the second one is judged by itself.
    const auto islandBefore = Vertices(*island);
    family->SelectPart(layer, PartOfObject(outline), 3);
    const ALocalPoint corner = PixelOffset(1, 1);
    std::unique_ptr<ADragSelectInfo> info(family->NewDragInfo(layer, PartOfObject(outline), 3, {}));
    EXPECT_EQ(family->AcceptMove(layer, info.get(), corner), 1);
    family->MoveBy(layer, info.get(), corner, Real(corner), 0);
    EXPECT_EQ(Vertices(*island), islandBefore);
    // Shows that the vertex did move; otherwise an island left in place would prove nothing.
    EXPECT_NE(Vertices(*outline), Vertices(AGeographicContour(Square(moved.x, moved.y, 20))));
}

TEST_F(DomainInLayerTest, DraggingAContourIntoAnIslandIsRefused) {
    Add(Square(0, 0, 20));
    AGraphicContour* island = Add(Square(4, 4, 8));
    // The stray spans 30..32 by 4..6. Moved by (-24, 2) it would span 6..8 by 6..8, wholly inside
    // the island at 4..12, so no edges would cross.
    AGraphicContour* stray = Add(Square(30, 4, 2));
    family->SelectPart(layer, PartOfObject(stray), 0);
    const auto before = Vertices(*stray);
    std::unique_ptr<ADragSelectInfo> info(family->NewDragInfo(layer, PartOfObject(stray), 0, {}));
    // The refusal arrives as a raised error and not as a result of 0, so the call has to run
    // inside ErrorOf. As MoveBy is never reached, the stray must keep its vertices and stay
    // without a parent.
    const kit::ErrorRecord error =
        streamtest::ErrorOf([&] { family->AcceptMove(layer, info.get(), PixelOffset(-24, 2)); });
    EXPECT_EQ(error.code, 3002);
    EXPECT_EQ(error.messageId, 3010);
    EXPECT_EQ(Vertices(*stray), before);
    EXPECT_EQ(stray->GetParent(), nullptr);
    EXPECT_NE(island->GetParent(), nullptr);
}

}  // namespace
