// The family's lookups go through an index of the contours by their bounds;
// they must answer exactly as a walk over every contour does: the same
// contour, the same kind, the same edge and position, the same ties.  The
// walks below are that reference.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "geometry/AContourBoundsIndex.h"
#include "geometry/AContourFamily.h"
#include "geometry/Predicates.h"

namespace {

// Builds families of contours, asks each lookup both of the family and of a plain loop, and
// compares the contour, kind, edge and position that come back. A family is filled first and its
// hierarchy checked, because the loops rely on parents standing before their children; then a set
// of probe points goes through ExpectSameAsWalk. The last two tests use fewer points and look at
// changes to a family and at huge coordinates. Box repeats its first corner, which is what closes
// the ring.
APolygon Box(double x0, double y0, double x1, double y1) {
    return APolygon{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

// The innermost contour holding p by a walk over every member, else (unless
// insideOnly) the nearest top-level contour.
AContour* WalkContourAt(const AContourFamily& family, const ARealPoint& p, bool insideOnly, int* edge,
                        double* position) {
    AContour* r = nullptr;
    for (int i = 0; i < family.ContourCount(); ++i) {
        AContour* c = family.GetContour(i);
        // One pass is enough to descend, since children come after their parent. In the nested
        // rings, (4.5, 4.5) takes the 0..10 ring, then 2..8, 3..7 and 4..5. Once a contour is
        // taken its later siblings no longer match, so the first of several that hold the point
        // wins.
        if (c->GetParent() != r) continue;
        if (c->IsPoint()) {
            ARealPoint v;
            c->GetVertex(v, 0);
            // The tolerance is a square around the vertex, tested per axis with a strict
            // comparison, not a radius.
            if (std::fabs(p.x - v.x) < geo::kAbsoluteTolerance && std::fabs(p.y - v.y) < geo::kAbsoluteTolerance) {
                r = c;
            }
        } else if (c->ClassifyPoint(p, edge, position) != AContour::kPointOutside) {
            r = c;
        }
    }
    if (r != nullptr || insideOnly) return r;
    double best = 0.0;
    for (int i = 0; i < family.ContourCount(); ++i) {
        AContour* c = family.GetContour(i);
        // Points are no candidates for the nearest contour, so a family of points alone yields
        // null here.
        if (c->GetParent() != nullptr || c->IsPoint()) continue;
        const double d = c->SquaredDistance(p, false, 0.0);
        // The first candidate is taken whatever its distance, even NaN; after that the strict
        // comparison leaves a tie with the earlier member.
        if (r == nullptr || d < best) {
            r = c;
            best = d;
        }
    }
    return r;
}

int KindOf(const AContour* c) {
    if (c->IsPoint()) return AContourFamily::kPointContour;
    return c->IsClosed() ? AContourFamily::kClosedContour : AContourFamily::kOpenContour;
}

// FindContour by a walk over every member.
AContour* WalkFindContour(const AContourFamily& family, const ARealPoint& p, double tx, double ty, int* kind,
                          int* edge, double* position) {
    AContour* r = nullptr;
    // The sign of tx picks the mode: negative asks for the containing or else nearest contour,
    // zero for the containing one only, positive for a search within the tolerance. Unequal
    // positive tolerances measure with ScaledDistance.
    const bool scaled = tx > 0.0 && tx != ty;
    if (tx < 0.0) {
        r = WalkContourAt(family, p, false, edge, position);
    } else if (tx == 0.0) {
        r = WalkContourAt(family, p, true, edge, position);
    }
    // The shortcut applies only if the caller wants an edge or position. Otherwise the loop below
    // still runs with r set; at zero tolerance it cannot replace r, because no absolute distance
    // is below 0.
    if (!scaled && r != nullptr && (edge != nullptr || position != nullptr)) {
        if (kind != nullptr) *kind = KindOf(r);
        return r;
    }
    const ARealPoint scale(tx, ty);
    AContour* f = nullptr;
    double best = tx;
    auto take = [&](int e, double t) {
        if (edge != nullptr) *edge = e;
        if (position != nullptr) *position = t;
    };
    for (int i = 0; i < family.ContourCount(); ++i) {
        AContour* c = family.GetContour(i);
        int e = 0;
        double t = 0.0;
        const double d = scaled ? c->ScaledDistance(p, scale, true, 0.0, &e, &t) : c->Distance(p, true, &e, &t);
        if (c->IsPoint()) {
            ARealPoint v;
            c->GetVertex(v, 0);
            // A point within the tolerance box replaces an earlier hit even if that was nearer,
            // and resets best to its own distance. With a ring at 0.1 and then a point at 0.3, the
            // point wins. It leaves edge and position as they were.
            if (std::fabs(p.x - v.x) < tx && std::fabs(p.y - v.y) < ty) {
                r = c;
                f = c;
                best = d;
            }
        } else if (std::fabs(d) < best || best < 0.0) {
            best = std::fabs(d);
            r = c;
            take(e, t);
        }
        // While nothing is within the tolerance, f tracks a contour with p inside or on it
        // (distance at most 0), moving inward when the next one starts inside the current f. A
        // later hit in r takes precedence.
        if (r == nullptr && d <= 0.0 && (f == nullptr || c->FirstVertexRelation(*f) == AContour::kInside)) {
            f = c;
            take(e, t);
        }
    }
    if (kind != nullptr) {
        *kind = r != nullptr ? KindOf(r) : f != nullptr ? AContourFamily::kEnclosing : AContourFamily::kNothing;
    }
    return r != nullptr ? r : f;
}

struct Family {
    std::string name;
    std::function<void(AContourFamily&)> fill;
    std::int32_t allowIntersection = 0;
};

// Passing true makes the family nest the contour as it is added, so no separate hierarchy update
// is needed.
void AddPolygon(AContourFamily& family, const APolygon& polygon) { family.AddContour(new AContour(polygon), true); }
void AddPoint(AContourFamily& family, double x, double y) {
    family.AddContour(new AContour(ARealPoint(x, y)), true);
}

// Positions on a lattice that meets every corner and edge of the families
// (integers and halves), just off the edges, and far away.
std::vector<ARealPoint> Probes(double x0, double y0, double x1, double y1) {
    std::vector<ARealPoint> probes;
    // Steps of 0.5 are exact in binary, so the lattice meets integer corners and edges without
    // rounding.
    for (double x = x0 - 2; x <= x1 + 2; x += 0.5) {
        for (double y = y0 - 2; y <= y1 + 2; y += 0.5) {
            probes.emplace_back(x, y);
            // Within and beyond the tolerances of the point tests.
            if (std::fmod(x, 1.0) == 0.0) probes.emplace_back(x + 9e-7, y - 1e-7);
            if (std::fmod(y, 1.0) == 0.0) probes.emplace_back(x - 1e-4, y + 1.1e-6);
        }
    }
    for (const ARealPoint& far : {ARealPoint(x0 - 1000, y0), ARealPoint(x1 + 1e6, y1 + 1e6), ARealPoint(x0, y1 + 77)}) {
        probes.push_back(far);
    }
    // Ordered comparisons with NaN are false, so a lookup that sorts or prunes by bounds could
    // easily part from the walk here.
    probes.emplace_back(std::numeric_limits<double>::quiet_NaN(), y0);
    probes.emplace_back(std::numeric_limits<double>::infinity(), y0);
    return probes;
}

void ExpectSameAsWalk(AContourFamily& family, const std::vector<ARealPoint>& probes, const std::string& name) {
    // In turn: nearest, containing, one plain distance, and two scaled searches, one longer in y
    // and one longer in x.
    const double tolerances[][2] = {{-1, -1}, {0, 0}, {0.3, 0.3}, {0.4, 1.5}, {2, 0.25}};
    int differences = 0;
    for (const ARealPoint& p : probes) {
        // Stops a broken lookup from flooding the output; the probe at hand is still finished
        // before the count is looked at.
        if (differences > 5) break;
        for (const bool insideOnly : {true, false}) {
            // Both sides start from the same odd values, so an out written by only one of them
            // shows as a difference.
            int e1 = -7, e2 = -7;
            double t1 = -7, t2 = -7;
            AContour* walked = WalkContourAt(family, p, insideOnly, &e1, &t1);
            AContour* found = family.ContourAt(p, insideOnly, &e2, &t2);
            // NaN is unequal to itself, so two NaN positions have to be accepted explicitly.
            const bool same = walked == found && e1 == e2 && (t1 == t2 || (std::isnan(t1) && std::isnan(t2)));
            EXPECT_TRUE(same) << name << ": ContourAt(" << p.x << ", " << p.y << ", " << insideOnly << ")";
            differences += same ? 0 : 1;
            // Without the outs the walk takes the same road.
            EXPECT_EQ(WalkContourAt(family, p, insideOnly, nullptr, nullptr), family.ContourAt(p, insideOnly))
                << name << ": ContourAt(" << p.x << ", " << p.y << ")";
        }
        for (const auto& t : tolerances) {
            int k1 = -7, k2 = -7, e1 = -7, e2 = -7;
            double t1 = -7, t2 = -7;
            AContour* walked = WalkFindContour(family, p, t[0], t[1], &k1, &e1, &t1);
            AContour* found = family.FindContour(p, t[0], t[1], &k2, &e2, &t2);
            const bool same = walked == found && k1 == k2 && e1 == e2 && (t1 == t2 || (std::isnan(t1) && std::isnan(t2)));
            EXPECT_TRUE(same) << name << ": FindContour(" << p.x << ", " << p.y << ", " << t[0] << ", " << t[1] << ")";
            differences += same ? 0 : 1;
        }
    }
}

TEST(AContourFamilyIndexTest, LookupsAnswerAsTheWalkOverEveryContour) {
    const std::vector<Family> families = {
        {"nested rings, holes and an island in a hole",
         [](AContourFamily& f) {
             AddPolygon(f, Box(0, 0, 10, 10));
             AddPolygon(f, Box(2, 2, 8, 8));
             AddPolygon(f, Box(3, 3, 7, 7));
             AddPolygon(f, Box(4, 4, 5, 5));
             AddPolygon(f, Box(5.5, 5.5, 6.5, 6.5));
             AddPolygon(f, Box(12, 0, 14, 10));
         }},
        {"touching rings: a shared edge, a shared corner, a ring touching its parent inside",
         [](AContourFamily& f) {
             // A probe such as (5, 4) lies on the edge shared by the first two squares, so the
             // order of the members decides.
             AddPolygon(f, Box(0, 0, 5, 5));
             AddPolygon(f, Box(5, 0, 10, 5));
             AddPolygon(f, Box(10, 5, 12, 7));
             AddPolygon(f, Box(0, 0, 2, 2));
             AddPolygon(f, Box(5, 1, 7, 3));
         }},
        {"point contours: inside rings, on an edge, at a corner, two at one place",
         [](AContourFamily& f) {
             AddPolygon(f, Box(0, 0, 6, 6));
             AddPoint(f, 3, 3);
             AddPoint(f, 6, 2);
             AddPoint(f, 0, 0);
             AddPoint(f, 8, 8);
             AddPoint(f, 8, 8);
             // Only 5e-7 from the two points at (8, 8), so a probe there meets all three.
             // ContourAt keeps the first in member order, while FindContour with a positive
             // tolerance ends on the last.
             AddPoint(f, 8.0000005, 8);
         }},
        {"open lines: across nothing, inside a ring, along an edge, a single segment",
         [](AContourFamily& f) {
             AddPolygon(f, Box(0, 0, 6, 6));
             AddPolygon(f, APolygon{{1, 1}, {3, 2}, {4, 4}});
             AddPolygon(f, APolygon{{8, 0}, {8, 6}, {10, 6}});
             AddPolygon(f, APolygon{{6, 7}, {0, 7}});
             AddPolygon(f, APolygon{{-1, -1}, {-1, 8}});
         }},
        {"ties: equal rings, rings equally far from a point between them",
         [](AContourFamily& f) {
             AddPolygon(f, Box(0, 0, 4, 4));
             AddPolygon(f, Box(0, 0, 4, 4));
             // From (5, 2) this ring and the 0..4 rings are both 1 away; the earlier member must
             // win in the index too.
             AddPolygon(f, Box(6, 0, 10, 4));
             AddPolygon(f, Box(0, 6, 4, 10));
             AddPolygon(f, Box(6, 6, 10, 10));
             AddPoint(f, 5, 5);
         }},
        {"crossing contours allowed: ascending areas, no parents",
         [](AContourFamily& f) {
             // Without parents, the descent stops at the first contour that holds the point. At
             // (3.5, 3.5) that is the 2..4 square, the smallest of the four rings.
             AddPolygon(f, Box(0, 0, 6, 6));
             AddPolygon(f, Box(3, 3, 9, 9));
             AddPolygon(f, Box(2, 2, 4, 4));
             AddPolygon(f, Box(0, 0, 6, 6));
             AddPoint(f, 3, 3);
         },
         1},
    };
    for (const Family& spec : families) {
        AContourFamily family(spec.allowIntersection);
        spec.fill(family);
        // The walk is a valid reference only with parents ahead of their children, so a bad
        // hierarchy ends the test here.
        ASSERT_TRUE(family.CheckHierarchy()) << spec.name;
        ExpectSameAsWalk(family, Probes(0, 0, 14, 10), spec.name);
    }
}

// Many contours at map coordinates, nested and scattered, some points, some
// lines: random positions, and every contour's own vertices.
TEST(AContourFamilyIndexTest, ManyContoursAtMapCoordinatesAnswerAsTheWalk) {
    AContourFamily family;
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double x0 = 512000.0, y0 = 5712000.0;
    for (int i = 0; i < 30; ++i) {
        for (int j = 0; j < 30; ++j) {
            const double x = x0 + 100.0 * i + 20.0 * unit(random), y = y0 + 100.0 * j + 20.0 * unit(random);
            // The kinds repeat every six columns. A line (4) reaches up to 170 from its cell's
            // corner, but the next column in that row has kind 5 and stays empty, so lines and
            // rings do not cross. For j = 0, i = 4 gives 124 % 6 = 4 and i = 5 gives 155 % 6 = 5.
            const int kind = (i * 31 + j * 17) % 6;
            if (kind < 3) AddPolygon(family, Box(x, y, x + 60, y + 60));
            if (kind == 0) AddPolygon(family, Box(x + 10, y + 10, x + 30, y + 30));
            if (kind == 3) AddPoint(family, x + 5, y + 5);
            if (kind == 4) AddPolygon(family, APolygon{{x, y}, {x + 150, y + 40}, {x + 70, y + 90}});
        }
    }
    // One outline round them all, added last.
    AddPolygon(family, Box(x0 - 50, y0 - 50, x0 + 3100, y0 + 3100));
    ASSERT_TRUE(family.CheckHierarchy());
    std::vector<ARealPoint> probes;
    // The range runs from 200 below the origin to 3300 above it, past the outline on each side, so
    // some probes can fall outside all contours.
    for (int i = 0; i < 250; ++i) probes.emplace_back(x0 - 200 + 3500 * unit(random), y0 - 200 + 3500 * unit(random));
    // Takes the first vertex of every 23rd member, a place exactly on a contour, where rounding at
    // these coordinates matters most.
    for (int i = 0; i < family.ContourCount(); i += 23) {
        ARealPoint v;
        family.GetContour(i)->GetVertex(v, 0);
        probes.push_back(v);
    }
    ExpectSameAsWalk(family, probes, "map");
}

// A change of the contours reaches the lookups.
TEST(AContourFamilyIndexTest, LookupsFollowTheChangesOfTheFamily) {
    AContourFamily family;
    auto* a = new AContour(Box(0, 0, 10, 10));
    family.AddContour(a, true);
    EXPECT_EQ(family.ContourAt({5, 5}, true), a);
    auto* b = new AContour(Box(2, 2, 8, 8));
    family.AddContour(b, true);
    EXPECT_EQ(family.ContourAt({5, 5}, true), b);
    EXPECT_EQ(family.PositionOf(b), 1);
    b->SetPolygon(Box(20, 20, 30, 30));
    // SetPolygon acts on the contour alone; the family has to be told before lookups are asked
    // again, or they could answer from the old bounds.
    family.ContourChanged(b);
    EXPECT_EQ(family.ContourAt({5, 5}, true), a);
    EXPECT_EQ(family.ContourAt({25, 25}, true), b);
    family.RemoveContour(b, true);
    EXPECT_EQ(family.ContourAt({25, 25}, true), nullptr);
    EXPECT_EQ(family.PositionOf(b), -1);
    // Removal takes b out of the family but does not destroy it, so it falls to the caller to
    // delete it.
    delete b;
}

TEST(AContourFamilyIndexTest, ContoursSpanningMostOfTheDoublesStillAnswerAsTheWalk) {
    // Their grown bounds overflow to infinity: every lookup must still be
    // that of the walk, and building the index must not ask for more cells
    // than there are.
    AContourFamily family;
    auto* square = new AContour(Box(40, 40, 41, 41));
    family.AddContour(square, true);
    auto* far = new AContour(APolygon{{13, 13}, {1e308, -1e308}});
    family.AddContour(far, true);
    // The width is 1e308 - (-1e308) = 2e308, above the largest double of about 1.8e308, so it
    // becomes infinite.
    auto* wide = new AContour(Box(-1e308, -1e308, 1e308, 1e308));
    family.AddContour(wide, true);
    for (const ARealPoint p : {ARealPoint(40.5, 40.5), ARealPoint(0, 0), ARealPoint(-1e307, 5e307)}) {
        int edge = -1;
        double position = 0.0;
        // Only the contour is compared here; the walk's edge and position are not checked.
        EXPECT_EQ(family.ContourAt(p, true), WalkContourAt(family, p, true, &edge, &position)) << p.x << " " << p.y;
    }
    // The wide ring holds the others, however far its edges lie: its
    // children follow it.
    EXPECT_EQ(square->GetParent(), wide);
    EXPECT_EQ(far->GetParent(), wide);
    EXPECT_EQ(family.PositionOf(wide), 0);
    // With wide at 0 and far at 2, the square stands between them at 1.
    EXPECT_EQ(family.PositionOf(far), 2);
}

}  // namespace
