// Domains a modeller meets, drawn at map coordinates, for the generators'
// validity table and for the benchmark beside gmsh: wavy catchment
// outlines of 1 000-2 000 vertices, islands 1-5 % of the element size from
// the outline, a well field with density regions, a meandering valley 50
// times longer than wide, an L with slits, notches and a keyhole, and
// crossing density contours.
//
// The geometry is drawn for a design size (the element size the gaps and
// notches are measured against); the densities follow the element size
// asked for, so one domain can be meshed at 1e4, 1e5 and 1e6 triangles.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "geometry/APolygon.h"
#include "geometry/ARealPoint.h"
#include "meshgen/AAMGInput.h"
#include "tests/meshgen/GeneratorInputsFixture.h"

namespace meshgentest {

// Map coordinates of the domains' lower-left region (a UTM-like frame).
constexpr double kMapX = 512000.0;
constexpr double kMapY = 4100000.0;

struct HardDomain {
    std::string name;
    std::vector<ARealPoint> outline;                 // closed: the last vertex repeats the first
    std::vector<std::vector<ARealPoint>> islands;    // closed
    std::vector<std::vector<ARealPoint>> slits;      // open
    std::vector<ARealPoint> wells;
    std::vector<double> wellSizes;
    std::vector<std::pair<std::vector<ARealPoint>, double>> densities;  // closed, with their sizes
    // Closed contours that carry a density and cross each other: only the
    // generator for crossing contours takes them.
    std::vector<std::pair<std::vector<ARealPoint>, double>> crossing;
    double size = 0.0;  // the outline's density

    // The density the domain asks for at a point: the finest of the
    // density contours that hold it, the outline's elsewhere.
    double DensityAt(const ARealPoint& p) const;
    double Area() const;
};

namespace harddomain {

constexpr double kPi = 3.14159265358979323846;

inline double Distance(const ARealPoint& a, const ARealPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

inline double SegmentDistance(const ARealPoint& p, const ARealPoint& a, const ARealPoint& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double l2 = dx * dx + dy * dy;
    const double t = l2 > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

inline bool Inside(const std::vector<ARealPoint>& ring, const ARealPoint& p) {
    bool inside = false;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
        const ARealPoint& a = ring[i];
        const ARealPoint& b = ring[i + 1];
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y)) inside = !inside;
    }
    return inside;
}

inline double RingArea(const std::vector<ARealPoint>& ring) {
    double twice = 0.0;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i) twice += ring[i].x * ring[i + 1].y - ring[i + 1].x * ring[i].y;
    return std::fabs(twice) / 2.0;
}

// Whether the segments a-b and c-d cross each other's insides.
inline bool SegmentsCross(const ARealPoint& a, const ARealPoint& b, const ARealPoint& c, const ARealPoint& d) {
    const auto side = [](const ARealPoint& p, const ARealPoint& q, const ARealPoint& r) {
        return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    };
    return side(a, b, c) * side(a, b, d) < 0.0 && side(c, d, a) * side(c, d, b) < 0.0;
}

// The smallest distance between two rings, 0 when they cross, with the
// nearest pair of points (a vertex of one and the nearest point of the
// other).  Ring b's segments far from ring a's box are passed over.
inline double RingGap(const std::vector<ARealPoint>& a, const std::vector<ARealPoint>& b, ARealPoint& onA,
                      ARealPoint& onB) {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const ARealPoint& p : a) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    // An upper bound first: the nearest vertex pair.
    double best = 1e300;
    for (const ARealPoint& p : b) {
        const double dx = std::max({x0 - p.x, 0.0, p.x - x1});
        const double dy = std::max({y0 - p.y, 0.0, p.y - y1});
        if (std::hypot(dx, dy) >= best) continue;
        for (const ARealPoint& q : a) best = std::min(best, Distance(p, q));
    }
    std::vector<std::size_t> near;
    for (std::size_t j = 0; j + 1 < b.size(); ++j) {
        const double sx0 = std::min(b[j].x, b[j + 1].x), sx1 = std::max(b[j].x, b[j + 1].x);
        const double sy0 = std::min(b[j].y, b[j + 1].y), sy1 = std::max(b[j].y, b[j + 1].y);
        const double dx = std::max({x0 - sx1, 0.0, sx0 - x1});
        const double dy = std::max({y0 - sy1, 0.0, sy0 - y1});
        if (std::hypot(dx, dy) <= best) near.push_back(j);
    }
    const auto consider = [&best, &onA, &onB](const ARealPoint& p, const ARealPoint& s0, const ARealPoint& s1,
                                              bool pOnA) {
        const double d = SegmentDistance(p, s0, s1);
        if (d > best) return;
        best = d;
        const double dx = s1.x - s0.x;
        const double dy = s1.y - s0.y;
        const double l2 = dx * dx + dy * dy;
        const double t = l2 > 0.0 ? std::clamp(((p.x - s0.x) * dx + (p.y - s0.y) * dy) / l2, 0.0, 1.0) : 0.0;
        const ARealPoint q{s0.x + t * dx, s0.y + t * dy};
        (pOnA ? onA : onB) = p;
        (pOnA ? onB : onA) = q;
    };
    for (const std::size_t j : near) {
        for (std::size_t i = 0; i + 1 < a.size(); ++i) {
            if (SegmentsCross(a[i], a[i + 1], b[j], b[j + 1])) return 0.0;
            consider(a[i], b[j], b[j + 1], true);
            consider(b[j], a[i], a[i + 1], false);
        }
    }
    return best;
}

// A star-shaped wavy ring about the centre: radius r(t) of the given
// harmonics (relative amplitude, frequency, phase), n vertices,
// counter-clockwise, closed.
inline std::vector<ARealPoint> WavyRing(double cx, double cy, double radius, int n,
                                        const std::vector<std::array<double, 3>>& harmonics) {
    std::vector<ARealPoint> ring;
    ring.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i < n; ++i) {
        const double t = 2.0 * kPi * i / n;
        double r = 1.0;
        for (const auto& [amplitude, frequency, phase] : harmonics) r += amplitude * std::sin(frequency * t + phase);
        ring.push_back({cx + radius * r * std::cos(t), cy + radius * r * std::sin(t)});
    }
    ring.push_back(ring.front());
    return ring;
}

inline std::vector<ARealPoint> Rectangle(double x, double y, double w, double h) {
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
}

// The catchment outline: a wavy ring of 1 600 vertices about 4 km across.
inline std::vector<ARealPoint> CatchmentOutline(int vertices = 1600) {
    return WavyRing(kMapX + 5000.0, kMapY + 5000.0, 4000.0, vertices,
                    {{0.18, 3.0, 0.4}, {0.07, 7.0, 1.3}, {0.025, 23.0, 2.1}, {0.008, 71.0, 0.0}, {0.002, 211.0, 0.7}});
}

// An island moved along the line from its nearest outline point until it
// lies `gap` from the outline.  A step that would make the two cross is
// taken back and halved.
inline std::vector<ARealPoint> IslandAt(const std::vector<ARealPoint>& outline, std::vector<ARealPoint> island,
                                        double gap) {
    double limit = 1e300;
    for (int step = 0; step < 400; ++step) {
        ARealPoint onIsland;
        ARealPoint onOutline;
        const double d = RingGap(island, outline, onIsland, onOutline);
        if (std::fabs(d - gap) < 1e-6 * gap) break;
        const double dx = onIsland.x - onOutline.x;
        const double dy = onIsland.y - onOutline.y;
        const double length = std::hypot(dx, dy);
        // Toward the outline when too far, away when too near.
        const double move = std::clamp(gap - d, -limit, limit);
        std::vector<ARealPoint> moved = island;
        for (ARealPoint& p : moved) {
            p.x += move * dx / length;
            p.y += move * dy / length;
        }
        ARealPoint a;
        ARealPoint b;
        if (RingGap(moved, outline, a, b) == 0.0) {
            limit = std::fabs(move) / 2.0;
            continue;
        }
        island = moved;
    }
    return island;
}

}  // namespace harddomain

inline double HardDomain::DensityAt(const ARealPoint& p) const {
    double d = size;
    for (const auto& [ring, value] : densities) {
        if (harddomain::Inside(ring, p)) d = std::min(d, value);
    }
    for (const auto& [ring, value] : crossing) {
        if (harddomain::Inside(ring, p)) d = std::min(d, value);
    }
    return d;
}

inline double HardDomain::Area() const {
    double area = harddomain::RingArea(outline);
    for (const auto& island : islands) area -= harddomain::RingArea(island);
    return area;
}

// The domains of the table.
enum class HardKind : int { Catchment, Islands, WellField, Valley, Slits, Crossing };
inline const char* HardName(HardKind kind) {
    switch (kind) {
        case HardKind::Catchment: return "Catchment";
        case HardKind::Islands: return "Islands";
        case HardKind::WellField: return "WellField";
        case HardKind::Valley: return "Valley";
        case HardKind::Slits: return "Slits";
        case HardKind::Crossing: return "Crossing";
    }
    return "?";
}
constexpr HardKind kHardKinds[] = {HardKind::Catchment, HardKind::Islands, HardKind::WellField,
                                   HardKind::Valley,    HardKind::Slits,   HardKind::Crossing};

// The domain of the kind meshed at the element size `size`, its geometry
// drawn for the design size (the gaps, notches and slits measured in it).
inline HardDomain MakeHardDomain(HardKind kind, double size, double design) {
    using namespace harddomain;
    HardDomain d;
    d.name = HardName(kind);
    d.size = size;
    switch (kind) {
        case HardKind::Catchment:
            d.outline = CatchmentOutline();
            break;
        case HardKind::Islands: {
            d.outline = CatchmentOutline();
            // Five islands, 1 to 5 % of the design size from the outline,
            // at angles where the outline bends in and out.
            const double angles[5] = {0.3, 1.55, 2.8, 4.05, 5.3};
            for (int k = 0; k < 5; ++k) {
                const double a = angles[k];
                const double radius = design * (2.0 + 0.5 * k);
                // Started well inside, where the outline's radius has room.
                const double reach = 4000.0 * 0.7 - 1.3 * radius;
                std::vector<ARealPoint> island =
                    WavyRing(kMapX + 5000.0 + reach * std::cos(a), kMapY + 5000.0 + reach * std::sin(a), radius,
                             48, {{0.2, 2.0, 0.3 * k}, {0.05, 5.0, 1.0}});
                d.islands.push_back(IslandAt(d.outline, island, 0.01 * (k + 1) * design));
            }
            break;
        }
        case HardKind::WellField: {
            d.outline = WavyRing(kMapX + 3000.0, kMapY + 2500.0, 2400.0, 1200,
                                 {{0.12, 2.0, 0.9}, {0.05, 9.0, 0.2}, {0.015, 31.0, 1.7}, {0.004, 97.0, 0.5}});
            // A field of 6 x 6 wells, one pair close together and one well
            // near the outline.
            for (int i = 0; i < 6; ++i) {
                for (int j = 0; j < 6; ++j) {
                    d.wells.push_back({kMapX + 2200.0 + 4.0 * design * i, kMapY + 1800.0 + 4.0 * design * j});
                    d.wellSizes.push_back(size / 5.0);
                }
            }
            d.wells.push_back({kMapX + 4200.0, kMapY + 3400.0});
            d.wells.push_back({kMapX + 4200.0 + 0.3 * design, kMapY + 3400.0});
            d.wellSizes.insert(d.wellSizes.end(), {size / 5.0, size / 5.0});
            {
                // Just inside the outline, 5 % of the design size from it.
                const ARealPoint on = d.outline[300];
                const ARealPoint next = d.outline[301];
                const double dx = next.x - on.x;
                const double dy = next.y - on.y;
                const double length = std::hypot(dx, dy);
                d.wells.push_back({on.x - 0.05 * design * dy / length, on.y + 0.05 * design * dx / length});
                d.wellSizes.push_back(size / 5.0);
            }
            // A finer zone around the field's corner and a coarser one.
            d.densities.emplace_back(Rectangle(kMapX + 1500.0, kMapY + 1200.0, 900.0, 700.0), size / 3.0);
            d.densities.emplace_back(
                WavyRing(kMapX + 4300.0, kMapY + 3600.0, 500.0, 90, {{0.1, 3.0, 0.0}}), size * 2.0);
            break;
        }
        case HardKind::Valley: {
            // A meandering valley 10 km long and about 200 m wide, walls of
            // 1 000 vertices each with a small wiggle.
            const int n = 1000;
            const double length = 10000.0;
            std::vector<ARealPoint> left;
            std::vector<ARealPoint> right;
            for (int i = 0; i <= n; ++i) {
                const double x = length * i / n;
                const double y = 300.0 * std::sin(2.0 * kPi * x / 2500.0) + 30.0 * std::sin(2.0 * kPi * x / 900.0);
                const double slope = 300.0 * 2.0 * kPi / 2500.0 * std::cos(2.0 * kPi * x / 2500.0) +
                                     30.0 * 2.0 * kPi / 900.0 * std::cos(2.0 * kPi * x / 900.0);
                const double norm = std::hypot(1.0, slope);
                const double half = 100.0 * (1.0 + 0.2 * std::sin(2.0 * kPi * x / 1800.0));
                const double wiggleL = 1.5 * std::sin(0.37 * i) + 0.8 * std::sin(1.3 * i);
                const double wiggleR = 1.5 * std::sin(0.41 * i + 1.0) + 0.8 * std::sin(1.1 * i);
                left.push_back({kMapX + x - (half + wiggleL) * slope / norm, kMapY + y + (half + wiggleL) / norm});
                right.push_back({kMapX + x + (half + wiggleR) * slope / norm, kMapY + y - (half + wiggleR) / norm});
            }
            d.outline = right;
            d.outline.insert(d.outline.end(), left.rbegin(), left.rend());
            d.outline.push_back(d.outline.front());
            break;
        }
        case HardKind::Slits: {
            // An L of 3 km with two notches, a keyhole and three slits.
            const double a = 3000.0;
            const double notch = 0.25 * design;
            const double channel = 0.4 * design;
            const double x0 = kMapX;
            const double y0 = kMapY;
            std::vector<ARealPoint>& o = d.outline;
            o.push_back({x0, y0});
            // Bottom side with two notches 300 m deep.
            for (const double at : {700.0, 1900.0}) {
                o.push_back({x0 + at, y0});
                o.push_back({x0 + at, y0 + 300.0});
                o.push_back({x0 + at + notch, y0 + 300.0});
                o.push_back({x0 + at + notch, y0});
            }
            o.push_back({x0 + a, y0});
            o.push_back({x0 + a, y0 + 0.4 * a});
            // The inner wall with a keyhole: a channel to a round chamber.
            const double ky = y0 + 0.4 * a;
            const double kx = x0 + 2200.0;
            o.push_back({kx + channel / 2.0, ky});
            o.push_back({kx + channel / 2.0, ky + 200.0});
            const double r = 120.0;
            const double cy = ky + 200.0 + std::sqrt(r * r - channel * channel / 4.0);
            const double start = std::atan2(ky + 200.0 - cy, channel / 2.0);
            for (int i = 1; i < 64; ++i) {
                const double t = start + (2.0 * kPi - 2.0 * (start + kPi / 2.0)) * i / 64.0;
                o.push_back({kx + r * std::cos(t), cy + r * std::sin(t)});
            }
            o.push_back({kx - channel / 2.0, ky + 200.0});
            o.push_back({kx - channel / 2.0, ky});
            o.push_back({x0 + 0.4 * a, ky});
            o.push_back({x0 + 0.4 * a, y0 + a});
            o.push_back({x0, y0 + a});
            o.push_back({x0, y0});
            // A slit ending 1.5 % of the design size short of the inner wall,
            // a zigzag, and one from near the notch.
            d.slits.push_back({{x0 + 300.0, y0 + 2100.0}, {x0 + 0.4 * a - 0.015 * design, y0 + 2100.0}});
            d.slits.push_back({{x0 + 200.0, y0 + 600.0},
                               {x0 + 450.0, y0 + 900.0},
                               {x0 + 300.0, y0 + 1200.0},
                               {x0 + 600.0, y0 + 1500.0}});
            d.slits.push_back({{x0 + 1200.0, y0 + 450.0}, {x0 + 2600.0, y0 + 700.0}, {x0 + 2800.0, y0 + 1000.0}});
            break;
        }
        case HardKind::Crossing: {
            d.outline = CatchmentOutline(1200);
            d.crossing.emplace_back(WavyRing(kMapX + 4200.0, kMapY + 4700.0, 1500.0, 160, {{0.1, 3.0, 0.5}}),
                                    size * 0.6);
            d.crossing.emplace_back(
                std::vector<ARealPoint>{{kMapX + 3800.0, kMapY + 3000.0},
                                        {kMapX + 7600.0, kMapY + 3900.0},
                                        {kMapX + 6900.0, kMapY + 7200.0},
                                        {kMapX + 4400.0, kMapY + 6100.0},
                                        {kMapX + 3800.0, kMapY + 3000.0}},
                size * 0.4);
            d.wells = {{kMapX + 5000.0, kMapY + 4600.0}, {kMapX + 2600.0, kMapY + 6500.0}};
            d.wellSizes = {size / 5.0, size / 5.0};
            break;
        }
    }
    return d;
}

// A finely digitised outline: the catchment's wavy ring drawn again with a
// vertex every `spacing` metres along it (20 000 vertices 1.1 m apart, a
// ring about 3.5 km across), each moved across the line by a noise of up
// to `noise` metres, as a hand or a receiver that digitises an outline
// leaves it.  The noise is the same on every run.
inline std::vector<ARealPoint> NoisyOutline(int vertices = 20000, double spacing = 1.1, double noise = 0.25) {
    using namespace harddomain;
    // The ring fine enough that its chords follow the curve.
    const std::vector<ARealPoint> fine =
        WavyRing(kMapX + 5000.0, kMapY + 5000.0, 1.0, 64 * vertices,
                 {{0.18, 3.0, 0.4}, {0.07, 7.0, 1.3}, {0.025, 23.0, 2.1}, {0.008, 71.0, 0.0}});
    double length = 0.0;
    for (std::size_t i = 0; i + 1 < fine.size(); ++i) length += Distance(fine[i], fine[i + 1]);
    // The radius for which the ring is as long as the vertices' steps.
    const double scale = vertices * spacing / length;
    const ARealPoint centre{kMapX + 5000.0, kMapY + 5000.0};
    const auto scaled = [&](const ARealPoint& p) {
        return ARealPoint{centre.x + (p.x - centre.x) * scale, centre.y + (p.y - centre.y) * scale};
    };
    std::vector<ARealPoint> ring;
    ring.reserve(static_cast<std::size_t>(vertices) + 1);
    std::uint32_t state = 2463534242u;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 4294967296.0;
    };
    double along = 0.0;
    double target = 0.0;
    for (std::size_t i = 0; i + 1 < fine.size() && static_cast<int>(ring.size()) < vertices; ++i) {
        const ARealPoint a = scaled(fine[i]);
        const ARealPoint b = scaled(fine[i + 1]);
        const double step = Distance(a, b);
        while (target <= along + step && static_cast<int>(ring.size()) < vertices) {
            const double t = (target - along) / step;
            const double nx = -(b.y - a.y) / step;
            const double ny = (b.x - a.x) / step;
            const double offset = noise * (2.0 * next() - 1.0);
            ring.push_back({a.x + t * (b.x - a.x) + offset * nx, a.y + t * (b.y - a.y) + offset * ny});
            target += spacing;
        }
        along += step;
    }
    ring.push_back(ring.front());
    return ring;
}

// The finely digitised outline at the density, nothing else in it.
inline HardDomain NoisyOutlineDomain(double density, int vertices = 20000) {
    HardDomain d;
    d.name = "NoisyOutline";
    d.size = density;
    d.outline = NoisyOutline(vertices);
    return d;
}

// The number of triangles the density asks for over the domain: the
// generator's own estimate of a cell's elements, h^2 / (0.433 s^2), times
// 0.85.
inline double TrianglesForDensity(const HardDomain& d, double density) {
    return 0.85 * d.Area() / (0.433 * density * density);
}

// The element size that gives about n triangles over the domain of the
// kind at its outline density (the generator's own estimate of a cell's
// elements, h^2 / (0.433 s^2), times 0.85).
inline double SizeForTriangles(HardKind kind, double n) {
    // The islands, a small share of the area, are left out.
    const HardDomain d = MakeHardDomain(kind == HardKind::Islands ? HardKind::Catchment : kind, 1.0, 1.0);
    return std::sqrt(0.85 * d.Area() / (0.433 * n));
}

// The command's lists for the domain: the outline, islands, slits and
// crossing contours as geometry; the outline's and the other contours'
// densities; the wells.  The contours the lists point at are owned here.
struct HardLists {
    explicit HardLists(const HardDomain& d) {
        const auto polygon = [](const std::vector<ARealPoint>& points) {
            APolygon p;
            for (const ARealPoint& v : points) p.AppendVertex(v);
            return p;
        };
        in.Geometry(polygon(d.outline));
        for (const auto& island : d.islands) in.Geometry(polygon(island));
        for (const auto& slit : d.slits) in.Geometry(polygon(slit));
        for (const auto& contour : d.crossing) in.Geometry(polygon(contour.first));
        in.density.InsertAt(in.geometry[0]);
        in.densityValues.InsertAt(d.size);
        // The crossing contours carry their densities themselves, as the
        // domain layer's contours do.
        for (std::size_t i = 0; i < d.crossing.size(); ++i) {
            in.density.InsertAt(in.geometry[in.geometry.Count() - static_cast<int>(d.crossing.size() - i)]);
            in.densityValues.InsertAt(d.crossing[i].second);
        }
        for (const auto& [ring, value] : d.densities) in.Density(polygon(ring), value);
        for (std::size_t i = 0; i < d.wells.size(); ++i) in.Well(d.wells[i].x, d.wells[i].y, d.wellSizes[i]);
    }
    AAMGInput Input(AMeshLayer* layer, APreferences* prefs) {
        AAMGInput input = in.s.input;
        input.meshLayer = layer;
        input.prefs = prefs;
        input.domainName = "hard";
        input.toLocal = &in.identity;
        input.toReal = &in.identity;
        return input;
    }
    GeneratorInputs in;
};

// A 2 000 x 1 200 m rectangle with a spike of the given angle, 40 m wide
// at its foot, out of its right side; each side of the spike digitised in
// steps of about `step` metres; the outline's density `size`.
inline HardDomain SpikeDomain(double degrees, double step, double size) {
    HardDomain d;
    d.name = "Spike";
    d.size = size;
    const double half = 20.0;
    const double length = half / std::tan(degrees * harddomain::kPi / 360.0);
    const int steps = static_cast<int>(std::lround(length / step));
    d.outline = {{0.0, 0.0}, {2000.0, 0.0}};
    for (int i = 0; i <= steps; ++i) d.outline.push_back({2000.0 + length * i / steps, 580.0 + half * i / steps});
    for (int i = steps - 1; i >= 0; --i) d.outline.push_back({2000.0 + length * i / steps, 620.0 - half * i / steps});
    d.outline.push_back({2000.0, 1200.0});
    d.outline.push_back({0.0, 1200.0});
    d.outline.push_back(d.outline.front());
    return d;
}

}  // namespace meshgentest
