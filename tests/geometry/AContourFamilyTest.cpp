#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <random>
#include <span>
#include <utility>
#include <vector>

#include "geometry/AContourFamily.h"
#include "geometry/AInterpolate.h"

namespace {

APolygon Box(double x0, double y0, double x1, double y1) {
    return APolygon{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

// A closed regular polygon of n corners, counter-clockwise unless
// clockwise is set.
APolygon Circle(double cx, double cy, double r, int n, bool clockwise = false) {
    APolygon p(n + 1);
    for (int i = 0; i < n; ++i) {
        const double a = (clockwise ? -1 : 1) * 2 * std::numbers::pi * i / n;
        p.AppendVertex({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    p.AppendVertex(p.GetVertex(0));
    return p;
}

AContour* Add(AContourFamily& family, const APolygon& polygon, bool notify = true) {
    auto* c = new AContour(polygon);
    family.AddContour(c, notify);
    return c;
}

std::vector<AContour*> Members(const AContourFamily& family) {
    std::vector<AContour*> members;
    for (int i = 0; i < family.ContourCount(); ++i) members.push_back(family.GetContour(i));
    return members;
}

// Two nested squares, a square beside them, an open polyline and a point.
struct AContourFamilyNestedTest : testing::Test {
    AContourFamily family;
    AContour* inner = Add(family, Box(3, 3, 7, 7));
    AContour* outer = Add(family, Box(0, 0, 10, 10));
    AContour* beside = Add(family, Box(20, 0, 30, 10));
    AContour* line = Add(family, APolygon{{0, 20}, {10, 20}, {10, 25}});
    AContour* point = nullptr;

    void SetUp() override {
        point = new AContour(ARealPoint(15, 15));
        family.AddContour(point, true);
    }
};

TEST_F(AContourFamilyNestedTest, ContourAtFindsTheInnermostContainingContour) {
    EXPECT_EQ(inner->GetParent(), outer);
    EXPECT_TRUE(family.CheckHierarchy());
    EXPECT_EQ(family.ContourAt({5, 5}, true), inner);
    EXPECT_EQ(family.ContourAt({1, 5}, true), outer);
    EXPECT_EQ(family.ContourAt({14, 5}, true), nullptr);
    EXPECT_EQ(family.ContourAt({11, 5}, false), outer);
    EXPECT_EQ(family.ContourAt({18, 5}, false), beside);
    int edge = -1;
    double position = -1;
    EXPECT_EQ(family.ContourAt({5, 3}, true, &edge, &position), inner);
    EXPECT_EQ(edge, 1);
    EXPECT_DOUBLE_EQ(position, 0.5);
}

TEST_F(AContourFamilyNestedTest, APointContourIsHitWithinTheAbsoluteToleranceOnBothAxes) {
    EXPECT_EQ(family.ContourAt({15 + 0.9e-6, 15 - 0.9e-6}, true), point);
    EXPECT_EQ(family.ContourAt({15 + 1.1e-6, 15}, true), nullptr);
    EXPECT_EQ(family.ContourAt({15, 15 - 1.1e-6}, true), nullptr);
}

TEST_F(AContourFamilyNestedTest, FindContourKinds) {
    struct Case {
        ARealPoint p;
        double tx;
        double ty;
        int kind;
        AContour* AContourFamilyNestedTest::* found;
    };
    using T = AContourFamilyNestedTest;
    const std::vector<Case> cases = {
        {{15.2, 14.9}, 0.5, 0.5, AContourFamily::kPointContour, &T::point},
        {{5, 20.3}, 0.5, 0.5, AContourFamily::kOpenContour, &T::line},
        {{5, 7.2}, 0.5, 0.5, AContourFamily::kClosedContour, &T::inner},
        {{1.5, 5}, 0.5, 0.5, AContourFamily::kEnclosing, &T::outer},
        {{15, 5}, 0.5, 0.5, AContourFamily::kNothing, nullptr},
        // Scaled: 0.5 wide across, 5 high.
        {{5, 21.5}, 0.5, 5, AContourFamily::kOpenContour, &T::line},
        {{5, 21.5}, 0.5, 0.5, AContourFamily::kNothing, nullptr},
        // Zero tolerance: the containing contour; negative: the nearest.
        {{5, 5}, 0, 0, AContourFamily::kClosedContour, &T::inner},
        {{1.5, 5}, -1, -1, AContourFamily::kClosedContour, &T::outer},
    };
    for (const Case& c : cases) {
        int kind = -1;
        AContour* found = family.FindContour(c.p, c.tx, c.ty, &kind);
        EXPECT_EQ(kind, c.kind) << c.p.x << " " << c.p.y << " " << c.tx;
        EXPECT_EQ(found, c.found != nullptr ? this->*c.found : nullptr) << c.p.x << " " << c.p.y << " " << c.tx;
    }
}

TEST_F(AContourFamilyNestedTest, RemovingWithNotifyReparentsTheChildren) {
    AContour* middle = Add(family, Box(1, 1, 9, 9));
    EXPECT_EQ(inner->GetParent(), middle);
    EXPECT_EQ(middle->GetParent(), outer);
    // A contour that is not a member changes nothing.
    AContour stranger(Box(2, 2, 8, 8));
    const std::vector<AContour*> before = Members(family);
    family.RemoveContour(&stranger, true);
    EXPECT_EQ(Members(family), before);
    EXPECT_EQ(inner->GetParent(), middle);

    family.RemoveContour(middle, true);
    EXPECT_EQ(inner->GetParent(), outer);
    EXPECT_EQ(middle->GetParent(), nullptr);
    EXPECT_EQ(family.ContourCount(), 5);
    EXPECT_TRUE(family.CheckHierarchy());
    delete middle;
}

// A contour lies in another however near their edges come (a layer
// refuses contours that touch): an island a millimetre, a centimetre or a
// metre clear of two sides of a 10 km outline (a millionth of its width
// plus height is 2 cm), and a 1 cm square half as far from a corner, at the
// origin and at map coordinates, are children of the outline, and a place
// inside one finds it; the same rings beside the outline are nobody's
// children.  Whether the family nests them all at once, or each as it is
// added, and whichever comes first.
TEST(AContourFamilyTest, AContourLiesInAnotherHoweverNearTheirEdgesCome) {
    enum class Nesting { kAll, kAdded, kAddedFirst };
    for (const double clear : {0.001, 0.01, 1.0}) {
        for (const auto& [ox, oy] : {std::pair{0.0, 0.0}, std::pair{500000.0, 5700000.0}}) {
            const struct Case {
                const char* name;
                APolygon ring;
                ARealPoint inside;
                bool nested;
            } cases[] = {
                {"an island clear of two sides", Box(ox + 3000, oy + clear, ox + 6000, oy + 10000 - clear),
                 {ox + 4500, oy + 5000}, true},
                {"a 1 cm square near a corner",
                 Box(ox + clear / 2, oy + clear / 2, ox + clear / 2 + 0.01, oy + clear / 2 + 0.01),
                 {ox + clear / 2 + 0.005, oy + clear / 2 + 0.005}, true},
                {"an island beside the outline", Box(ox + 10000 + clear, oy + 3000, ox + 13000, oy + 10000 - clear),
                 {ox + 11000, oy + 5000}, false},
                {"a square beside a corner", Box(ox - clear - 0.01, oy - clear - 0.01, ox - clear, oy - clear),
                 {ox - clear - 0.005, oy - clear - 0.005}, false},
            };
            for (const Case& c : cases) {
                for (const Nesting nesting : {Nesting::kAll, Nesting::kAdded, Nesting::kAddedFirst}) {
                    SCOPED_TRACE(testing::Message() << c.name << ", " << clear << " m clear at (" << ox << ", " << oy
                                                    << "), nested " << static_cast<int>(nesting));
                    AContourFamily family;
                    AContour* outline = nullptr;
                    AContour* inner = nullptr;
                    if (nesting == Nesting::kAddedFirst) {
                        inner = Add(family, c.ring, false);
                        outline = Add(family, Box(ox, oy, ox + 10000, oy + 10000), false);
                    } else {
                        outline = Add(family, Box(ox, oy, ox + 10000, oy + 10000), false);
                        inner = Add(family, c.ring, false);
                    }
                    if (nesting != Nesting::kAll) {
                        // Each nested among the others as it comes.
                        const std::vector<AContour*> members = Members(family);
                        family.NestAddedAmong(members[0], std::span<AContour* const>(members.data(), 1));
                        family.NestAddedAmong(members[1], members);
                        EXPECT_EQ(inner->GetParent(), c.nested ? outline : nullptr);
                    }
                    family.ContourChanged(nullptr);
                    EXPECT_EQ(inner->GetParent(), c.nested ? outline : nullptr);
                    EXPECT_EQ(outline->GetParent(), nullptr);
                    // (A place beside the outline within its tolerance
                    // lies on it.)
                    if (c.nested) {
                        EXPECT_EQ(family.ContourAt(c.inside, true), inner);
                    }
                    EXPECT_TRUE(family.CheckHierarchy());
                }
            }
        }
    }
}

TEST(AContourFamilyTest, UpdateHierarchyNestsBreadthFirst) {
    // Rings of circles around three centres, nested three deep, added in a
    // shuffled order, some clockwise; then one more contour that encloses
    // two existing top-level ones.
    std::mt19937 random(5);
    std::vector<APolygon> polygons;
    for (int centre = 0; centre < 3; ++centre) {
        for (int depth = 0; depth < 3; ++depth) {
            polygons.push_back(Circle(centre * 10, 0, 4 - depth, 12 + depth, depth == 1));
        }
        polygons.push_back(Circle(centre * 10 + 0.5, 0.2, 0.3, 6));
    }
    std::shuffle(polygons.begin(), polygons.end(), random);
    for (bool notify : {false, true}) {
        AContourFamily family;
        for (const APolygon& p : polygons) {
            Add(family, p, notify);
            if (notify) {
                EXPECT_TRUE(family.CheckHierarchy());
            }
        }
        if (!notify) family.UpdateHierarchy(nullptr);
        EXPECT_TRUE(family.CheckHierarchy()) << notify;
        int roots = 0;
        for (AContour* c : Members(family)) {
            EXPECT_TRUE(c->GetPolygon().IsCounterClockwise());
            roots += c->GetParent() == nullptr;
        }
        EXPECT_EQ(roots, 3);
        AContour* around = Add(family, Box(-5, -5, 15, 5));
        EXPECT_TRUE(family.CheckHierarchy());
        // The roots in their order: the circle at x = 20, then the box;
        // the box adopted the two other rings.
        EXPECT_EQ(family.GetContour(1), around);
        EXPECT_EQ(family.GetContour(2)->GetParent(), family.GetContour(0));
        EXPECT_EQ(family.GetContour(3)->GetParent(), around);
        EXPECT_EQ(family.GetContour(4)->GetParent(), around);
        EXPECT_EQ(family.GetContour(5)->GetParent(), family.GetContour(2));
    }
}

TEST(AContourFamilyTest, AllowingIntersectionKeepsAreaOrder) {
    AContourFamily family(1);
    AContour* big = Add(family, Box(0, 0, 10, 10));
    AContour* crossing = Add(family, Box(5, 5, 12, 12));
    AContour* small = Add(family, Box(4, 4, 6, 6));
    EXPECT_EQ(Members(family), (std::vector<AContour*>{small, crossing, big}));
    EXPECT_TRUE(family.CheckHierarchy());
    EXPECT_TRUE(family.NoContoursCross());
    EXPECT_TRUE(family.CrossesNoOther(*crossing));
    EXPECT_TRUE(family.NoContourCrossesPolygon(Box(-1, 5, 20, 6)));
    EXPECT_TRUE(family.NoContourCrossesSegment(ARealSegment({-1, 5}, {20, 5})));
    EXPECT_EQ(family.ContourAt({5.5, 5.5}, true), small);
    EXPECT_EQ(family.ContourAt({7, 7}, true), crossing);
    // Growing a contour moves it to its new place.
    small->GetPolygon() = Box(0, 0, 11, 11);
    family.ContourChanged(small);
    EXPECT_EQ(Members(family), (std::vector<AContour*>{crossing, big, small}));

    family.SetAllowIntersection(0);
    EXPECT_FALSE(family.NoContoursCross());
    EXPECT_FALSE(family.CrossesNoOther(*crossing));
    EXPECT_FALSE(family.NoContourCrossesSegment(ARealSegment({-1, 5}, {20, 5})));
    AContour far(Box(50, 50, 60, 60));
    AContourBlock none;
    AContourBlock a;
    a.InsertAt(crossing, -1);
    AContourBlock b;
    b.InsertAt(big, -1);
    AContourBlock c;
    c.InsertAt(&far, -1);
    EXPECT_FALSE(family.NoCrossingsAmong(a, b, none));
    EXPECT_FALSE(family.NoCrossingsAmong(none, b, a));
    EXPECT_FALSE(family.NoCrossingsAmong(b, none, a));
    EXPECT_TRUE(family.NoCrossingsAmong(a, c, none));
    c.InsertAt(crossing, -1);
    EXPECT_TRUE(family.NoCrossingsAmong(none, none, c));
    c.InsertAt(big, -1);
    EXPECT_FALSE(family.NoCrossingsAmong(none, none, c));
}

// A family whose points never cross: a point contour lies on a contour, in
// it or apart from it.  A well on an outline's corner, on its side or within
// the tolerance of it crosses nothing in every crossing check, nor does a
// contour drawn through a well; contours of more points that meet still
// cross.  A family of the plain rule takes a point on a contour as crossing
// it.
TEST(AContourFamilyTest, APointOnAContourCrossesNothingWherePointsNeverCross) {
    struct WellFamily : AContourFamily {
        bool PointsNeverCross() const override { return true; }
    };
    const APolygon tip{{0, 0}, {1000, 0}, {400, 2000}, {0, 3500}, {0, 0}};
    for (const ARealPoint well : {ARealPoint(0, 3500), ARealPoint(0.00013, 3500), ARealPoint(0.00026, 3499.999),
                                  ARealPoint(200, 2750), ARealPoint(0, 1000), ARealPoint(0.6, 3495)}) {
        SCOPED_TRACE(testing::Message() << well.x << ", " << well.y);
        const bool inside = well.x == 0.6;
        WellFamily family;
        AContour* outline = Add(family, tip);
        EXPECT_TRUE(family.NoContourCrossesPolygon(APolygon{well}));
        AContour* point = new AContour(well);
        EXPECT_TRUE(family.NoContourCrossesContour(*point));
        family.AddContour(point, true);
        EXPECT_TRUE(family.NoContoursCross());
        EXPECT_TRUE(family.CrossesNoOther(*point));
        EXPECT_TRUE(family.CrossesNoOther(*outline));
        AContourBlock none, points, outlines;
        points.InsertAt(point, -1);
        outlines.InsertAt(outline, -1);
        EXPECT_TRUE(family.NoCrossingsAmong(points, outlines, none));
        EXPECT_TRUE(family.NoCrossingsAmong(none, none, outlines));
        // A line through the well crosses the outline, not the well.
        const APolygon through{{well.x - 1, well.y - 1}, well, {well.x + 1, well.y + 1}};
        WellFamily wellOnly;
        wellOnly.AddContour(new AContour(well), true);
        EXPECT_TRUE(wellOnly.NoContourCrossesPolygon(through));
        // The plain rule: on the outline is crossing it.
        AContourFamily plain;
        Add(plain, tip);
        EXPECT_EQ(plain.NoContourCrossesPolygon(APolygon{well}), inside);
        plain.AddContour(new AContour(well), true);
        EXPECT_EQ(plain.NoContoursCross(), inside);
    }
    WellFamily family;
    Add(family, tip);
    EXPECT_FALSE(family.NoContourCrossesPolygon(APolygon{{-10, 100}, {10, 100}}));
    EXPECT_FALSE(family.NoContourCrossesPolygon(APolygon{{-10, 100}, {0, 100}}));
    Add(family, APolygon{{-10, 200}, {10, 200}});
    EXPECT_FALSE(family.NoContoursCross());
}

// The part of a convex polygon inside a convex clip polygon (both
// counter-clockwise), by clipping against each edge.
std::vector<ARealPoint> Clip(std::vector<ARealPoint> subject, const std::vector<ARealPoint>& clip) {
    for (std::size_t e = 0; e < clip.size() && !subject.empty(); ++e) {
        const ARealPoint a = clip[e];
        const ARealPoint b = clip[(e + 1) % clip.size()];
        auto side = [&](const ARealPoint& p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
        std::vector<ARealPoint> out;
        for (std::size_t i = 0; i < subject.size(); ++i) {
            const ARealPoint p = subject[i];
            const ARealPoint q = subject[(i + 1) % subject.size()];
            const double sp = side(p);
            const double sq = side(q);
            if (sp >= 0) out.push_back(p);
            if ((sp >= 0) != (sq >= 0)) {
                const double t = sp / (sp - sq);
                out.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
            }
        }
        subject = out;
    }
    return subject;
}

double AreaOf(const std::vector<ARealPoint>& p) {
    double sum = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const ARealPoint& a = p[i];
        const ARealPoint& b = p[(i + 1) % p.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2;
}

std::vector<ARealPoint> Corners(const APolygon& p) {
    std::vector<ARealPoint> corners(p.Vertices().begin(), p.Vertices().end() - 1);
    return corners;
}

TEST_F(AContourFamilyNestedTest, AreaSharesOfAPolygonInsideTheInnerContour) {
    AContourBlock contours;
    ABlock<double> shares;
    double rest = -1;
    EXPECT_EQ(family.AreaShares(Box(4, 4, 5, 6), contours, shares, rest), 1);
    ASSERT_EQ(contours.Count(), 1);
    EXPECT_EQ(contours[0], inner);
    EXPECT_DOUBLE_EQ(shares[0], 2.0);
    EXPECT_EQ(rest, 0.0);
    // Across the outer contour's edge: its share is negative (top level),
    // the rest lies outside.
    family.AreaShares(Box(-2, 4, 5, 6), contours, shares, rest);
    ASSERT_EQ(contours.Count(), 2);
    EXPECT_EQ(contours[0], inner);
    EXPECT_DOUBLE_EQ(shares[0], 4.0);
    EXPECT_EQ(contours[1], outer);
    EXPECT_DOUBLE_EQ(shares[1], -6.0);
    EXPECT_DOUBLE_EQ(rest, 4.0);
}

TEST(AContourFamilyTest, AreaSharesAlongAndJustAcrossContourEdges) {
    AContourFamily family;
    AContour* square = Add(family, Box(100, 0, 110, 10));
    // A corner of this heptagon reaches just across the polygon's left edge,
    // level with a vertex.
    const APolygon heptagon{{6.3976806678752141, 0},
                            {5.3820714637757749, 3.458847306099929},
                            {2.6576925978272996, 5.819535031560358},
                            {-0.91048488957278306, 6.3325615033700133},
                            {-4.1895898577123241, 4.83504444160116},
                            {-6.1385296482555729, 1.8024349324154696},
                            {-6.1385296482555738, -1.8024349324154678},
                            {-4.1895898577123249, -4.8350444416011591},
                            {-0.91048488957278451, -6.3325615033700124},
                            {2.6576925978272969, -5.8195350315603598},
                            {5.3820714637757749, -3.4588473060999285},
                            {6.3976806678752141, 0}};
    AContour* corner = Add(family, heptagon);
    const APolygon pentagon{{13.959250700455001, -0.81382988241511178}, {11.027865867077951, 3.2208752041884665},
                            {6.2847855725679329, 1.679754995687988},     {6.284785572567932, -3.3074147605182107},
                            {11.027865867077949, -4.8485349690186901},   {13.959250700455001, -0.81382988241511178}};
    struct Case {
        APolygon polygon;
        std::vector<std::pair<AContour*, double>> shares;
    };
    const std::vector<Case> cases = {
        // Inside along the square's right edge: all of it.
        {Box(108, 0, 110, 2), {{square, -4.0}}},
        // Outside along that edge: nothing.
        {Box(110, 0, 112, 2), {}},
        {pentagon, {{corner, -AreaOf(Clip(Corners(pentagon), Corners(heptagon)))}}},
    };
    for (const Case& c : cases) {
        AContourBlock contours;
        ABlock<double> shares;
        double rest = 0;
        family.AreaShares(c.polygon, contours, shares, rest);
        ASSERT_EQ(contours.Count(), static_cast<int>(c.shares.size())) << c.polygon.Area();
        double taken = 0;
        for (int i = 0; i < contours.Count(); ++i) {
            EXPECT_EQ(contours[i], c.shares[i].first);
            EXPECT_NEAR(shares[i], c.shares[i].second, 1e-12);
            taken -= shares[i];
        }
        EXPECT_NEAR(rest, c.polygon.Area() - taken, 1e-12);
    }
}

TEST(AContourFamilyTest, AreaSharesOverRandomNestedConvexFamilies) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int round = 0; round < 30; ++round) {
        AContourFamily family;
        // Top-level circles side by side, each with up to two disjoint
        // children, one of which may have a child of its own.
        for (int top = 0; top < 2; ++top) {
            const double cx = top * 16;
            Add(family, Circle(cx, 0, 6 + unit(random), 7 + round % 5));
            Add(family, Circle(cx - 2.5, 0, 1.2 + 0.8 * unit(random), 6));
            if (unit(random) < 0.7) Add(family, Circle(cx + 2.5, 0, 1 + 0.8 * unit(random), 5));
            if (unit(random) < 0.5) Add(family, Circle(cx - 2.5 + 0.2 * unit(random), 0, 0.5, 8));
        }
        ASSERT_TRUE(family.CheckHierarchy());
        const APolygon polygon = Circle(-6 + 28 * unit(random), -5 + 10 * unit(random), 0.5 + 5 * unit(random), 5,
                                        false);
        AContourBlock contours;
        ABlock<double> shares;
        double rest = 0;
        family.AreaShares(polygon, contours, shares, rest);
        std::map<AContour*, double> expected;
        double taken = 0;
        for (AContour* c : Members(family)) {
            double share = AreaOf(Clip(Corners(polygon), Corners(c->GetPolygon())));
            for (AContour* child : Members(family)) {
                if (child->GetParent() == c) share -= AreaOf(Clip(Corners(polygon), Corners(child->GetPolygon())));
            }
            expected[c] = c->GetParent() != nullptr ? share : -share;
            taken += share;
        }
        for (int i = 0; i < contours.Count(); ++i) {
            EXPECT_NEAR(shares[i], expected[contours[i]], 1e-9) << round;
            expected.erase(contours[i]);
        }
        for (auto [c, share] : expected) EXPECT_NEAR(share, 0.0, 1e-9) << round;
        EXPECT_NEAR(rest, polygon.Area() - taken, 1e-9) << round;
    }
}

// A family whose contours carry values: the value of a source index is the
// value of the contour its high 16 bits name.
struct ValuedFamily : AContourFamily {
    std::map<std::int16_t, double> values;
    // The evaluation object the interpolator handed on.
    const AEvaluatePosition* seen = nullptr;

    AContour* AddValued(AContour* contour, double value) {
        AddContour(contour, true);
        values[contour->GetValueIndex()] = value;
        return contour;
    }
    double ContourValue(std::int32_t source, AEvaluatePosition& context) override {
        seen = &context;
        return values.at(static_cast<std::int16_t>(source >> 16));
    }
    int SameContour(std::int32_t a, std::int32_t b) override { return (a >> 16) == (b >> 16) ? 1 : 0; }
};

TEST(AContourFamilyTest, InterpolationBetweenTwoCircles) {
    ValuedFamily family;
    AContour* inner = family.AddValued(new AContour(Circle(0, 0, 1, 64)), 10);
    family.AddValued(new AContour(Circle(0, 0, 2, 64)), 20);
    EXPECT_TRUE(family.IsDirty());
    for (int i = 0; i < 64; i += 7) {
        ARealPoint v;
        inner->GetVertex(v, i);
        AEvaluatePosition at(v.x, v.y);
        EXPECT_EQ(family.InterpolateAt(at), 10.0) << i;
    }
    EXPECT_FALSE(family.IsDirty());
    // The outer circle's width 4: the spacing is 0.05 * 4, above the inner
    // circle's segments, so every segment gives its first vertex only.
    EXPECT_DOUBLE_EQ(family.GetInterpolator()->GetSpacing(), 0.2);
    EXPECT_EQ(family.GetInterpolator()->PointCount(), 128);
    for (double angle : {0.0, 0.3, 1.0, 2.5, 4.0}) {
        AEvaluatePosition at(1.5 * std::cos(angle), 1.5 * std::sin(angle));
        const double value = family.InterpolateAt(at);
        EXPECT_EQ(family.seen, &at);
        EXPECT_GT(value, 10.0) << angle;
        EXPECT_LT(value, 20.0) << angle;
    }
    // The shortest segment sets the spacing when it is the longest of the
    // three; a family of point contours samples just their vertices.
    ValuedFamily sparse;
    sparse.AddValued(new AContour(APolygon{{0, 0}, {3, 0}, {3, 1}}), 1);
    sparse.AddValued(new AContour(ARealPoint(1, 1)), 2);
    sparse.RebuildInterpolator();
    EXPECT_DOUBLE_EQ(sparse.GetInterpolator()->GetSpacing(), 1.0);
    // Three and one inner points on the segments, the line's last vertex, the
    // point.
    EXPECT_EQ(sparse.GetInterpolator()->PointCount(), 4 + 2 + 1 + 1);
    ValuedFamily points;
    for (int i = 0; i < 4; ++i) points.AddValued(new AContour(ARealPoint(i, i * i)), i);
    points.RebuildInterpolator();
    ASSERT_EQ(points.GetInterpolator()->PointCount(), 4);
    for (int i = 0; i < 4; ++i) {
        ARealPoint p;
        EXPECT_EQ(points.GetInterpolator()->GetPoint(p, i), ARealPoint(i, i * i));
    }
}

TEST(AContourFamilyTest, ALongContoursSourceIndicesStayItsOwn) {
    AContourFamily family;
    Add(family, APolygon{{-5, -5}});
    APolygon line(70001);
    for (int i = 0; i <= 70000; ++i) line.AppendVertex({i * 1e-3, std::sin(i * 1e-3)});
    AContour* contour = Add(family, line);
    Add(family, APolygon{{-6, -6}});
    family.RebuildInterpolator();
    const AInterpolate& interpolator = *family.GetInterpolator();
    ASSERT_EQ(interpolator.PointCount(), 70003);
    int last = 0;
    for (int i = 0; i < interpolator.PointCount(); ++i) {
        const std::int32_t source = interpolator.PointRecord(i).source;
        if (source >> 16 != contour->GetValueIndex()) continue;
        last = std::max(last, source & 0xffff);
    }
    EXPECT_EQ(last, 65535);
    EXPECT_EQ(AContourFamily::SourceIndex(1, 70000), 65536 + 65535);
    EXPECT_EQ(AContourFamily::SourceIndex(-1, 3) >> 16, -1);
}

}  // namespace
