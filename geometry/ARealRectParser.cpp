/*
 * Fills an ARealRect from a rectangle block, leaving each nested block to ARealPointParser and
 * copying the resulting point into the origin or the extent.
 */
#include "geometry/ARealRectParser.h"

#include "framework/base/AResourceParser.h"
#include "geometry/ARealPointParser.h"

void ARealRectParser::RegisterKeys() {
    RegisterKey("ORIGIN", &ARealRectParser::HandleOrigin);
    RegisterKey("EXTENT", &ARealRectParser::HandleExtent);
}

int ARealRectParser::HandleOrigin(const std::string&, const std::string& value, void* target,
                                  AResourceParser&) {
    // Both coordinates are copied back, so an origin block that gives only X: 3 sets y to 0
    // instead of keeping the rectangle's y.
    ARealPoint p(0, 0);
    ARealPointParser::ParseInto(value, p);
    auto* rect = static_cast<ARealRect*>(target);
    rect->x = p.x;
    rect->y = p.y;
    return 1;
}

int ARealRectParser::HandleExtent(const std::string&, const std::string& value, void* target,
                                  AResourceParser&) {
    ARealPoint p(0, 0);
    ARealPointParser::ParseInto(value, p);
    auto* rect = static_cast<ARealRect*>(target);
    rect->width = p.x;
    rect->height = p.y;
    return 1;
}
