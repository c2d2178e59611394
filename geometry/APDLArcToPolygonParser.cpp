/*
 * Turns the text of one arc or circle into points appended to a polygon. The key handlers only
 * store radius, centre and angles, so their order in the text does not matter; EndBlock does the
 * geometry once the body is read.
 */
#include "geometry/APDLArcToPolygonParser.h"

#include <cmath>
#include <numbers>

#include "framework/base/AResourceParser.h"
#include "geometry/APolygon.h"
#include "geometry/ARealPointParser.h"

APDLArcToPolygonParser::APDLArcToPolygonParser(double stepDegrees)
    : step_(stepDegrees >= kLeastStepDegrees ? stepDegrees : kLeastStepDegrees) {}

void APDLArcToPolygonParser::RegisterKeys() {
    RegisterKey("RADIUS", &APDLArcToPolygonParser::HandleRadius);
    RegisterKey("CENTER", &APDLArcToPolygonParser::HandleCenter);
    RegisterKey("START ANGLE", &APDLArcToPolygonParser::HandleStartAngle);
    RegisterKey("END ANGLE", &APDLArcToPolygonParser::HandleEndAngle);
}

void APDLArcToPolygonParser::AppendArc(const std::string& body, double stepDegrees, APolygon& polygon) {
    APDLArcToPolygonParser parser(stepDegrees);
    AResourceParser reader(parser);
    reader.ParseText(body, &polygon);
}

// Nothing is reset here: the defaults come from construction, so AppendArc makes a new parser for
// each body.
void APDLArcToPolygonParser::BeginBlock(void*) {}

void APDLArcToPolygonParser::EndBlock(void* target) {
    auto& polygon = *static_cast<APolygon*>(target);
    // Text that names no number where one belongs gives no points: a
    // polygon of infinite or undefined points could be saved but never
    // read back.
    if (!std::isfinite(radius_) || !std::isfinite(centre_.x) || !std::isfinite(centre_.y) ||
        !std::isfinite(start_) || !std::isfinite(end_)) {
        return;
    }
    double end = end_;
    // An end not beyond the start is taken one turn later: 350 to 10 becomes 350 to 370, and equal
    // angles a full turn.
    if (start_ >= end) end += 360.0;
    const double sweep = end - start_;
    double count = std::trunc(sweep / step_);
    if (!(count >= 1.0)) count = 1.0;
    if (count > kMaxPoints) count = kMaxPoints;
    auto n = static_cast<std::int32_t>(count);
    // The whole sweep is divided evenly, so the last point falls on the end angle: 90 degrees at
    // step 25 gives 3 intervals of 30. This must precede the decrement of n below.
    const double increment = sweep * (std::numbers::pi / 180.0) / n;
    const bool fullTurn = start_ + 360.0 == end || start_ - 360.0 == end;
    if (fullTurn) n -= 1;
    double angle = start_ * (std::numbers::pi / 180.0);
    for (std::int32_t k = 0; k <= n; ++k) {
        polygon.AppendVertex(
            ARealPoint(centre_.x + radius_ * std::cos(angle), centre_.y + radius_ * std::sin(angle)));
        angle += increment;
    }
    // Copying the first point closes the ring without rounding error; vertex 0 is the arc's own
    // only if the polygon arrived empty.
    if (fullTurn) polygon.AppendVertex(polygon.GetVertex(0));
}

int APDLArcToPolygonParser::HandleRadius(const std::string&, const std::string& value, void*, AResourceParser&) {
    radius_ = ParseKeywordReal(value);
    return 1;
}

int APDLArcToPolygonParser::HandleCenter(const std::string&, const std::string& value, void*, AResourceParser&) {
    ARealPointParser::ParseInto(value, centre_);
    return 1;
}

int APDLArcToPolygonParser::HandleStartAngle(const std::string&, const std::string& value, void*,
                                             AResourceParser&) {
    start_ = ParseKeywordReal(value);
    return 1;
}

int APDLArcToPolygonParser::HandleEndAngle(const std::string&, const std::string& value, void*, AResourceParser&) {
    end_ = ParseKeywordReal(value);
    return 1;
}
