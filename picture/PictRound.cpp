/*
 * Gives round picture objects a hit test in real coordinates, a pixel box, and the output and
 * input of centre and radius. The description text puts the radius first, the stream the centre.
 */
#include "picture/PictRound.h"

#include "document/layers/ALayer.h"
#include "framework/base/AStream.h"

#include <cmath>
#include <cstdlib>
#include <ostream>

namespace pictround {

bool InRing(const ARealPoint& centre, double radius, const ARealPoint& point, const ARealPoint& tolerance) {
    const double dx = point.x - centre.x;
    const double dy = point.y - centre.y;
    const double ox = radius + tolerance.x;
    const double oy = radius + tolerance.y;
    // Written as negated comparisons so that a NaN fails too; this also keeps the divisions below
    // from a zero divisor.
    if (!(ox > 0.0) || !(oy > 0.0)) return false;
    if (!(dx * dx / (ox * ox) + dy * dy / (oy * oy) < 1.0)) return false;
    const double ix = radius - tolerance.x;
    const double iy = radius - tolerance.y;
    if (ix < 0.0 || iy < 0.0) return true;
    // A ring whose inner ellipse has no extent holds everything inside.
    if (ix == 0.0 || iy == 0.0) return true;
    // With radius 10 and tolerance 1, a point 10.5 to the right gives 110.25/121 and 110.25/81 and
    // hits; one at 8 gives 64/81 and misses.
    return dx * dx / (ix * ix) + dy * dy / (iy * iy) > 1.0;
}

void PixelCircle(ALayer& layer, const ARealPoint& centre, double radius, ALocalPoint& pixel, std::int32_t& width,
                 std::int32_t& height) {
    ALocalPoint corner;
    layer.RealToScreen(centre, pixel);
    // One point offset along both axes gives both half sizes. Screen axes may run against the real
    // ones, hence the absolute values: pixels (100, 100) and (120, 70) give 40 by 60.
    layer.RealToScreen(ARealPoint(centre.x + radius, centre.y + radius), corner);
    width = 2 * std::abs(corner.x - pixel.x);
    height = 2 * std::abs(corner.y - pixel.y);
}

void WriteRadiusAndCentre(std::ostream& out, double radius, const ARealPoint& centre) {
    out << "Radius: " << radius << "\r\n";
    out << "Center:{ x: " << centre.x << "\r\ny: " << centre.y << "}\r\n";
}

void ReadCentreAndRadius(AStream& stream, ARealPoint& centre, double& radius) {
    stream.ReadFiniteDouble(centre.x).ReadFiniteDouble(centre.y).ReadFiniteDouble(radius);
}

}  // namespace pictround
