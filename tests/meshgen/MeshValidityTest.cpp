// The validity check of generated meshes finds each fault it names, on
// small meshes built by hand, and passes a valid one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "meshgen/MeshValidity.h"

namespace {

using meshvalidity::Mesh;

constexpr double kDegree = 3.14159265358979323846 / 180.0;

// A 2 x 2 square of four triangles around its centre, with a slit from the
// centre to the middle of the right side along the edges.
struct Square {
    Square() {
        mesh.nodes = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}, {2, 1}};
        mesh.elements = {{0, 1, 4}, {1, 5, 4}, {5, 2, 4}, {2, 3, 4}, {3, 0, 4}};
        domain.outline = {{0, 0}, {2, 0}, {2, 1}, {2, 2}, {0, 2}, {0, 0}};
        domain.slits = {{{1, 1}, {2, 1}}};
        domain.wells = {{1, 1}};
        limits.size = [](const ARealPoint&, int) { return 1.5; };
    }
    std::vector<std::string> Faults() const { return meshvalidity::Faults(mesh, domain, limits, 50); }

    Mesh mesh;
    meshvalidity::Domain domain;
    meshvalidity::Limits limits;
};

bool Mentions(const std::vector<std::string>& faults, const std::string& words) {
    for (const std::string& fault : faults) {
        if (fault.find(words) != std::string::npos) return true;
    }
    return false;
}

TEST(MeshValidity, AValidMeshHasNoFault) {
    const Square square;
    EXPECT_EQ(square.Faults(), std::vector<std::string>{});
    EXPECT_NEAR(meshvalidity::SmallestTriangleAngle(square.mesh), 45.0, 1e-9);
}

TEST(MeshValidity, EachFaultIsFound) {
    struct Case {
        const char* what;
        void (*plant)(Square&);
        const char* words;
    } cases[] = {
        {"an inverted triangle", [](Square& s) { s.mesh.elements[0] = {0, 4, 1}; }, "inverted"},
        {"an element twice", [](Square& s) { s.mesh.elements.push_back({3, 0, 4}); }, "runs the same way"},
        {"a hole", [](Square& s) { s.mesh.elements.erase(s.mesh.elements.begin() + 3); }, "lies along no outline"},
        {"a node outside",
         [](Square& s) {
             s.mesh.nodes[3] = {-0.5, 2.0};
             s.domain.outline = {{0, 0}, {2, 0}, {2, 1}, {2, 2}, {0, 2}, {0, 0}};
         },
         "lies outside the outline"},
        {"an outline vertex off the boundary",
         [](Square& s) { s.domain.outline = {{0, 0}, {2, 0}, {2, 2}, {1, 2.5}, {0, 2}, {0, 0}}; },
         "outline vertex 3"},
        {"a well that is no node", [](Square& s) { s.domain.wells = {{1.2, 1.1}}; }, "is no node"},
        {"a slit across an element", [](Square& s) { s.domain.slits = {{{1, 1}, {2, 1.6}}}; }, "a slit crosses"},
        {"a node inside an island",
         [](Square& s) { s.domain.islands = {{{0.8, 0.8}, {1.2, 0.8}, {1.2, 1.2}, {0.8, 1.2}, {0.8, 0.8}}}; },
         "inside island 1"},
        {"a long edge", [](Square& s) { s.limits.size = [](const ARealPoint&, int) { return 0.5; }; }, "times the size"},
        {"overlapping elements",
         [](Square& s) {
             s.mesh.nodes.push_back({1.5, 0.4});
             s.mesh.elements.push_back({0, 1, 6});
         },
         "overlap"},
        {"a quadrilateral turned inward",
         [](Square& s) {
             s.mesh.elements = {{0, 1, 5, 4}, {4, 5, 2, 3}, {0, 4, 3}};
             s.mesh.nodes[4] = {1.5, 0.3};
         },
         "not convex"},
    };
    for (const Case& c : cases) {
        Square square;
        c.plant(square);
        EXPECT_TRUE(Mentions(square.Faults(), c.words)) << c.what;
    }
}

TEST(MeshValidity, AChordWithinTheShareOfTheSizeIsAccepted) {
    // The outline has a vertex the mesh skipped, 0.05 off the chord: within
    // 5 % of a size of 1.5, beyond 5 % of a size of 0.5.
    Square square;
    square.domain.outline = {{0, 0}, {1, -0.05}, {2, 0}, {2, 1}, {2, 2}, {0, 2}, {0, 0}};
    EXPECT_FALSE(Mentions(square.Faults(), "outline vertex"));
    square.limits.size = [](const ARealPoint&, int) { return 0.5; };
    square.limits.longestEdge = 10.0;
    EXPECT_TRUE(Mentions(square.Faults(), "outline vertex 1"));
}

// Without the sizes asked for, only what makes the mesh no mesh of its
// domain counts, measured against the mesh's own edges: a vertex left off,
// a hole or a long edge is none of it.
TEST(MeshValidity, TheStructuralFaultsNeedNoSizes) {
    struct Case {
        const char* what;
        void (*plant)(Square&);
        const char* words;  // null: no fault
        double slack;
    } cases[] = {
        {"nothing", [](Square&) {}, nullptr, 0.0},
        {"an inverted triangle", [](Square& s) { s.mesh.elements[0] = {0, 4, 1}; }, "inverted", 0.0},
        {"an element twice", [](Square& s) { s.mesh.elements.push_back({3, 0, 4}); }, "runs the same way", 0.0},
        {"a quadrilateral turned inward",
         [](Square& s) {
             s.mesh.elements = {{0, 1, 5, 4}, {4, 5, 2, 3}, {0, 4, 3}};
             s.mesh.nodes[4] = {1.5, 0.3};
         },
         "not convex", 0.0},
        {"overlapping elements",
         [](Square& s) {
             s.mesh.nodes.push_back({1.5, 0.4});
             s.mesh.elements.push_back({0, 1, 6});
         },
         "overlap", 0.0},
        {"a node a third of its longest edge outside", [](Square& s) { s.mesh.nodes[3] = {-1.0, 2.0}; },
         "lies outside the outline", 0.0},
        {"the same within the slack", [](Square& s) { s.mesh.nodes[3] = {-1.0, 2.0}; }, nullptr, 1.5},
        {"a node a fifth of its longest edge outside", [](Square& s) { s.mesh.nodes[3] = {-0.5, 2.0}; }, nullptr, 0.0},
        {"a node inside an island",
         [](Square& s) { s.domain.islands = {{{0.5, 0.5}, {1.5, 0.5}, {1.5, 1.5}, {0.5, 1.5}, {0.5, 0.5}}}; },
         "inside island 1", 0.0},
        {"a well that is no node", [](Square& s) { s.domain.wells = {{1.2, 1.1}}; }, "is no node", 0.0},
        {"a slit across an element", [](Square& s) { s.domain.slits = {{{1, 1}, {2, 1.6}}}; }, "a slit crosses", 0.0},
        {"a quadrilateral with a node on its side",
         [](Square& s) { s.mesh.elements = {{0, 1, 4}, {1, 5, 2, 4}, {2, 3, 4}, {3, 0, 4}}; }, "straight at a corner", 0.0},
        {"a quadrilateral with an edge nearly gone",
         [](Square& s) {
             s.mesh.nodes[5] = {2.0, 0.002};
             s.mesh.elements = {{0, 1, 4}, {1, 5, 2, 4}, {2, 3, 4}, {3, 0, 4}};
         },
         "collapsed along an edge", 0.0},
        {"a second mesh lying on the first, sharing no node",
         [](Square& s) {
             s.mesh.nodes.insert(s.mesh.nodes.end(), {{0.5, 1.2}, {0.9, 1.2}, {0.7, 1.6}});
             s.mesh.elements.push_back({6, 7, 8});
         },
         "lie over each other", 0.0},
        {"a flap folded out over the boundary",
         [](Square& s) {
             s.mesh.nodes.insert(s.mesh.nodes.end(), {{1.0, -0.05}, {1.0, 0.05}});
             s.mesh.elements.push_back({0, 6, 7});
         },
         "meets itself", 0.5},
        {"a hole", [](Square& s) { s.mesh.elements.erase(s.mesh.elements.begin() + 3); }, nullptr, 0.0},
        {"an outline vertex off the boundary",
         [](Square& s) { s.domain.outline = {{0, 0}, {2, 0}, {2, 2}, {1, 2.5}, {0, 2}, {0, 0}}; }, nullptr, 0.0},
        {"a long edge", [](Square& s) { s.limits.size = [](const ARealPoint&, int) { return 0.5; }; }, nullptr, 0.0},
    };
    for (const Case& c : cases) {
        Square square;
        c.plant(square);
        const std::vector<std::string> faults =
            meshvalidity::StructuralFaults(square.mesh, square.domain, c.slack, 50);
        if (c.words == nullptr) {
            EXPECT_EQ(faults, std::vector<std::string>{}) << c.what;
        } else {
            EXPECT_TRUE(Mentions(faults, c.words)) << c.what;
        }
    }
    // A node on no element, as after a fold elsewhere, is still a node
    // of the mesh: far outside, it is found by its nearest neighbour's
    // edges.
    Square square;
    square.mesh.nodes.push_back({9, 9});
    EXPECT_TRUE(Mentions(meshvalidity::StructuralFaults(square.mesh, square.domain, 0.0, 50), "lies outside"));
}

// Elements that lie over others sharing only a node are found whatever
// the order the elements come in, and two that only touch at a node are
// no fault in any order: the boundary passes that node twice.
TEST(MeshValidity, ElementsMeetingAtANodeAreJudgedInEveryOrder) {
    struct Case {
        const char* what;
        std::vector<ARealPoint> nodes;
        std::vector<std::vector<std::int32_t>> elements;
        bool overlap;
    } cases[] = {
        {"a small triangle over a square's two, sharing its corner",
         {{10, 0}, {10, 10}, {0, 10}, {0, 0}, {3, 1}, {1, 3}},
         {{3, 4, 5}, {3, 0, 1}, {3, 1, 2}},
         true},
        {"two squares touching at a corner",
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 1}, {2, 2}, {1, 2}},
         {{0, 1, 2}, {0, 2, 3}, {2, 4, 5}, {2, 5, 6}},
         false},
        {"a fan of two over a fan of two at their common corner",
         {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {3, 1}, {2, 2}, {1, 3}},
         {{0, 1, 2}, {0, 2, 3}, {0, 4, 5}, {0, 5, 6}},
         true},
    };
    for (const Case& c : cases) {
        std::vector<std::size_t> order(c.elements.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        do {
            Mesh mesh;
            mesh.nodes = c.nodes;
            for (const std::size_t i : order) mesh.elements.push_back(c.elements[i]);
            meshvalidity::Domain domain;
            domain.outline = {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}, {-1, -1}};
            std::string named;
            for (const std::size_t i : order) named += std::to_string(i);
            const std::vector<std::string> structural = meshvalidity::StructuralFaults(mesh, domain, 0.0, 5);
            EXPECT_EQ(Mentions(structural, "lie over each other"), c.overlap)
                << c.what << ", elements in the order " << named << ": "
                << (structural.empty() ? "no fault" : structural[0]);
            meshvalidity::Limits limits;
            limits.size = [](const ARealPoint&, int) { return 5.0; };
            limits.shape = false;
            EXPECT_EQ(Mentions(meshvalidity::Faults(mesh, domain, limits, 5), "overlap"), c.overlap)
                << c.what << ", elements in the order " << named;
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

// The tip of a 1-degree wedge at map coordinates, its tip element 2e-5
// long and 4e-7 wide: a step of a thousandth of its width is under the
// rounding of coordinates there.  The check decides on the coordinates the
// mesh holds: the mesh is valid at every offset, and a tiny element laid
// over the tip is found.
TEST(MeshValidity, ATipBelowTheRoundingOfMapCoordinatesIsJudgedExactly) {
    const ARealPoint offsets[] = {{0, 0}, {5e5, 5e6}, {5e6, 3e6}, {3e5, 6e6}};
    for (const ARealPoint& o : offsets) {
        const double c = std::cos(kDegree);
        const double s = std::sin(kDegree);
        const double tip = 2.129e-5;
        // The tip's node on the upper side first: its boundary edge to
        // the tip is the one a sampling check would step in from.
        Mesh mesh;
        mesh.nodes = {{o.x + tip * c, o.y + tip * s},
                      {o.x, o.y},
                      {o.x + tip, o.y},
                      {o.x + 1500, o.y},
                      {o.x + 1500 * c, o.y + 1500 * s}};
        mesh.elements = {{1, 2, 0}, {2, 3, 0}, {3, 4, 0}};
        meshvalidity::Domain domain;
        domain.outline = {mesh.nodes[1], mesh.nodes[3], mesh.nodes[4], mesh.nodes[1]};
        domain.wells = {mesh.nodes[1]};
        const std::string at = "at " + std::to_string(o.x) + ", " + std::to_string(o.y);
        EXPECT_EQ(meshvalidity::StructuralFaults(mesh, domain, 0.0, 5), std::vector<std::string>{}) << at;
        // A tiny triangle inside the tip one, sharing its tip.
        const double inner = 1e-5;
        mesh.nodes.push_back({o.x + inner * std::cos(0.3 * kDegree), o.y + inner * std::sin(0.3 * kDegree)});
        mesh.nodes.push_back({o.x + inner * std::cos(0.7 * kDegree), o.y + inner * std::sin(0.7 * kDegree)});
        mesh.elements.push_back({1, 5, 6});
        EXPECT_TRUE(Mentions(meshvalidity::StructuralFaults(mesh, domain, 0.0, 5), "lie over each other")) << at;
    }
}

// A fault names the place of the element at fault, where the user finds
// it once the mesh is gone: the element's centre, not its number or the
// first vertex of the slit across it.
TEST(MeshValidity, AFaultNamesTheElementsOwnPlace) {
    struct Case {
        const char* what;
        void (*plant)(Square&);
        const char* fault;
    } cases[] = {
        {"a slit across an element", [](Square& s) { s.domain.slits = {{{1, 1}, {2, 1.6}}}; },
         "a slit crosses the triangle at (1.666666667, 1.333333333)"},
        {"an inverted triangle", [](Square& s) { s.mesh.elements[0] = {0, 4, 1}; },
         "the triangle at (1, 0.3333333333) is inverted or flat"},
        {"an element twice", [](Square& s) { s.mesh.elements.push_back({3, 0, 4}); },
         "the elements at (0.3333333333, 1) and (0.3333333333, 1) overlap"},
    };
    for (const Case& c : cases) {
        Square square;
        c.plant(square);
        const std::vector<std::string> structural = meshvalidity::StructuralFaults(square.mesh, square.domain, 0.0, 5);
        EXPECT_TRUE(Mentions(structural, c.fault)) << c.what << ": " << (structural.empty() ? "" : structural[0]);
        EXPECT_FALSE(Mentions(structural, "element 0") || Mentions(structural, "element 4")) << c.what;
    }
}

}  // namespace
