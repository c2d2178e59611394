// The generator's stages from bridging to the triangle test give a valid
// triangulation of every kind of domain, and the crossing test through the
// index of front edges gives the same triangles as the walk over the whole
// front.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "meshgen/AQuendAMG.h"
#include "meshgen/TriangulationCheck.h"
#include "tests/meshgen/GeneratorStateSupport.h"

namespace {

using meshgentest::Rectangle;
using meshgentest::Ring;

struct DomainCase {
    std::string name;
    std::vector<Ring> contours;  // the outline first
    std::vector<MeshPoint> wells;
    double gridWidth = 12.0;
    double gridHeight = 12.0;
    double cell = 1.0;
    std::function<double(double, double)> size;
};

Ring Circle(double cx, double cy, double r, int n) {
    Ring ring;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * 3.14159265358979323846 * i / n;
        ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a), 0});
    }
    ring.push_back(ring.front());
    return ring;
}

// A 1 km square outline with a hole and a well at map coordinates, moved to
// local coordinates the way the generator moves them: the lower-left corner
// of the box enlarged by 1 per cent becomes the origin.
DomainCase MapCoordinates() {
    const double x0 = 500123.37;
    const double y0 = 5700456.91;
    Ring outline = {{x0, y0, 0}, {x0 + 1000, y0 + 13.5, 0}, {x0 + 990, y0 + 1000, 0}, {x0 - 7.25, y0 + 985, 0},
                    {x0, y0, 0}};
    Ring hole = Circle(x0 + 600, y0 + 400, 120, 9);
    const double ox = x0 - 7.25 - 0.01 * 1007.25;
    const double oy = y0 - 0.01 * 1000;
    for (Ring* ring : {&outline, &hole}) {
        for (MeshPoint& p : *ring) {
            p.x -= ox;
            p.y -= oy;
        }
    }
    DomainCase c;
    c.name = "MapCoordinates";
    c.contours = {outline, hole};
    c.wells = {{x0 + 250 - ox, y0 + 700 - oy, 0}};
    c.gridWidth = c.gridHeight = 1030;
    c.cell = 60;
    c.size = [](double x, double) { return 40.0 + 0.05 * x; };
    return c;
}

std::vector<DomainCase> Cases() {
    const auto uniform = [](double size) { return [size](double, double) { return size; }; };
    std::vector<DomainCase> cases;
    cases.push_back({"Convex", {{{1, 1, 0}, {9, 1.5, 0}, {11, 6, 0}, {8, 11, 0}, {2, 10, 0}, {1, 1, 0}}}, {}, 12, 12, 1,
                     uniform(1.0)});
    cases.push_back({"LShaped",
                     {{{1, 1, 0}, {11, 1, 0}, {11, 5, 0}, {5, 5, 0}, {5, 11, 0}, {1, 11, 0}, {1, 1, 0}}},
                     {},
                     12,
                     12,
                     1,
                     uniform(0.8)});
    cases.push_back({"OneHole", {Rectangle(1, 1, 11, 11), Rectangle(5, 5, 7, 7)}, {}, 12, 12, 1, uniform(1.0)});
    cases.push_back({"ThreeHoles",
                     {Rectangle(1, 1, 13, 9), Rectangle(3, 3, 5, 5), Circle(9, 6, 1.2, 7), Rectangle(6.5, 2, 8, 3.5)},
                     {},
                     14,
                     10,
                     1,
                     uniform(0.6)});
    cases.push_back({"Slit",
                     {Rectangle(1, 1, 11, 11), {{4, 4, 0}, {6, 5, 0}, {8, 7.5, 0}}},
                     {},
                     12,
                     12,
                     1,
                     uniform(0.7)});
    cases.push_back({"Wells", {Rectangle(1, 1, 11, 9)}, {{4.3, 4.1, 0}, {8.2, 6.7, 0}}, 12, 10, 1, uniform(0.9)});
    cases.push_back({"GradedWithHole",
                     {Rectangle(1, 1, 21, 11), Circle(14, 6, 2, 12)},
                     {},
                     22,
                     12,
                     1.5,
                     [](double x, double) { return 0.4 + 0.08 * x; }});
    // Fine at the centre, coarse at the outline: the front meets sides
    // much longer than the size and places extra nodes.
    cases.push_back({"RefinedCentre",
                     {Rectangle(1, 1, 15, 15), Rectangle(7.5, 7.5, 8.5, 8.5)},
                     {},
                     16,
                     16,
                     0.5,
                     [](double x, double y) { return 0.1 + 0.6 * std::hypot(x - 8, y - 8); }});
    // A sudden step of the size: the front meets sides much longer than
    // the size and places nodes beside them.
    cases.push_back({"SizeStep",
                     {Rectangle(1, 1, 13, 7)},
                     {},
                     14,
                     8,
                     0.5,
                     [](double x, double) { return x < 7 ? 1.5 : 0.35; }});
    // A circle of long sides around a fine inside: every corner is wider
    // than 150 degrees and the size inside is below the sides, so nodes
    // are placed beside the corners, opening slots in the front.
    cases.push_back({"FineInsideCircle",
                     {Circle(6, 6, 5, 24)},
                     {},
                     12,
                     12,
                     0.2,
                     [](double x, double y) { return std::hypot(x - 6, y - 6) > 4.8 ? 2.0 : 0.6; }});
    cases.push_back(MapCoordinates());
    return cases;
}

triangulationcheck::Domain DomainOf(const DomainCase& c) {
    triangulationcheck::Domain d;
    for (std::size_t i = 0; i < c.contours.size(); ++i) {
        if (!meshgentest::IsClosed(c.contours[i])) continue;
        d.edges.push_back(c.contours[i]);
        const double area = std::fabs(triangulationcheck::SignedArea(c.contours[i]));
        d.area += i == 0 ? area : -area;
    }
    d.wells = c.wells;
    return d;
}

// Meshes the case; the state holds the result.
std::int32_t Mesh(const DomainCase& c, AMGState& s, bool wholeFrontWalk) {
    AQuendAMG g;
    meshgentest::StartRun(g, s);
    meshgentest::LoadContours(s, c.contours);
    meshgentest::FillSizeGrid(s, c.gridWidth, c.gridHeight, c.cell, c.size);
    meshgentest::LoadWells(s, c.wells);
    s.wholeFrontWalk = wholeFrontWalk;
    return meshgentest::MeshFromContours(g, s);
}

class TriangulationValidity : public testing::TestWithParam<DomainCase> {};

TEST_P(TriangulationValidity, EveryDomainGetsAValidTriangulation) {
    AMGState s;
    ASSERT_EQ(Mesh(GetParam(), s, false), 0);
    EXPECT_GT(s.triangleCount, 10);
    EXPECT_EQ(triangulationcheck::Check(s, DomainOf(GetParam())), "");
    // Neighbours are the triangles across an edge, at most three.
    for (std::int32_t t = 0; t < s.triangleCount; ++t) {
        EXPECT_LE(s.triangleNeighbours.At<TriangleNeighbours>(t).count, 3);
    }
}

TEST_P(TriangulationValidity, TheIndexedFrontGivesTheTrianglesOfTheWholeFrontWalk) {
    AMGState indexed;
    AMGState walked;
    ASSERT_EQ(Mesh(GetParam(), indexed, false), 0);
    ASSERT_EQ(Mesh(GetParam(), walked, true), 0);
    ASSERT_EQ(indexed.triangleCount, walked.triangleCount);
    ASSERT_EQ(indexed.nodeCount, walked.nodeCount);
    for (std::int32_t t = 0; t < indexed.triangleCount; ++t) {
        const TriangleNodes& a = indexed.triangles.At<TriangleNodes>(t);
        const TriangleNodes& b = walked.triangles.At<TriangleNodes>(t);
        ASSERT_TRUE(std::equal(a.node, a.node + 3, b.node)) << "triangle " << t;
    }
    for (std::int32_t n = 0; n < indexed.nodeCount; ++n) {
        ASSERT_EQ(indexed.Node(n).x, walked.Node(n).x);
        ASSERT_EQ(indexed.Node(n).y, walked.Node(n).y);
    }
}

INSTANTIATE_TEST_SUITE_P(Domains, TriangulationValidity, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<DomainCase>& info) { return info.param.name; });

}  // namespace
