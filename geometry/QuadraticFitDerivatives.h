// First and second partial derivatives of scattered values, estimated at
// each node from a weighted least-squares quadratic through its closest
// nodes: exact for quadratic fields, the gradient within O(h²) and the
// second derivatives within O(h) of a smooth field's, h the spacing of the
// nodes.  The smooth contouring builds its quintics on them; the estimate
// from the normals of planes through three nodes (EstimatePartialDerivatives)
// is exact only for planes, and its second derivatives, differences of
// first ones wrong by O(h), do not converge.
//
// Calling style as the contouring's routines: arrays indexed from 1 (index 1
// is the first element the caller stores).
#pragma once

#include <cstdint>

// Closest nodes each fit uses.
inline constexpr std::int32_t kQuadraticFitNodes = 10;

// PD(5i - 4) to PD(5i) receive ∂z/∂x, ∂z/∂y, ∂²z/∂x², ∂²z/∂x∂y and ∂²z/∂y² at
// node i, from the quadratic through node i's value that fits the
// kQuadraticFitNodes closest other nodes best, each weighted by the
// inverse of its distance (nodes at node i's place left out).  Where those
// nodes do not fix a quadratic (all near one line through node i) the
// second derivatives are 0 and the slopes those of the best plane; where
// they do not fix a plane either, all five are 0.  The closest nodes are
// found through a grid, on several threads for large N; the result does
// not depend on the order of the nodes beyond ties in distance.  False
// when N < 3 or a coordinate is not a finite number (nothing written).
bool EstimatePartialDerivativesByQuadraticFits(const std::int32_t& n, const double x[], const double y[],
                                               const double z[], double pd[]);
