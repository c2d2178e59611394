// A whole picture description (the text a "Maps" layer writes) as bare
// polygons: every POINT, LINE, POLYGON and SQUARE gives its vertices, every
// ARC and CIRCLE the points along it one step apart (APDLArcToPolygonParser).
// Texts, charts and any other entry are passed over.
//     Polygon: { Vertex: { X: 0 Y: 0 } Vertex: { X: 4 Y: 0 } }
//     Circle: { Radius: 2 Center: { X: 5 Y: 5 } }
// The target is a std::vector<APolygon>; each shape appends one polygon at
// its end, an empty body an empty polygon (the caller decides whether to
// keep it).
#pragma once

#include <string>
#include <vector>

#include "framework/base/ATokenParser.h"
#include "geometry/APolygon.h"

class APDLToPolygonsParser : public ATokenParser {
public:
    // The step of the arcs in degrees (raised to 1 when smaller).
    explicit APDLToPolygonsParser(double stepDegrees);
    void RegisterKeys() override;
    ParserDispatchMap** DispatchMapSlot() override { return &sMap; }

    // The polygons of a description; a leading "*" is skipped.
    static std::vector<APolygon> ReadPolygons(const std::string& text, double stepDegrees);

private:
    int HandleShape(const std::string& key, const std::string& value, void* target, AResourceParser& reader);
    int HandleArc(const std::string& key, const std::string& value, void* target, AResourceParser& reader);

    double step_;
    static inline ParserDispatchMap* sMap = nullptr;
};
