/*
 * Adds the radius and centre keys to those of the base parser. Each handler reads into a copy of
 * the object's present value and stores it only if reading succeeds, so a refused value changes
 * nothing.
 */
#include "picture/APictCircleParser.h"

#include <cassert>

#include "picture/APictRoundObject.h"

namespace {

APictRoundObject& RoundObjectOf(APictObject& object) {
    // The handlers need a target with a centre and a radius; another kind of object stops at the
    // assertion in debug builds.
    auto* round = dynamic_cast<APictRoundObject*>(&object);
    assert(round != nullptr);
    return *round;
}

}  // namespace

void APictCircleParser::RegisterKeys() {
    // Called first so that the base parser's keys are entered too.
    APictObjectParser::RegisterKeys();
    RegisterKey("RADIUS", &APictCircleParser::HandleRadius);
    RegisterKey("CENTER", &APictCircleParser::HandleCenter);
}

int APictCircleParser::HandleRadius(const std::string&, const std::string& value, void* target, AResourceParser&) {
    APictRoundObject& round = RoundObjectOf(ObjectOf(target));
    double radius = round.Radius();
    if (ReadFiniteReal(value, radius)) round.SetRadius(radius);
    return 1;
}

int APictCircleParser::HandleCenter(const std::string&, const std::string& value, void* target, AResourceParser&) {
    APictRoundObject& round = RoundObjectOf(ObjectOf(target));
    ARealPoint centre = round.Center();
    if (ReadFinitePoint(value, centre)) round.SetCenter(centre.x, centre.y);
    return 1;
}
