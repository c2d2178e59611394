// What arcs and circles share: the ring hit test around the circle line,
// the pixel box of the circle on a layer, and the stream and description
// texts of a centre and a radius.
#pragma once

#include "framework/AView.h"
#include "geometry/ARealPoint.h"

#include <iosfwd>

class ALayer;
class AStream;

namespace pictround {

// Whether the point lies in the ring of half-widths tolerance.x and
// tolerance.y around the circle: inside the outer ellipse and, unless the
// radius is smaller than the tolerance, outside the inner one.
bool InRing(const ARealPoint& centre, double radius, const ARealPoint& point, const ARealPoint& tolerance);
// The centre's pixel and the circle's box size in pixels (twice the radius
// converted along each axis, as absolute values).
void PixelCircle(ALayer& layer, const ARealPoint& centre, double radius, ALocalPoint& pixel, std::int32_t& width,
                 std::int32_t& height);
// "Radius: " and "Center:{ x: ..." lines of a description.
void WriteRadiusAndCentre(std::ostream& out, double radius, const ARealPoint& centre);
// The centre and the radius as the stream holds them; a value that is no
// number is a damaged file.
void ReadCentreAndRadius(AStream& stream, ARealPoint& centre, double& radius);

}  // namespace pictround
