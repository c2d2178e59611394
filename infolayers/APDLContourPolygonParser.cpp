/*
 * Adds the "EXTRA INFO" key to those of the polygon parser and keeps its unescaped text, a later
 * one replacing an earlier.
 */
#include "infolayers/APDLContourPolygonParser.h"

#include "framework/base/AResourceParser.h"

void APDLContourPolygonParser::RegisterKeys() {
    APolygonParser::RegisterKeys();
    RegisterKey("EXTRA INFO", &APDLContourPolygonParser::HandleExtraInfo);
}

int APDLContourPolygonParser::HandleExtraInfo(const std::string&, const std::string& value, void*,
                                              AResourceParser&) {
    extraInfo_ = UnescapeText(value);
    return 1;
}
