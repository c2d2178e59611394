// The last look at a generated mesh before its layer keeps it: the
// elements a run made, against the domain its input draws, by the validity
// check's faults that make a mesh no mesh of its domain.
#pragma once

#include <string>
#include <vector>

#include "meshgen/MeshValidity.h"

class AElement;
struct AAMGInput;

namespace generatedmesh {

// The domain the input draws, in real coordinates: the outline; as
// islands the inner closed contours without a density (every generator
// leaves them out); as lines no element crosses the open inner contours;
// the wells that lie in the domain.
meshvalidity::Domain DomainOf(const AAMGInput& input);

// How far a node may lie outside the drawn outline or inside an island
// whatever the elements at it: twice what the point removal may cut off
// the drawn lines at the input's largest size.
double OutsideSlack(const AAMGInput& input);

// The first fault of the elements against the input's domain, or an empty
// text when they make a valid mesh of it.
std::string FirstFault(const std::vector<const AElement*>& elements, const AAMGInput& input);

}  // namespace generatedmesh
