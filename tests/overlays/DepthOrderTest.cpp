// The painter's order of the 3D chart: the comparison of depth ranges, the
// relation of two triangles, cycles, and random scenes whose painted
// picture must match a z-buffer's.
#include "overlays/ATriangleDepthRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

using P = AHomogeneousPoint;

ATriangleDepthRecord Tri(P a, P b, P c, std::int32_t index) { return ATriangleDepthRecord(a, b, c, index); }

// A flat triangle at depth z over the screen box (x, y) .. (x + w, y + h).
ATriangleDepthRecord Flat(double x, double y, double w, double h, double z, std::int32_t index) {
    return Tri({x, y, z, 1}, {x + w, y, z, 1}, {x, y + h, z, 1}, index);
}

TEST(DepthOrder, MinDepthComparesAndTiesGoByTriangleIndex) {
    const struct {
        double za, zb;
        std::int32_t ia, ib;
        int sign;
    } cases[] = {
        {1.0, 2.0, 7, 3, -1},
        {2.0, 1.0, 3, 7, 1},
        {1.0, 1.0, 3, 7, -1},
        {1.0, 1.0, 7, 3, 1},
        {1.0, 1.0, 4, 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.za << " " << c.zb << " " << c.ia << " " << c.ib);
        // The other corners lie deeper: only the smallest depth counts.
        const auto a = Tri({0, 0, c.za, 1}, {1, 0, c.za + 5, 1}, {0, 1, c.za + 9, 1}, c.ia);
        const auto b = Tri({0, 0, c.zb + 1, 1}, {1, 0, c.zb, 1}, {0, 1, c.zb + 2, 1}, c.ib);
        const int got = CompareByMinDepth(a, b);
        EXPECT_EQ((got > 0) - (got < 0), c.sign);
    }
    // Equal depths sorted: the triangle indexes ascend.
    ATriangleDepthRecordBlock records{Flat(0, 0, 1, 1, 3, 2), Flat(5, 5, 1, 1, 3, 0), Flat(9, 9, 1, 1, 3, 1)};
    std::vector<std::int32_t> order;
    OrderByDepth(records, order);
    // Unrelated triangles are painted from the greatest MinDepth down, so
    // among equals from the highest index down.
    EXPECT_EQ(order, (std::vector<std::int32_t>{2, 1, 0}));
}

TEST(DepthOrder, RelationsOfPairs) {
    const struct {
        const char* what;
        ATriangleDepthRecord a, b;
        bool related;
        bool bInFront;
    } cases[] = {
        {"x ranges only touch", Flat(0, 0, 2, 2, 0, 0), Flat(2, 0, 2, 2, 1, 1), false, false},
        {"y ranges only touch", Flat(0, 0, 2, 2, 0, 0), Flat(0, 2, 2, 2, 1, 1), false, false},
        {"boxes meet, depths apart: b nearer", Flat(0, 0, 2, 2, 0, 0), Flat(1, 1, 2, 2, 5, 1), true, true},
        {"boxes meet, depths apart: a nearer", Flat(0, 0, 2, 2, 5, 0), Flat(1, 1, 2, 2, 0, 1), true, false},
        // Both tilted so that their depth ranges overlap; at their common
        // point b's plane lies higher.
        {"overlap, b in front", Tri({0, 0, 0, 1}, {4, 0, 2, 1}, {0, 4, 0, 1}, 0),
         Tri({0.5, 0.5, 1.5, 1}, {3, 0.5, 1.0, 1}, {0.5, 3, 1.5, 1}, 1), true, true},
        {"overlap, a in front", Tri({0, 0, 3, 1}, {4, 0, 1, 1}, {0, 4, 3, 1}, 0),
         Tri({0.5, 0.5, 1.5, 1}, {3, 0.5, 2.0, 1}, {0.5, 3, 1.5, 1}, 1), true, false},
        // Boxes and depths overlap, the triangles themselves do not.
        {"disjoint beside the diagonal", Tri({0, 0, 0, 1}, {4, 0, 1, 1}, {0, 4, 2, 1}, 0),
         Tri({4, 4, 1, 1}, {4, 1, 0, 1}, {1, 4, 2, 1}, 1), false, false},
        {"a degenerate triangle", Tri({0, 0, 0, 1}, {4, 4, 2, 1}, {2, 2, 1, 1}, 0),
         Tri({0, 0, 1, 1}, {4, 0, 0.5, 1}, {0, 4, 1.5, 1}, 1), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool bInFront = !c.bInFront;
        EXPECT_EQ(TestOverlap(c.a, c.b, bInFront), c.related);
        if (c.related) {
            EXPECT_EQ(bInFront, c.bInFront);
        }
    }
}

TEST(DepthOrder, TheTriangleInFrontAtTheCommonPointIsPaintedLater) {
    // Index 0 lies in front where they overlap, although its smallest depth
    // is the smaller one.
    ATriangleDepthRecordBlock records{
        Tri({0, 0, 3, 1}, {4, 0, 1, 1}, {0, 4, 3, 1}, 1),
        Tri({0.5, 0.5, 1.5, 1}, {3, 0.5, 2.0, 1}, {0.5, 3, 1.5, 1}, 0),
        Tri({0, 0, 0, 1}, {4, 0, 0, 1}, {0, 4, 0, 1}, 2),
    };
    std::vector<std::int32_t> order;
    OrderByDepth(records, order);
    EXPECT_EQ(order, (std::vector<std::int32_t>{2, 0, 1}));
    // The plane depth, also of a plane seen edge-on.
    EXPECT_DOUBLE_EQ(PlaneDepthAt({0, 0, 0, 1}, {4, 0, 2, 1}, {0, 4, 0, 1}, 2.0, 1.0), 1.0);
    EXPECT_DOUBLE_EQ(PlaneDepthAt({0, 0, 5, 1}, {1, 1, 5, 1}, {2, 2, 5, 1}, 7.0, 3.0), 5.0);
}

TEST(DepthOrder, ARingOfThreeTrianglesIsPaintedEachOnce) {
    // Three long strips, each over the next one at one end and under it at
    // the other, as the blades of a fan.
    ATriangleDepthRecordBlock records{
        Tri({0, 0, 2, 1}, {10, 1, 0, 1}, {0, 2, 2, 1}, 0),
        Tri({8, -2, 2, 1}, {9, 8, 0, 1}, {10, -2, 2, 1}, 1),
        Tri({10, 6, 2, 1}, {1, -1, 0, 1}, {10, 8, 2, 1}, 2),
        Tri({20, 20, 1, 1}, {21, 20, 1, 1}, {20, 21, 1, 1}, 3),
    };
    std::vector<std::int32_t> order;
    OrderByDepth(records, order);
    std::vector<std::int32_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::int32_t>{0, 1, 2, 3}));
}

// --- Against a z-buffer ---

struct Triangle {
    std::array<P, 3> p;
};

// Whether the pixel centre lies strictly inside, and the depth there.
bool Covers(const Triangle& t, double x, double y, double& z) {
    const P& a = t.p[0];
    const P& b = t.p[1];
    const P& c = t.p[2];
    const double d = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (std::fabs(d) < 1e-9) return false;
    const double u = ((b.x - x) * (c.y - y) - (c.x - x) * (b.y - y)) / d;
    const double v = ((c.x - x) * (a.y - y) - (a.x - x) * (c.y - y)) / d;
    const double w = 1.0 - u - v;
    if (u <= 0.0 || v <= 0.0 || w <= 0.0) return false;
    z = u * a.z + v * b.z + w * c.z;
    return true;
}

constexpr int kSize = 64;

// For each pair: -1 no constraint, else which of them must be painted first.
// False when a pair pierces the other (its front changes between pixels).
bool Occlusions(const std::vector<Triangle>& scene, std::vector<std::vector<int>>& behind) {
    const std::size_t n = scene.size();
    behind.assign(n, {});
    std::vector<std::vector<int>> front(n, std::vector<int>(n, -1));
    for (int py = 0; py < kSize; ++py) {
        for (int px = 0; px < kSize; ++px) {
            std::vector<std::pair<std::size_t, double>> here;
            for (std::size_t i = 0; i < n; ++i) {
                double z = 0.0;
                if (Covers(scene[i], px + 0.5, py + 0.5, z)) here.emplace_back(i, z);
            }
            for (std::size_t a = 0; a < here.size(); ++a) {
                for (std::size_t b = a + 1; b < here.size(); ++b) {
                    const auto [i, zi] = here[a];
                    const auto [j, zj] = here[b];
                    const int f = zi > zj ? static_cast<int>(i) : static_cast<int>(j);
                    if (front[i][j] == -1) {
                        front[i][j] = front[j][i] = f;
                    } else if (front[i][j] != f) {
                        return false;
                    }
                }
            }
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            if (i != j && front[i][j] == static_cast<int>(j)) behind[i].push_back(static_cast<int>(j));
        }
    }
    return true;
}

bool Acyclic(const std::vector<std::vector<int>>& edges) {
    std::vector<int> incoming(edges.size(), 0);
    for (const auto& e : edges) {
        for (const int j : e) ++incoming[static_cast<std::size_t>(j)];
    }
    std::vector<int> ready;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        if (incoming[i] == 0) ready.push_back(static_cast<int>(i));
    }
    std::size_t done = 0;
    while (!ready.empty()) {
        const int i = ready.back();
        ready.pop_back();
        ++done;
        for (const int j : edges[static_cast<std::size_t>(i)]) {
            if (--incoming[static_cast<std::size_t>(j)] == 0) ready.push_back(j);
        }
    }
    return done == edges.size();
}

TEST(DepthOrder, PaintedScenesMatchAZBuffer) {
    std::mt19937 random(96);
    std::uniform_real_distribution<double> position(0.0, kSize);
    std::uniform_real_distribution<double> size(3.0, 12.0);
    std::uniform_real_distribution<double> depth(0.0, 60.0);
    std::uniform_real_distribution<double> slope(-0.6, 0.6);
    int scenes = 0;
    for (int attempt = 0; scenes < 200 && attempt < 1000; ++attempt) {
        // The triangles of a scene lie in parallel tilted planes, so that
        // none pierces another while their depth ranges overlap.
        const double sx = slope(random);
        const double sy = slope(random);
        std::vector<Triangle> scene;
        for (int i = 0; i < 50; ++i) {
            const double x = position(random);
            const double y = position(random);
            const double z = depth(random);
            Triangle t;
            for (int k = 0; k < 3; ++k) {
                const double px = x + size(random) * std::cos(k * 2.1 + i);
                const double py = y + size(random) * std::sin(k * 2.1 + i);
                t.p[static_cast<std::size_t>(k)] = {px, py, z + sx * px + sy * py, 1};
            }
            scene.push_back(t);
        }
        std::vector<std::vector<int>> behind;
        if (!Occlusions(scene, behind) || !Acyclic(behind)) continue;
        // Pairs whose boxes meet with depth ranges apart are ordered by depth
        // too; keep only scenes where that adds no cycle.
        for (std::size_t i = 0; i < scene.size(); ++i) {
            for (std::size_t j = 0; j < scene.size(); ++j) {
                const ATriangleDepthRecord a(scene[i].p[0], scene[i].p[1], scene[i].p[2], 0);
                const ATriangleDepthRecord b(scene[j].p[0], scene[j].p[1], scene[j].p[2], 1);
                if (i != j && a.MaxDepth() <= b.MinDepth()) {
                    bool bInFront = false;
                    if (TestOverlap(a, b, bInFront)) behind[i].push_back(static_cast<int>(j));
                }
            }
        }
        if (!Acyclic(behind)) continue;
        ++scenes;
        ATriangleDepthRecordBlock records;
        for (std::size_t i = 0; i < scene.size(); ++i)
            records.emplace_back(scene[i].p[0], scene[i].p[1], scene[i].p[2], static_cast<std::int32_t>(i));
        std::vector<std::int32_t> order;
        OrderByDepth(records, order);
        ASSERT_EQ(order.size(), scene.size());
        int mismatches = 0;
        for (int py = 0; py < kSize; ++py) {
            for (int px = 0; px < kSize; ++px) {
                int painted = -1;
                for (const std::int32_t t : order) {
                    double z = 0.0;
                    if (Covers(scene[static_cast<std::size_t>(t)], px + 0.5, py + 0.5, z)) painted = t;
                }
                int nearest = -1;
                double best = 0.0;
                for (std::size_t i = 0; i < scene.size(); ++i) {
                    double z = 0.0;
                    if (Covers(scene[i], px + 0.5, py + 0.5, z) && (nearest == -1 || z > best)) {
                        nearest = static_cast<int>(i);
                        best = z;
                    }
                }
                if (painted != nearest) ++mismatches;
            }
        }
        EXPECT_EQ(mismatches, 0) << "scene " << scenes;
    }
    EXPECT_EQ(scenes, 200);
}

}  // namespace
