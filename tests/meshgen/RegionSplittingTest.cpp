// The first half of the region pre-processor on small hand-made sets of
// contours: where polygons gain vertices, how open contours reach the
// closed ones and are trimmed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "meshgen/RegionCheck.h"
#include "meshgen/RegionPreprocessor.h"
#include "tests/meshgen/RegionTestSupport.h"

namespace {

using regions::RegionWorkspace;
using regiontest::Closed;
using regiontest::Open;
using regiontest::Points;
using regiontest::SplitOnly;

struct SplitCase {
    std::string name;
    std::vector<APolygon> polygons;
    // The vertices of every polygon after the splitting.
    std::vector<std::vector<ARealPoint>> expected;
};

std::vector<SplitCase> SplitCases() {
    return {
        // Two squares crossing inside edges: each gains both crossings.
        {"CrossingInsideBothSegments",
         {Closed({{0, 0}, {0, 2}, {2, 2}, {2, 0}}), Closed({{1, 1}, {1, 3}, {3, 3}, {3, 1}})},
         {{{0, 0}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}, {0, 0}},
          {{1, 1}, {1, 2}, {1, 3}, {3, 3}, {3, 1}, {2, 1}, {1, 1}}}},
        // The crossing lies within 1e-6 of the corner (2, 2): the corner is
        // the meeting point, and only the second contour gains it.
        {"CrossingNearAVertexSnapsToIt",
         {Closed({{0, 0}, {0, 2}, {2, 2}, {2, 0}}), Closed({{1, 2.9999996}, {3, 0.9999996}, {3, 3}})},
         {{{0, 0}, {0, 2}, {2, 2}, {2, 0}, {0, 0}},
          {{1, 2.9999996}, {3, 3}, {3, 0.9999996}, {2, 2}, {1, 2.9999996}}}},
        // The crossing snaps to the first contour's corner (1, 0) and lies
        // near the second contour's corner too: that corner moves onto
        // (1, 0), and neither contour gains a vertex.
        {"SnappedCrossingMovesTheOtherCorner",
         {Closed({{0, 0}, {1, 0}, {1, -1}, {0, -1}}), Closed({{1.0000004, 1}, {0.9999997, -0.0000002}, {3, -3}})},
         {{{0, 0}, {1, 0}, {1, -1}, {0, -1}, {0, 0}},
          {{1.0000004, 1}, {3, -3}, {1, 0}, {1.0000004, 1}}}},
        // A shared corner is no crossing.
        {"SharedVertexGainsNothing",
         {Closed({{0, 0}, {0, 1}, {1, 1}, {1, 0}}), Closed({{1, 1}, {1, 2}, {2, 2}, {2, 1}})},
         {{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}, {{1, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 1}}}},
        // Collinear overlaps: the long edge gains both ends of the short
        // one in order along it; partial overlaps gain one end each.
        {"CollinearOverlapsGainTheOtherEnds",
         {Closed({{0, 0}, {0, 2}, {4, 2}, {4, 0}}), Closed({{1, 0}, {3, 0}, {3, -1}, {1, -1}}),
          Closed({{3.5, -2}, {3.5, 2}, {6, 2}, {6, -2}})},
         {{{0, 0}, {0, 2}, {3.5, 2}, {4, 2}, {4, 0}, {3.5, 0}, {3, 0}, {1, 0}, {0, 0}},
          {{1, 0}, {3, 0}, {3, -1}, {1, -1}, {1, 0}},
          {{3.5, -2}, {3.5, 0}, {3.5, 2}, {4, 2}, {6, 2}, {6, -2}, {3.5, -2}}}},
        // An edge that first gains the end of a collinear neighbour and then
        // meets a crossing farther along keeps its vertices in order.
        {"OverlapThenCrossingKeepsTheOrder",
         {Closed({{0, 0}, {0, 2}, {4, 2}, {4, 0}}), Closed({{2, 0}, {6, 0}, {6, -1}, {2, -1}}),
          Closed({{0.5, -1}, {0.5, 1}, {1, 1}, {1, -1}})},
         {{{0, 0}, {0, 2}, {4, 2}, {4, 0}, {2, 0}, {1, 0}, {0.5, 0}, {0, 0}},
          {{2, 0}, {4, 0}, {6, 0}, {6, -1}, {2, -1}, {2, 0}},
          {{0.5, -1}, {0.5, 0}, {0.5, 1}, {1, 1}, {1, 0}, {1, -1}, {0.5, -1}}}},
    };
}

class RegionSplitting : public testing::TestWithParam<SplitCase> {};

TEST_P(RegionSplitting, PolygonsMeetOnlyAtSharedVertices) {
    const SplitCase& c = GetParam();
    for (bool indexed : {true, false}) {
        RegionWorkspace w;
        w.indexedSplitting = indexed;
        SplitOnly(w, c.polygons);
        ASSERT_EQ(w.sourcePolygons.size(), c.expected.size());
        for (std::size_t p = 0; p < c.expected.size(); ++p) {
            EXPECT_EQ(Points(*w.sourcePolygons[p]), c.expected[p]) << "polygon " << p << (indexed ? " indexed" : "");
        }
        EXPECT_EQ(regions::CheckSplitPolygons(regiontest::Pointers(w.sourcePolygons)), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RegionSplitting, testing::ValuesIn(SplitCases()),
                         [](const testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

TEST(RegionSplittingChecker, FindsWhatTheSplittingMustRemove) {
    const APolygon a = Closed({{0, 0}, {0, 2}, {2, 2}, {2, 0}});
    struct Case {
        APolygon other;
        const char* fault;
    };
    const Case cases[] = {
        {Closed({{1, 1}, {1, 3}, {3, 3}, {3, 1}}), "cross"},
        {Closed({{1, 0}, {1, -1}, {3, -1}}), "lies inside"},
        {Closed({{2, 2}, {2, 3}, {3, 3}}), nullptr},
    };
    for (const Case& c : cases) {
        const std::string fault = regions::CheckSplitPolygons({&a, &c.other});
        if (c.fault == nullptr) {
            EXPECT_EQ(fault, "");
        } else {
            EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
        }
    }
}

// Source polygons 0 (open) and 1 (the outline, closed).
RegionWorkspace& PrepareOpen(RegionWorkspace& w, const APolygon& open, const APolygon& outline) {
    regiontest::Load(w, {open, outline});
    regions::ExtendOpenContours(w);
    regions::BuildSegmentTable(w);
    regions::SplitAtIntersections(w);
    regions::RelocateOpenEnds(w);
    regions::CollectGraphNodes(w);
    return w;
}

const APolygon kOutline = Closed({{0, 0}, {0, 5}, {0, 10}, {10, 10}, {10, 5}, {10, 0}});

TEST(RegionOpenContours, EndsInsideJoinTheNearestVerticesAndAreRemembered) {
    RegionWorkspace w;
    PrepareOpen(w, Open({{3, 5}, {5, 6}, {7, 5}}), kOutline);
    EXPECT_EQ(Points(*w.sourcePolygons[0]), (std::vector<ARealPoint>{{0, 5}, {3, 5}, {5, 6}, {7, 5}, {10, 5}}));
    EXPECT_EQ(w.openStartPoint[0], ARealPoint(3, 5));
    EXPECT_EQ(w.openEndPoint[0], ARealPoint(7, 5));
    EXPECT_EQ(w.openStartIndex[0], 1);
    EXPECT_EQ(w.openEndIndex[0], 3);
    EXPECT_EQ(w.polygonRoles[0], regions::kOpenRole);
    EXPECT_EQ(w.polygonRoles[1], regions::kClosedRole);
}

TEST(RegionOpenContours, AnEndOutsideIsCutBackToTheLastMeetingPoint) {
    RegionWorkspace w;
    PrepareOpen(w, Open({{4, 3}, {6, 3}, {15, 3}, {16, 8}}), kOutline);
    EXPECT_EQ(Points(*w.sourcePolygons[0]), (std::vector<ARealPoint>{{0, 5}, {4, 3}, {6, 3}, {10, 3}}));
    EXPECT_EQ(w.openStartIndex[0], 1);
    // Not extended: beyond the last vertex.
    EXPECT_EQ(w.openEndIndex[0], 4 + 1);
    EXPECT_GE(regions::FindGraphNode(w, {10, 3}), 0);
}

TEST(RegionOpenContours, StretchesBeyondTheOutermostMeetingPointsAreDropped) {
    RegionWorkspace w;
    PrepareOpen(w, Open({{-3, -1}, {-2, 2}, {4, 2}, {4, 8}, {12, 8}, {13, 9}}), kOutline);
    EXPECT_EQ(Points(*w.sourcePolygons[0]), (std::vector<ARealPoint>{{0, 2}, {4, 2}, {4, 8}, {10, 8}}));
    EXPECT_EQ(w.openStartIndex[0], -1);
    EXPECT_LT(regions::FindGraphNode(w, {-2, 2}), 0);
}

TEST(RegionOpenContours, OneMeetingNothingIsKeptWhole) {
    RegionWorkspace w;
    PrepareOpen(w, Open({{20, 20}, {25, 21}, {30, 20}}), kOutline);
    EXPECT_EQ(Points(*w.sourcePolygons[0]), (std::vector<ARealPoint>{{20, 20}, {25, 21}, {30, 20}}));
    for (const ARealPoint& p : Points(*w.sourcePolygons[0])) EXPECT_GE(regions::FindGraphNode(w, p), 0);
}

TEST(RegionGraph, DirectionsRunCounterClockwiseFromEast) {
    const ARealPoint o{1, 1};
    EXPECT_DOUBLE_EQ(regions::DirectionDegrees(o, {2, 1}), 0.0);
    EXPECT_DOUBLE_EQ(regions::DirectionDegrees(o, {2, 2}), 45.0);
    EXPECT_DOUBLE_EQ(regions::DirectionDegrees(o, {1, 2}), 90.0);
    EXPECT_DOUBLE_EQ(regions::DirectionDegrees(o, {0, 1}), 180.0);
    EXPECT_DOUBLE_EQ(regions::DirectionDegrees(o, {1, 0}), 270.0);
    EXPECT_DOUBLE_EQ(regions::DirectionDegrees(o, {2, 0}), 315.0);
    EXPECT_DOUBLE_EQ(regions::DirectionDegrees(o, o), 270.0);
}

TEST(RegionGraph, EveryNodeHasItsEdgesSortedAndInPairs) {
    RegionWorkspace w;
    regiontest::Load(w, {Closed({{2, 2}, {2, 6}, {6, 6}, {6, 2}}), Closed({{4, 4}, {4, 8}, {8, 8}, {8, 4}}), kOutline});
    regions::ExtendOpenContours(w);
    regions::BuildSegmentTable(w);
    regions::SplitAtIntersections(w);
    regions::RelocateOpenEnds(w);
    regions::CollectGraphNodes(w);
    regions::BuildGraphEdges(w);
    for (std::size_t n = 0; n < w.graphNodes.size(); ++n) {
        const auto& edges = w.graphNodes[n].edges;
        for (std::size_t e = 0; e < edges.size(); ++e) {
            if (e > 0) {
                EXPECT_LT(edges[e - 1].direction, edges[e].direction);
            }
            const auto& back = w.graphNodes[std::size_t(edges[e].target)].edges;
            EXPECT_EQ(std::count_if(back.begin(), back.end(), [&](const regions::GraphEdge& b) {
                          return std::size_t(b.target) == n;
                      }),
                      1);
        }
    }
    // Where the squares cross, four edges meet.
    const std::int32_t crossing = regions::FindGraphNode(w, {6, 4});
    ASSERT_GE(crossing, 0);
    EXPECT_EQ(w.graphNodes[std::size_t(crossing)].edges.size(), 4u);
}

}  // namespace
