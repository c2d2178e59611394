// First and second partial derivatives of scattered values, estimated at
// each node from a weighted least-squares polynomial through its closest
// nodes: exact for quadratic fields, the gradient within O(h²) and the
// second derivatives within O(h) of a smooth field's (a cubic fit: O(h³)
// and O(h²)), h the spacing of the nodes.  The smooth contouring builds its
// quintics on them; the estimate from the normals of planes through three
// nodes (EstimatePartialDerivatives) is exact only for planes, and its
// second derivatives, differences of first ones wrong by O(h), do not
// converge.
//
// Calling style as the contouring's routines: arrays indexed from 1 (index 1
// is the first element the caller stores).
#pragma once

#include <cstdint>

// Closest nodes each fit takes.
inline constexpr std::int32_t kQuadraticFitNodes = 10;

// PD(5i - 4) to PD(5i) receive ∂z/∂x, ∂z/∂y, ∂²z/∂x², ∂²z/∂x∂y and ∂²z/∂y² at
// node i, from the quadratic through node i's value that fits the
// kQuadraticFitNodes closest other nodes best, each weighted by the
// inverse square of its distance (nodes at node i's place left out).  Of
// the combinations of derivatives that fit alike (nodes near one line
// through node i fix no curvature across it, nodes on one line not even the
// slope across) the one of least size is taken: such derivatives across the
// line come out 0.  The closest nodes are found through a grid, on several
// threads for large N; the result does not depend on the order of the nodes
// beyond ties in distance.  False when N < 3 or a coordinate is not a
// finite number (nothing written).
bool EstimatePartialDerivativesByQuadraticFits(const std::int32_t& n, const double x[], const double y[],
                                               const double z[], double pd[]);

// The same with the NT triangles of IPT (three node numbers from 1 each):
// each fit also takes the nodes joined to node i by a side and those joined
// to them, up to three times as far as its farthest closest node, so that a
// node whose closest nodes all lie on one side or along one line (a survey
// line) has nodes around it.  Where those still lie near one curve through
// node i (level lines digitized far more finely along them than they lie
// apart), they are taken up to three times as far as its farthest node
// joined by a side, so that the next curves fix the derivatives across its
// own.  A node off the hull with 14 nodes or more is fitted a cubic, whose
// first and second derivatives are an order closer.  A node on the hull,
// whose nodes all lie to one side, takes the gradient that bends the cubics
// along its triangles' sides least (the others' gradients as fitted), as a
// Clough-Tocher surface's minimum-curvature estimate does; its second
// derivatives stay the fit's.
bool EstimatePartialDerivativesByPolynomialFits(const std::int32_t& n, const double x[], const double y[],
                                                const double z[], const std::int32_t& nt, const std::int32_t ipt[],
                                                double pd[]);
