// The 3D chart's drawing: the triangles in painting order, each filled in
// the colour of its class and shade, with the edges its flags allow, then
// the frame, legend and title of every chart.
#include "overlays/A3DOverlay.h"

#include "document/layers/ALayer.h"
#include "kit/draw/draw.h"
#include "kit/draw/patt.h"
#include "kit/draw/pen.h"

#include <algorithm>

namespace {

// The drawing state's colours: the pen and the fill where nothing colours
// the triangles.
constexpr int kForegroundColor = 3;
constexpr int kBackgroundColor = 2;

std::int32_t ClassMagnitude(std::int32_t colorClass) {
    const std::int64_t wide = colorClass;
    return static_cast<std::int32_t>(std::min<std::int64_t>(wide < 0 ? -wide : wide, A3DOverlay::kTopClasses - 1));
}

}  // namespace

void A3DOverlay::Draw(ALayer* layer, const ALocalRect& update, std::int32_t selected, std::int32_t flag) {
    kit::Widget* port = layer != nullptr ? layer->GetPort() : nullptr;
    if (port != nullptr) {
        const SavedPortState saved(port);
        DRAW_SetPen(port, PEN_LoadById(0));
        // The kit fills a polygon only under a pattern that is not empty.
        DRAW_SetPattern(port, PATT_Plain());
        const AColor foreground = AColor::AColorById(kForegroundColor);
        const AColor background = AColor::AColorById(kBackgroundColor);
        DRAW_SetColors(port, foreground.Get(), background.Get());
        if (fNeedsCompute != 0) Compute(layer, 0, nullptr);
        if (GetSourceX().Count() > 0) {
            const bool colored = fShowColor != 0;
            const bool shaded = fAddShading != 0 && fShades.size() == fFirstNode.size();
            for (const std::int32_t g : fDrawOrder) {
                const auto t = static_cast<std::size_t>(g);
                // Without colour and shading the triangles are white,
                // outlined in black.
                kit::Color* fill = background.Get();
                if (colored || shaded) {
                    const std::int32_t l = colored && t < fColorClasses.size() ? ClassMagnitude(fColorClasses[t]) : 0;
                    const std::int32_t m = shaded ? fShades[t] : kMaxShade;
                    fill = CachedColor(colored, m, l).Get();
                }
                DRAW_SetColors(port, fill, fill);
                const ALocalPoint* p = &fScreenPoints[t * 3];
                layer->DrawTriangle(p[0], p[1], p[2]);
                if (!HasEdgeFlags()) continue;
                DRAW_SetColors(port, foreground.Get(), fill);
                for (int k = 0; k < 3; ++k) {
                    const std::int32_t edge = EdgeFlag(g, k);
                    if (edge >= 0 || (edge == kEdgeBorderOnly && fShowBorder != 0)) layer->DrawLine(p[k], p[(k + 1) % 3]);
                }
            }
        }
    }
    AOverlay::Draw(layer, update, selected, flag);
}
