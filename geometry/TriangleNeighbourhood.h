// What a list of triangles says about its nodes: each node's neighbours
// along the triangles' edges, and which sides lie on the boundary of the
// triangulation (sides of one triangle only).
//
// Calling style as the contouring's routines: the triangles' nodes are
// numbered from 1, three per triangle, in IPT.
#pragma once

#include <cstdint>
#include <vector>

// The nodes joined to each node by a side of a triangle: those of node i
// (from 0) are list[start[i]] .. list[start[i + 1] - 1], ascending, as
// numbers from 0.
struct ANodeNeighbours {
    std::vector<std::int32_t> start;
    std::vector<std::int32_t> list;
};

// Bit k of a triangle's hull mark: the side opposite its corner k + 1
// (k = 0, 1, 2) belongs to no other triangle.
inline constexpr std::uint8_t HullSideBit(int corner) { return static_cast<std::uint8_t>(1u << (corner - 1)); }

// The neighbours of nodes 1..N along the sides of the NT triangles of IPT.
// Triangles naming a node outside 1..N are left out.
ANodeNeighbours FindNodeNeighbours(std::int32_t n, std::int32_t nt, const std::int32_t ipt[]);

// One mark per triangle of IPT (HullSideBit of each corner whose opposite
// side no other triangle shares), and, when `onHull` is given, one flag per
// node set for the nodes of such sides.
std::vector<std::uint8_t> FindHullSides(std::int32_t n, std::int32_t nt, const std::int32_t ipt[],
                                        std::vector<char>* onHull = nullptr);

// Leaves out of IPT the triangles without width that reach the hull, alone
// or through others without width (nodes along a straight line on the hull,
// their positions rounded, make stacks of such triangles): a triangle is
// without width when its smallest height is below 1e-9 of its longest side
// plus 1e-12 of its coordinates' size, near the spacing of doubles there.
// The other triangles keep their order; answers how many are left.  Lines
// drawn along such triangles would lie on one another; without them the
// hull runs along their sides.
std::int32_t DropFlatTrianglesAtTheHull(std::int32_t n, const double x[], const double y[], std::int32_t nt,
                                        std::int32_t ipt[]);

// The thin triangles along the hull: where nodes lie along the data's edge,
// the hull's sides are long and the triangles under them long slivers,
// whose long sides take their values from their two far ends alone, so
// that a level drawn across one runs along the hull.  Taken from each hull
// side inwards, a triangle is a sliver when its corner off the side it is
// reached by lies within kSliverShare of that side's length from it (its
// own shape: a thin triangle lying along that side), projects onto the hull
// side between its ends and is not on the edge of the triangles left
// already.  Across a strip narrower than a tenth of its hull sides, a
// sliver under one side reaches the nodes along the other: a corner of one
// other band's slivers counts as off the edge for a triangle within
// kAcrossBandsSliverShare of its side's length of that side (a needle along
// the hull, drawn straight, whose sides the nodes' own quintics would
// carry hundreds of times the node spacing).  The slivers reached from one
// hull side make its band.
struct ASliverSides {
    // For side k (opposite corner k + 1, k = 0..2) that the sliver shares
    // with no triangle but a sliver (one on the hull or between two
    // slivers), or that a needle shares with a narrow triangle
    // (needleSides): the bands whose
    // nodes give its values (the lower first; the same one twice where one
    // band holds both sides), else -1, -1.
    std::int32_t bands[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
};
struct AHullSlivers {
    // Per triangle of IPT: its number in `sides` for a sliver, else -1.
    std::vector<std::int32_t> sliver;
    // Per sliver, in the order of the triangles.
    std::vector<ASliverSides> sides;
    // Band b's nodes (from 1, ascending): its hull side's, its slivers'
    // corners and their neighbours',
    // bandNodes[bandStart[b]] .. bandNodes[bandStart[b + 1] - 1].
    std::vector<std::int32_t> bandStart;
    std::vector<std::int32_t> bandNodes;
    // Per node of bandNodes: 1 for one of the band's own (its hull side's
    // and its slivers' corners), 0 for a neighbour.
    std::vector<char> bandCore;
    // The sides that needles among the slivers (their far corner within
    // kNeedleShare of their longest side's length from it) share with a
    // narrow triangle that is not a sliver (within kNarrowShare),
    // ascending by their nodes (from 1, the lower first), with the needle's
    // band: the triangles on both sides take the values along them from the
    // band's nodes, as along the needle's sides shared with slivers, which
    // run within its height of them.
    struct ANeedleSide {
        std::int32_t low, high, band;
        static bool Before(const ANeedleSide& a, const ANeedleSide& b) {
            return a.low != b.low ? a.low < b.low : a.high < b.high;
        }
    };
    std::vector<ANeedleSide> needleSides;
    std::int32_t count = 0;
};
inline constexpr double kSliverShare = 0.1;
// Needles lower than this share of their length drew levels meeting where
// their sides' values differed; through higher ones the levels pass apart,
// and taking their sides across moved the difference into the triangles
// beside them, no higher.  Triangles narrower than kNarrowShare are drawn
// straight, not walked.
inline constexpr double kNeedleShare = 1e-4;
inline constexpr double kNarrowShare = 0.01;
inline constexpr double kAcrossBandsSliverShare = 0.01;

AHullSlivers FindHullSlivers(std::int32_t n, const double x[], const double y[], std::int32_t nt,
                             const std::int32_t ipt[]);
