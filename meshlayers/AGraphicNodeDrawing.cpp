// How a node of a drawable mesh shows itself: its label, its icon and the
// circle of a selected node.
#include "meshlayers/AGraphicNode.h"

#include "document/layers/StockDrawing.h"

#include "framework/AGraphicContext.h"
#include "framework/AIcon.h"
#include "framework/AKitResources.h"
#include "framework/ProgramEntry.h"
#include "kit/draw/color.h"
#include "kit/draw/draw.h"
#include "kit/draw/patt.h"
#include "kit/draw/pen.h"
#include "meshlayers/AMeshLayer.h"

namespace {

// The pen of labels, icons and selection circles.
constexpr int kLabelPen = 0;
constexpr int kSelectionCircle = 9;

// The pair of label fonts with a flag telling whether they were loaded, so that a reader who comes
// before start-up has finished can load them itself.
struct NodeFonts {
    AFont screen;
    AFont print;
    bool loaded = false;
};

NodeFonts& Fonts() {
    static NodeFonts fonts;
    return fonts;
}

// Constructing this object registers the loader for start-up; NumberFont covers any call made
// before the loader has run.
const RegisterStartupFunction gLoadFonts(&AGraphicNode::LoadNodeFonts);

}  // namespace

void AGraphicNode::LoadNodeFonts() {
    NodeFonts& fonts = Fonts();
    fonts.screen = AFont("Mesh", "NodeNumberFont");
    fonts.print = AFont("Mesh", "NodeNumberFontPrint");
    fonts.loaded = true;
}

const AFont& AGraphicNode::NumberFont(bool print) {
    if (!Fonts().loaded) LoadNodeFonts();
    return print ? Fonts().print : Fonts().screen;
}

// With text 20 by 10 and the node at (100, 50), the label without an icon is {89, 35, 22, 12}:
// centred, its lower edge 3 above the node. With an icon, which takes that place, the top becomes
// 53, below the node.
ALocalRect AGraphicNode::GetLabelRect(AMeshLayer& layer) {
    const ALocalSize text = AMeshLayer::MeasureText(NumberFont(AMeshLayer::IsPrinting()), GetLabel(layer));
    const ALocalPoint p = GetScreenPoint(&layer);
    const std::int32_t top = HasIcon(layer) != 0 ? p.y + 3 : p.y - text.height - 5;
    return ALocalRect{p.x - text.width / 2 - 1, top, text.width + 2, text.height + 2};
}

// A 16 by 16 icon for a node at (100, 50) gives {92, 30, 16, 16}, ending 4 above the node.
ALocalRect AGraphicNode::GetIconRect(AMeshLayer& layer) {
    const ALocalSize size = layer.ObjectIconSize();
    if (size.width <= 0 || size.height <= 0) return ALocalRect{0, 0, 0, 0};
    const std::int32_t w = size.width;
    const std::int32_t h = size.height;
    const ALocalPoint p = GetScreenPoint(&layer);
    return ALocalRect{p.x - w / 2, p.y - h - 4, w, h};
}

// Starts from a 12 by 12 box about the node's point and widens it by label and icon. The margins
// cover what Draw puts outside the bare rectangles, so a change to the drawing must be matched
// here.
void AGraphicNode::ComputeScreenBounds(AMeshLayer& layer, ALocalRect& bounds) {
    const ALocalPoint p = GetScreenPoint(&layer);
    bounds = ALocalRect{p.x - 5, p.y - 5, 12, 12};
    if (HasLabel(layer) != 0) {
        const ALocalRect label = GetLabelRect(layer);
        AMeshLayer::UniteBounds(bounds, ALocalRect{label.x, label.y, label.width + 1, label.height + 1});
    }
    if (HasIcon(layer) != 0) {
        const ALocalRect icon = GetIconRect(layer);
        AMeshLayer::UniteBounds(bounds, ALocalRect{icon.x - 2, icon.y - 2, icon.width + 4, icon.height + 4});
    }
}

// The area is not used, and a layer that is not a mesh layer draws nothing.
void AGraphicNode::Draw(AView* layer, const ALocalRect&, int plain) {
    if (auto* mesh = dynamic_cast<AMeshLayer*>(layer)) Draw(*mesh, plain);
}

void AGraphicNode::Draw(AMeshLayer& layer, int plain) {
    kit::Widget* port = layer.GetPort();
    if (port == nullptr) return;
    // Most nodes of a large mesh show nothing: no label, no icon, no
    // selection circle.
    const bool circled = IsSelected() != 0 && plain == 0 && layer.ShowSelectedNodes() != 0;
    // Leaving here spares such nodes the saving and restoring of the graphic context.
    if (!circled && HasLabel(layer) == 0 && HasIcon(layer) == 0) return;
    // The steps below change pen, pattern, font and colours freely; each path from here must reach
    // the Restore at the end.
    AGraphicContext saved(&layer);
    if (HasLabel(layer) != 0) {
        const APen pen = APen::APenById(kLabelPen);
        DRAW_SetPen(port, pen.Get());
        DRAW_SetPattern(port, PATT_Empty());
        layer.UseStockColors(stock::kColorInk, stock::kColorPaper);
        DRAW_SetFont(port, NumberFont(AMeshLayer::IsPrinting()).Get());
        const ALocalRect rect = GetLabelRect(layer);
        layer.DrawRect(rect);
        // The text in ink: the kit's stock colour 0 is white and would vanish
        // on the paper.
        layer.UseStockColors(stock::kColorInk, stock::kColorPaper);
        kit::Rect text;
        // One wider and higher than the frame, the same extent that ComputeScreenBounds counts for
        // the label.
        layer.LocalRectToPort(ALocalRect{rect.x, rect.y, rect.width + 1, rect.height + 1}, text);
        DRAW_MultiLineText(port, GetLabel(layer), text, stock::kTextCentred);
    }
    if (HasIcon(layer) != 0) {
        layer.UseStockColors(stock::kColorInk, stock::kColorPaper);
        DRAW_SetPattern(port, PATT_Empty());
        // Without an icon object neither picture nor frame is drawn.
        if (AIcon* icon = layer.GetObjectIcon(layer.GetGraphicMesh().GetNodeIcon(this))) {
            const ALocalRect rect = GetIconRect(layer);
            kit::Rect at;
            layer.LocalRectToPort(rect, at);
            DRAW_Icon(port, icon->Get(), kit::Point{at.x, at.y});
            layer.DrawRect(rect);
        }
    }
    if (circled) {
        DRAW_SetPen(port, PEN_Solid());
        DRAW_SetPattern(port, PATT_Empty());
        // Boundary nodes get ink on paper, inner nodes the two colours swapped, so a selection
        // shows which is which.
        if (IsOnBoundary()) {
            layer.UseStockColors(stock::kColorInk, stock::kColorPaper);
        } else {
            layer.UseStockColors(stock::kColorPaper, stock::kColorInk);
        }
        layer.DrawMarker(GetScreenPoint(&layer), kSelectionCircle, 0);
    }
    saved.Restore(&layer);
}

// Both ends come from the nodes' cached screen points for this same layer; `other` must not be
// null.
void AGraphicNode::DrawLineTo(AMeshLayer& layer, AGraphicNode* other) {
    layer.DrawLine(GetScreenPoint(&layer), other->GetScreenPoint(&layer));
}
