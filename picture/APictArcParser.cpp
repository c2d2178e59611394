/*
 * Adds the two angle keys to the circle's and passes their values to the arc's setters.
 */
#include "picture/APictArcParser.h"

#include <cassert>

#include "picture/APictArc.h"

namespace {

APictArc& ArcOf(APictObject& object) {
    auto* arc = dynamic_cast<APictArc*>(&object);
    // States the precondition of both handlers: the object being parsed is an APictArc.
    assert(arc != nullptr);
    return *arc;
}

}  // namespace

void APictArcParser::RegisterKeys() {
    APictCircleParser::RegisterKeys();
    RegisterKey("START ANGLE", &APictArcParser::HandleStartAngle);
    RegisterKey("END ANGLE", &APictArcParser::HandleEndAngle);
}

int APictArcParser::HandleStartAngle(const std::string&, const std::string& value, void* target,
                                     AResourceParser&) {
    APictArc& arc = ArcOf(ObjectOf(target));
    // Starts from the present angle, which stays when the text does not read as a finite number;
    // the result is 1 either way.
    double angle = arc.StartAngle();
    if (ReadFiniteReal(value, angle)) arc.SetStartAngle(angle);
    return 1;
}

int APictArcParser::HandleEndAngle(const std::string&, const std::string& value, void* target, AResourceParser&) {
    APictArc& arc = ArcOf(ObjectOf(target));
    double angle = arc.EndAngle();
    if (ReadFiniteReal(value, angle)) arc.SetEndAngle(angle);
    return 1;
}
