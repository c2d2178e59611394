/*
 * Gathers the vertices of one body into a list that BeginBlock empties and EndBlock hands to the
 * target polygon in one step; a value that ReadFinitePoint refuses adds no vertex.
 */
#include "picture/APictPolygonParser.h"

#include <cassert>

#include "picture/APictPolygon.h"

void APictPolygonParser::RegisterKeys() {
    APictObjectParser::RegisterKeys();
    RegisterKey("VERTEX", &APictPolygonParser::HandleVertex);
}

void APictPolygonParser::BeginBlock(void*) { polygon_.Clear(); }

void APictPolygonParser::EndBlock(void* target) {
    auto* polygon = dynamic_cast<APictPolygon*>(&ObjectOf(target));
    assert(polygon != nullptr);
    polygon->SetPolygon(polygon_);
}

int APictPolygonParser::HandleVertex(const std::string&, const std::string& value, void*, AResourceParser&) {
    ARealPoint point(0.0, 0.0);
    if (ReadFinitePoint(value, point)) polygon_.AppendVertex(point);
    return 1;
}
