/*
 * Turns each shape block of the text into one polygon and offers it to the import record, which
 * decides whether a contour comes of it. Straight shapes go through a nested parser that yields
 * the vertices and the text of the values; arcs and circles get computed points and no values.
 * Both handlers reset the record first, so nothing pending from one block reaches the next.
 */
#include "infolayers/APDLContourParser.h"

#include <sstream>

#include "framework/base/AResourceParser.h"
#include "geometry/APDLArcToPolygonParser.h"
#include "geometry/APolygon.h"
#include "geometry/ARealRect.h"
#include "infolayers/AImportContourInfo.h"
#include "infolayers/APDLContourPolygonParser.h"

namespace {

// Adds the contour of the shape's vertices, a vertex that repeats the one
// before it left out as the contour text reader does (an arc of radius 0 is
// a point); its vertices widen the extent when it was made.
void AddContour(AImportContourInfo& record, const APolygon& shape, ARealRect& extent) {
    // Only neighbouring repeats go: (0, 0), (0, 0), (1, 0), (0, 0) becomes (0, 0), (1, 0), (0, 0),
    // so a last vertex that closes the shape is kept.
    APolygon polygon;
    for (int i = 0; i < shape.VertexCount(); ++i) {
        const ARealPoint p = shape.GetVertex(i);
        const int last = polygon.VertexCount() - 1;
        if (last < 0 || !(polygon.GetVertex(last) == p)) polygon.AppendVertex(p);
    }
    // A polygon that made no contour must not widen the extent.
    if (record.AddContour(polygon) == 0) return;
    for (int i = 0; i < polygon.VertexCount(); ++i) extent.IncludePoint(polygon.GetVertex(i));
}

}  // namespace

APDLContourParser::APDLContourParser(std::int32_t paste, double arcStepDegrees, ARealRect& extent)
    : paste_(paste), arcStep_(arcStepDegrees), extent_(&extent) {}

void APDLContourParser::RegisterKeys() {
    RegisterKey("POINT", &APDLContourParser::HandlePolygon);
    RegisterKey("LINE", &APDLContourParser::HandlePolygon);
    RegisterKey("POLYGON", &APDLContourParser::HandlePolygon);
    RegisterKey("SQUARE", &APDLContourParser::HandlePolygon);
    RegisterKey("ARC", &APDLContourParser::HandleArc);
    RegisterKey("CIRCLE", &APDLContourParser::HandleArc);
}

void APDLContourParser::BeginBlock(void* target) { static_cast<AImportContourInfo*>(target)->Reset(); }

int APDLContourParser::HandlePolygon(const std::string&, const std::string& value, void* target,
                                     AResourceParser&) {
    auto& record = *static_cast<AImportContourInfo*>(target);
    record.Reset();
    APolygon polygon;
    APDLContourPolygonParser body;
    {
        AResourceParser reader(body);
        reader.ParseText(value, &polygon);
    }
    std::istringstream values(body.ExtraInfo());
    // The values have to be pending before the contour is added, because the record gives a new
    // contour what is pending at that moment.
    record.ReadValues(values, paste_);
    AddContour(record, polygon, *extent_);
    return 1;
}

int APDLContourParser::HandleArc(const std::string&, const std::string& value, void* target, AResourceParser&) {
    auto& record = *static_cast<AImportContourInfo*>(target);
    record.Reset();
    APolygon polygon;
    APDLArcToPolygonParser::AppendArc(value, arcStep_, polygon);
    AddContour(record, polygon, *extent_);
    return 1;
}
