#include "geometry/TriangleNeighbourhood.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstddef>

namespace {

bool Valid(std::int32_t n, const std::int32_t* corners) {
    for (int k = 0; k < 3; ++k) {
        if (corners[k] < 1 || corners[k] > n) return false;
    }
    return true;
}

// The triangles around each node (from 0): those of node i are
// list[start[i]] .. list[start[i + 1] - 1], as numbers from 0.
ANodeNeighbours TrianglesAroundNodes(std::int32_t n, std::int32_t nt, const std::int32_t ipt[]) {
    ANodeNeighbours around;
    around.start.assign(static_cast<std::size_t>(n) + 1, 0);
    for (std::int32_t t = 0; t < nt; ++t) {
        const std::int32_t* c = ipt + 3 * static_cast<std::ptrdiff_t>(t);
        if (!Valid(n, c)) continue;
        for (int k = 0; k < 3; ++k) ++around.start[static_cast<std::size_t>(c[k])];
    }
    for (std::size_t i = 1; i < around.start.size(); ++i) around.start[i] += around.start[i - 1];
    around.list.resize(static_cast<std::size_t>(around.start.back()));
    std::vector<std::int32_t> fill(around.start.begin(), around.start.end() - 1);
    for (std::int32_t t = 0; t < nt; ++t) {
        const std::int32_t* c = ipt + 3 * static_cast<std::ptrdiff_t>(t);
        if (!Valid(n, c)) continue;
        for (int k = 0; k < 3; ++k) around.list[static_cast<std::size_t>(fill[static_cast<std::size_t>(c[k] - 1)]++)] = t;
    }
    return around;
}

// The triangle across side k (opposite corner k + 1, k = 0..2) of triangle
// t, or -1.
std::int32_t Across(const ANodeNeighbours& around, const std::int32_t ipt[], std::int32_t t, int k) {
    const std::int32_t* c = ipt + 3 * static_cast<std::ptrdiff_t>(t);
    const std::int32_t a = c[(k + 1) % 3];
    const std::int32_t b = c[(k + 2) % 3];
    for (std::int32_t p = around.start[static_cast<std::size_t>(a - 1)]; p < around.start[static_cast<std::size_t>(a)];
         ++p) {
        const std::int32_t other = around.list[static_cast<std::size_t>(p)];
        if (other == t) continue;
        const std::int32_t* d = ipt + 3 * static_cast<std::ptrdiff_t>(other);
        if (d[0] == b || d[1] == b || d[2] == b) return other;
    }
    return -1;
}

}  // namespace

ANodeNeighbours FindNodeNeighbours(std::int32_t n, std::int32_t nt, const std::int32_t ipt[]) {
    const ANodeNeighbours around = TrianglesAroundNodes(n, nt, ipt);
    ANodeNeighbours neighbours;
    neighbours.start.assign(static_cast<std::size_t>(n) + 1, 0);
    std::vector<std::int32_t> mine;
    for (std::int32_t i = 0; i < n; ++i) {
        mine.clear();
        for (std::int32_t p = around.start[static_cast<std::size_t>(i)]; p < around.start[static_cast<std::size_t>(i) + 1];
             ++p) {
            const std::int32_t* c = ipt + 3 * static_cast<std::ptrdiff_t>(around.list[static_cast<std::size_t>(p)]);
            for (int k = 0; k < 3; ++k) {
                if (c[k] - 1 != i) mine.push_back(c[k] - 1);
            }
        }
        std::sort(mine.begin(), mine.end());
        mine.erase(std::unique(mine.begin(), mine.end()), mine.end());
        neighbours.list.insert(neighbours.list.end(), mine.begin(), mine.end());
        neighbours.start[static_cast<std::size_t>(i) + 1] = static_cast<std::int32_t>(neighbours.list.size());
    }
    return neighbours;
}

std::vector<std::uint8_t> FindHullSides(std::int32_t n, std::int32_t nt, const std::int32_t ipt[],
                                        std::vector<char>* onHull) {
    const ANodeNeighbours around = TrianglesAroundNodes(n, nt, ipt);
    std::vector<std::uint8_t> marks(static_cast<std::size_t>(std::max(nt, 0)), 0);
    if (onHull != nullptr) onHull->assign(static_cast<std::size_t>(std::max(n, 0)), 0);
    for (std::int32_t t = 0; t < nt; ++t) {
        const std::int32_t* c = ipt + 3 * static_cast<std::ptrdiff_t>(t);
        if (!Valid(n, c)) continue;
        for (int k = 0; k < 3; ++k) {
            if (Across(around, ipt, t, k) >= 0) continue;
            marks[static_cast<std::size_t>(t)] |= HullSideBit(k + 1);
            if (onHull != nullptr) {
                (*onHull)[static_cast<std::size_t>(c[(k + 1) % 3] - 1)] = 1;
                (*onHull)[static_cast<std::size_t>(c[(k + 2) % 3] - 1)] = 1;
            }
        }
    }
    return marks;
}

namespace {

// Shares of the longest side and of the coordinates' size below which a
// triangle's smallest height counts as none.
constexpr double kFlatShareOfSide = 1e-9;
constexpr double kFlatShareOfPlace = 1e-12;

bool IsFlat(const double* x, const double* y, const std::int32_t* c) {
    const double ax = x[c[0] - 1], ay = y[c[0] - 1];
    const double bx = x[c[1] - 1] - ax, by = y[c[1] - 1] - ay;
    const double dx = x[c[2] - 1] - ax, dy = y[c[2] - 1] - ay;
    const double twiceArea = std::abs(bx * dy - by * dx);
    const double longest = std::sqrt(std::max({bx * bx + by * by, dx * dx + dy * dy,
                                               (dx - bx) * (dx - bx) + (dy - by) * (dy - by)}));
    if (!(longest > 0)) return true;
    const double height = twiceArea / longest;
    const double size = std::abs(ax) + std::abs(ay);
    return !(height > kFlatShareOfSide * longest + kFlatShareOfPlace * size);
}

}  // namespace

std::int32_t DropFlatTrianglesAtTheHull(std::int32_t n, const double x[], const double y[], std::int32_t nt,
                                        std::int32_t ipt[]) {
    if (nt <= 0) return std::max(nt, 0);
    const std::vector<std::uint8_t> hull = FindHullSides(n, nt, ipt);
    const ANodeNeighbours around = TrianglesAroundNodes(n, nt, ipt);
    std::vector<char> flat(static_cast<std::size_t>(nt), 0);
    std::vector<char> dropped(static_cast<std::size_t>(nt), 0);
    std::vector<std::int32_t> reached;
    for (std::int32_t t = 0; t < nt; ++t) {
        const std::int32_t* c = ipt + 3 * static_cast<std::ptrdiff_t>(t);
        if (!Valid(n, c) || !IsFlat(x, y, c)) continue;
        flat[static_cast<std::size_t>(t)] = 1;
        if (hull[static_cast<std::size_t>(t)] != 0) {
            dropped[static_cast<std::size_t>(t)] = 1;
            reached.push_back(t);
        }
    }
    // Through the sides of dropped triangles to flat ones beyond.
    while (!reached.empty()) {
        const std::int32_t t = reached.back();
        reached.pop_back();
        const std::int32_t* c = ipt + 3 * static_cast<std::ptrdiff_t>(t);
        for (int k = 0; k < 3; ++k) {
            const std::int32_t a = c[(k + 1) % 3];
            const std::int32_t b = c[(k + 2) % 3];
            for (std::int32_t p = around.start[static_cast<std::size_t>(a - 1)];
                 p < around.start[static_cast<std::size_t>(a)]; ++p) {
                const std::int32_t other = around.list[static_cast<std::size_t>(p)];
                if (flat[static_cast<std::size_t>(other)] == 0 || dropped[static_cast<std::size_t>(other)] != 0) continue;
                const std::int32_t* d = ipt + 3 * static_cast<std::ptrdiff_t>(other);
                if (d[0] != b && d[1] != b && d[2] != b) continue;
                dropped[static_cast<std::size_t>(other)] = 1;
                reached.push_back(other);
            }
        }
    }
    std::int32_t kept = 0;
    for (std::int32_t t = 0; t < nt; ++t) {
        if (dropped[static_cast<std::size_t>(t)] != 0) continue;
        if (kept != t) std::copy(ipt + 3 * static_cast<std::ptrdiff_t>(t), ipt + 3 * static_cast<std::ptrdiff_t>(t) + 3,
                                 ipt + 3 * static_cast<std::ptrdiff_t>(kept));
        ++kept;
    }
    return kept;
}

namespace {

// Side k of triangle t: the corner off it.
std::int32_t Opposite(const std::int32_t ipt[], std::int32_t t, int k) { return ipt[3 * static_cast<std::ptrdiff_t>(t) + k]; }

// Where p lies from the line a-b: the distance to it and the parameter of
// its foot (0 at a, 1 at b).
void FromLine(const double* x, const double* y, std::int32_t a, std::int32_t b, std::int32_t p, double& distance,
              double& along, double& length) {
    const double ex = x[b - 1] - x[a - 1];
    const double ey = y[b - 1] - y[a - 1];
    const double px = x[p - 1] - x[a - 1];
    const double py = y[p - 1] - y[a - 1];
    length = std::hypot(ex, ey);
    distance = length > 0 ? std::abs(ex * py - ey * px) / length : 0;
    along = length > 0 ? (ex * px + ey * py) / (length * length) : 0;
}

// Whether the far corner of the triangle with corners c[0..2] lies within
// `share` of its longest side's length from that side.
bool Thin(const double* x, const double* y, const std::int32_t* c, double share) {
    int longest = 0;
    double lengths[3] = {};
    for (int k = 0; k < 3; ++k) {
        const std::int32_t a = c[(k + 1) % 3], b = c[(k + 2) % 3];
        lengths[k] = std::hypot(x[b - 1] - x[a - 1], y[b - 1] - y[a - 1]);
        if (lengths[k] > lengths[longest]) longest = k;
    }
    double height = 0, along = 0, length = 0;
    FromLine(x, y, c[(longest + 1) % 3], c[(longest + 2) % 3], c[longest], height, along, length);
    return height < share * length;
}

}  // namespace

AHullSlivers FindHullSlivers(std::int32_t n, const double x[], const double y[], std::int32_t nt,
                             const std::int32_t ipt[]) {
    AHullSlivers slivers;
    const auto triangles = static_cast<std::size_t>(std::max(nt, 0));
    slivers.sliver.assign(triangles, -1);
    slivers.bandStart.assign(1, 0);
    if (nt <= 0) return slivers;
    std::vector<char> onEdge;
    const std::vector<std::uint8_t> hull = FindHullSides(n, nt, ipt, &onEdge);
    // The first band whose sliver has each node for its corner (or -1), and
    // how many bands' slivers have it (two at most: one sliver per band).
    std::vector<std::int32_t> claimedBy(onEdge.size(), -1);
    std::vector<char> claims(onEdge.size(), 0);
    const ANodeNeighbours around = TrianglesAroundNodes(n, nt, ipt);
    // Sides to look across: triangle, side, and the band (hull side) they
    // lie in.
    struct Reach {
        std::int32_t triangle;
        int side;
        std::int32_t band;
    };
    std::vector<Reach> pending;
    std::vector<std::int32_t> hullSides;  // two nodes per band
    for (std::int32_t t = 0; t < nt; ++t) {
        const std::int32_t* c = ipt + 3 * static_cast<std::ptrdiff_t>(t);
        if (!Valid(n, c)) continue;
        for (int k = 0; k < 3; ++k) {
            if ((hull[static_cast<std::size_t>(t)] & HullSideBit(k + 1)) == 0) continue;
            pending.push_back({t, k, static_cast<std::int32_t>(hullSides.size() / 2)});
            hullSides.push_back(c[(k + 1) % 3]);
            hullSides.push_back(c[(k + 2) % 3]);
        }
    }
    // Taken side by side in the order of the hull; each sliver makes the
    // two sides beyond it the next to look across.
    std::vector<std::int32_t> bandOf(triangles, -1);
    std::vector<std::int32_t> sliverList;
    std::size_t next = 0;
    while (next < pending.size()) {
        const Reach reach = pending[next++];
        const std::int32_t t = reach.triangle;
        if (bandOf[static_cast<std::size_t>(t)] >= 0) continue;
        const std::int32_t* c = ipt + 3 * static_cast<std::ptrdiff_t>(t);
        const std::int32_t a = c[(reach.side + 1) % 3];
        const std::int32_t b = c[(reach.side + 2) % 3];
        const std::int32_t corner = Opposite(ipt, t, reach.side);
        double height = 0, along = 0, side = 0;
        FromLine(x, y, a, b, corner, height, along, side);
        double depth = 0, under = 0, hullSide = 0;
        const std::int32_t hullA = hullSides[2 * static_cast<std::size_t>(reach.band)];
        const std::int32_t hullB = hullSides[2 * static_cast<std::size_t>(reach.band) + 1];
        FromLine(x, y, hullA, hullB, corner, depth, under, hullSide);
        const bool thin = height < kSliverShare * side && under > 0 && under < 1 &&
                          (onEdge[static_cast<std::size_t>(corner - 1)] == 0 ||
                           (claims[static_cast<std::size_t>(corner - 1)] == 1 &&
                            claimedBy[static_cast<std::size_t>(corner - 1)] != reach.band &&
                            height < kAcrossBandsSliverShare * side));
        if (!thin) continue;
        bandOf[static_cast<std::size_t>(t)] = reach.band;
        sliverList.push_back(t);
        onEdge[static_cast<std::size_t>(corner - 1)] = 1;
        if (claims[static_cast<std::size_t>(corner - 1)]++ == 0) {
            claimedBy[static_cast<std::size_t>(corner - 1)] = reach.band;
        }
        for (int k = 0; k < 3; ++k) {
            if (k == reach.side) continue;
            const std::int32_t other = Across(around, ipt, t, k);
            if (other < 0 || bandOf[static_cast<std::size_t>(other)] >= 0) continue;
            const std::int32_t* d = ipt + 3 * static_cast<std::ptrdiff_t>(other);
            const std::int32_t from = c[(k + 1) % 3];
            int side = 0;
            while (side < 3 && (d[side] == from || d[side] == c[(k + 2) % 3])) ++side;
            pending.push_back({other, side, reach.band});
        }
    }
    // Each band's nodes: its hull side's, its slivers' corners and the
    // nodes of the triangles around those.
    const std::size_t bands = hullSides.size() / 2;
    std::vector<std::vector<std::int32_t>> nodes(bands), ring(bands);
    for (std::size_t band = 0; band < bands; ++band) nodes[band] = {hullSides[2 * band], hullSides[2 * band + 1]};
    for (const std::int32_t t : sliverList) {
        const auto band = static_cast<std::size_t>(bandOf[static_cast<std::size_t>(t)]);
        const std::int32_t* c = ipt + 3 * static_cast<std::ptrdiff_t>(t);
        nodes[band].insert(nodes[band].end(), c, c + 3);
        for (int k = 0; k < 3; ++k) {
            for (std::int32_t p = around.start[static_cast<std::size_t>(c[k] - 1)];
                 p < around.start[static_cast<std::size_t>(c[k])]; ++p) {
                const std::int32_t* d = ipt + 3 * static_cast<std::ptrdiff_t>(around.list[static_cast<std::size_t>(p)]);
                ring[band].insert(ring[band].end(), d, d + 3);
            }
        }
    }
    for (std::size_t band = 0; band < bands; ++band) {
        std::vector<std::int32_t>& own = nodes[band];
        std::sort(own.begin(), own.end());
        own.erase(std::unique(own.begin(), own.end()), own.end());
        std::vector<std::int32_t>& near = ring[band];
        std::sort(near.begin(), near.end());
        near.erase(std::unique(near.begin(), near.end()), near.end());
        std::vector<std::int32_t> all;
        std::set_union(own.begin(), own.end(), near.begin(), near.end(), std::back_inserter(all));
        for (const std::int32_t node : all) {
            slivers.bandNodes.push_back(node);
            slivers.bandCore.push_back(std::binary_search(own.begin(), own.end(), node) ? 1 : 0);
        }
        slivers.bandStart.push_back(static_cast<std::int32_t>(slivers.bandNodes.size()));
    }
    // The sides of each sliver that no other triangle shares: those on the
    // hull and those between two slivers, with the bands that give their
    // values.
    std::sort(sliverList.begin(), sliverList.end());
    for (const std::int32_t t : sliverList) {
        slivers.sliver[static_cast<std::size_t>(t)] = static_cast<std::int32_t>(slivers.sides.size());
        ASliverSides sides;
        const std::int32_t own = bandOf[static_cast<std::size_t>(t)];
        const std::int32_t* c = ipt + 3 * static_cast<std::ptrdiff_t>(t);
        // A needle's sides run within its height of one another: where the
        // values along one differ from those along another, a level crosses
        // the two far apart lengthwise, and its line runs along the needle
        // within its height of the lines of the other levels doing the same.
        // So a side it shares with a narrow triangle that is not a sliver
        // takes its values from the band as well (in both triangles), not
        // from the quintic of its two ends, which differs most along such
        // long sides; the narrow triangle, drawn straight, has room across
        // for what its other sides' values differ.  (A triangle that is not
        // narrow keeps its walks along the quintics.)
        const bool needle = Thin(x, y, c, kNeedleShare);
        for (int k = 0; k < 3; ++k) {
            const std::int32_t other = Across(around, ipt, t, k);
            std::int32_t theirs = other < 0 ? own : bandOf[static_cast<std::size_t>(other)];
            if (theirs < 0 && needle && Thin(x, y, ipt + 3 * static_cast<std::ptrdiff_t>(other), kNarrowShare)) {
                const std::int32_t a = c[(k + 1) % 3], b = c[(k + 2) % 3];
                slivers.needleSides.push_back({std::min(a, b), std::max(a, b), own});
                theirs = own;
            }
            if (theirs < 0) continue;
            sides.bands[k][0] = std::min(own, theirs);
            sides.bands[k][1] = std::max(own, theirs);
        }
        slivers.sides.push_back(sides);
    }
    std::sort(slivers.needleSides.begin(), slivers.needleSides.end(), AHullSlivers::ANeedleSide::Before);
    slivers.count = static_cast<std::int32_t>(sliverList.size());
    return slivers;
}
