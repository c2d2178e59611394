/*
 * Keeps an arc as a circle plus two angles in real coordinates and derives drawing, hit testing,
 * bounds and transforms from them. Stored angles may lie outside [0, 360), so comparisons go
 * through Turned, and equal turned angles mean a full circle. Drawing runs from PixelCircle, which
 * gives the pixel centre and box, through KitAngles, which mirrors the angles for the layer's axis
 * directions, to ArcPoints, which makes the polyline.
 */
#include "picture/APictArc.h"

#include "document/layers/ALayer.h"
#include "document/layers/AScaleManager.h"
#include "framework/base/AStream.h"
#include "geometry/AXformMatrix.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>

namespace {

XSaveable* MakeArc() { return new APictArc; }
const int registered = RegisterStreamFactory(&MakeArc, AStreamTag("Pcar"));

constexpr double kFullTurn = 360.0;
constexpr double kHalfTurn = 180.0;
constexpr double kDegrees = 180.0 / std::numbers::pi;
// Degrees between the points of a drawn arc.
constexpr double kDegreesPerPoint = 4.0;

// The angle taken into [0, 360).
double Turned(double angle) {
    // fmod keeps the sign: -30 stays -30 and then becomes 330. A tiny negative angle can round to
    // exactly 360 when the turn is added, hence the last test.
    double a = std::fmod(angle, kFullTurn);
    if (a < 0.0) a += kFullTurn;
    return a >= kFullTurn ? 0.0 : a;
}

// Reflects an angle about the vertical axis and keeps it within [0, 360): 30 gives 150, 200 gives
// 340.
double Mirrored(double angle) { return angle > kHalfTurn ? 3.0 * kHalfTurn - angle : kHalfTurn - angle; }

ARealPoint OnCircle(const ARealPoint& centre, double radius, double degrees) {
    const double a = degrees / kDegrees;
    return ARealPoint(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
}

}  // namespace

APictArc::APictArc(const ARealPoint& centre, double radius, double startAngle, double endAngle)
    : APictRoundObject(centre, radius), fStart(startAngle), fEnd(endAngle) {
    (void)registered;
}

bool APictArc::Covers(double angle) const {
    // The angles are compared turned into [0, 360): a transformed arc keeps
    // an end angle beyond 360 and still passes through 0.
    const double a = Turned(angle);
    const double s = Turned(fStart);
    const double e = Turned(fEnd);
    if (s == e) return true;
    if (s < e) return s <= a && a <= e;
    // From 350 to 10 the arc passes through 0, so an angle fits if it is past the start or before
    // the end.
    return a >= s || a <= e;
}

void APictArc::KitAngles(double start, double end, std::int32_t horizontal, std::int32_t vertical, double& kitStart,
                         double& kitEnd) {
    kitStart = start;
    kitEnd = end;
    // A mirror reverses the direction of travel, so start and end also trade places: 0 to 90
    // becomes 90 to 180 here, and 270 to 360 under the vertical flip alone.
    if (horizontal == -2) {
        const double s = Mirrored(kitEnd);
        const double e = Mirrored(kitStart);
        kitStart = s;
        kitEnd = e;
    }
    if (vertical == -1) {
        const double s = kFullTurn - kitEnd;
        const double e = kFullTurn - kitStart;
        kitStart = s;
        kitEnd = e;
    }
}

bool APictArc::HitTest(ALayer*, ALocalPoint, const ARealPoint& real, const ARealPoint& tolerance) {
    double a = std::atan2(real.y - Center().y, real.x - Center().x) * kDegrees;
    if (a < 0.0) a += kFullTurn;
    // The ring test below knows nothing of the angles and would accept the whole circle.
    if (!Covers(a)) return false;
    return InRing(Center(), Radius(), real, tolerance);
}

void APictArc::Draw(ALayer* layer, std::int32_t) { DrawDragFeedback(layer, ALocalPoint{0, 0}); }

void APictArc::DrawDragFeedback(AView* view, ALocalPoint offset) {
    ALayer* layer = nullptr;
    ALocalPoint pixel;
    std::int32_t width = 0;
    std::int32_t height = 0;
    if (!PixelCircle(view, offset, layer, pixel, width, height)) return;
    // These defaults leave the angles unchanged when the layer has no scale manager.
    std::int32_t horizontal = 2;
    std::int32_t vertical = 1;
    if (AScaleManager* scale = layer->GetScaleManager()) {
        horizontal = scale->GetHorizontalDirection();
        vertical = scale->GetVerticalDirection();
    }
    double start = 0.0;
    double end = 0.0;
    KitAngles(fStart, fEnd, horizontal, vertical, start, end);
    // An open line: the layer's arc closes its chord.
    layer->DrawPolyline(ArcPoints(pixel, width, height, start, end));
}

std::vector<ALocalPoint> APictArc::ArcPoints(const ALocalPoint& centre, std::int32_t width, std::int32_t height,
                                             double start, double end) {
    // Equal ends give 0 and so a full 360. A quarter turn gives ceil(90 / 4) = 23 steps and 24
    // points, both ends included.
    double sweep = Turned(end) - Turned(start);
    if (sweep <= 0.0) sweep += kFullTurn;
    const int steps = std::max(1, static_cast<int>(std::ceil(sweep / kDegreesPerPoint)));
    const double rx = width / 2.0;
    const double ry = height / 2.0;
    std::vector<ALocalPoint> points;
    points.reserve(static_cast<std::size_t>(steps) + 1);
    for (int k = 0; k <= steps; ++k) {
        const double a = (start + sweep * k / steps) / kDegrees;
        // Pixel y grows downwards, so the sine is subtracted.
        points.push_back(ALocalPoint{static_cast<std::int32_t>(std::lround(centre.x + rx * std::cos(a))),
                                     static_cast<std::int32_t>(std::lround(centre.y - ry * std::sin(a)))});
    }
    return points;
}

void APictArc::WriteDescriptionBegin(std::ostream& out) {
    out << "Arc:";
    APictObject::WriteDescriptionBegin(out);
}

void APictArc::WriteDescriptionBody(std::ostream& out) {
    WriteRadiusAndCentre(out);
    out << "Start Angle: " << fStart << "\r\n";
    out << "End Angle: " << fEnd << "\r\n";
    APictObject::WriteDescriptionBody(out);
}

ARealRect APictArc::GetRealBounds(AView*) {
    ARealRect bounds;
    const ARealPoint c = Center();
    bounds.IncludePoint(OnCircle(c, Radius(), fStart));
    bounds.IncludePoint(OnCircle(c, Radius(), fEnd));
    const double r = std::fabs(Radius());
    // An arc from 30 to 120 covers only 90 of these four directions, so just the upper y bound
    // grows past the end points.
    if (Covers(0.0)) bounds.IncludePoint(ARealPoint(c.x + r, c.y));
    if (Covers(90.0)) bounds.IncludePoint(ARealPoint(c.x, c.y + r));
    if (Covers(180.0)) bounds.IncludePoint(ARealPoint(c.x - r, c.y));
    if (Covers(270.0)) bounds.IncludePoint(ARealPoint(c.x, c.y - r));
    return bounds;
}

std::function<void()> APictArc::KeepShape(int selectedOnly) {
    // The closure holds this, so the arc must outlive it; the base class restores its own part
    // first.
    return [this, round = APictRoundObject::KeepShape(selectedOnly), start = fStart, end = fEnd] {
        round();
        fStart = start;
        fEnd = end;
    };
}

int APictArc::Transform(const AXformMatrix& matrix, int, ARealRect& newBounds) {
    // The end points and the full-turn test need the old centre, radius and angles, so they are
    // taken before anything is overwritten.
    const ARealPoint first = matrix.MapPoint(OnCircle(Center(), Radius(), fStart));
    const ARealPoint last = matrix.MapPoint(OnCircle(Center(), Radius(), fEnd));
    const bool fullTurn = Turned(fStart) == Turned(fEnd);
    TransformCentreAndRadius(matrix);
    const ARealPoint centre = Center();
    fStart = Turned(std::atan2(first.y - centre.y, first.x - centre.x) * kDegrees);
    // atan2 may put the end below the start: with a start of 350 and an end of 10, the loop below
    // raises the end to 370.
    fEnd = std::atan2(last.y - centre.y, last.x - centre.x) * kDegrees;
    // A full turn stays one (its two ends map onto the same direction).
    if (fullTurn) fEnd = fStart;
    while (fEnd < fStart) fEnd += kFullTurn;
    newBounds = GetRealBounds(nullptr);
    return 1;
}

void APictArc::Write(AStream& stream) {
    APictRoundObject::Write(stream);
    stream.WriteFiniteDouble(fStart).WriteFiniteDouble(fEnd);
}

void APictArc::Read(AStream& stream) {
    // Must keep the order of Write: the base part, then start, then end.
    APictRoundObject::Read(stream);
    stream.ReadFiniteDouble(fStart).ReadFiniteDouble(fEnd);
}
