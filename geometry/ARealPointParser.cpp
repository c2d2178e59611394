/*
 * Fills an ARealPoint from a point block: ParseInto hands the point to the reader as an untyped
 * target, and the handler registered for each key converts its value text and stores it there.
 */
#include "geometry/ARealPointParser.h"

#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AResourceParser.h"
#include "framework/base/GeneralValue.h"

double ParseKeywordReal(const std::string& value) {
    GeneralValue v;
    HandlerForCode(valuetype::kReal)->FromString(value, v, nullptr);
    return v.GetPayload().real;
}

void ARealPointParser::RegisterKeys() {
    RegisterKey("X", &ARealPointParser::HandleX);
    RegisterKey("Y", &ARealPointParser::HandleY);
}

void ARealPointParser::ParseInto(const std::string& text, ARealPoint& point) {
    ARealPointParser parser;
    AResourceParser reader(parser);
    reader.ParseText(text, &point);
}

int ARealPointParser::HandleX(const std::string&, const std::string& value, void* target,
                              AResourceParser&) {
    // The target is cast without a check, so a reader run on this parser must be given an
    // ARealPoint.
    static_cast<ARealPoint*>(target)->x = ParseKeywordReal(value);
    return 1;
}

int ARealPointParser::HandleY(const std::string&, const std::string& value, void* target,
                              AResourceParser&) {
    static_cast<ARealPoint*>(target)->y = ParseKeywordReal(value);
    return 1;
}
