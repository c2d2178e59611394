#include "geometry/QuadraticFitDerivatives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "geometry/AkimaDerivatives.h"
#include "geometry/TriangleNeighbourhood.h"
#include "tests/support/TriangulatedNodes.h"

namespace {

// 1 + 2u - 3v + 0.7u² - 1.1uv + 0.4v² with (u, v) the offset from (x0, y0):
// the value and its five derivatives.
struct Quadratic {
    double x0, y0;
    double Value(double x, double y) const {
        const double u = x - x0, v = y - y0;
        return 1 + 2 * u - 3 * v + 0.7 * u * u - 1.1 * u * v + 0.4 * v * v;
    }
    std::array<double, 5> Derivatives(double x, double y) const {
        const double u = x - x0, v = y - y0;
        return {2 + 1.4 * u - 1.1 * v, -3 - 1.1 * u + 0.8 * v, 1.4, -1.1, 0.8};
    }
};

// The largest error of the five estimated derivatives over the nodes.
// The largest error of the derivatives of the nodes that `onHull` does not
// mark (all with none), from the derivative `from` on (0: the slopes too, 2:
// the second derivatives alone).
double LargestError(const testsupport::NodeSet& nodes, const Quadratic& field, const std::vector<double>& pd,
                    const std::vector<char>* onHull = nullptr, int from = 0) {
    double largest = 0;
    for (std::int32_t i = 0; i < nodes.Count(); ++i) {
        if (onHull != nullptr && (*onHull)[static_cast<std::size_t>(i)] != 0) continue;
        const auto exact = field.Derivatives(nodes.x[i], nodes.y[i]);
        for (int d = from; d < 5; ++d) largest = std::max(largest, std::abs(pd[5 * i + d] - exact[d]));
    }
    return largest;
}

TEST(QuadraticFitDerivativesTest, AQuadraticIsReproducedAtEveryNode) {
    // Random nodes in the unit square, near the origin and at map
    // coordinates; the field's scale is about 5.
    for (const double shift : {0.0, 5e5}) {
        testsupport::NodeSet nodes = testsupport::RandomNodes(2000, 626);
        for (double& x : nodes.x) x += shift;
        for (double& y : nodes.y) y += shift * 11.4;
        const Quadratic field{shift + 0.4, shift * 11.4 + 0.6};
        std::vector<double> z;
        for (std::int32_t i = 0; i < nodes.Count(); ++i) z.push_back(field.Value(nodes.x[i], nodes.y[i]));
        std::vector<double> pd(5 * z.size());
        const std::int32_t n = nodes.Count();
        ASSERT_TRUE(EstimatePartialDerivativesByQuadraticFits(n, nodes.x.data(), nodes.y.data(), z.data(), pd.data()));
        EXPECT_LT(LargestError(nodes, field, pd), 1e-8) << shift;

        // The published estimate from planes through the node and two of
        // its four closest nodes is exact for planes only: its first
        // derivatives are off by the spacing times the curvature (here up
        // to 0.1), and its second derivatives, the same planes through
        // those, by O(1) and more where the closest nodes lie nearly in
        // line (here up to 22, the field's being 1.4).
        std::vector<std::int32_t> closest(4 * z.size());
        FindClosestNodes(n, nodes.x.data(), nodes.y.data(), 4, closest.data());
        std::vector<double> published(5 * z.size());
        EstimatePartialDerivatives(n, nodes.x.data(), nodes.y.data(), z.data(), 4, closest.data(), published.data());
        EXPECT_GT(LargestError(nodes, field, published), 0.1) << shift;
    }
}

TEST(QuadraticFitDerivativesTest, TheFirstDerivativesConvergeOneOrderFasterThanTheSecond) {
    // A smooth field that is no quadratic: halving the spacing divides the
    // gradient's error by about four and the second derivatives' by two.
    auto f = [](double x, double y) { return std::sin(3 * x) * std::cos(2 * y); };
    double last[2] = {0, 0};
    for (const std::int32_t count : {2500, 10000, 40000}) {
        const std::int32_t side = static_cast<std::int32_t>(std::sqrt(count));
        testsupport::NodeSet nodes;
        std::mt19937_64 engine(7);
        std::uniform_real_distribution<double> jitter(-0.25, 0.25);
        for (std::int32_t j = 0; j < side; ++j) {
            for (std::int32_t i = 0; i < side; ++i) {
                nodes.x.push_back((i + 0.5 + jitter(engine)) / side);
                nodes.y.push_back((j + 0.5 + jitter(engine)) / side);
            }
        }
        std::vector<double> z;
        for (std::int32_t i = 0; i < nodes.Count(); ++i) z.push_back(f(nodes.x[i], nodes.y[i]));
        std::vector<double> pd(5 * z.size());
        ASSERT_TRUE(EstimatePartialDerivativesByQuadraticFits(nodes.Count(), nodes.x.data(), nodes.y.data(), z.data(),
                                                              pd.data()));
        double error[2] = {0, 0};
        for (std::int32_t i = 0; i < nodes.Count(); ++i) {
            const double x = nodes.x[i], y = nodes.y[i];
            if (x < 0.1 || x > 0.9 || y < 0.1 || y > 0.9) continue;
            const double exact[5] = {3 * std::cos(3 * x) * std::cos(2 * y), -2 * std::sin(3 * x) * std::sin(2 * y),
                                     -9 * std::sin(3 * x) * std::cos(2 * y), -6 * std::cos(3 * x) * std::sin(2 * y),
                                     -4 * std::sin(3 * x) * std::cos(2 * y)};
            for (int d = 0; d < 5; ++d) {
                error[d < 2 ? 0 : 1] = std::max(error[d < 2 ? 0 : 1], std::abs(pd[5 * i + d] - exact[d]));
            }
        }
        if (last[0] > 0) {
            EXPECT_LT(error[0], last[0] / 3) << count;
            EXPECT_LT(error[1], last[1] / 1.4) << count;
        }
        last[0] = error[0];
        last[1] = error[1];
    }
}

TEST(QuadraticFitDerivativesTest, NodesOnALineGiveTheSlopeAlongItAndNothingAcross) {
    // Nodes on one line fix the slope along it, and no curvature and no
    // slope across it: those come out 0, whether the fit takes the closest
    // nodes alone or the triangles' rings too (none here).
    std::vector<double> x, y, z;
    for (int i = 0; i < 20; ++i) {
        x.push_back(i);
        y.push_back(2 * i);
        z.push_back(3.0 * i);
    }
    const auto n = static_cast<std::int32_t>(x.size());
    const std::int32_t none = 0;
    for (const bool rings : {false, true}) {
        std::vector<double> pd(5 * x.size(), 7.0);
        ASSERT_TRUE(rings ? EstimatePartialDerivativesByPolynomialFits(n, x.data(), y.data(), z.data(), none, nullptr,
                                                                       pd.data())
                          : EstimatePartialDerivativesByQuadraticFits(n, x.data(), y.data(), z.data(), pd.data()));
        for (std::int32_t i = 0; i < n; ++i) {
            // 3 per step of (1, 2): the gradient (0.6, 1.2) along the line.
            EXPECT_NEAR(pd[5 * i], 0.6, 1e-12) << i;
            EXPECT_NEAR(pd[5 * i + 1], 1.2, 1e-12) << i;
            for (int d = 2; d < 5; ++d) EXPECT_NEAR(pd[5 * i + d], 0.0, 1e-12) << i;
        }
    }
    // Too few nodes, or a coordinate that is not a number: nothing written.
    std::vector<double> untouched(10, 7.0);
    EXPECT_FALSE(EstimatePartialDerivativesByQuadraticFits(2, x.data(), y.data(), z.data(), untouched.data()));
    x[3] = std::nan("");
    EXPECT_FALSE(EstimatePartialDerivativesByQuadraticFits(n, x.data(), y.data(), z.data(), untouched.data()));
    for (double d : untouched) EXPECT_EQ(d, 7.0);
}

// The triangles of the nodes' Delaunay triangulation, numbered from 1, and
// which nodes lie on its hull.
struct Triangles {
    std::vector<std::int32_t> ipt;
    std::vector<char> onHull;
    std::int32_t Count() const { return static_cast<std::int32_t>(ipt.size() / 3); }
};

Triangles TrianglesOf(const testsupport::NodeSet& nodes) {
    Triangles triangles;
    const auto topology = testsupport::DelaunayTopology(nodes, [](double, double) { return 0.0; });
    for (std::int32_t t = 0; topology != nullptr && t < topology->TriangleCount(); ++t) {
        for (std::int32_t k = 0; k < 3; ++k) triangles.ipt.push_back(topology->TriangleVertex(t, k) + 1);
    }
    FindHullSides(nodes.Count(), triangles.Count(), triangles.ipt.data(), &triangles.onHull);
    return triangles;
}

TEST(PolynomialFitDerivativesTest, ACubicIsReproducedInsideAndAQuadraticOffTheHull) {
    // Near the origin and at map coordinates.  The cubic's third
    // derivatives are about 1; a quadratic fit would be off by the spacing
    // (0.02) in the second derivatives.  A node on the hull keeps its
    // fit's second derivatives; its slopes are those that bend its sides
    // least (compared with the peer's in SmoothLinesAgainstCloughTocherTest).
    for (const double shift : {0.0, 5e5}) {
        testsupport::NodeSet nodes = testsupport::RandomNodes(2000, 119);
        for (double& x : nodes.x) x += shift;
        for (double& y : nodes.y) y += shift * 11.4;
        const Triangles triangles = TrianglesOf(nodes);
        ASSERT_GT(triangles.Count(), 3000);
        const Quadratic quadratic{shift + 0.4, shift * 11.4 + 0.6};
        auto cubic = [&](double x, double y) {
            const double u = x - shift - 0.4, v = y - shift * 11.4 - 0.6;
            return quadratic.Value(x, y) + 0.5 * u * u * u - 0.8 * u * u * v + 0.3 * u * v * v + 0.2 * v * v * v;
        };
        auto cubicDerivatives = [&](double x, double y) {
            const double u = x - shift - 0.4, v = y - shift * 11.4 - 0.6;
            std::array<double, 5> d = quadratic.Derivatives(x, y);
            d[0] += 1.5 * u * u - 1.6 * u * v + 0.3 * v * v;
            d[1] += -0.8 * u * u + 0.6 * u * v + 0.6 * v * v;
            d[2] += 3 * u - 1.6 * v;
            d[3] += -1.6 * u + 0.6 * v;
            d[4] += 0.6 * u + 1.2 * v;
            return d;
        };
        const std::int32_t n = nodes.Count();
        std::vector<double> z, pd(5 * static_cast<std::size_t>(n));
        for (std::int32_t i = 0; i < n; ++i) z.push_back(quadratic.Value(nodes.x[i], nodes.y[i]));
        ASSERT_TRUE(EstimatePartialDerivativesByPolynomialFits(n, nodes.x.data(), nodes.y.data(), z.data(),
                                                               triangles.Count(), triangles.ipt.data(), pd.data()));
        EXPECT_LT(LargestError(nodes, quadratic, pd, &triangles.onHull), 1e-8) << shift;
        EXPECT_LT(LargestError(nodes, quadratic, pd, nullptr, 2), 1e-8) << shift;
        z.clear();
        for (std::int32_t i = 0; i < n; ++i) z.push_back(cubic(nodes.x[i], nodes.y[i]));
        ASSERT_TRUE(EstimatePartialDerivativesByPolynomialFits(n, nodes.x.data(), nodes.y.data(), z.data(),
                                                               triangles.Count(), triangles.ipt.data(), pd.data()));
        // Inside, where the nodes lie all around.
        double inside = 0;
        for (std::int32_t i = 0; i < n; ++i) {
            const double u = nodes.x[i] - shift, v = nodes.y[i] - shift * 11.4;
            if (u < 0.1 || u > 0.9 || v < 0.1 || v > 0.9) continue;
            const auto exact = cubicDerivatives(nodes.x[i], nodes.y[i]);
            for (int d = 0; d < 5; ++d) inside = std::max(inside, std::abs(pd[5 * i + d] - exact[d]));
        }
        EXPECT_LT(inside, 1e-7) << shift;
    }
}

TEST(PolynomialFitDerivativesTest, AStripOneSpacingWideIsFittedTheCubicAcrossIt) {
    // 60 nodes 0.7 apart along a strip 1 wide, at 11 heights across it in
    // turn: the nodes around each node reach some 4 along and 1 across,
    // which fixes a cubic, if with pivots across of only about 1e-5 of
    // those along.  A quadratic is blind to how fast the curvature changes
    // across (9 per unit here): the fits had the curvature across up to 1.8
    // off.  Every node off the hull gets the cubic's derivatives.
    const double heights[] = {0.1, 0.6, 0.35, 0.9, 0.2, 0.75, 0.45, 0.05, 0.95, 0.55, 0.3};
    testsupport::NodeSet nodes;
    for (int i = 0; i < 60; ++i) {
        nodes.x.push_back(0.7 * i);
        nodes.y.push_back(heights[i % 11]);
    }
    const Triangles triangles = TrianglesOf(nodes);
    auto value = [](double x, double y) {
        const double u = x - 20, v = y - 0.5;
        return 1 + 0.3 * u - 2 * v + 0.05 * u * u + 0.4 * u * v - 2.5 * v * v + 0.002 * u * u * u -
               0.05 * u * u * v + 0.3 * u * v * v + 1.5 * v * v * v;
    };
    auto derivatives = [](double x, double y) {
        const double u = x - 20, v = y - 0.5;
        return std::array<double, 5>{0.3 + 0.1 * u + 0.4 * v + 0.006 * u * u - 0.1 * u * v + 0.3 * v * v,
                                     -2 + 0.4 * u - 5 * v - 0.05 * u * u + 0.6 * u * v + 4.5 * v * v,
                                     0.1 + 0.012 * u - 0.1 * v, 0.4 - 0.1 * u + 0.6 * v, -5 + 0.6 * u + 9 * v};
    };
    const std::int32_t n = nodes.Count();
    std::vector<double> z, pd(5 * static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) z.push_back(value(nodes.x[i], nodes.y[i]));
    ASSERT_TRUE(EstimatePartialDerivativesByPolynomialFits(n, nodes.x.data(), nodes.y.data(), z.data(),
                                                           triangles.Count(), triangles.ipt.data(), pd.data()));
    int inside = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        if (triangles.onHull[static_cast<std::size_t>(i)] != 0) continue;
        ++inside;
        const auto exact = derivatives(nodes.x[i], nodes.y[i]);
        for (int d = 0; d < 5; ++d) EXPECT_NEAR(pd[5 * i + d], exact[d], 1e-7) << "node " << i << ", derivative " << d;
    }
    EXPECT_GT(inside, 30);
}

TEST(PolynomialFitDerivativesTest, NodesAlongAFewCurvesTakeNoCubicAcrossThem) {
    // Six closed curves 0.08 apart with nodes 0.01 apart along them, as
    // contour lines are digitized: a node's fit reaches its own curve and
    // the next ones, which fix a cubic across them only through how the
    // curves bend, if with pivots like those of a strip one spacing wide.
    // Such cubics had slopes 0.029 off in rms and up to 0.38 off (where the
    // outermost curve bends in), the quadratic's 0.014 and 0.14.  The field
    // is smooth, not a polynomial.
    testsupport::NodeSet nodes;
    for (int curve = 1; curve <= 6; ++curve) {
        const double r = 0.08 * curve;
        const int count = static_cast<int>(2 * M_PI * r / 0.01);
        for (int i = 0; i < count; ++i) {
            const double t = 2 * M_PI * i / count;
            nodes.x.push_back(0.5 + r * std::cos(t) * (1 + 0.3 * std::sin(3 * t)));
            nodes.y.push_back(0.5 + r * std::sin(t));
        }
    }
    const Triangles triangles = TrianglesOf(nodes);
    auto bump = [](double x, double y) { return 0.5 * std::exp(-(x - 0.5) * (x - 0.5) - (y - 0.3) * (y - 0.3)); };
    const std::int32_t n = nodes.Count();
    std::vector<double> z, pd(5 * static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        z.push_back(std::sin(3 * nodes.x[i]) * std::cos(2 * nodes.y[i]) + bump(nodes.x[i], nodes.y[i]));
    }
    ASSERT_TRUE(EstimatePartialDerivativesByPolynomialFits(n, nodes.x.data(), nodes.y.data(), z.data(),
                                                           triangles.Count(), triangles.ipt.data(), pd.data()));
    int inside = 0;
    double squares = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        if (triangles.onHull[static_cast<std::size_t>(i)] != 0) continue;
        ++inside;
        const double x = nodes.x[i], y = nodes.y[i];
        const double fx = 3 * std::cos(3 * x) * std::cos(2 * y) - 2 * (x - 0.5) * bump(x, y);
        const double fy = -2 * std::sin(3 * x) * std::sin(2 * y) - 2 * (y - 0.3) * bump(x, y);
        const double off = std::hypot(pd[5 * i] - fx, pd[5 * i + 1] - fy);
        EXPECT_LT(off, 0.2) << "node " << i << " at " << x << ", " << y;
        squares += off * off;
    }
    ASSERT_GT(inside, 800);
    EXPECT_LT(std::sqrt(squares / inside), 0.02);
}

TEST(PolynomialFitDerivativesTest, ANodeOnASurveyLineGetsTheSlopeAcrossItFromTheNextLines) {
    // 12 lines 0.083 apart of 80 nodes 0.0125 apart: a node's 10 closest
    // nodes all lie on its own line, which fixes no slope across it.  The
    // rings of the triangles reach the next lines, and a quadratic comes
    // out exact at every node off the hull, and its second derivatives at
    // those of the outer lines too.
    testsupport::NodeSet nodes;
    for (int line = 0; line < 12; ++line) {
        for (int i = 0; i < 80; ++i) {
            const double x = 0.00625 + 0.0125 * i;
            nodes.x.push_back(x);
            nodes.y.push_back(0.04 + line / 12.0 + 0.03 * (x - 0.5));
        }
    }
    const Triangles triangles = TrianglesOf(nodes);
    const Quadratic field{0.4, 0.6};
    const std::int32_t n = nodes.Count();
    std::vector<double> z, pd(5 * static_cast<std::size_t>(n)), closest(pd.size());
    for (std::int32_t i = 0; i < n; ++i) z.push_back(field.Value(nodes.x[i], nodes.y[i]));
    ASSERT_TRUE(EstimatePartialDerivativesByPolynomialFits(n, nodes.x.data(), nodes.y.data(), z.data(),
                                                           triangles.Count(), triangles.ipt.data(), pd.data()));
    EXPECT_LT(LargestError(nodes, field, pd, &triangles.onHull), 1e-8);
    EXPECT_LT(LargestError(nodes, field, pd, nullptr, 2), 1e-8);
    // The closest nodes alone give the slope along the line and nothing
    // across it.
    ASSERT_TRUE(EstimatePartialDerivativesByQuadraticFits(n, nodes.x.data(), nodes.y.data(), z.data(), closest.data()));
    EXPECT_GT(LargestError(nodes, field, closest), 1.0);
}

TEST(PolynomialFitDerivativesTest, NodesAlongCurvesGetTheSlopeAcrossThemFromTheNextCurves) {
    // Level lines digitized 0.005 apart along them, 0.1 or 0.15 apart
    // across: a node's closest nodes all lie within a few steps along its
    // own curve, and three times as far does not reach the next curve.
    // Those fix no slope across the curve, and its bending ties a curvature
    // across to the fit's: the slopes came out off by 2 to 7 and the second
    // derivatives by 15 to 700.  The next curves, joined by the triangles'
    // sides, fix both.  Round curves and ones bulged by a third harmonic;
    // a smooth field that is no polynomial.
    struct Curves {
        double across;
        int count;
        double bulge;
    };
    auto f = [](double x, double y) { return std::sin(3 * x) * std::cos(2 * y); };
    for (const Curves curves : {Curves{0.1, 4, 0.0}, Curves{0.1, 4, 0.1}, Curves{0.15, 3, 0.1}}) {
        testsupport::NodeSet nodes;
        for (int k = 1; k <= curves.count; ++k) {
            const double r = k * curves.across;
            const int along = static_cast<int>(2 * std::numbers::pi * r / 0.005);
            for (int i = 0; i < along; ++i) {
                const double t = 2 * std::numbers::pi * i / along;
                nodes.x.push_back(0.5 + r * std::cos(t) * (1 + curves.bulge * std::sin(3 * t)));
                nodes.y.push_back(0.5 + r * std::sin(t));
            }
        }
        const Triangles triangles = TrianglesOf(nodes);
        const std::int32_t n = nodes.Count();
        std::vector<double> z, pd(5 * static_cast<std::size_t>(n));
        for (std::int32_t i = 0; i < n; ++i) z.push_back(f(nodes.x[i], nodes.y[i]));
        ASSERT_TRUE(EstimatePartialDerivativesByPolynomialFits(n, nodes.x.data(), nodes.y.data(), z.data(),
                                                               triangles.Count(), triangles.ipt.data(), pd.data()));
        // The field's slopes are up to 3 and its second derivatives up to 9.
        double slope = 0, second = 0;
        for (std::int32_t i = 0; i < n; ++i) {
            if (triangles.onHull[static_cast<std::size_t>(i)] != 0) continue;
            const double x = nodes.x[i], y = nodes.y[i];
            const double exact[5] = {3 * std::cos(3 * x) * std::cos(2 * y), -2 * std::sin(3 * x) * std::sin(2 * y),
                                     -9 * std::sin(3 * x) * std::cos(2 * y), -6 * std::cos(3 * x) * std::sin(2 * y),
                                     -4 * std::sin(3 * x) * std::cos(2 * y)};
            slope = std::max(slope, std::hypot(pd[5 * i] - exact[0], pd[5 * i + 1] - exact[1]));
            for (int d = 2; d < 5; ++d) second = std::max(second, std::abs(pd[5 * i + d] - exact[d]));
        }
        EXPECT_LT(slope, 0.15) << curves.across << " " << curves.bulge;
        EXPECT_LT(second, 3.0) << curves.across << " " << curves.bulge;
    }
}

}  // namespace
