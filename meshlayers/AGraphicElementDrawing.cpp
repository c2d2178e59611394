// How an element of a drawable mesh shows itself: its outline and fill by
// highlighting, opaque filling and parameter colour, its label and its icon.
#include "meshlayers/AGraphicElement.h"

#include "document/layers/StockDrawing.h"

#include <vector>

#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "framework/AGraphicContext.h"
#include "framework/AIcon.h"
#include "framework/AKitResources.h"
#include "framework/ProgramEntry.h"
#include "framework/SystemServices.h"
#include "framework/base/GeneralValue.h"
#include "geometry/AElement.h"
#include "kit/draw/color.h"
#include "kit/draw/draw.h"
#include "kit/draw/patt.h"
#include "kit/draw/pen.h"
#include "meshlayers/AElemOverrideValues.h"
#include "meshlayers/AGraphicNode.h"
#include "meshlayers/AMeshLayer.h"

namespace {

// Icons centred above their point.
constexpr int kIconAlignment = AIcon::kAlignCentre | AIcon::kAlignTop;

// One set of patterns, colours and fonts serves every element. LoadElementResources fills it as a
// whole, and loaded stays false until then.
struct ElementResources {
    APattern nonSelected;
    APattern selected;
    APattern opaqueNonSelected;
    APattern opaqueSelected;
    APattern opaqueSelectedColored;
    AColor fg;
    AColor bg;
    AColor opaqueFg;
    AColor opaqueBg;
    AFont number;
    AFont numberPrint;
    bool loaded = false;
};

// A function-local static is built on the first call, so the storage exists even when the
// initialiser of another static object asks for it early.
ElementResources& Storage() {
    static ElementResources resources;
    return resources;
}

// Reading through here loads the set on demand, so the accessors below give loaded resources even
// before the startup function has run.
const ElementResources& Resources() {
    if (!Storage().loaded) AGraphicElement::LoadElementResources();
    return Storage();
}

const RegisterStartupFunction gLoadResources(&AGraphicElement::LoadElementResources);

// A see-through pattern with no set bit fills nothing.
APattern SeeThroughPattern(const std::string& name) {
    // Both a pattern that cannot be loaded and one whose rows are all zero end as the empty
    // pattern. A single non-zero row is enough to keep the named pattern.
    APattern pattern("Element", name);
    const kit::Pattern* loaded = pattern.Get();
    if (loaded == nullptr) return APattern::APatternEmpty();
    for (const std::uint8_t row : loaded->Rows()) {
        if (row != 0) return pattern;
    }
    return APattern::APatternEmpty();
}

// Turns a colour name of an AElementLook into the colour to draw with. "V" stands for the
// parameter colour handed in, which may be null. A name that matches none of the tests gives the
// opaque background, so a new name needs its own line here.
kit::Color* LookColour(std::string_view name, kit::Color* value) {
    if (name == "V") return value;
    if (name == "FGColor") return AGraphicElement::FGColor().Get();
    if (name == "BGColor") return AGraphicElement::BGColor().Get();
    if (name == "OpaqueFGColor") return AGraphicElement::OpaqueFGColor().Get();
    return AGraphicElement::OpaqueBGColor().Get();
}

// As with the colours, an unmatched name falls through to the last choice, here the opaque
// selected coloured pattern.
kit::Pattern* LookPattern(std::string_view name) {
    if (name == "NonSelectedPattern") return AGraphicElement::NonSelectedPattern().Get();
    if (name == "SelectedPattern") return AGraphicElement::SelectedPattern().Get();
    if (name == "OpaqueNonSelectedPattern") return AGraphicElement::OpaqueNonSelectedPattern().Get();
    if (name == "OpaqueSelectedPattern") return AGraphicElement::OpaqueSelectedPattern().Get();
    return AGraphicElement::OpaqueSelectedColoredPattern().Get();
}

// A null value reaches the port only if the look names "V". The callers therefore tell the look
// chooser whether there is a value, and pass that same value here.
void Apply(kit::Widget* port, const AElementLook& look, AColor* value) {
    kit::Color* v = value != nullptr ? value->Get() : nullptr;
    DRAW_SetPen(port, PEN_Solid());
    DRAW_SetColors(port, LookColour(look.foreground, v), LookColour(look.background, v));
    DRAW_SetPattern(port, LookPattern(look.pattern));
}

}  // namespace

// Writes to Storage directly. Going through Resources would call this function again without end,
// because loaded is still false while the set is being filled.
void AGraphicElement::LoadElementResources() {
    ElementResources& r = Storage();
    // Only this pattern is tested for set bits; the others are taken as they are named.
    r.nonSelected = SeeThroughPattern("NonSelectedPattern");
    r.selected = APattern("Element", "SelectedPattern");
    r.opaqueNonSelected = APattern("Element", "OpaqueNonSelectedPattern");
    r.opaqueSelected = APattern("Element", "OpaqueSelectedPattern");
    r.opaqueSelectedColored = APattern("Element", "OpaqueSelectedColoredPattern");
    r.fg = AColor("Element", "FGColor");
    r.bg = AColor("Element", "BGColor");
    r.opaqueFg = AColor("Element", "OpaqueFGColor");
    r.opaqueBg = AColor("Element", "OpaqueBGColor");
    r.number = AFont("Element", "NumberFont");
    r.numberPrint = AFont("Element", "NumberFontPrint");
    // Set last, so the flag is raised only after every member has been assigned.
    r.loaded = true;
}

const APattern& AGraphicElement::NonSelectedPattern() { return Resources().nonSelected; }
const APattern& AGraphicElement::SelectedPattern() { return Resources().selected; }
const APattern& AGraphicElement::OpaqueNonSelectedPattern() { return Resources().opaqueNonSelected; }
const APattern& AGraphicElement::OpaqueSelectedPattern() { return Resources().opaqueSelected; }
const APattern& AGraphicElement::OpaqueSelectedColoredPattern() { return Resources().opaqueSelectedColored; }
const AColor& AGraphicElement::FGColor() { return Resources().fg; }
const AColor& AGraphicElement::BGColor() { return Resources().bg; }
const AColor& AGraphicElement::OpaqueFGColor() { return Resources().opaqueFg; }
const AColor& AGraphicElement::OpaqueBGColor() { return Resources().opaqueBg; }
const AFont& AGraphicElement::NumberFont() { return Resources().number; }
const AFont& AGraphicElement::NumberFontPrint() { return Resources().numberPrint; }

// Finds the value that decides the element's parameter colour. False means that there is none,
// because the layer does not colour by parameter or has no expression, and then value is left
// untouched.
bool AGraphicElement::ColouringValue(AMeshLayer& layer, GeneralValue& value, ADataHandler*& handler) {
    handler = nullptr;
    if (layer.IsColoredByParameter() == 0) return false;
    AExpression* expression = layer.GetColoringExpression();
    if (expression == nullptr) return false;
    // With a node parameter the element takes the mean over its nodes, and handler stays null. A
    // caller must accept a null handler together with a true result.
    if (layer.ColoursByNodeParameter()) {
        value = layer.MeanOfNodeValues(*GetElement(), expression);
        return true;
    }
    AEvaluateContext context(layer.GetEvaluateContext());
    handler = expression->DataHandler();
    // The element's own values and its element functions go through the
    // element table.
    layer.GetGraphicMesh().PlaceContextOn(context, this);
    // The context has to be placed on this element first, otherwise the expression would be
    // evaluated without the element's key and point.
    context.Evaluate(value, expression);
    return true;
}

// Gives a key under which elements of the same look can be grouped: the colour index joined with
// the highlighting. A non-zero plain suppresses the highlighting, so a selected element then gets
// the key of an unselected one.
std::int32_t AGraphicElement::GetColourIndex(AMeshLayer& layer, int plain) {
    const bool highlighted = IsSelected() != 0 && plain == 0;
    GeneralValue value;
    ADataHandler* handler = nullptr;
    // Stays -1 when the element has no parameter colour.
    std::int32_t index = -1;
    if (ColouringValue(layer, value, handler)) index = layer.ColorIndexForValue(value, handler);
    return ColourIndexKey(index, highlighted);
}

AColor* AGraphicElement::ValueColour(AMeshLayer& layer) {
    GeneralValue value;
    ADataHandler* handler = nullptr;
    if (!ColouringValue(layer, value, handler)) return nullptr;
    return layer.ColorForValue(value, handler);
}

// Only prepares the port and draws nothing. The look comes from BatchLookFor, whereas Draw, which
// handles one element with its outline, asks LookFor.
void AGraphicElement::SetDrawingAttributes(AMeshLayer& layer, int plain, int keepTwoColours) {
    kit::Widget* port = layer.GetPort();
    if (port == nullptr) return;
    AColor* value = ValueColour(layer);
    const bool highlighted = IsSelected() != 0 && plain == 0;
    Apply(port, BatchLookFor(highlighted, layer.OpaqueElements() != 0, value != nullptr, keepTwoColours != 0, !IsWin32s()),
          value);
}

// The label must be smaller than half the shape less two pixels, in both directions. In a shape of
// 40 by 30 it may be at most 17 wide and 12 high. A shape under 6 pixels refuses even a label of
// size zero, since 5 / 2 - 2 is 0; Draw uses this as its early exit.
bool AGraphicElement::LabelFits(const ALocalSize& label, const ALocalRect& shape) {
    return label.width < shape.width / 2 - 2 && label.height < shape.height / 2 - 2;
}

// Measured with the same font choice as Draw, so printing and screen each get their own size. A
// text of 20 by 10 at centroid (100, 50) without an icon gives left 89, top 45, width 22 and
// height 12.
ALocalRect AGraphicElement::GetLabelRect(AMeshLayer& layer) {
    const ALocalSize text =
        AMeshLayer::MeasureText(AMeshLayer::IsPrinting() ? NumberFontPrint() : NumberFont(), GetLabel(layer));
    const ALocalPoint c = GetScreenCentroid(layer);
    const std::int32_t top = HasIcon(layer) != 0 ? c.y - text.height + 2 : c.y - text.height / 2;
    return ALocalRect{c.x - text.width / 2 - 1, top, text.width + 2, text.height + 2};
}

// An icon size that is not positive gives an empty rectangle at the origin. For a 16 by 16 icon at
// centroid (100, 50) the top is 42, or 32 when there is a label, which leaves two pixels between
// icon and centroid.
ALocalRect AGraphicElement::GetIconRect(AMeshLayer& layer) {
    const ALocalSize size = layer.ObjectIconSize();
    if (size.width <= 0 || size.height <= 0) return ALocalRect{0, 0, 0, 0};
    const std::int32_t w = size.width;
    const std::int32_t h = size.height;
    const ALocalPoint c = GetScreenCentroid(layer);
    const std::int32_t top = HasLabel(layer) != 0 ? c.y - h - 2 : c.y - h / 2;
    return ALocalRect{c.x - w / 2, top, w, h};
}

// A view that is not a mesh layer draws nothing. Phase 0 asks for the shape, label and icon in one
// go.
void AGraphicElement::Draw(AView* layer, const ALocalRect&, int plain) {
    if (auto* mesh = dynamic_cast<AMeshLayer*>(layer)) Draw(*mesh, plain, 0);
}

// Phase 1 draws the shape alone, phase 2 the label and icon alone, and phase 0 both. With separate
// phases a caller can lay all shapes first, so that no neighbour's fill covers a label.
void AGraphicElement::Draw(AMeshLayer& layer, int plain, int phase) {
    kit::Widget* port = layer.GetPort();
    if (port == nullptr) return;
    const bool opaque = layer.OpaqueElements() != 0;
    const bool highlighted = IsSelected() != 0 && plain == 0;
    if (phase == 0 || phase == 1) {
        std::vector<ALocalPoint> outline;
        const AElement* element = GetElement();
        for (std::int16_t i = 0; i < element->NodeCount(); ++i) outline.push_back(GetGraphicNode(i)->GetScreenPoint(&layer));
        // Repeats the first corner to close the outline, so a triangle gives four points. The
        // element must have at least one node.
        outline.push_back(outline.front());
        AColor* value = ValueColour(layer);
        // Opaque elements count as outlined even when the layer's outlines are switched off.
        const bool outlined = layer.ShowElementOutlines() != 0 || opaque;
        Apply(port, LookFor(highlighted, opaque, value != nullptr, outlined), value);
        layer.DrawPolygon(outline);
    }
    if (phase != 0 && phase != 2) return;
    const ALocalRect shape = GetShapeBounds(layer);
    // A label or an icon is drawn only where it fits in the element: in an
    // element narrower or lower than a few pixels (most of a large mesh)
    // none fits, however small.
    if (!LabelFits(ALocalSize{0, 0}, shape)) return;
    // Saved only after the early returns, so each path from here on reaches Restore. The
    // attributes set for the polygon above are not covered by it.
    AGraphicContext saved(&layer);
    const ALocalPoint c = GetScreenCentroid(layer);
    const std::string label = HasLabel(layer) != 0 ? GetLabel(layer) : std::string();
    if (!label.empty()) {
        DRAW_SetPattern(port, PATT_Empty());
        // On an opaque highlighted element the label takes the background colour, to stand out
        // from the fill.
        const AColor& foreground = !opaque ? FGColor() : highlighted ? OpaqueBGColor() : OpaqueFGColor();
        const AColor background = AColor::AColorById(stock::kColorWhite);
        DRAW_SetColors(port, foreground.Get(), background.Get());
        const AFont& font = AMeshLayer::IsPrinting() ? NumberFontPrint() : NumberFont();
        DRAW_SetFont(port, font.Get());
        const ALocalSize text = AMeshLayer::MeasureText(font, label);
        if (LabelFits(text, shape)) {
            kit::Rect rect;
            layer.LocalRectToPort(ALocalRect{c.x - text.width / 2, c.y - text.height / 2, text.width, text.height}, rect);
            DRAW_MultiLineText(port, label, rect, stock::kTextCentred);
        }
    }
    if (layer.ShowElementIcons() != 0) {
        AIcon* icon = layer.GetObjectIcon(layer.GetGraphicMesh().GetElementIcon(this));
        const ALocalRect rect = GetIconRect(layer);
        if (icon != nullptr && LabelFits(ALocalSize{rect.width, rect.height}, shape)) {
            // Sets the icon's own colours, since the label may have left its colours in the port.
            layer.UseStockColors(stock::kColorInk, stock::kColorPaper);
            DRAW_SetPattern(port, PATT_Empty());
            kit::Point at;
            layer.LocalToPort(c, at);
            // The icon is placed from the centroid by its alignment; the rectangle from
            // GetIconRect served only to test the size.
            const kit::Rect place = icon->AlignedOrigin(at, kIconAlignment);
            DRAW_Icon(port, icon->Get(), kit::Point{place.x, place.y});
            DRAW_Rect(port, place);
        }
    }
    saved.Restore(&layer);
}
