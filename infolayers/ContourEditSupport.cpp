#include "infolayers/ContourEditSupport.h"

#include <algorithm>
#include <vector>

#include "document/ALayer.h"
#include "document/ALayerManager.h"
#include "geometry/ARealPoint.h"
#include "infolayers/AGraphicContour.h"

namespace contouredit {

ALocalRect Union(const ALocalRect& a, const ALocalRect& b) {
    if (a.width <= 0 || a.height <= 0) return b;
    if (b.width <= 0 || b.height <= 0) return a;
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width);
    const int bottom = std::max(a.y + a.height, b.y + b.height);
    return ALocalRect{left, top, right - left, bottom - top};
}

void SnapPoint(ALayer* layer, ARealPoint& out, ALocalPoint pixel, AGraphicContour*) { layer->ScreenToReal(pixel, out); }

void RefreshColouredLayers(ALayer* layer) {
    if (layer == nullptr || layer->ColorsShown() == 0) return;
    if (ALayerManager* manager = layer->GetLayerManager()) manager->RefreshColoredLayers();
}

}  // namespace contouredit
