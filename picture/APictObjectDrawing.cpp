// The drawing of every picture object: its drawing state, its colour and
// its selection handles.
#include "picture/APictObject.h"

#include "document/layers/ALayer.h"
#include "framework/AKitResources.h"
#include "kit/draw/color.h"
#include "kit/draw/draw.h"
#include "kit/draw/patt.h"
#include "kit/draw/pen.h"

namespace {

constexpr int kHandleColor = 3;

void SetColors(ALayer* layer, kit::Color* foreground, kit::Color* background) {
    if (kit::Widget* port = layer->GetPort()) DRAW_SetColors(port, foreground, background);
}

// Sets the pen and pattern anew for each object, so nothing left in the port by the one drawn
// before shows through.
void UsePenAndPattern(ALayer* layer) {
    kit::Widget* port = layer->GetPort();
    if (port == nullptr) return;
    DRAW_SetPen(port, PEN_Solid());
    DRAW_SetPattern(port, PATT_Empty());
}

}  // namespace

// The state is set before Draw, which may then change it for its own needs. The handles come last,
// so they lie over the drawing; they alter the port's colours and pattern without restoring them,
// because the next DrawObject sets both again.
void APictObject::DrawObject(ALayer* layer, std::int32_t noHandles) {
    if (layer == nullptr) return;
    UsePenAndPattern(layer);
    ApplyColorIndex(layer);
    Draw(layer, noHandles);
    if (noHandles == 0 && IsSelected() != 0) DrawSelectionHandles(layer, 0);
}

void APictObject::ApplyColorIndex(ALayer* layer) {
    if (layer == nullptr) return;
    const APictColorChoice choice = ColorOfIndex(fColorIndex);
    if (choice.scaleEntry >= 0) {
        // When the layer gives no colour for the entry, control falls through to the stock colour,
        // which is 3 for negative indexes.
        if (AColor* scale = layer->GetColor(choice.scaleEntry)) {
            SetColors(layer, scale->Get(), COLOR_Transparent);
            return;
        }
    }
    const AColor stock = AColor::AColorById(choice.stockColor);
    SetColors(layer, stock.Get(), COLOR_Transparent);
}

void APictObject::DrawSelectionHandles(ALayer* layer, std::int32_t) {
    if (layer == nullptr) return;
    ALocalRect r;
    GetScreenBounds(layer, r);
    const AColor ink = AColor::AColorById(kHandleColor);
    SetColors(layer, ink.Get(), ink.Get());
    if (kit::Widget* port = layer->GetPort()) DRAW_SetPattern(port, PATT_Plain());
    const std::int32_t half = kHandleSize / 2;
    // The layer's rectangle covers |d| + 1 pixels: a side of 3 draws 4.
    for (const ALocalPoint c : {ALocalPoint{r.x, r.y}, ALocalPoint{r.x, r.y + r.height},
                                ALocalPoint{r.x + r.width, r.y}, ALocalPoint{r.x + r.width, r.y + r.height}}) {
        // Starting half a handle before the corner centres the square: a corner at 100 gives
        // pixels 98 to 101.
        layer->DrawRect(ALocalRect{c.x - half, c.y - half, kHandleSize - 1, kHandleSize - 1});
    }
}
