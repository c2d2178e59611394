// The generator for domains whose contours may cross: regions meshed one by
// one and joined into one conforming mesh, the pre-processor's added edges
// free to move, the quadrilateral run over all regions at once, and every
// early end leaving nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "document/layers/APreferences.h"
#include "framework/base/AErrorState.h"
#include "geometry/AContourFamily.h"
#include "kit/core/err.h"
#include "meshgen/AJoinedRegionMesh.h"
#include "meshgen/AQuendMWAMG.h"
#include "tests/meshgen/GeneratorInputsFixture.h"

namespace {

using meshgentest::Box;
using meshgentest::GeneratorInputs;

struct Point {
    double x;
    double y;
    bool operator<(const Point& o) const { return x < o.x || (x == o.x && y < o.y); }
    bool operator==(const Point&) const = default;
};

// What the run built, in the generator's coordinates with the local origin
// added back: the joined nodes with their fixed marks, and the triangles.
struct JoinedPicture {
    std::vector<Point> nodes;
    std::vector<bool> fixed;
    std::vector<std::array<std::int32_t, 3>> triangles;
};

// The program's second generator, without a progress dialog, keeping what
// each run built and the regions it meshed; it can fail the front of a
// region or break at the start of one.
class RecordingGenerator : public AQuendMWAMG {
public:
    JoinedPicture picture;
    std::vector<std::vector<Point>> regions;
    std::vector<std::vector<std::int32_t>> kinds;
    std::int32_t result = 99;
    bool tablesLeft = true;
    double qualityFactor = 0.0;
    std::int32_t conversions = 0;
    std::int32_t convertedNodes = -1;
    std::int32_t convertedTriangles = -1;
    std::int32_t failFrontOfRegion = -1;
    std::int32_t breakAtRegion = -1;

    AProgressDialog* NewProgressDialog(const std::string&) override { return nullptr; }

    std::int32_t PrepareRegions(AContour& outline, AContourFamily& scratch, AContourFamily& family,
                                ARegionContainers& containers, ARegionEdgeKinds& edgeKinds) override {
        return AQuendMWAMG::PrepareRegions(outline, scratch, family, containers, edgeKinds);
    }
    std::int32_t RunMeshGenerator(AMGState& s, APreferences* prefs, std::int32_t kind) override {
        regions.clear();
        for (int r = 0; s.regionFamily != nullptr && r < s.regionFamily->ContourCount(); ++r) {
            std::vector<Point> ring;
            for (const ARealPoint& v : s.regionFamily->GetContour(r)->GetPolygon().Vertices()) ring.push_back({v.x, v.y});
            regions.push_back(ring);
        }
        if (s.regionEdgeKinds != nullptr) kinds = *s.regionEdgeKinds;
        result = AQuendMWAMG::RunMeshGenerator(s, prefs, kind);
        tablesLeft = s.HoldsAnyTable();
        return result;
    }
    std::int32_t AdvanceFront(AMGState& s) override {
        if (s.regionIndex == failFrontOfRegion) return kCannotMesh;
        return AQuendMWAMG::AdvanceFront(s);
    }
    std::int32_t StepMeshProgress(AMGState& s, std::int32_t value) override {
        if (s.regionIndex == breakAtRegion && s.regionIndex > 0) return 1;
        return AQuendMWAMG::StepMeshProgress(s, value);
    }
    std::int32_t ConvertToQuads(AMGState& s) override {
        ++conversions;
        qualityFactor = s.qualityFactor;
        convertedNodes = s.nodeCount;
        convertedTriangles = s.triangleCount;
        Snapshot(s);
        return AQuendMWAMG::ConvertToQuads(s);
    }
    std::int32_t BuildTriMesh(AMGState& s) override {
        qualityFactor = s.qualityFactor;
        Snapshot(s);
        return AQuendMWAMG::BuildTriMesh(s);
    }

private:
    void Snapshot(const AMGState& s) {
        picture = {};
        for (std::int32_t i = 0; i < s.nodeCount; ++i) {
            picture.nodes.push_back({s.Node(i).x + s.originX, s.Node(i).y + s.originY});
            picture.fixed.push_back((s.nodeFlags.At<std::int32_t>(i) & AMGState::kInteriorNode) == 0);
        }
        for (std::int32_t t = 0; t < s.triangleCount; ++t) {
            const TriangleNodes& tri = s.triangles.At<TriangleNodes>(t);
            picture.triangles.push_back({tri.node[0], tri.node[1], tri.node[2]});
        }
    }
};

double SignedArea(const Point& a, const Point& b, const Point& c) {
    return 0.5 * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
}

double DistanceToSegment(const Point& p, const Point& a, const Point& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length = dx * dx + dy * dy;
    const double u = length > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + u * dx), p.y - (a.y + u * dy));
}

bool OnRing(const Point& p, const std::vector<Point>& ring, double tolerance = 1e-9) {
    for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
        if (DistanceToSegment(p, ring[i], ring[i + 1]) < tolerance) return true;
    }
    return false;
}

bool Inside(const Point& p, const std::vector<Point>& ring) {
    bool inside = false;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
        const Point& a = ring[i];
        const Point& b = ring[i + 1];
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y)) inside = !inside;
    }
    return inside;
}

std::vector<Point> Ring(const APolygon& polygon) {
    std::vector<Point> ring;
    for (const ARealPoint& v : polygon.Vertices()) ring.push_back({v.x, v.y});
    return ring;
}

double RingArea(const std::vector<Point>& ring) {
    double area = 0.0;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i) area += ring[i].x * ring[i + 1].y - ring[i + 1].x * ring[i].y;
    return std::fabs(area / 2.0);
}

// The region of each triangle (by its centroid), -1 for none.
std::vector<int> TriangleRegions(const JoinedPicture& m, const std::vector<std::vector<Point>>& regions) {
    std::vector<int> of;
    for (const auto& t : m.triangles) {
        const Point c{(m.nodes[t[0]].x + m.nodes[t[1]].x + m.nodes[t[2]].x) / 3.0,
                      (m.nodes[t[0]].y + m.nodes[t[1]].y + m.nodes[t[2]].y) / 3.0};
        int found = -1;
        for (std::size_t r = 0; r < regions.size() && found < 0; ++r) {
            if (Inside(c, regions[r])) found = static_cast<int>(r);
        }
        of.push_back(found);
    }
    return of;
}

// A conforming mesh that covers the outline: triangles of one orientation
// and the outline's area, no two nodes at one place, every edge used by
// two triangles except those on the outline, used by one, and no triangle
// reaching out of its region.
void ExpectConformingCover(const JoinedPicture& m, const std::vector<Point>& outline,
                           const std::vector<std::vector<Point>>& regions) {
    ASSERT_FALSE(m.triangles.empty());
    std::set<Point> places(m.nodes.begin(), m.nodes.end());
    EXPECT_EQ(places.size(), m.nodes.size()) << "two nodes at one place";
    double area = 0.0;
    std::map<std::pair<std::int32_t, std::int32_t>, int> edges;
    for (const auto& t : m.triangles) {
        const double a = SignedArea(m.nodes[t[0]], m.nodes[t[1]], m.nodes[t[2]]);
        EXPECT_GT(a, 0.0);
        area += a;
        for (int k = 0; k < 3; ++k) ++edges[std::minmax(t[k], t[(k + 1) % 3])];
    }
    EXPECT_NEAR(area, RingArea(outline), 1e-6 * RingArea(outline));
    for (const auto& [edge, uses] : edges) {
        const Point& a = m.nodes[edge.first];
        const Point& b = m.nodes[edge.second];
        const Point mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
        EXPECT_EQ(uses, OnRing(mid, outline) ? 1 : 2) << "edge " << a.x << "," << a.y << " - " << b.x << "," << b.y;
    }
    const std::vector<int> of = TriangleRegions(m, regions);
    for (std::size_t t = 0; t < of.size(); ++t) {
        ASSERT_GE(of[t], 0);
        for (const std::int32_t n : m.triangles[t]) {
            const Point& p = m.nodes[n];
            EXPECT_TRUE(Inside(p, regions[of[t]]) || OnRing(p, regions[of[t]], 1e-7)) << "a triangle crosses a region";
        }
    }
}

class IntersectingDomainTest : public ::testing::Test {
protected:
    void SetUp() override {
        gAbortRequested = 0;
        AErrorState::Clear();
        prefs.w2wDistanceAffectDensity = 0;
        prefs.c2wDistanceAffectDensity = 0;
        prefs.c2cDistanceAffectDensity = 0;
        prefs.smallSegmentsAffectDensity = 0;
        prefs.maxEdgeGrowth = 10;
        prefs.numSmoothIterations = 0;
    }
    void TearDown() override { AErrorState::Clear(); }

    // Runs an entry: true when it ended without an error.
    bool Run(RecordingGenerator& g, bool quads = false) {
        AAMGInput input;
        input.prefs = &prefs;
        input.geometryContours = &in.geometry;
        input.densityContours = &in.density;
        input.densityValues = &in.densityValues;
        input.wellPositions = &in.wellPositions;
        input.wellSizes = &in.wellSizes;
        input.domainName = "\"Crossing\"";
        input.toLocal = &in.identity;
        input.toReal = &in.identity;
        AErrorState::Clear();
        return kit::CatchFrame([&] { quads ? g.MeshQuads(input) : g.MeshTriangles(input); });
    }

    // A geometry contour that carries a density, as the command lists the
    // domain layer's contours: the same contour in both lists.
    AGraphicContour* Contour(const APolygon& polygon, double density) {
        AGraphicContour* contour = in.Geometry(polygon);
        in.density.InsertAt(contour);
        in.densityValues.InsertAt(density);
        return contour;
    }

    GeneratorInputs in;
    APreferences prefs;
};

TEST_F(IntersectingDomainTest, TwoRegionsSharingAnEdgeShareItsNodesAndNoElementCrossesIt) {
    // A closed contour crossing the outline cuts it in two along x = 4.
    const APolygon outline = Box(0, 0, 10, 6);
    Contour(outline, 1.0);
    const APolygon east = Box(4, -2, 10, 10);
    Contour(east, 0.5);
    RecordingGenerator g;
    ASSERT_TRUE(Run(g));
    EXPECT_EQ(g.result, AQuendAMG::kDone);
    EXPECT_FALSE(g.tablesLeft);
    ASSERT_EQ(g.regions.size(), 2u);
    ExpectConformingCover(g.picture, Ring(outline), g.regions);
    // The seam's nodes are fixed (it lies on a contour) and each is used by
    // triangles of both sides.
    std::map<std::int32_t, std::set<int>> sides;
    const std::vector<int> of = TriangleRegions(g.picture, g.regions);
    for (std::size_t t = 0; t < of.size(); ++t) {
        for (const std::int32_t n : g.picture.triangles[t]) sides[n].insert(of[t]);
    }
    int seam = 0;
    for (std::size_t n = 0; n < g.picture.nodes.size(); ++n) {
        const Point& p = g.picture.nodes[n];
        if (std::fabs(p.x - 4.0) > 1e-12 || p.y <= 0.0 || p.y >= 6.0) continue;
        ++seam;
        EXPECT_TRUE(g.picture.fixed[n]);
        EXPECT_EQ(sides[static_cast<std::int32_t>(n)].size(), 2u) << "seam node at y = " << p.y;
    }
    EXPECT_GE(seam, 6);
}

TEST_F(IntersectingDomainTest, NodesInsideAnAddedEdgeAreFreeItsEndsAndContourNodesFixed) {
    // A closed contour wholly inside: the ring around it is cut through it
    // along edges the pre-processor adds.
    const APolygon outline = Box(0, 0, 12, 12);
    const APolygon inner = Box(4, 4, 4, 4);
    Contour(outline, 0.8);
    Contour(inner, 0.8);
    RecordingGenerator g;
    ASSERT_TRUE(Run(g));
    ASSERT_GE(g.regions.size(), 3u);
    ExpectConformingCover(g.picture, Ring(outline), g.regions);
    const std::vector<Point> contours[] = {Ring(outline), Ring(inner)};
    int onAddedEdges = 0;
    for (std::size_t n = 0; n < g.picture.nodes.size(); ++n) {
        const Point& p = g.picture.nodes[n];
        const bool onContour = OnRing(p, contours[0]) || OnRing(p, contours[1]);
        bool onAdded = false;
        for (std::size_t r = 0; r < g.regions.size(); ++r) {
            for (std::size_t e = 0; e + 1 < g.regions[r].size(); ++e) {
                if (g.kinds[r][e] == 0 && DistanceToSegment(p, g.regions[r][e], g.regions[r][e + 1]) < 1e-9) {
                    onAdded = true;
                }
            }
        }
        if (onContour) {
            EXPECT_TRUE(g.picture.fixed[n]) << p.x << "," << p.y;
        } else {
            EXPECT_FALSE(g.picture.fixed[n]) << p.x << "," << p.y;
            onAddedEdges += onAdded ? 1 : 0;
        }
    }
    EXPECT_GT(onAddedEdges, 0);
}

TEST_F(IntersectingDomainTest, CrossingDensityContoursGiveOneMeshGradedToEachRegionsDensity) {
    const APolygon outline = Box(0, 0, 200, 160);
    const APolygon west = Box(60, 50, 50, 40);
    const APolygon east = Box(90, 30, 50, 40);
    Contour(outline, 8.0);
    Contour(west, 4.0);
    Contour(east, 2.5);
    RecordingGenerator g;
    ASSERT_TRUE(Run(g));
    ASSERT_GE(g.regions.size(), 4u);
    ExpectConformingCover(g.picture, Ring(outline), g.regions);
    // Per region the mean edge length of its triangles against the finest
    // density among the contours holding it.
    const std::vector<int> of = TriangleRegions(g.picture, g.regions);
    std::vector<double> sum(g.regions.size(), 0.0);
    std::vector<int> count(g.regions.size(), 0);
    for (std::size_t t = 0; t < of.size(); ++t) {
        const auto& tri = g.picture.triangles[t];
        for (int k = 0; k < 3; ++k) {
            const Point& a = g.picture.nodes[tri[k]];
            const Point& b = g.picture.nodes[tri[(k + 1) % 3]];
            sum[of[t]] += std::hypot(b.x - a.x, b.y - a.y);
            ++count[of[t]];
        }
    }
    for (std::size_t r = 0; r < g.regions.size(); ++r) {
        // A point inside the region: the centroid of one of its triangles.
        const auto t = static_cast<std::size_t>(std::find(of.begin(), of.end(), static_cast<int>(r)) - of.begin());
        ASSERT_LT(t, of.size());
        const auto& tri = g.picture.triangles[t];
        const Point c{(g.picture.nodes[tri[0]].x + g.picture.nodes[tri[1]].x + g.picture.nodes[tri[2]].x) / 3,
                      (g.picture.nodes[tri[0]].y + g.picture.nodes[tri[1]].y + g.picture.nodes[tri[2]].y) / 3};
        double density = 8.0;
        if (Inside(c, Ring(west))) density = std::min(density, 4.0);
        if (Inside(c, Ring(east))) density = std::min(density, 2.5);
        ASSERT_GT(count[r], 0);
        const double mean = sum[r] / count[r];
        EXPECT_NEAR(mean, density, 0.25 * density) << "region " << r << " at " << c.x << "," << c.y;
    }
}

TEST_F(IntersectingDomainTest, AQuadrilateralRunConvertsTheJoinedTrianglesOfAllRegionsAtOnce) {
    const APolygon outline = Box(0, 0, 10, 6);
    const APolygon east = Box(4, -2, 10, 10);
    Contour(outline, 1.0);
    Contour(east, 1.0);
    RecordingGenerator g;
    // A triangle run first: the quadrilateral run after it still uses its
    // own quality factor.
    ASSERT_TRUE(Run(g));
    EXPECT_EQ(g.qualityFactor, 1.0);
    const JoinedPicture triangles = g.picture;
    ASSERT_TRUE(Run(g, true));
    EXPECT_EQ(g.conversions, 1);
    EXPECT_EQ(g.qualityFactor, 1.5);
    EXPECT_FALSE(g.tablesLeft);
    // Every region's triangles, on the joined node table.
    ASSERT_EQ(g.regions.size(), 2u);
    EXPECT_EQ(g.convertedNodes, static_cast<std::int32_t>(g.picture.nodes.size()));
    EXPECT_EQ(g.convertedTriangles, static_cast<std::int32_t>(g.picture.triangles.size()));
    const std::vector<int> of = TriangleRegions(g.picture, g.regions);
    EXPECT_EQ(std::set<int>(of.begin(), of.end()), (std::set<int>{0, 1}));
    ExpectConformingCover(g.picture, Ring(outline), g.regions);
    // The conversion is still a stand-in that makes no quadrilateral: the
    // run builds nothing more.
}

TEST_F(IntersectingDomainTest, ARegionTheFrontCannotFillEndsTheRunWithNoMeshAndNoTables) {
    const APolygon outline = Box(0, 0, 10, 6);
    const APolygon east = Box(4, -2, 10, 10);
    Contour(outline, 1.0);
    Contour(east, 1.0);
    struct Case {
        const char* name;
        std::int32_t failFront;
        std::int32_t breakAt;
        std::int32_t result;
    };
    for (const Case& c : {Case{"the second region's front fails", 1, -1, AQuendAMG::kCannotMesh},
                          Case{"the first region's front fails", 0, -1, AQuendAMG::kCannotMesh},
                          Case{"a break as the second region starts", -1, 1, AQuendAMG::kCancelled}}) {
        SCOPED_TRACE(c.name);
        RecordingGenerator g;
        g.failFrontOfRegion = c.failFront;
        g.breakAtRegion = c.breakAt;
        EXPECT_FALSE(Run(g));
        EXPECT_EQ(g.result, c.result);
        EXPECT_FALSE(g.tablesLeft);
        EXPECT_TRUE(g.picture.triangles.empty());
        if (c.result == AQuendAMG::kCancelled) {
            EXPECT_TRUE(AErrorState::IsSilentCancel());
        } else {
            EXPECT_EQ(AErrorState::Code(), AQuendAMG::kErrorCode);
            EXPECT_EQ(AErrorState::MessageId(), AQuendAMG::kCannotMeshMessage);
        }
    }
    // A run straight afterwards works.
    RecordingGenerator g;
    EXPECT_TRUE(Run(g));
    EXPECT_FALSE(g.picture.triangles.empty());
}

TEST_F(IntersectingDomainTest, ARegionHeldByAContourWithoutDensityIsLeftOut) {
    // The hole carries no density: its region is not meshed.  A finer
    // contour across the outline's corner makes the domain one of regions.
    const APolygon outline = Box(0, 0, 10, 10);
    const APolygon hole = Box(3, 3, 4, 4);
    Contour(outline, 1.0);
    in.Geometry(hole);
    Contour(Box(8, 8, 4, 4), 0.5);
    RecordingGenerator g;
    ASSERT_TRUE(Run(g));
    double area = 0.0;
    for (const auto& t : g.picture.triangles) {
        area += SignedArea(g.picture.nodes[t[0]], g.picture.nodes[t[1]], g.picture.nodes[t[2]]);
        const Point c{(g.picture.nodes[t[0]].x + g.picture.nodes[t[1]].x + g.picture.nodes[t[2]].x) / 3,
                      (g.picture.nodes[t[0]].y + g.picture.nodes[t[1]].y + g.picture.nodes[t[2]].y) / 3};
        EXPECT_FALSE(Inside(c, Ring(hole)));
    }
    EXPECT_NEAR(area, 100.0 - 16.0, 1e-6);
}

// The question of the element count, asked of this generator whichever
// stages run.
class AskedGenerator : public RecordingGenerator {
public:
    std::int32_t questions = 0;
    std::int32_t ConfirmElementCount(AMGState& s, std::int32_t n, std::int32_t quads) override {
        ++questions;
        return RecordingGenerator::ConfirmElementCount(s, n, quads);
    }
};

TEST_F(IntersectingDomainTest, OnlyADomainWhereSomethingCrossesIsCutIntoRegions) {
    // Holes and slits apart from everything are the first generator's
    // domain; a contour with a density inside, or one touching another,
    // needs regions.
    struct Case {
        const char* what;
        std::vector<APolygon> inner;
        bool densityOnFirst;
        bool regions;
    } cases[] = {
        {"a hole and a slit", {Box(3, 3, 2, 2), APolygon{{6, 2}, {8, 2}, {8, 7}}}, false, false},
        {"a contour with a density", {Box(3, 3, 2, 2)}, true, true},
        {"a hole touching the outline", {Box(0, 3, 2, 2)}, false, true},
        {"two holes touching at a corner", {Box(2, 2, 2, 2), Box(4, 4, 2, 2)}, false, true},
    };
    for (const Case& c : cases) {
        GeneratorInputs local;
        AGraphicContour* outline = local.Geometry(Box(0, 0, 10, 10));
        local.density.InsertAt(outline);
        local.densityValues.InsertAt(1.0);
        for (std::size_t i = 0; i < c.inner.size(); ++i) {
            AGraphicContour* contour = local.Geometry(c.inner[i]);
            if (i == 0 && c.densityOnFirst) {
                local.density.InsertAt(contour);
                local.densityValues.InsertAt(0.5);
            }
        }
        AAMGInput input = local.s.input;
        input.prefs = &prefs;
        input.domainName = "\"Crossing\"";
        input.toLocal = &local.identity;
        input.toReal = &local.identity;
        AskedGenerator g;
        AErrorState::Clear();
        EXPECT_TRUE(kit::CatchFrame([&] { g.MeshTriangles(input); })) << c.what;
        EXPECT_EQ(g.result != 99, c.regions) << c.what;
        EXPECT_EQ(g.questions, 1) << c.what;
    }
}

TEST(JoinedRegionMesh, TheHashGridFindsTheNodeTheWholeScanFinds) {
    // Nodes on a coarse lattice, many at one place, and queries at and
    // between them with tolerances of several sizes.
    std::mt19937 random(86);
    std::uniform_int_distribution<int> lattice(0, 40);
    AJoinedRegionMesh mesh;
    for (int i = 0; i < 3000; ++i) {
        mesh.AddNode(0.25 * lattice(random) + 1e-3 * (i % 3), 0.25 * lattice(random), false);
    }
    std::uniform_real_distribution<double> place(-0.5, 10.5);
    for (const double tolerance : {1e-4, 2e-3, 0.05, 0.3, 2.0}) {
        for (int q = 0; q < 2000; ++q) {
            const double x = q % 2 == 0 ? 0.25 * lattice(random) : place(random);
            const double y = q % 2 == 0 ? 0.25 * lattice(random) : place(random);
            ASSERT_EQ(mesh.NearestNode(x, y, tolerance, tolerance), mesh.NearestNodeByScan(x, y, tolerance, tolerance))
                << x << "," << y << " within " << tolerance;
        }
        // Nodes added after the grid exists are found as well.
        mesh.AddNode(place(random), place(random), false);
    }
    EXPECT_EQ(mesh.NearestNode(100.0, 100.0, 1.0, 1.0), AJoinedRegionMesh::kNoNode);
}

}  // namespace
