// How a contour shows itself in its layer: the point square or the outline,
// its fill and value colour, the vertex markers of a selected contour, its
// label and its icon; the rectangles these cover, the rubber band of a drag,
// its drawing in the overview, and which vertex a pointer hits.
#include "infolayers/AGraphicContour.h"

#include "document/layers/StockDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "document/project/AMeshDocument.h"
#include "document/layers/AScaleManager.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "framework/AGraphicContext.h"
#include "framework/AIcon.h"
#include "framework/AKitResources.h"
#include "framework/ProgramEntry.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/GeneralValue.h"
#include "geometry/ARealRect.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContourFamily.h"
#include "infolayers/ContourOverrideKeys.h"
#include "infolayers/ContourResources.h"
#include "kit/dialogs/print.h"
#include "kit/draw/color.h"
#include "kit/draw/draw.h"
#include "kit/draw/patt.h"
#include "kit/draw/pen.h"

namespace {

// The thin pen of point squares, vertex markers and label boxes.
constexpr int kThinPen = 0;
// Half the side of a point's square and of a vertex marker (7 pixels).
constexpr std::int32_t kMarkerHalf = 3;
// The margin of the shape in its bounds (vertex markers and pen).
constexpr std::int32_t kShapeMargin = 4;
// Pixels added on each side of the icon's box in GetBounds; InvalidateDecorations grows the box by
// the same 3.
constexpr std::int32_t kIconMargin = 3;
// The click of the layer's editing tools, answered like the arrow's.
constexpr int kToolClick = 1;

// What only the drawing adds to the shared resources of module "Contour".
struct ContourDrawingResources {
    // Handed out by GetPattern and used for point squares, markers and boxes; UseFillingPattern
    // replaces it by clear when drawing.
    APattern empty;
    APattern clear;
    // The one outline colour of DrawOverview.
    AColor overview;
    // Set at the end of loading, so that Resources loads on first use.
    bool loaded = false;
};

// A function-local static is built at the first call, so it exists whichever static initialiser
// asks for it first.
ContourDrawingResources& Storage() {
    static ContourDrawingResources resources;
    return resources;
}

// Reached through the startup registration or from Resources. Running it a second time just
// assigns the members anew.
void LoadDrawingResources() {
    ContourDrawingResources& r = Storage();
    r.empty = APattern::APatternEmpty();
    // Our kit's empty pattern fills nothing; a bitmap without set bits fills
    // with the background colour, unless that is transparent.
    r.clear = APattern(PATT_CreateBitmap({0, 0, 0, 0, 0, 0, 0, 0}), 1);
    r.overview = AColor("Contour", "cOverViewColor");
    r.loaded = true;
}

const ContourDrawingResources& Resources() {
    // Covers a use that comes before the registered loader has run.
    if (!Storage().loaded) LoadDrawingResources();
    return Storage();
}

const RegisterStartupFunction gLoadResources(&LoadDrawingResources);

// GetLabelRect measures with this font and Draw writes with it; both must use the same one, or the
// text would not fit its box.
const AFont& NumberFont() {
    const ContourResources& shared = GetContourResources();
    return PRINT_IsPrinting() ? shared.numberFontPrint : shared.numberFont;
}

void UseColors(kit::Widget* port, kit::Color* on, kit::Color* off) { DRAW_SetColors(port, on, off); }

void UseStockColors(kit::Widget* port, int on, int off) {
    const AColor foreground = AColor::AColorById(on);
    const AColor background = AColor::AColorById(off);
    DRAW_SetColors(port, foreground.Get(), background.Get());
}

void UseThinPen(kit::Widget* port) {
    const APen pen = APen::APenById(kThinPen);
    DRAW_SetPen(port, pen.Get());
}

// The empty pattern, which shows the background colour as a fill.
void UseFillingPattern(kit::Widget* port, const APattern& pattern) {
    // A missing kit pattern is treated like an empty one. Either way the background colour decides
    // the fill, and COLOR_Transparent leaves the inside untouched.
    kit::Pattern* kitPattern = pattern.Get();
    DRAW_SetPattern(port, kitPattern == nullptr || kitPattern->IsEmpty() ? Resources().clear.Get() : kitPattern);
}

ALocalRect MarkerAround(const ALocalPoint& p) {
    // The layer draws a rectangle from corner to corner inclusive.
    return ALocalRect{p.x - kMarkerHalf, p.y - kMarkerHalf, 2 * kMarkerHalf, 2 * kMarkerHalf};
}

// The expression's own handler comes first, then the one registered for the value's type. Without
// either, or when formatting gives no text, the result is empty.
std::string FormattedValue(const GeneralValue& value, AExpression* expression) {
    ADataHandler* handler = expression != nullptr ? expression->DataHandler() : nullptr;
    if (handler == nullptr) handler = ADataHandlerManager::FindByCode(value.TypeCode());
    if (handler == nullptr) return std::string();
    GeneralValue text;
    handler->Format(value, text, nullptr, nullptr);
    const std::string* formatted = text.TextValue();
    return formatted != nullptr ? *formatted : std::string();
}

AIcon* ObjectIcon(AContourLayer& layer, std::int32_t number) {
    // A layer whose document is not an AMeshDocument has no icons, and callers must expect null.
    const auto* document = dynamic_cast<const AMeshDocument*>(layer.GetDocument());
    return document != nullptr ? document->GetObjectIcon(number) : nullptr;
}

}  // namespace

const APen& AGraphicContour::GetPen() const { return GetContourResources().pen; }

// Draw passes it through UseFillingPattern, so a closed contour is filled with the background
// colour chosen there.
const APattern& AGraphicContour::GetPattern() const { return Resources().empty; }

namespace {

// The expression's value for the contour in a copy of the layer's context:
// part 0, the contour, its first vertex.
void EvaluateFor(AGraphicContour& contour, AContourLayer& layer, AExpression* expression, GeneralValue& out) {
    // Emptied first, so a missing expression or a contour without vertices gives an empty value
    // rather than an old one.
    out = GeneralValue();
    if (expression == nullptr || contour.VertexCount() == 0) return;
    // A copy, so that drawing and labelling leave the layer's own context as it was.
    AEvaluateContext context(layer.GetEvaluateContext());
    ARealPoint first;
    contour.GetVertex(first, 0);
    context.fKey0 = 0;
    context.fKey1 = contourkeys::KeyOf(&contour);
    context.fX = first.x;
    context.fY = first.y;
    context.SetParameterExpression(expression);
    // Goes through the contour's virtual ValueFor, so an override in the family's table takes
    // precedence over the expression.
    contour.ValueFor(out, context);
}

// The colour of the contour's value when the layer colours by a parameter.
AColor* ValueColour(AGraphicContour& contour, AContourLayer& layer) {
    // Null means that the contour is not coloured by value, and Draw falls back to ink.
    if (layer.IsColoredByParameter() == 0) return nullptr;
    AExpression* expression = layer.GetColoringExpression();
    if (expression == nullptr) return nullptr;
    GeneralValue value;
    EvaluateFor(contour, layer, expression, value);
    return layer.ColorForValue(value, expression->DataHandler());
}

}  // namespace

int AGraphicContour::ShowsLabel(AView* view) {
    auto* layer = dynamic_cast<AContourLayer*>(view);
    if (layer == nullptr) return 0;
    // Showing values gives even an unnamed contour a label; showing names alone needs a name.
    if (layer->ShowsContourValues() != 0) return 1;
    return layer->ShowsContourNames() != 0 && !name_.empty() ? 1 : 0;
}

std::string AGraphicContour::GetLabelText(AView* view) {
    auto* layer = dynamic_cast<AContourLayer*>(view);
    if (layer == nullptr) return std::string();
    std::string label;
    // With names and values shown, the name "Lake", the value 3.5 and the units m give "Lake", a
    // line break and "3.5 [m]".
    if (layer->ShowsContourNames() != 0 && !name_.empty()) label = name_;
    if (layer->ShowsContourValues() == 0) return label;
    // The colouring expression wins over the first layer parameter, and the units are taken from
    // the same source as the value.
    AExpression* shown = layer->GetColoringExpression();
    std::string units;
    if (shown != nullptr) {
        layer->GetColoringUnits(units);
    } else {
        shown = layer->GetParameterExpression(ALayer::kLayerParameters, 0);
        layer->GetUnits(units);
    }
    std::string value;
    if (shown != nullptr) {
        GeneralValue v;
        EvaluateFor(*this, *layer, shown, v);
        value = FormattedValue(v, shown);
    }
    if (!units.empty()) value += " [" + units + "]";
    // Reached when there are neither value nor units; the blank keeps a value line in the label.
    if (value.empty()) value = " ";
    return label.empty() ? value : label + "\n" + value;
}

ALocalRect AGraphicContour::GetLabelRect(AView* view) {
    auto* layer = dynamic_cast<AContourLayer*>(view);
    // An empty rectangle, since there is no vertex to place the label at.
    if (layer == nullptr || VertexCount() == 0) return ALocalRect{0, 0, 0, 0};
    kit::TextExtent extent;
    layer->MeasureText(extent, GetLabelText(view), &NumberFont());
    const std::int32_t w = extent.w;
    const std::int32_t h = extent.h;
    ALocalPoint p0;
    VertexToScreen(view, 0, p0);
    // A point's label is centred below it: a text of 20 by 10 at pixel (100,50) gives {89, 56, 22,
    // 12}, one pixel of border on each side.
    if (IsPoint() || VertexCount() < 2) return ALocalRect{p0.x - w / 2 - 1, p0.y + 6, w + 2, h + 2};
    ALocalPoint p1;
    VertexToScreen(view, 1, p1);
    // Screen points of a far zoom lie near the int limits: the halves are
    // taken of sums that cannot overflow.
    const auto half = [](std::int64_t sum) { return static_cast<std::int32_t>(sum / 2); };
    // A line's label sits at the middle of its first edge, or just below the middle when an icon
    // takes the space above. For pixels (100,50) and (200,90) and a text height of 10, top is 64
    // without an icon and 73 with one.
    const std::int32_t top = HasIcon(view) != 0 ? half(std::int64_t{p0.y} + p1.y) + 3
                                                : half(std::int64_t{p0.y} + p1.y - h) - 1;
    return ALocalRect{half(std::int64_t{p0.x} + p1.x - w) - 1, top, w + 2, h + 2};
}

// Needs the layer's switch, an icon entry in the family and a number from 1 to kHighestIcon. This
// does not yet promise an image: ObjectIcon may still return null.
int AGraphicContour::HasIcon(AView* view) {
    auto* layer = dynamic_cast<AContourLayer*>(view);
    if (layer == nullptr || layer->ShowsContourIcons() == 0) return 0;
    AGraphicContourFamily* family = layer->FindContourFamily();
    if (family == nullptr || family->HasIcon(this) == 0) return 0;
    // A number a text gave that names no icon of the set shows none.
    const std::int32_t icon = family->GetContourIcon(this);
    return icon >= 1 && icon <= AGraphicContourFamily::kHighestIcon ? 1 : 0;
}

ALocalRect AGraphicContour::GetIconRect(AView* view) {
    auto* layer = dynamic_cast<AContourLayer*>(view);
    if (layer == nullptr || VertexCount() == 0 || HasIcon(view) == 0) return ALocalRect{0, 0, 0, 0};
    const AIcon* icon = ObjectIcon(*layer, layer->GetContourFamily()->GetContourIcon(this));
    // An allowed number can still lack an image; the empty rectangle tells callers to skip it.
    if (icon == nullptr) return ALocalRect{0, 0, 0, 0};
    std::int16_t iconWidth = 0;
    std::int16_t iconHeight = 0;
    icon->GetSize(iconWidth, iconHeight);
    const std::int32_t w = iconWidth + 2;
    const std::int32_t h = iconHeight;
    ALocalPoint p0;
    VertexToScreen(view, 0, p0);
    // Placed above a point, as the label goes below it. A 16 by 16 icon at pixel (100,50) gives
    // {90, 26, 22, 18}, which ends above the vertex.
    if (IsPoint() || VertexCount() < 2) return ALocalRect{p0.x - w / 2 - 1, p0.y - h - 8, w + 4, h + 2};
    ALocalPoint p1;
    VertexToScreen(view, 1, p1);
    // With a label, the icon moves above the middle of the first edge; for pixels (100,50) and
    // (200,90) and a height of 16, top is 50 instead of 61. This asks ShowsLabel, as GetLabelRect
    // asks HasIcon, so neither rectangle function calls the other.
    const std::int32_t top = ShowsLabel(view) != 0 ? (p0.y + p1.y) / 2 - h - 4 : (p0.y + p1.y - h) / 2 - 1;
    return ALocalRect{(p0.x + p1.x - w) / 2 - 2, top, w + 4, h + 2};
}

// The rectangles follow from the present shape, text and settings. A change that moves or resizes
// them therefore needs one call before it, for the old area, and one after it.
void AGraphicContour::InvalidateDecorations(AView* view, int whole) {
    auto* layer = dynamic_cast<AContourLayer*>(view);
    if (layer == nullptr) return;
    if (ShowsLabel(view) != 0) {
        const ALocalRect r = GetLabelRect(view);
        // Two extra pixels on each side cover the box's border, which is drawn on the last row and
        // column inclusive.
        layer->InvalidateScreenRect(ALocalRect{r.x - 2, r.y - 2, r.width + 4, r.height + 4});
    }
    const ALocalRect icon = GetIconRect(view);
    if (icon.width > 0 && icon.height > 0) {
        layer->InvalidateScreenRect(ALocalRect{icon.x - 3, icon.y - 3, icon.width + 6, icon.height + 6});
    }
    // A changed value alters the contour itself only when the layer colours by a parameter.
    if (whole != 0 && layer->IsColoredByParameter() != 0) InvalidateBounds(view);
}

namespace {
// Screen sizes of contours far out stop at the integers' ends.
std::int32_t Saturated(std::int64_t value) {
    // A width from -2000000000 to 2000000000 would be 4000000000 and becomes 2147483647 instead of
    // wrapping round.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}
}  // namespace

ALocalRect AGraphicContour::GetShapeBounds(AView* view) {
    std::vector<ALocalPoint> points;
    AppendScreenPoints(view, points);
    // Keeps the size at 1 by 1, as for other degenerate shapes, and guards the front() calls
    // below.
    if (points.empty()) return ALocalRect{0, 0, 1, 1};
    std::int32_t left = points.front().x, right = left, top = points.front().y, bottom = top;
    for (const ALocalPoint& p : points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    // The differences are taken in 64 bits, because two valid 32-bit pixels can lie further apart
    // than 32 bits hold.
    return ALocalRect{left, top, std::max(Saturated(std::int64_t{right} - left), 1),
                      std::max(Saturated(std::int64_t{bottom} - top), 1)};
}

void AGraphicContour::GetBounds(AView* view, ALocalRect& bounds) {
    const ALocalRect shape = GetShapeBounds(view);
    // The shape {100, 50, 20, 10} becomes {96, 46, 29, 19}: 4 pixels on each side, and one more
    // because the far edge is itself drawn.
    bounds = ALocalRect{Saturated(std::int64_t{shape.x} - kShapeMargin), Saturated(std::int64_t{shape.y} - kShapeMargin),
                        Saturated(std::int64_t{shape.width} + 2 * kShapeMargin + 1),
                        Saturated(std::int64_t{shape.height} + 2 * kShapeMargin + 1)};
    if (ShowsLabel(view) != 0) {
        const ALocalRect label = GetLabelRect(view);
        // One pixel more each way, as DrawRect includes the far corner.
        UniteLocalRects(bounds, ALocalRect{label.x, label.y, label.width + 1, label.height + 1});
    }
    // Without an icon the empty rectangle must not grow into one at the
    // port's origin.
    const ALocalRect icon = GetIconRect(view);
    if (icon.width > 0 && icon.height > 0) {
        UniteLocalRects(bounds, ALocalRect{icon.x - kIconMargin, icon.y - kIconMargin, icon.width + 2 * kIconMargin,
                                           icon.height + 2 * kIconMargin});
    }
}

// Covers just the vertices in real coordinates; label and icon have pixel sizes and are left out.
ARealRect AGraphicContour::GetRealBounds(AView*) {
    ARealRect bounds;
    Bounds(bounds);
    return bounds;
}

// Draws with the colours, pen and pattern already set on the port. Draw uses it with a zero offset
// for the square of a point.
void AGraphicContour::DrawOutline(AView* view, ALocalPoint offset, int onlySelected) {
    auto* layer = dynamic_cast<ALayer*>(view);
    if (layer == nullptr || VertexCount() == 0) return;
    std::vector<ALocalPoint> points;
    AppendScreenPoints(view, points);
    if (IsPoint()) {
        layer->DrawRect(MarkerAround(ALocalPoint{points[0].x + offset.x, points[0].y + offset.y}));
        return;
    }
    const auto moved = [&](std::size_t i) { return ALocalPoint{points[i].x + offset.x, points[i].y + offset.y}; };
    // Without selected vertices the whole contour is what moves, just as in the MoveBy that takes
    // onlySelected.
    if (onlySelected == 0 || HasSelectedVertices() == 0) {
        std::vector<ALocalPoint> line;
        for (std::size_t i = 0; i < points.size(); ++i) line.push_back(moved(i));
        layer->DrawPolyline(line);
        return;
    }
    // Only the pieces that move: stretches of vertices that are selected or
    // have a selected neighbour.
    const int n = VertexCount();
    // The neighbours wrap round, which on an open line also flags the opposite end. Such an end
    // alone forms a piece of one vertex, which the size test below drops.
    const auto moves = [&](int i) {
        return IsVertexSelected(i) != 0 || IsVertexSelected((i + n - 1) % n) != 0 || IsVertexSelected((i + 1) % n) != 0;
    };
    std::vector<ALocalPoint> piece;
    // The extra pass with i equal to n flushes a piece that reaches the last vertex.
    for (int i = 0; i <= n; ++i) {
        if (i < n && moves(i)) {
            const auto k = static_cast<std::size_t>(i);
            // Unselected neighbours stay in place and anchor the band: with only vertex 2 of an
            // open five-vertex line selected, the piece is 1, 2, 3 and just vertex 2 is shifted.
            piece.push_back(IsVertexSelected(i) != 0 ? moved(k) : points[k]);
            continue;
        }
        if (piece.size() > 1) layer->DrawPolyline(piece);
        piece.clear();
    }
}

void AGraphicContour::Draw(AView* view, const ALocalRect&, int plain) {
    auto* layer = dynamic_cast<AContourLayer*>(view);
    kit::Widget* port = layer != nullptr ? layer->GetPort() : nullptr;
    if (port == nullptr || VertexCount() == 0) return;
    // Holds the port's drawing state until Restore at the end. There must be no return in between,
    // or the settings made here would stay on the port.
    AGraphicContext saved(layer);
    UseStockColors(port, stock::kColorInk, stock::kColorPaper);
    const AColor* colour = ValueColour(*this, *layer);
    kit::Color* value = colour != nullptr ? colour->Get() : nullptr;
    // A plain drawing shows neither the inverted point nor the vertex markers, even for a selected
    // contour.
    const bool highlighted = IsSelected() != 0 && plain == 0;
    const AColor ink = AColor::AColorById(stock::kColorInk);
    const AColor paper = AColor::AColorById(stock::kColorPaper);
    if (IsPoint()) {
        UseThinPen(port);
        UseFillingPattern(port, Resources().empty);
        kit::Color* on = value != nullptr ? value : ink.Get();
        // A selected point swaps its two colours.
        highlighted ? UseColors(port, paper.Get(), on) : UseColors(port, on, paper.Get());
        DrawOutline(view, ALocalPoint{0, 0}, 0);
    } else {
        // Needs a closed contour and the layer's switch; an open line is not filled.
        const bool fills = IsClosed() && layer->FillsClosedContours() != 0;
        if (value != nullptr) {
            if (fills) {
                // The background is the value's colour, which fills the shape; the outline has the
                // same colour unless the layer wants it black.
                UseColors(port, layer->DrawsBlackOutline() != 0 ? ink.Get() : value, value);
            } else {
                // The transparent background makes the filling pattern leave the inside alone.
                UseColors(port, value, COLOR_Transparent);
            }
        } else if (fills && IsFilled() != 0) {
            // Reached only when a derived class overrides IsFilled, which returns 0 here.
            UseColors(port, ink.Get(), paper.Get());
        } else {
            UseColors(port, ink.Get(), COLOR_Transparent);
        }
        DRAW_SetPen(port, GetPen().Get());
        UseFillingPattern(port, GetPattern());
        std::vector<ALocalPoint> points;
        AppendScreenPoints(view, points);
        // The closing vertex is part of the points, so a closed contour's polygon receives its
        // first pixel twice.
        IsClosed() ? layer->DrawPolygon(points) : layer->DrawPolyline(points);
    }
    if (highlighted) {
        UseThinPen(port);
        UseFillingPattern(port, Resources().empty);
        ALocalPoint p;
        // Unselected vertices come first, in swapped colours; the selected ones follow in a second
        // pass, so that they stay on top where markers overlap.
        UseStockColors(port, stock::kColorPaper, stock::kColorInk);
        for (int i = 0; i < VertexCount(); ++i) {
            if (IsVertexSelected(i) != 0) continue;
            VertexToScreen(view, i, p);
            layer->DrawRect(MarkerAround(p));
        }
        if (HasSelectedVertices() != 0) {
            UseStockColors(port, stock::kColorInk, stock::kColorPaper);
            for (int i = 0; i < VertexCount(); ++i) {
                if (IsVertexSelected(i) == 0) continue;
                VertexToScreen(view, i, p);
                layer->DrawRect(MarkerAround(p));
            }
        }
    }
    if (ShowsLabel(view) != 0) {
        UseThinPen(port);
        UseFillingPattern(port, Resources().empty);
        UseColors(port, GetContourResources().textColor.Get(), paper.Get());
        DRAW_SetFont(port, NumberFont().Get());
        // Measured with the font just set on the port, so box and text agree.
        const ALocalRect box = GetLabelRect(view);
        layer->DrawRect(box);
        const AColor white = AColor::AColorById(stock::kColorWhite);
        UseColors(port, GetContourResources().textColor.Get(), white.Get());
        // Moved in by one pixel to keep clear of the box's border.
        layer->DrawText(GetLabelText(view), ALocalRect{box.x + 1, box.y + 1, box.width, box.height}, stock::kTextCentred);
    }
    if (HasIcon(view) != 0) {
        UseColors(port, ink.Get(), paper.Get());
        UseFillingPattern(port, Resources().empty);
        // HasIcon checks just the number, so the image may be missing; then the box is not drawn
        // either.
        if (const AIcon* icon = ObjectIcon(*layer, layer->GetContourFamily()->GetContourIcon(this))) {
            const ALocalRect box = GetIconRect(view);
            layer->DrawRect(box);
            layer->DrawIconCentred(*icon, box, 0);
        }
    }
    // Gives the port back the state saved before the first colour was set.
    saved.Restore(layer);
}

// Draws the bare outline in one fixed colour on the layer's overview port; value colours,
// selection, label and icon do not appear there.
void AGraphicContour::DrawOverview(AView* view) {
    auto* layer = dynamic_cast<ALayer*>(view);
    kit::Widget* overview = layer != nullptr ? layer->GetOverviewPort() : nullptr;
    if (overview == nullptr || VertexCount() == 0) return;
    UseColors(overview, Resources().overview.Get(), COLOR_Transparent);
    DRAW_SetPen(overview, PEN_Solid());
    DRAW_SetPattern(overview, PATT_Empty());
    std::vector<ALocalPoint> points;
    AppendScreenPoints(view, points);
    // A single point also goes out as a polygon, since it has no edge for the loop below.
    if (IsClosed() || points.size() == 1) {
        layer->DrawOverlayPolygon(points);
        return;
    }
    // An open line, edge by edge, so that it is not closed.
    for (std::size_t i = 1; i < points.size(); ++i) layer->DrawOverlayPolygon({points[i - 1], points[i]});
}

void AGraphicContour::HitTest(AView* view, ALocalPoint point, int hitKind, XSelectionHandler*& owner,
                              ASelectionPart& part, int& partKind) {
    auto* layer = dynamic_cast<ALayer*>(view);
    // The output arguments are written only on a hit, so the caller must set them to its "nothing"
    // values beforehand.
    if (layer == nullptr || layer->GetScaleManager() == nullptr || VertexCount() == 0) return;
    const ARealPoint tolerance = layer->GetScaleManager()->GetPickTolerance();
    const double tx = tolerance.x;
    const double ty = tolerance.y;
    // Written as a negated comparison so that NaN is rejected too; it also protects the division
    // by ty below.
    if (!(tx > 0.0) || !(ty > 0.0)) return;
    ARealPoint p;
    layer->ScreenToReal(point, p);
    const int nearest = NearestVertexScaled(p, tolerance);
    ARealPoint v;
    GetVertex(v, nearest);
    const double dx = v.x - p.x;
    // Scales y so that the tolerance ellipse becomes a circle of radius tx. With tx 2 and ty 1, a
    // vertex 1 unit above the pointer has dy 2 and is just hit.
    const double dy = (v.y - p.y) * tx / ty;
    // A point contour never reports a vertex; it is handled as a whole.
    const bool onVertex = std::sqrt(dx * dx + dy * dy) <= tx && !IsPoint();
    switch (hitKind) {
        case kArrowClick:
        case kToolClick:
        case kArrowDoubleClick:
            // Parts count from 1, so vertex 0 is part 1. Owner and part keep the caller's values.
            if (onVertex) partKind = nearest + 1;
            return;
        case kArrowDrag: {
            // A drag on a vertex takes that vertex whether or not it is selected.
            if (onVertex) {
                partKind = nearest + 1;
                return;
            }
            int edge = 0;
            // Edge k joins vertices k-1 and k, so an edge below 1 means that none was found.
            if (ScaledDistance(p, tolerance, false, tx, &edge) > tx || edge < 1) return;
            // An edge can be dragged by a selected end: on edge 3, a selected vertex 3 gives part
            // 4, otherwise a selected vertex 2 gives part 3. With neither selected, partKind is
            // left alone. NewDragInfo later turns the part back into the vertex.
            if (IsVertexSelected(edge) != 0) {
                partKind = edge + 1;
            } else if (IsVertexSelected(edge - 1) != 0) {
                partKind = edge;
            }
            return;
        }
        case kPointerMoved:
        case kPointerMovedTracking:
            // Pointer moves also name the owner, so the vertex under the pointer can be traced to
            // this contour without a selection.
            if (onVertex) {
                owner = this;
                part = 0;
                partKind = nearest + 1;
            }
            return;
        default:
            return;
    }
}
