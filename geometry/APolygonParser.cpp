#include "geometry/APolygonParser.h"

#include <cmath>

#include "framework/base/AResourceParser.h"
#include "geometry/ARealPointParser.h"

void APolygonParser::RegisterKeys() { RegisterKey("VERTEX", &APolygonParser::HandleVertex); }

void APolygonParser::BeginBlock(void*) { polygon_.Clear(); }

void APolygonParser::EndBlock(void* target) { *static_cast<APolygon*>(target) = polygon_; }

int APolygonParser::HandleVertex(const std::string&, const std::string& value, void*,
                                 AResourceParser&) {
    ARealPoint p(0, 0);
    ARealPointParser::ParseInto(value, p);
    // A vertex that is not a pair of finite numbers ("inf", "nan", 1e999)
    // is left out: a polygon holding one could be
    // saved but never read back, and the whole project with it.
    if (std::isfinite(p.x) && std::isfinite(p.y)) polygon_.AppendVertex(p);
    return 1;
}
