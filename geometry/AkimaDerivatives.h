// The closest nodes of every node and the partial derivatives estimated from
// them, after Akima's method of bivariate interpolation (ACM TOMS Algorithm
// 526): the estimates that the smooth contouring builds its quintic on.
//
// Calling style: every argument by reference, integers 32-bit signed, reals
// doubles, arrays indexed from 1 (index 1 is the first element the caller
// stores).  Failures are reported in the arrays, never raised.
#pragma once

#include <cstdint>

// The most closest nodes FindClosestNodes collects per node.
inline constexpr std::int32_t kMaxClosestNodes = 25;
// sin² of about 15°: closest nodes that all lie within this angle of the line
// through the node and its first closest node count as collinear with it.
inline constexpr double kCollinearSineSquared = 0.06698;

// IPC(NCP(i - 1) + 1) to IPC(NCP i) receive NCP nodes closest to node i:
// starting from the first NCP other nodes by index, each later node strictly
// closer than the farthest one kept takes that one's place (the first of
// equally far ones).  When those nodes and node i are collinear (every one
// within kCollinearSineSquared of the line to the first), the farthest gives
// way to the closest node outside that angle.  On failure (N < 2, NCP not in
// 1..min(25, N - 1), or a node with no node outside the angle) IPC(1) is 0;
// nothing is written when IPC has no room (N < 1 or NCP < 1).
//
// The lists are those of the plain scan below, orders and ties included,
// but the candidates come from the map, so the cost follows the
// replacements rather than N per node.  Nodes in random order make few
// replacements, found through a grid over the nodes.  Nodes given in map
// order (sorted by x, by rows) make thousands of replacements per node, and
// the order of the slots depends on each of them: every one is replayed,
// found in runs of consecutive nodes binned across their strip, on several
// threads for large N.
void FindClosestNodes(const std::int32_t& n, const double x[], const double y[], const std::int32_t& ncp,
                      std::int32_t ipc[]);

// The same lists by comparing every pair of nodes: the reference the grid
// search keeps to, and the search itself for coordinates the grid cannot hold
// (infinite, NaN or beyond 1e150).
void FindClosestNodesByScan(const std::int32_t& n, const double x[], const double y[], const std::int32_t& ncp,
                            std::int32_t ipc[]);

// PD(5i - 4) to PD(5i) receive ∂z/∂x, ∂z/∂y, ∂²z/∂x², ∂²z/∂x∂y and ∂²z/∂y² at
// node i: the first derivatives from the normals of the planes through node i
// and each pair of its closest nodes (IPC as FindClosestNodes leaves it),
// summed with their orientation made upward; the second ones the same way
// from the first derivatives.  Exact for a plane.
void EstimatePartialDerivatives(const std::int32_t& n, const double x[], const double y[], const double z[],
                                const std::int32_t& ncp, const std::int32_t ipc[], double pd[]);
