#include "infolayers/ContourEditSupport.h"

#include <algorithm>
#include <vector>

#include "document/ALayer.h"
#include "document/ALayerManager.h"
#include "geometry/ARealPoint.h"
#include "infolayers/AGraphicContour.h"

namespace contouredit {

ALocalRect ShapeBounds(AGraphicContour& contour, ALayer* layer) {
    std::vector<ALocalPoint> points;
    contour.AppendScreenPoints(layer, points);
    if (points.empty()) return ALocalRect{0, 0, 1, 1};
    int left = points[0].x, right = points[0].x, top = points[0].y, bottom = points[0].y;
    for (const ALocalPoint& p : points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    return ALocalRect{left, top, std::max(right - left, 1), std::max(bottom - top, 1)};
}

ALocalRect Union(const ALocalRect& a, const ALocalRect& b) {
    if (a.width <= 0 || a.height <= 0) return b;
    if (b.width <= 0 || b.height <= 0) return a;
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width);
    const int bottom = std::max(a.y + a.height, b.y + b.height);
    return ALocalRect{left, top, right - left, bottom - top};
}

void DrawOutline(AGraphicContour& contour, ALayer* layer, ALocalPoint offset, bool onlySelected) {
    std::vector<ALocalPoint> points;
    contour.AppendScreenPoints(layer, points);
    const int n = static_cast<int>(points.size());
    if (n == 1) {
        layer->DrawRect(ALocalRect{points[0].x + offset.x - 3, points[0].y + offset.y - 3, 7, 7});
        return;
    }
    const bool pieces = onlySelected && contour.HasSelectedVertices() != 0;
    auto moves = [&](int i) { return !pieces || contour.IsVertexSelected(((i % n) + n) % n) != 0; };
    std::vector<ALocalPoint> piece;
    auto flush = [&] {
        if (piece.size() > 1) layer->DrawPolygon(piece);
        piece.clear();
    };
    for (int i = 0; i < n; ++i) {
        if (pieces && !moves(i) && !moves(i - 1) && !moves(i + 1)) {
            flush();
            continue;
        }
        ALocalPoint p = points[static_cast<std::size_t>(i)];
        if (moves(i)) {
            p.x += offset.x;
            p.y += offset.y;
        }
        piece.push_back(p);
    }
    flush();
}

void SnapPoint(ALayer* layer, ARealPoint& out, ALocalPoint pixel, AGraphicContour*) { layer->ScreenToReal(pixel, out); }

void RefreshColouredLayers(ALayer* layer) {
    if (layer == nullptr || layer->ColorsShown() == 0) return;
    if (ALayerManager* manager = layer->GetLayerManager()) manager->RefreshColoredLayers();
}

}  // namespace contouredit
