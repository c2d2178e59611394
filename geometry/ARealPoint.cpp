/*
 * Formats points as text, computes directions and rotations, and streams coordinates. The writers
 * and the reader all take x before y, so that order must change in all three together.
 */
#include "geometry/ARealPoint.h"

#include <charconv>
#include <cmath>
#include <numbers>

#include "framework/base/AStream.h"
#include "geometry/Predicates.h"

namespace {

std::string CoordinateText(double value) {
    char buffer[32];
    // Six significant digits, so 1234567 gives 1.23457e+06; no terminator is written, hence the
    // length from result.ptr.
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

}  // namespace

std::string PointText(const ARealPoint& point) {
    return "(" + CoordinateText(point.x) + ", " + CoordinateText(point.y) + ")";
}

std::string FarOutText(const ARealPoint& point) {
    return "reaches " + PointText(point) + ": a project keeps no coordinate larger than " +
           CoordinateText(geo::kLargestCoordinate);
}

// Grows with the true angle from 0 to 2 pi without trigonometry, but equals it only at multiples
// of 45 degrees: for (-1, 1), t is 0.5 and the result 1.5 quarters. Coinciding points give 0.
double ARealPoint::PseudoAngle(const ARealPoint& p) const {
    double dx = p.x - x;
    double dy = p.y - y;
    double t = (dx == 0.0 && dy == 0.0) ? 0.0 : dy / (std::fabs(dx) + std::fabs(dy));
    constexpr double quarter = std::numbers::pi / 2.0;
    if (dx < 0.0) return (2.0 - t) * quarter;
    if (dy < 0.0) return (t + 4.0) * quarter;
    return t * quarter;
}

ARealPoint ARealPoint::RotatedAbout(const ARealPoint& centre, double angle) const {
    double dx = x - centre.x;
    double dy = y - centre.y;
    double c = std::cos(angle);
    double s = std::sin(angle);
    // A positive angle turns clockwise with y upwards: (1, 0) about the origin by pi / 2 goes to
    // (0, -1).
    return {centre.x + dx * c + dy * s, centre.y - dx * s + dy * c};
}

AStream& WriteRealPoint(AStream& stream, const ARealPoint& point) {
    return stream.WriteDouble(point.x).WriteDouble(point.y);
}

AStream& WriteFiniteRealPoint(AStream& stream, const ARealPoint& point) {
    return stream.WriteFiniteDouble(point.x).WriteFiniteDouble(point.y);
}

AStream& ReadRealPoint(AStream& stream, ARealPoint& point) {
    return stream.ReadDouble(point.x).ReadDouble(point.y);
}
