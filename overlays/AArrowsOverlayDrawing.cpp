// The arrow field's drawing: every arrow whose box meets the update
// rectangle, its shaft and two head strokes in its class's colour, then the
// base chart.
#include "overlays/AArrowsOverlay.h"

#include "document/layers/ALayer.h"
#include "kit/draw/color.h"
#include "kit/draw/draw.h"
#include "kit/draw/patt.h"
#include "kit/draw/pen.h"
#include "overlays/OverlayLineThickness.h"

#include <algorithm>

void AArrowsOverlay::Draw(ALayer* layer, const ALocalRect& update, std::int32_t selected, std::int32_t flag) {
    kit::Widget* port = layer != nullptr ? layer->GetPort() : nullptr;
    if (port != nullptr) {
        const SavedPortState saved(port);
        DRAW_SetPen(port, PEN_LoadById(overlaylines::PenOfThickness(fThickness)));
        DRAW_SetPattern(port, PATT_Empty());
        DRAW_SetColors(port, COLOR_LoadById(overlaylines::kLineColor), COLOR_Transparent);
        const bool colored = IsColored() && fClasses.size() == fBases.size();
        const std::int32_t right = update.x + update.width;
        const std::int32_t bottom = update.y + update.height;
        std::int32_t current = -1;
        for (std::size_t i = 0; i < fBases.size(); ++i) {
            const ALocalPoint& b = fBases[i];
            const ALocalPoint& t = fTips[i];
            if (std::max(b.x, t.x) + 1 <= update.x || std::min(b.x, t.x) >= right ||
                std::max(b.y, t.y) + 1 <= update.y || std::min(b.y, t.y) >= bottom)
                continue;
            if (colored && fClasses[i] != current) {
                current = fClasses[i];
                // Without a value range the arrows keep the line colour.
                if (const AColor* color = ColorOfClass(current))
                    DRAW_SetColors(port, color->Get(), COLOR_Transparent);
            }
            layer->DrawLine(b, t);
            layer->DrawLine(fHeads1[i], t);
            layer->DrawLine(fHeads2[i], t);
        }
    }
    AOverlay::Draw(layer, update, selected, flag);
}
