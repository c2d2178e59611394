#include "geometry/APolygonParser.h"

#include "framework/base/AResourceParser.h"
#include "geometry/ARealPointParser.h"

void APolygonParser::RegisterKeys() { RegisterKey("VERTEX", &APolygonParser::HandleVertex); }

void APolygonParser::BeginBlock(void*) { polygon_.Clear(); }

void APolygonParser::EndBlock(void* target) { *static_cast<APolygon*>(target) = polygon_; }

int APolygonParser::HandleVertex(const std::string&, const std::string& value, void*,
                                 AResourceParser&) {
    ARealPoint p(0, 0);
    ARealPointParser::ParseInto(value, p);
    polygon_.AppendVertex(p);
    return 1;
}
