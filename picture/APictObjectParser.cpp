/*
 * Turns keyword values of a picture description into numbers, points and object settings. An
 * integer that does not convert becomes 0, while the finite readers return false and leave their
 * output alone. The key handlers write straight into the object passed as target.
 */
#include "picture/APictObjectParser.h"

#include <cmath>

#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "geometry/ARealPointParser.h"
#include "framework/base/GeneralValue.h"
#include "picture/APictObject.h"

std::int32_t ParseKeywordInteger(const std::string& value) {
    GeneralValue v;
    HandlerForCode(valuetype::kInteger)->FromString(value, v, nullptr);
    return v.IsSpecial() ? 0 : v.IntegerValue();
}

bool ReadFiniteReal(const std::string& value, double& out) {
    const double number = ParseKeywordReal(value);
    if (!std::isfinite(number)) return false;
    out = number;
    return true;
}

bool ReadFinitePoint(const std::string& block, ARealPoint& out) {
    // Parsed into a copy, so a block with one coordinate that is not finite changes neither
    // coordinate of the output.
    ARealPoint point = out;
    ARealPointParser::ParseInto(block, point);
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return false;
    out = point;
    return true;
}

void APictObjectParser::RegisterKeys() {
    RegisterKey("EXTRA INFO", &APictObjectParser::HandleExtraInfo);
    RegisterKey("COLOR", &APictObjectParser::HandleColor);
}

int APictObjectParser::HandleExtraInfo(const std::string&, const std::string& value, void* target,
                                       AResourceParser&) {
    ObjectOf(target).SetExtraInfo(UnescapeText(value));
    return 1;
}

int APictObjectParser::HandleColor(const std::string&, const std::string& value, void* target, AResourceParser&) {
    // A value that does not convert therefore selects colour index 0.
    ObjectOf(target).SetColorIndex(ParseKeywordInteger(value));
    return 1;
}
