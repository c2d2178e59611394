// Outlines drawn with many more vertices than the mesh has nodes there: the
// removal of nearly collinear vertices keeps the mesh's boundary within 5 %
// of the local element size of every vertex it takes away, the size of the
// size grid there (a refined well's included), and the size grid refines
// neither to the spacing of the vertices taken away nor, where they stay,
// at a cost of the vertices times the cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "document/layers/APreferences.h"
#include "meshgen/AFineSizeField.h"
#include "meshgen/AQuendAMG.h"
#include "meshgen/SizeGrid.h"
#include "tests/meshgen/GenerateMeshFixture.h"
#include "tests/meshgen/HardDomainSupport.h"
#include "tests/meshgen/HardDomains.h"
#include "tests/meshgen/MeshgenTestSupport.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

using DigitisedOutlineTest = meshgentest::GenerateMeshTest;

struct BoundaryEdge {
    ARealPoint a;
    ARealPoint b;
};

// The edges that only one element has.
std::vector<BoundaryEdge> BoundaryEdges(const AGraphicMesh& m) {
    std::map<std::pair<const void*, const void*>, std::pair<int, BoundaryEdge>> edges;
    for (const AGraphicElement* handle : m.Elements()) {
        const AElement* e = handle->GetElement();
        const std::int16_t n = e->NodeCount();
        for (std::int16_t i = 0; i < n; ++i) {
            const ANode* p = e->GetNode(i);
            const ANode* q = e->GetNode(static_cast<std::int16_t>((i + 1) % n));
            auto& entry = edges[std::minmax<const void*>(p, q)];
            ++entry.first;
            entry.second = {p->Position(), q->Position()};
        }
    }
    std::vector<BoundaryEdge> boundary;
    for (const auto& [key, entry] : edges) {
        if (entry.first == 1) boundary.push_back(entry.second);
    }
    return boundary;
}

TEST_F(DigitisedOutlineTest, NearARefinedWellRemovedVerticesStayWithinTheShareOfTheLocalSize) {
    // A field 2 km wide at a density of 100 m whose lower edge sags 40 m
    // in a gentle curve drawn every 2 m; a well of 10 m lies 20 m inside
    // the curve's lowest point.  Near the well the boundary's elements are
    // some 13 m long, and the outline's 5 % of its density (5 m) would cut
    // the curve by far more than 5 % of them.
    std::vector<ARealPoint> outline;
    for (int i = 0; i <= 1000; ++i) {
        const double x = 2.0 * i;
        outline.push_back({x, -40.0 * std::sin(kPi * x / 2000.0)});
    }
    outline.push_back({2000, 1000});
    outline.push_back({0, 1000});
    outline.push_back(outline.front());
    APolygon polygon;
    for (const ARealPoint& p : outline) polygon.AppendVertex(p);
    meshgentest::AddContour(domain, polygon, 100.0, "Field");
    const ARealPoint well{1000, -20};
    meshgentest::AddContour(domain, APolygon{well}, 10.0, "W1");
    ASSERT_TRUE(Generate(mesh)) << AErrorState::MessageId();
    const std::vector<BoundaryEdge> boundary = BoundaryEdges(mesh->GetGraphicMesh());
    ASSERT_FALSE(boundary.empty());
    double worst = 0.0;
    ARealPoint where;
    for (const ARealPoint& v : outline) {
        if (std::hypot(v.x - well.x, v.y - well.y) > 400.0) continue;
        // The vertex's distance from the mesh's boundary against the length
        // of the boundary edge nearest to it, the local element size.
        double nearest = 1e300;
        double length = 0.0;
        for (const BoundaryEdge& e : boundary) {
            const double d = meshgentest::harddomain::SegmentDistance(v, e.a, e.b);
            if (d < nearest) {
                nearest = d;
                length = std::hypot(e.b.x - e.a.x, e.b.y - e.a.y);
            }
        }
        if (nearest / length > worst) {
            worst = nearest / length;
            where = v;
        }
    }
    EXPECT_LE(worst, 0.06) << "at " << where.x << ", " << where.y;
}

TEST_F(DigitisedOutlineTest, ANoisyOutlineMeshesAtItsDensityAndStaysValid) {
    // 5 000 vertices 1.1 m apart with 0.25 m of noise at the density that
    // asks for about 2 500 triangles: the removal takes the noise away, and
    // the size grid does not refine to the vertices' spacing.  (The
    // benchmark meshes 20 000 of them at 1e4 and 1e5.)
    meshgentest::HardDomain d = meshgentest::NoisyOutlineDomain(1.0, 5000);
    d.size = std::sqrt(0.85 * d.Area() / (0.433 * 2500.0));
    meshgentest::HardLists lists(d);
    APreferences defaults;
    const AAMGInput input = lists.Input(mesh, &defaults);
    struct Unasked : AQuendAMG {
        std::int32_t ConfirmElementCount(AMGState&, std::int32_t n, std::int32_t) override {
            estimate = n;
            return kDone;
        }
        std::int32_t estimate = 0;
    } generator;
    ASSERT_TRUE(kit::CatchFrame([&] { generator.MeshTriangles(input); })) << AErrorState::MessageId();
    const double asked = meshgentest::TrianglesForDensity(d, d.size);
    const auto made = static_cast<double>(mesh->GetGraphicMesh().ElementCount());
    EXPECT_LT(made, 1.5 * asked);
    EXPECT_GT(made, asked / 1.5);
    EXPECT_LT(generator.estimate, 1.5 * asked);
    const meshgentest::HardDomainSizes sizes(d);
    meshvalidity::Limits limits;
    limits.size = [&sizes](const ARealPoint& p, int contour) { return sizes(p, contour); };
    for (const std::string& fault :
         meshvalidity::Faults(meshvalidity::FromMesh(mesh->GetGraphicMesh()), sizes.CheckedDomain(), limits)) {
        ADD_FAILURE() << fault;
    }
}

TEST(DigitisedOutline, KeptVerticesRefineTheSizeGridInTreesThatFollowItsCells) {
    // With "Remove Points" off every vertex of the noisy outline stays, and
    // its short segments and narrow bends are sizes far below the grid's
    // cells.  They refine the cells they reach in trees whose nodes number
    // about the cells, not the vertices times the cells.
    meshgentest::HardDomain d = meshgentest::NoisyOutlineDomain(1.0, 5000);
    d.size = std::sqrt(0.85 * d.Area() / (0.433 * 2500.0));
    meshgentest::HardLists lists(d);
    AMGState& s = lists.in.s;
    AQuendAMG& g = TheQuendAMG();
    APreferences prefs;
    s.growth = 1.1 + 0.01 * prefs.maxEdgeGrowth;
    ASizeTerms terms;
    terms.wellToWell = terms.contourToWell = terms.contourToContour = terms.smallSegments = 1;
    ASSERT_EQ(g.AllocateArrays(s), 0);
    ASSERT_EQ(g.ReadGeometryContours(s), 0);
    ASSERT_EQ(g.CopyOutline(s), 0);
    ASSERT_EQ(g.OrientContours(s), 0);
    ASSERT_EQ(g.BridgeHoles(s), 0);
    ASSERT_EQ(g.LoadWells(s), 0);
    s.minimalSize = g.ComputeMinimalSize(s, terms);
    g.FreeContourArrays(s);
    ASSERT_EQ(g.BuildDensityGrid(s), 0);
    g.ShiftToLocalOrigin(s);
    g.FreeContourArrays(s);
    ASSERT_EQ(g.ReadGeometryContoursRaw(s), 0);
    ASSERT_EQ(g.OrientContours(s), 0);
    g.ShiftContoursToLocalOrigin(s);
    ASSERT_EQ(g.BuildSizeGrid(s, terms), 0);
    ASSERT_NE(s.fineSizes, nullptr);
    const double cells = static_cast<double>(s.gridColumns + 1) * (s.gridRows + 1);
    EXPECT_GT(s.fineSizes->SourceCount(), 5'000u);
    EXPECT_LT(static_cast<double>(s.fineSizes->NodeCount()), 2.0 * cells);
    // At a vertex the size is the vertex's own.
    const MeshPoint& p = s.ContourPoint(0, 1000);
    EXPECT_LT(SizeAt(s, p.x, p.y), 3.0);
}

}  // namespace
