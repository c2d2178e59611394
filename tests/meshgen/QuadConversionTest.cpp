// Triangles into quadrilaterals and the quadrilateral clean-up, on states
// built by hand and on whole generator runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "document/layers/APreferences.h"
#include "geometry/Predicates.h"
#include "meshgen/AQuadTable.h"
#include "meshlayers/AGraphicMesh.h"
#include "meshlayers/AGraphicNode.h"
#include "meshlayers/AGraphicQuadElement.h"
#include "meshgen/AQuendAMG.h"
#include "meshgen/QuadConversion.h"
#include "meshgen/TriangulationCheck.h"
#include "tests/meshgen/GeneratorInputsFixture.h"
#include "tests/meshgen/GeneratorStateSupport.h"

namespace {

using quadmesh::QuadAngle;

using Node = meshgentest::StateNode;
using meshgentest::LoadState;

std::vector<std::vector<std::int32_t>> QuadList(const AMGState& s) {
    std::vector<std::vector<std::int32_t>> out;
    for (std::int32_t q = 0; q < s.quadCount; ++q) {
        const QuadNodes& n = s.quads.At<QuadNodes>(q);
        out.push_back({n.node[0], n.node[1], n.node[2], n.node[3]});
    }
    return out;
}

std::vector<std::vector<std::int32_t>> TableList(const AQuadTable& t) {
    std::vector<std::vector<std::int32_t>> out;
    for (std::int32_t q = 0; q < t.End(); ++q) {
        if (!t.IsLive(q)) continue;
        const QuadNodes& n = t.Nodes(q);
        out.push_back({n.node[0], n.node[1], n.node[2], n.node[3]});
    }
    return out;
}

// The largest interior angle of the quadrilateral, whatever its winding.
double LargestCorner(const AMGState& s, const std::vector<std::int32_t>& q) {
    const std::int32_t nodes[4] = {q[0], q[1], q[2], q[3]};
    return QuadAngle(s, nodes);
}

TEST(QuadAngle, CornersOfSimpleCrossedAndReversedQuadrilaterals) {
    const struct {
        const char* name;
        MeshPoint p[4];
        float largest;  // 0: only above 180
        float smallest;
    } cases[] = {
        {"clockwise square", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, 90.0F, 90.0F},
        {"clockwise rhombus", {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {1, -1, 0}}, 90.0F, 90.0F},
        {"dart turning inward at its last corner", {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}, {1, 0.5, 0}}, 0.0F, -1.0F},
        {"bow tie", {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}}, quadmesh::kCrossed, 45.0F},
        {"counter-clockwise square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, quadmesh::kCrossed, 270.0F},
        // Four nodes on one line at map coordinates, folded back: two
        // straight corners and two of nothing also add up to a full turn.
        {"folded flat onto a line",
         {{0, 0, 0}, {-115.28, 86.79, 0}, {-86.46, 65.10, 0}, {-57.64, 43.40, 0}},
         quadmesh::kCrossed,
         -1.0F},
    };
    for (const auto& c : cases) {
        const float largest = QuadAngle(c.p[0], c.p[1], c.p[2], c.p[3]);
        if (c.largest == 0.0F) {
            EXPECT_GT(largest, 180.0F) << c.name;
            EXPECT_LT(largest, 360.0F) << c.name;
        } else {
            EXPECT_NEAR(largest, c.largest, 1e-4) << c.name;
        }
        if (c.smallest >= 0.0F) {
            EXPECT_NEAR(QuadAngle(c.p[0], c.p[1], c.p[2], c.p[3], true), c.smallest, 1e-4) << c.name;
        }
    }
}

TEST(QuadConversion, TwoTrianglesWhoseUnionTurnsInwardAreNeverMerged) {
    // Triangles 0-1-3 and 1-2-3 form a dart with its inward corner at 3.
    AMGState s;
    LoadState(s, {{0, 0, false}, {1, 2, false}, {2, 0, false}, {1, 0.5, true}}, {{0, 1, 3}, {1, 2, 3}});
    AQuendAMG g;
    AQuadTable table;
    ASSERT_EQ(quadmesh::PairTriangles(g, s, table), 0);
    for (const auto& q : TableList(table)) {
        std::set<std::int32_t> nodes(q.begin(), q.end());
        EXPECT_NE(nodes, (std::set<std::int32_t>{0, 1, 2, 3}));
        EXPECT_LE(LargestCorner(s, q), 180.0);
    }
    // Each triangle became a quadrilateral of its own through a boundary
    // midpoint.
    EXPECT_EQ(table.LiveCount(), 2);
}

TEST(QuadConversion, AnOddChainOnTheBoundaryGetsAMidpointNodeThatEndsFixed) {
    // Three triangles in a strip: one chain of three.
    AMGState s;
    LoadState(s, {{0, 0, false}, {0, 1, false}, {1, 1, false}, {1, 0, false}, {2, 0.5, false}},
              {{0, 1, 2}, {0, 2, 3}, {3, 2, 4}});
    // The shared edges need a free node to be walked on.
    s.nodeFlags.At<std::int32_t>(2) = AMGState::kInteriorNode;
    AQuendAMG g;
    AQuadTable table;
    ASSERT_EQ(quadmesh::PairTriangles(g, s, table), 0);
    ASSERT_EQ(s.nodeCount, 6);
    const std::int32_t flags = s.nodeFlags.At<std::int32_t>(5);
    EXPECT_EQ(flags & AMGState::kInteriorNode, 0);
    EXPECT_NE(flags & quadmesh::kSplitNode, 0);
    EXPECT_EQ(table.LiveCount(), 2);
    // The new node is the midpoint of a boundary edge of the strip.
    const MeshPoint& m = s.Node(5);
    const std::set<std::pair<double, double>> boundaryMidpoints{{0, 0.5}, {0.5, 1}, {1.5, 0.75}, {1.5, 0.25}, {0.5, 0}};
    EXPECT_EQ(boundaryMidpoints.count({m.x, m.y}), 1U) << m.x << " " << m.y;
}

TEST(QuadConversion, FourChainTrianglesBecomeTwoQuadrilateralsAlongTheBestDiagonal) {
    // A hexagon fanned from its first corner: one chain of four triangles.
    // The diagonal expected is given by its two end points.
    struct Case {
        std::vector<MeshPoint> hexagon;  // clockwise
        MeshPoint from;
        MeshPoint to;
    };
    std::vector<Case> cases;
    // Every split has a largest angle of 135: the first (corner 0 to 3) wins.
    cases.push_back({{{0, 0, 0}, {0, 1, 0}, {1, 2, 0}, {2, 2, 0}, {2, 1, 0}, {1, 0, 0}}, {0, 0, 0}, {2, 2, 0}});
    // A tall hexagon is best split the short way, whichever corner the fan
    // starts at.
    for (std::int32_t r = 0; r < 3; ++r) {
        Case c;
        for (std::int32_t i = 0; i < 6; ++i) {
            const double a = 3.14159265358979323846 * (1.0 - (i + r) / 3.0);
            c.hexagon.push_back({std::cos(a), 3.0 * std::sin(a), 0});
        }
        c.from = {-1, 0, 0};
        c.to = {1, 0, 0};
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        AMGState s;
        std::vector<Node> nodes;
        for (const MeshPoint& p : c.hexagon) nodes.push_back({p.x, p.y, nodes.empty()});
        LoadState(s, nodes, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}});
        AQuendAMG g;
        AQuadTable table;
        ASSERT_EQ(quadmesh::PairTriangles(g, s, table), 0);
        const auto quads = TableList(table);
        ASSERT_EQ(quads.size(), 2U);
        const auto holds = [&s](const std::vector<std::int32_t>& q, const MeshPoint& p) {
            return std::any_of(q.begin(), q.end(), [&](std::int32_t n) {
                return std::fabs(s.Node(n).x - p.x) < 1e-9 && std::fabs(s.Node(n).y - p.y) < 1e-9;
            });
        };
        for (const auto& q : quads) {
            EXPECT_TRUE(holds(q, c.from) && holds(q, c.to)) << c.from.x << "," << c.from.y;
        }
        s.quads.New(sizeof(QuadNodes));
        ASSERT_EQ(table.WriteTo(s), 0);
        triangulationcheck::Domain domain;
        domain.edges.push_back(c.hexagon);
        domain.edges.back().push_back(c.hexagon.front());
        domain.area = -triangulationcheck::SignedArea(domain.edges.back());
        EXPECT_EQ(triangulationcheck::CheckQuads(s, domain), "");
    }
}

// The run's quadrilaterals where the driver builds the layer's mesh, the
// valences before and after the clean-up, checked against the domain in
// local coordinates.
class QuadCapturingGenerator : public AQuendAMG {
public:
    triangulationcheck::Domain domain;
    std::string fault = "not reached";
    std::vector<std::vector<std::int32_t>> quads;
    std::vector<MeshPoint> nodes;
    std::vector<std::int32_t> flags;
    std::map<std::int32_t, std::int32_t> valencesBefore;
    std::map<std::int32_t, std::int32_t> valencesAfter;
    std::int32_t notConvexAfterSmoothing = -1;
    std::int32_t reflexAfterSmoothing = -1;
    std::int32_t openContours = 0;

    std::int32_t ConvertToQuads(AMGState& s) override {
        domain = meshgentest::LocalDomain(s, &openContours);
        AQuadTable table(s.wholeQuadScans);
        std::int32_t r = quadmesh::PairTriangles(*this, s, table);
        if (r != 0) return r;
        valencesBefore = Histogram(s, table);
        std::vector<std::int32_t> valences;
        if ((r = quadmesh::CleanUpQuads(*this, s, table, valences)) != 0) return r;
        valencesAfter = Histogram(s, table);
        return table.WriteTo(s);
    }
    std::int32_t BuildQuadMesh(AMGState& s) override {
        fault = triangulationcheck::CheckQuads(s, domain);
        quads = QuadList(s);
        for (std::int32_t i = 0; i < s.nodeCount; ++i) {
            nodes.push_back(s.Node(i));
            flags.push_back(s.nodeFlags.At<std::int32_t>(i));
        }
        notConvexAfterSmoothing = CountNotConvexAfterSmoothing(s, reflexAfterSmoothing);
        return kDone;
    }

private:
    // The quadrilaterals in a drawable mesh, its free nodes smoothed three
    // times: how many are then not strictly convex.
    static std::int32_t CountNotConvexAfterSmoothing(const AMGState& s, std::int32_t& reflex) {
        reflex = 0;
        AGraphicMesh mesh;
        std::vector<AGraphicNode*> made(static_cast<std::size_t>(s.nodeCount), nullptr);
        ANodePtrBlock moving;
        for (std::int32_t q = 0; q < s.quadCount; ++q) {
            for (const std::int32_t n : s.quads.At<QuadNodes>(q).node) {
                AGraphicNode*& node = made[static_cast<std::size_t>(n)];
                if (node != nullptr) continue;
                node = new AGraphicNode(ARealPoint{s.Node(n).x, s.Node(n).y});
                if (!quadmesh::IsFreeNode(s, n)) node->SetFixed(1);
                mesh.AddNode(node);
                moving.InsertAt(node);
            }
        }
        for (std::int32_t q = 0; q < s.quadCount; ++q) {
            const QuadNodes& n = s.quads.At<QuadNodes>(q);
            mesh.AddElement(new AGraphicQuadElement(made[static_cast<std::size_t>(n.node[0])],
                                                    made[static_cast<std::size_t>(n.node[1])],
                                                    made[static_cast<std::size_t>(n.node[2])],
                                                    made[static_cast<std::size_t>(n.node[3])]));
        }
        for (std::int32_t pass = 0; pass < 3; ++pass) mesh.SmoothNodes(moving, nullptr);
        std::int32_t notConvex = 0;
        for (std::int32_t q = 0; q < s.quadCount; ++q) {
            const QuadNodes& n = s.quads.At<QuadNodes>(q);
            std::int32_t negative = 0;
            std::int32_t positive = 0;
            for (std::int32_t i = 0; i < 4; ++i) {
                const ARealPoint a = made[static_cast<std::size_t>(n.node[i])]->Position();
                const ARealPoint b = made[static_cast<std::size_t>(n.node[(i + 1) % 4])]->Position();
                const ARealPoint c = made[static_cast<std::size_t>(n.node[(i + 2) % 4])]->Position();
                const double turn = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
                negative += turn < 0.0 ? 1 : 0;
                positive += turn > 0.0 ? 1 : 0;
            }
            notConvex += negative == 4 || positive == 4 ? 0 : 1;
            reflex += negative > 0 && positive > 0 ? 1 : 0;
        }
        return notConvex;
    }

    // How many free nodes have each valence.
    static std::map<std::int32_t, std::int32_t> Histogram(const AMGState& s, const AQuadTable& table) {
        std::map<std::int32_t, std::int32_t> valence;
        for (const auto& q : TableList(table)) {
            for (const std::int32_t n : q) ++valence[n];
        }
        std::map<std::int32_t, std::int32_t> histogram;
        for (const auto& [node, v] : valence) {
            if (quadmesh::IsFreeNode(s, node)) ++histogram[v];
        }
        return histogram;
    }
};

struct Fixture {
    const char* name;
    std::vector<APolygon> geometry;
    double size;
    std::vector<ARealPoint> wells;
};

std::vector<Fixture> Fixtures() {
    using meshgentest::Box;
    return {
        {"square", {Box(0, 0, 100, 100)}, 8.0, {}},
        {"L shape", {APolygon{{0, 0}, {100, 0}, {100, 40}, {40, 40}, {40, 100}, {0, 100}, {0, 0}}}, 7.0, {}},
        {"hole and well", {Box(0, 0, 100, 60), Box(30, 20, 20, 15)}, 6.0, {{75, 30}}},
        {"L shape with a slit",
         {APolygon{{0, 0}, {100, 0}, {100, 40}, {40, 40}, {40, 100}, {0, 100}, {0, 0}}, APolygon{{15, 70}, {38.5, 70}}},
         2.5,
         {}},
    };
}

// Runs the driver on the fixture for quadrilaterals; quadriClear as given.
void RunQuads(const Fixture& f, QuadCapturingGenerator& g, bool scans, std::int32_t quadriClear = 0) {
    meshgentest::GeneratorInputs in;
    for (const APolygon& p : f.geometry) in.Geometry(p);
    in.Density(f.geometry.front(), f.size);
    for (const ARealPoint& w : f.wells) in.Well(w.x, w.y, f.size / 4.0);
    in.s.wholeQuadScans = scans;
    in.s.quadriClear = quadriClear;
    APreferences prefs;
    prefs.maxEdgeGrowth = 10;
    prefs.numSmoothIterations = 0;
    ASSERT_EQ(g.RunMeshGenerator(in.s, &prefs, AMGState::kQuads), AQuendAMG::kDone) << f.name;
}

// Without QUADRICLEAR a quadrilateral may keep a straight corner at a
// fixed boundary midpoint, never an inward one; with it every one is
// strictly convex but where an open contour runs.  The clean-up lowers the
// free nodes of valence 2 and 3.
TEST(QuadConversionRun, EveryFixtureBecomesAValidConvexQuadrilateralMesh) {
    const auto lowValence = [](const std::map<std::int32_t, std::int32_t>& h) {
        const auto count = [&h](std::int32_t v) { return h.count(v) != 0 ? h.at(v) : 0; };
        return count(2) + count(3);
    };
    for (const Fixture& f : Fixtures()) {
        for (const std::int32_t clear : {0, 1}) {
            QuadCapturingGenerator g;
            RunQuads(f, g, false, clear);
            EXPECT_EQ(g.fault, "") << f.name;
            EXPECT_GT(g.quads.size(), 150U) << f.name;
            EXPECT_EQ(g.reflexAfterSmoothing, 0) << f.name;
            // A straight corner stays on an open contour: no node is put
            // off it.
            if (clear != 0) {
                if (g.openContours == 0) {
                    EXPECT_EQ(g.notConvexAfterSmoothing, 0) << f.name;
                }
            } else {
                EXPECT_LT(lowValence(g.valencesAfter), lowValence(g.valencesBefore)) << f.name;
                EXPECT_EQ(g.valencesAfter.count(2), 0U) << f.name;
            }
            // Every well is a fixed node where it was put.
            ASSERT_EQ(g.domain.wells.size(), f.wells.size());
            for (const MeshPoint& w : g.domain.wells) {
                bool found = false;
                for (std::size_t i = 0; i < g.nodes.size(); ++i) {
                    if (g.nodes[i].x == w.x && g.nodes[i].y == w.y) {
                        found = true;
                        EXPECT_EQ(g.flags[i] & AMGState::kInteriorNode, 0);
                    }
                }
                EXPECT_TRUE(found) << f.name;
            }
        }
    }
}

TEST(QuadConversionRun, TheIndexedSearchesGiveTheQuadrilateralsOfTheWholeScans) {
    for (const Fixture& f : Fixtures()) {
        for (const std::int32_t clear : {0, 1}) {
            QuadCapturingGenerator indexed;
            QuadCapturingGenerator scanned;
            RunQuads(f, indexed, false, clear);
            RunQuads(f, scanned, true, clear);
            EXPECT_EQ(indexed.quads, scanned.quads) << f.name;
            ASSERT_EQ(indexed.nodes.size(), scanned.nodes.size()) << f.name;
            for (std::size_t i = 0; i < indexed.nodes.size(); ++i) {
                EXPECT_EQ(indexed.nodes[i].x, scanned.nodes[i].x);
                EXPECT_EQ(indexed.nodes[i].y, scanned.nodes[i].y);
            }
        }
    }
}

TEST(QuadConversion, TrianglesThatMeetStraightAreNeverMergedAndNoTriangleIsLeft) {
    // Four triangles around the free centre 4 of a square: any two
    // neighbours would make a quadrilateral with a straight corner at the
    // centre, so none is merged.  Each chain of one gets a midpoint on its
    // boundary edge, so that the square becomes four quadrilaterals.
    AMGState s;
    LoadState(s, {{0, 0, false}, {0, 2, false}, {2, 2, false}, {2, 0, false}, {1, 1, true}},
              {{4, 0, 1}, {4, 1, 2}, {4, 2, 3}, {4, 3, 0}});
    AQuendAMG g;
    AQuadTable table;
    ASSERT_EQ(quadmesh::PairTriangles(g, s, table), 0);
    EXPECT_EQ(table.LiveCount(), 4);
    EXPECT_EQ(s.nodeCount, 9);
    for (const std::int32_t n : {5, 6, 7, 8}) {
        EXPECT_EQ(s.nodeFlags.At<std::int32_t>(n) & AMGState::kInteriorNode, 0);
        const MeshPoint& m = s.Node(n);
        EXPECT_TRUE(m.x == 0.0 || m.x == 2.0 || m.y == 0.0 || m.y == 2.0) << m.x << " " << m.y;
    }
    s.quads.New(sizeof(QuadNodes));
    ASSERT_EQ(table.WriteTo(s), 0);
    triangulationcheck::Domain domain;
    domain.edges.push_back({{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}, {0, 0, 0}});
    domain.area = 4.0;
    EXPECT_EQ(triangulationcheck::CheckQuads(s, domain), "");
}

// A channel narrower than an element: two straight sides of n + 1 fixed
// nodes each, 1 apart along them and `width` across, the triangles between
// them in a zigzag, the boundary's ring (bottom side, then top side back)
// given as a run's front leaves it.  The nodes in ring order.
void LoadChannel(AMGState& s, std::int32_t n, double width) {
    std::vector<Node> nodes;
    for (std::int32_t i = 0; i <= n; ++i) nodes.push_back({double(i), 0.0, false});
    for (std::int32_t i = n; i >= 0; --i) nodes.push_back({double(i), width, false});
    const auto top = [n](std::int32_t i) { return 2 * n + 1 - i; };
    std::vector<std::vector<std::int32_t>> triangles;
    for (std::int32_t i = 0; i < n; ++i) {
        triangles.push_back({i, top(i), i + 1});
        triangles.push_back({top(i), top(i + 1), i + 1});
    }
    LoadState(s, nodes, triangles);
    s.boundaryNodeCount = s.nodeCount;
}

TEST(QuadConversion, AChannelOfFixedNodesIsPairedAcrossIntoTrapezoids) {
    // Every triangle's nodes are fixed, so a pair could only ever be merged
    // across an edge of two fixed nodes: each triangle was a chain of its
    // own, split at the middle of its side, and the quadrilaterals held
    // three nodes of one straight side (a corner of 180 degrees).  Across
    // the channel no edge lies along a drawn line, and the triangles pair
    // into trapezoids between the sides.
    for (const double width : {0.3, 0.05}) {
        AMGState s;
        LoadChannel(s, 8, width);
        AQuendAMG g;
        AQuadTable table;
        ASSERT_EQ(quadmesh::PairTriangles(g, s, table), 0);
        EXPECT_EQ(s.nodeCount, 18) << "no node added";
        EXPECT_EQ(table.LiveCount(), 8);
        for (const auto& q : TableList(table)) {
            std::int32_t bottom = 0;
            std::array<MeshPoint, 4> corners;
            for (std::size_t k = 0; k < 4; ++k) {
                corners[k] = s.Node(q[k]);
                bottom += corners[k].y == 0.0 ? 1 : 0;
            }
            EXPECT_EQ(bottom, 2) << width;
            EXPECT_TRUE(geo::IsValidQuadrilateral(corners, -1)) << width;
        }
    }
    // Without the ring no edge between fixed nodes is known to be off the
    // drawn lines: none is merged across, as a slit's would not be.
    AMGState s;
    LoadChannel(s, 4, 0.3);
    s.boundaryNodeCount = 0;
    AQuendAMG g;
    AQuadTable table;
    ASSERT_EQ(quadmesh::PairTriangles(g, s, table), 0);
    EXPECT_GT(s.nodeCount, 10) << "each triangle took a midpoint";
}

// A grid of n x n unit squares, each cut along a diagonal that turns
// from square to square, the interior nodes free.
void LoadTriangleGrid(AMGState& s, std::int32_t n) {
    std::vector<Node> nodes;
    for (std::int32_t j = 0; j <= n; ++j) {
        for (std::int32_t i = 0; i <= n; ++i) nodes.push_back({double(i), double(j), i > 0 && j > 0 && i < n && j < n});
    }
    std::vector<std::vector<std::int32_t>> triangles;
    const auto at = [n](std::int32_t i, std::int32_t j) { return j * (n + 1) + i; };
    for (std::int32_t j = 0; j < n; ++j) {
        for (std::int32_t i = 0; i < n; ++i) {
            const std::int32_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            if ((i + j) % 2 == 0) {
                triangles.push_back({a, b, c});
                triangles.push_back({a, c, d});
            } else {
                triangles.push_back({a, b, d});
                triangles.push_back({b, c, d});
            }
        }
    }
    LoadState(s, nodes, triangles);
}

TEST(QuadConversion, AnOddChainInsideSharesASplitEdgeWithAnEarlierChain) {
    // A node that is free and no split node can only come from an edge
    // split between two chains inside the domain (a mend of a chain left
    // with one or three triangles takes a boundary edge first).  Both
    // chains took a triangle, and the grid still ends as quadrilaterals
    // only.
    std::int32_t insideSplits = 0;
    for (const std::int32_t n : {4, 5, 6, 7, 8}) {
        AMGState s;
        LoadTriangleGrid(s, n);
        const std::int32_t nodesBefore = s.nodeCount;
        AQuendAMG g;
        AQuadTable table;
        ASSERT_EQ(quadmesh::PairTriangles(g, s, table), 0);
        for (std::int32_t k = nodesBefore; k < s.nodeCount; ++k) {
            if (s.nodeFlags.At<std::int32_t>(k) != AMGState::kInteriorNode) continue;
            ++insideSplits;
            const MeshPoint& m = s.Node(k);
            EXPECT_TRUE(m.x > 0 && m.y > 0 && m.x < n && m.y < n) << m.x << " " << m.y;
        }
        s.quads.New(sizeof(QuadNodes));
        ASSERT_EQ(table.WriteTo(s), 0);
        triangulationcheck::Domain domain;
        domain.edges.push_back({{0, 0, 0}, {0, double(n), 0}, {double(n), double(n), 0}, {double(n), 0, 0}, {0, 0, 0}});
        domain.area = double(n) * n;
        EXPECT_EQ(triangulationcheck::CheckQuads(s, domain), "") << n;
    }
    EXPECT_GT(insideSplits, 0);
}

// ---------------------------------------------------------------- clean-up

// A state holding the nodes, and a table holding the quadrilaterals.
void LoadQuads(AMGState& s, AQuadTable& table, const std::vector<Node>& nodes,
               const std::vector<std::vector<std::int32_t>>& quads) {
    LoadState(s, nodes, {});
    for (const auto& q : quads) table.Add(q[0], q[1], q[2], q[3]);
}

// Quadrilateral g = (a, n, m, p) with its corner at the fixed node a = 0
// opening from direction b - f to b + f (degrees), and k = (m, X, Y, p)
// across m-p, m free: the hexagon a, n, m, X, Y, p.
std::vector<Node> CornerHexagon(double b, double f, const MeshPoint& y) {
    const double r = 3.14159265358979323846 / 180.0;
    return {{0, 0, false},
            {std::cos((b + f) * r), std::sin((b + f) * r), false},
            {1.3, 1.0, true},
            {2.3, 0.3, false},
            {y.x, y.y, false},
            {std::cos((b - f) * r), std::sin((b - f) * r), false}};
}

TEST(QuadCleanUp, CornerRepairsByAngleAndPreference) {
    const struct {
        const char* name;
        double opening;  // half the corner at node 0
        MeshPoint y;
        std::int32_t quadriClear;
        bool repaired;
    } cases[] = {
        {"a corner of 140 is left", 69.9, {1.6, -1.0, 0}, 1, false},
        {"a corner of 141 is split with the neighbour", 70.5, {1.6, -1.0, 0}, 0, true},
        {"a split with a corner below 22.5 is not used", 70.5, {0.45, -1.05, 0}, 0, false},
        {"a corner of 172 is left without QUADRICLEAR", 85.9, {1.6, -1.6, 0}, 0, false},
        {"a corner of 172 is repaired with QUADRICLEAR", 85.9, {1.6, -1.6, 0}, 1, true},
        {"a straight corner is split with the neighbour without QUADRICLEAR", 90.0, {1.6, -1.6, 0}, 0, true},
        {"a corner turned inward is split with the neighbour", 92.0, {1.6, -1.6, 0}, 0, true},
    };
    for (const auto& c : cases) {
        AMGState s;
        AQuadTable table;
        LoadQuads(s, table, CornerHexagon(0.3, c.opening, c.y), {{0, 1, 2, 5}, {2, 3, 4, 5}});
        s.quadriClear = c.quadriClear;
        const std::int32_t corner = quadmesh::CornerAngle(s, table.Nodes(0), 0, -1);
        AQuendAMG g;
        std::vector<std::int32_t> valences;
        ASSERT_EQ(quadmesh::CleanUpQuads(g, s, table, valences), 0);
        const auto quads = TableList(table);
        const bool unchanged = quads == std::vector<std::vector<std::int32_t>>{{0, 1, 2, 5}, {2, 3, 4, 5}};
        EXPECT_EQ(!unchanged, c.repaired) << c.name << " (corner " << corner << ")";
        if (!c.repaired) continue;
        // The hexagon is tiled without gaps, every piece clockwise and no
        // worse than the corner it replaced.
        s.quads.New(sizeof(QuadNodes));
        ASSERT_EQ(table.WriteTo(s), 0);
        triangulationcheck::Domain domain;
        std::vector<MeshPoint> ring;
        for (const std::int32_t n : {0, 1, 2, 3, 4, 5, 0}) ring.push_back(s.Node(n));
        domain.edges.push_back(ring);
        domain.area = -triangulationcheck::SignedArea(ring);
        EXPECT_EQ(triangulationcheck::CheckQuads(s, domain), "") << c.name;
        for (const auto& q : quads) EXPECT_LT(LargestCorner(s, q), corner) << c.name;
        EXPECT_GT(s.nodeCount, 6) << c.name;
    }
}

TEST(QuadCleanUp, AFreeNodeOfTwoQuadrilateralsDisappearsAndTheTwoBecomeOne) {
    // s, u, t, v around the free node a = 4.
    AMGState s;
    AQuadTable table;
    LoadQuads(s, table, {{0, 1, false}, {1, 0, false}, {0, -1, false}, {-1, 0, false}, {0.1, 0, true}},
              {{4, 0, 1, 2}, {4, 2, 3, 0}});
    AQuendAMG g;
    std::vector<std::int32_t> valences;
    ASSERT_EQ(quadmesh::CleanUpQuads(g, s, table, valences), 0);
    EXPECT_EQ(TableList(table), (std::vector<std::vector<std::int32_t>>{{0, 1, 2, 3}}));
    EXPECT_EQ(valences[4], 0);
    for (const std::int32_t n : {0, 1, 2, 3}) EXPECT_EQ(valences[static_cast<std::size_t>(n)], 1);
}

TEST(QuadCleanUp, TwoFreeNodesOfValenceThreeDiagonalInOneQuadrilateralMergeAtItsCentroid) {
    // a = 0 and d = 1 free, diagonal in (a, x, d, y); each has two more
    // quadrilaterals; the rest is fixed.
    const std::vector<Node> nodes{{-0.5, 0, true}, {0.5, 0, true},  {0, 1, false},  {0, -1, false}, {-1, -1, false},
                                  {-1.5, 0, false}, {-1, 1, false}, {1, 1, false},  {1.5, 0, false}, {1, -1, false}};
    enum { a, d, x, y, r, sx, t, u, v, w };
    AMGState s;
    AQuadTable table;
    LoadQuads(s, table, nodes, {{a, x, d, y}, {a, y, r, sx}, {a, sx, t, x}, {d, v, w, y}, {d, x, u, v}});
    AQuendAMG g;
    std::vector<std::int32_t> valences;
    ASSERT_EQ(quadmesh::CleanUpQuads(g, s, table, valences), 0);
    EXPECT_EQ(TableList(table), (std::vector<std::vector<std::int32_t>>{
                                    {d, y, r, sx}, {d, sx, t, x}, {d, v, w, y}, {d, x, u, v}}));
    EXPECT_EQ(s.Node(d).x, 0.0);
    EXPECT_EQ(s.Node(d).y, 0.0);
    EXPECT_EQ(valences[d], 4);
    EXPECT_EQ(valences[a], 0);
}

// A slit from the corner c of a domain at 30 degrees between its upper
// side and its right side (from a run at about 1e4 elements): on each side
// of the slit's first edge s-c a flat quadrilateral of fixed nodes, left by
// midpoints put on the domain's sides at a triangle of the corner, and a
// quadrilateral beyond each.  The clean-up joins a flat quadrilateral with
// a neighbour about a new free node; where the pairing kept the edge
// between them as a drawn line, the three new quadrilaterals would lie
// across the slit, so each joins the one on its own side.  Without the kept
// edges known it may take the one across the slit, as before.
TEST(QuadCleanUp, NoFlatQuadrilateralIsJoinedAcrossAKeptEdge) {
    enum { c, s1, top1, top2, right1, right2, top3, right3, inner, lower };
    const std::vector<Node> nodes{{0, 0, false},
                                  {-19.682396, -11.363636, false},
                                  {-11.764706, 0, false},
                                  {-5.882353, 0, false},
                                  {0, -11.764706, false},
                                  {0, -5.882353, false},
                                  {-23.529412, 0, false},
                                  {0, -23.529412, false},
                                  {-42.472184, -8.052036, true},
                                  {-9.489277, -29.013342, true}};
    const std::vector<std::vector<std::int32_t>> quads{
        {s1, top1, top2, c}, {s1, c, right2, right1}, {inner, top3, top1, s1}, {s1, right1, right3, lower}};
    // How many quadrilaterals hold the slit's edge.
    const auto sides = [](const AQuadTable& table) {
        int n = 0;
        for (const auto& q : TableList(table)) {
            for (std::size_t k = 0; k < 4; ++k) {
                const std::int32_t a = q[k];
                const std::int32_t b = q[(k + 1) % 4];
                n += (a == s1 && b == c) || (a == c && b == s1) ? 1 : 0;
            }
        }
        return n;
    };
    for (const bool known : {true, false}) {
        AMGState s;
        AQuadTable table;
        LoadQuads(s, table, nodes, quads);
        s.quadriClear = 1;
        s.keptEdges = {{s1, c}};
        s.keptEdgesKnown = known;
        AQuendAMG g;
        std::vector<std::int32_t> valences;
        ASSERT_EQ(quadmesh::CleanUpQuads(g, s, table, valences), 0);
        EXPECT_EQ(sides(table), known ? 2 : 0) << (known ? "kept edges known" : "no kept edges");
        if (known) {
            EXPECT_NE(TableList(table), quads) << "the flat quadrilaterals are joined on their own sides";
        }
    }
}

TEST(QuadCleanUp, TheFlatCornerRepairAsksAboutOpenContoursInTheLayersCoordinates) {
    // The layer's y runs at half the generator's scale, and the run's
    // local origin lies far from 0.  An open contour through the shared
    // edge's midpoint in real coordinates keeps the edge; one through the
    // same numbers taken as local or unscaled coordinates does not.
    enum Where { kReal, kLocal, kUnscaled };
    const struct {
        Where where;
        bool repaired;
    } cases[] = {{kReal, false}, {kLocal, true}, {kUnscaled, true}};
    for (const auto& c : cases) {
        meshgentest::GeneratorInputs in;
        AMGState& s = in.s;
        AQuadTable table;
        LoadQuads(s, table, CornerHexagon(0.3, 85.9, {1.6, -1.6, 0}), {{0, 1, 2, 5}, {2, 3, 4, 5}});
        s.quadriClear = 1;
        s.originX = 512000.0;
        s.originY = 4.1e6;
        s.toReal.SetScaling(1.0, 0.5, 1.0);
        s.toLocal.SetScaling(1.0, 2.0, 1.0);
        const double mx = (s.Node(2).x + s.Node(5).x) / 2.0;
        const double my = (s.Node(2).y + s.Node(5).y) / 2.0;
        ARealPoint at{mx, my};
        if (c.where == kReal) at = ARealPoint{mx + s.originX, (my + s.originY) * 0.5};
        if (c.where == kUnscaled) at = ARealPoint{mx + s.originX, my + s.originY};
        in.Geometry(APolygon{{at.x - 3.0, at.y}, {at.x + 3.0, at.y}});
        AQuendAMG g;
        std::vector<std::int32_t> valences;
        ASSERT_EQ(quadmesh::CleanUpQuads(g, s, table, valences), 0);
        const bool unchanged =
            TableList(table) == std::vector<std::vector<std::int32_t>>{{0, 1, 2, 5}, {2, 3, 4, 5}};
        EXPECT_EQ(!unchanged, c.repaired) << static_cast<int>(c.where);
    }
}

}  // namespace

// Two density contours cross at node 0 at a sharp angle; the wedge
// between them (region 0) starts with a triangle of three fixed nodes
// whose one neighbour in the region makes a quadrilateral straight at
// node 1.  Regions 1 and 2 lie beyond the contours.  The wedge tip becomes
// three quadrilaterals and the triangles beyond its edges are split with
// it, so the mesh stays conforming and every corner convex after the
// clean-up.
void ExpectWedgeTipQuadrilaterals(double degrees, std::int32_t clear) {
    {
        {
            const double c = std::cos(degrees * M_PI / 180.0);
            const double sn = std::sin(degrees * M_PI / 180.0);
            enum { a, b, cc, b2, c2, p, p2, q, q2 };
            AMGState s;
            LoadState(s,
                      {{0, 0, false}, {4, 0, false}, {4 * c, 4 * sn, false}, {8, 0, false}, {8 * c, 8 * sn, false},
                       {2, -3, false}, {6, -3, false}, {1.5, 6, false}, {6, 6.5, false}},
                      {{a, cc, b}, {b, cc, b2}, {cc, c2, b2}, {a, b, p}, {b, p2, p}, {b, b2, p2}, {a, q, cc},
                       {cc, q, q2}, {cc, q2, c2}});
            s.triangleRegions = {0, 0, 0, 1, 1, 1, 2, 2, 2};
            s.quadriClear = clear;
            s.quads.New(sizeof(QuadNodes));
            AQuendAMG g;
            const std::string name = std::to_string(degrees) + (clear != 0 ? " with clean-up option" : "");
            ASSERT_EQ(quadmesh::ConvertToQuads(g, s), 0) << name;
            triangulationcheck::Domain domain;
            std::vector<MeshPoint> ring;
            for (const std::int32_t n : {a, q, q2, c2, b2, p2, p, a}) ring.push_back(s.Node(n));
            domain.edges.push_back(ring);
            domain.area = -triangulationcheck::SignedArea(ring);
            EXPECT_EQ(triangulationcheck::CheckQuads(s, domain), "") << name;
            // Straight corners may stay at midpoints put on the domain's
            // edges, at no node of the contours or of the regions beyond.
            bool tip = false;
            for (const auto& quad : QuadList(s)) {
                EXPECT_LT(LargestCorner(s, quad), 180.5) << name;
                QuadNodes nodes;
                std::copy(quad.begin(), quad.end(), nodes.node);
                for (std::int32_t i = 0; i < 4; ++i) {
                    if (quad[static_cast<std::size_t>(i)] > q2) continue;
                    EXPECT_LT(quadmesh::CornerAngle(s, nodes, quad[static_cast<std::size_t>(i)], i), 179)
                        << name << " at node " << quad[static_cast<std::size_t>(i)];
                }
                tip = tip || std::find(quad.begin(), quad.end(), a) != quad.end();
            }
            EXPECT_TRUE(tip) << name;
            // The contour nodes stay where they were.
            for (const std::int32_t n : {a, b, cc, b2, c2}) {
                EXPECT_EQ(s.nodeFlags.At<std::int32_t>(n) & AMGState::kInteriorNode, 0) << name;
            }
        }
    }
}

TEST(QuadConversion, AWedgeTipOfFixedNodesBecomesThreeQuadrilaterals) {
    ExpectWedgeTipQuadrilaterals(14.0, 0);
    ExpectWedgeTipQuadrilaterals(30.0, 0);
    ExpectWedgeTipQuadrilaterals(30.0, 1);
    // With the clean-up option the sharp wedge leaves a node of three
    // quadrilaterals whose collapse would turn one inward (207 degrees).
    ExpectWedgeTipQuadrilaterals(14.0, 1);
}
