/*
 * Collects the shapes of a picture description as polygons, in the order of the text. Each handler
 * receives a shape's body, fills a local polygon through a nested parser and moves it into the
 * vector that ReadPolygons passes as the target.
 */
#include "geometry/APDLToPolygonsParser.h"

#include "framework/base/AResourceParser.h"
#include "geometry/APDLArcToPolygonParser.h"
#include "geometry/APolygonParser.h"

APDLToPolygonsParser::APDLToPolygonsParser(double stepDegrees) : step_(stepDegrees) {}

void APDLToPolygonsParser::RegisterKeys() {
    RegisterKey("POINT", &APDLToPolygonsParser::HandleShape);
    RegisterKey("LINE", &APDLToPolygonsParser::HandleShape);
    RegisterKey("POLYGON", &APDLToPolygonsParser::HandleShape);
    RegisterKey("SQUARE", &APDLToPolygonsParser::HandleShape);
    RegisterKey("ARC", &APDLToPolygonsParser::HandleArc);
    RegisterKey("CIRCLE", &APDLToPolygonsParser::HandleArc);
}

std::vector<APolygon> APDLToPolygonsParser::ReadPolygons(const std::string& text, double stepDegrees) {
    std::vector<APolygon> polygons;
    APDLToPolygonsParser parser(stepDegrees);
    AResourceParser reader(parser);
    // The handlers cast the untyped target back to this vector type, so the two must change
    // together. Only one leading star is dropped.
    reader.ParseText(!text.empty() && text[0] == '*' ? text.substr(1) : text, &polygons);
    return polygons;
}

int APDLToPolygonsParser::HandleShape(const std::string&, const std::string& value, void* target,
                                      AResourceParser&) {
    auto& polygons = *static_cast<std::vector<APolygon>*>(target);
    APolygon polygon;
    ParseKeywordText<APolygonParser>(value, polygon);
    polygons.push_back(std::move(polygon));
    return 1;
}

int APDLToPolygonsParser::HandleArc(const std::string&, const std::string& value, void* target, AResourceParser&) {
    auto& polygons = *static_cast<std::vector<APolygon>*>(target);
    APolygon polygon;
    // The step goes on as given; the arc parser raises it to its minimum.
    APDLArcToPolygonParser::AppendArc(value, step_, polygon);
    polygons.push_back(std::move(polygon));
    return 1;
}
