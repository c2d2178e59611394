// How a grid shows itself in its layer: block colours, inactive shading,
// block edges, lines, labels, selection, icons, bullets and handles, drawn
// in passes over the visible blocks only; and the lever's cursor feedback.
#include "grid/AGraphicGrid.h"

#include "document/layers/StockDrawing.h"
#include "document/layers/XLayerDocument.h"
#include "document/project/AMeshDocument.h"
#include "expression/AExpression.h"
#include "framework/AIcon.h"
#include "framework/AKitResources.h"
#include "framework/ProgramEntry.h"
#include "geometry/APolygon.h"
#include "grid/AGridLayer.h"
#include "grid/GridResources.h"
#include "kit/core/keys.h"
#include "kit/dialogs/print.h"
#include "kit/draw/color.h"
#include "kit/draw/curs.h"
#include "kit/draw/draw.h"
#include "kit/draw/font.h"
#include "kit/draw/patt.h"
#include "kit/draw/pen.h"
#include "kit/events/event.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The kit's stock pen that the fills use, and the cursor shown while the
// lever turns.
constexpr int kFillPen = 1;
constexpr int kStockArrowCursor = 2;
// The lever's delays in milliseconds.
constexpr int kMarkDelay = 250;
constexpr int kUnmarkDelay = 150;
// The margin of the visible range, in pixels.
constexpr std::int32_t kRangeMargin = 3;
// A handle reaches from 3 pixels before its corner to 3 pixels after it, so the half must stay
// half of the size.
constexpr std::int32_t kHandleHalf = 3;
constexpr std::int32_t kHandleSize = 6;
// Ctrl-C, and the press of a mouse button, stop a colour pass.
constexpr int kInterruptCharacter = 3;

// One set of resources serves all grids; the drawing code reads it through Resources().
struct GridResources {
    AColor foreground;
    AColor background;
    AColor gridLine;
    APattern inactive;
    APattern selectedColoured;
    APattern solid;
    AIcon lever;
    AIcon bullet;
    AIcon bulletMask;
    AFont cellNumbers;
    AFont cellNumbersPrint;
    bool loaded = false;
};

// The object is built on the first call, so it does not depend on the order in which static
// objects elsewhere are initialised.
GridResources& Storage() {
    static GridResources resources;
    return resources;
}

void LoadGridResources() {
    using gridres::kModule;
    GridResources& r = Storage();
    r.foreground = AColor(kModule, "clFGColor");
    r.background = AColor(kModule, "clBGColor");
    r.gridLine = AColor(kModule, "clGridLineColor");
    r.inactive = APattern(kModule, "InactivePattern");
    r.selectedColoured = APattern(kModule, "OpaqueSelectedColoredPattern");
    r.solid = APattern(PATT_CreateBitmap({255, 255, 255, 255, 255, 255, 255, 255}), 1);
    r.lever = AIcon(kModule, "iLeverUp");
    r.bullet = AIcon(kModule, "iBulletIcon");
    r.bulletMask = AIcon(kModule, "iBulletMask");
    r.cellNumbers = AFont(kModule, "CellNumFont");
    r.cellNumbersPrint = AFont(kModule, "CellNumFontPrint");
    std::int16_t width = 0;
    std::int16_t height = 0;
    r.lever.GetSize(width, height);
    // If the icon reports no width, the default in LeverWidth() stays in force.
    if (width > 0) AGraphicGrid::LeverWidth() = width;
    r.loaded = true;
}

// Loads the resources on first use if the function registered below has not run by then.
const GridResources& Resources() {
    if (!Storage().loaded) LoadGridResources();
    return Storage();
}

const RegisterStartupFunction gLoadResources(&LoadGridResources);

void SetColors(ALayer& layer, kit::Color* on, kit::Color* off) { DRAW_SetColors(layer.GetPort(), on, off); }

void SetStockColors(ALayer& layer, kit::Color* on, int off) {
    const AColor stockOff = AColor::AColorById(off);
    DRAW_SetColors(layer.GetPort(), on, stockOff.Get());
}

void SetPattern(ALayer& layer, kit::Pattern* pattern) { DRAW_SetPattern(layer.GetPort(), pattern); }

void UseFillPen(ALayer& layer) {
    const APen pen = APen::APenById(kFillPen);
    layer.SetPen(pen.Get());
}

// The block's four corners on the screen.
std::vector<ALocalPoint> BlockOnScreen(ALayer& layer, const AGraphicGrid& grid, ABlockKey key) {
    // Each corner is converted on its own instead of converting a rectangle, because a turned
    // block is not parallel to the screen's axes.
    APolygon polygon;
    grid.BuildBlockPolygon(key, polygon);
    std::vector<ALocalPoint> points(4);
    for (int i = 0; i < 4; ++i) layer.RealToScreen(polygon.GetVertex(i), points[static_cast<std::size_t>(i)]);
    return points;
}

// A key press of Ctrl-C or a mouse press is waiting: it stops a long colour
// pass (the key is used up).
bool ColouringInterrupted() {
    if (const kit::Event* key = EVENT_PeekKbEvent()) {
        if (key->ch == kInterruptCharacter && (key->mods & kit::kModControl) != 0) {
            EVENT_CxtCurSetKbEvHandled(1);
            return true;
        }
    }
    // The mouse press is only looked at and not marked as handled, unlike the key above.
    const kit::Event* mouse = EVENT_PeekMouseEvent();
    return mouse != nullptr && mouse->type == kit::kEvPress;
}

}  // namespace

// Returns a reference to one shared value, so that LoadGridResources can replace the default of 16
// with the icon's real width.
std::int32_t& AGraphicGrid::LeverWidth() {
    static std::int32_t width = 16;
    return width;
}

// What every pass of Draw works with: the layer, the resources, whether
// the layer is active, and the blocks and the grid-frame rectangle that
// meet the update rectangle.
struct AGraphicGrid::DrawPass {
    // Draw builds this once and each pass takes it as const, so all of them work on the same range
    // of blocks. The column and row limits are inclusive.
    AGridLayer& layer;
    const GridResources& res;
    bool active;
    ARealRect visible;
    std::int32_t c0;
    std::int32_t c1;
    std::int32_t r0;
    std::int32_t r1;

    // For the passes that walk a table of overrides instead of the visible blocks, and so meet
    // keys outside the update rectangle.
    bool InRange(ABlockKey key) const {
        return key.Column() >= c0 && key.Column() <= c1 && key.Row() >= r0 && key.Row() <= r1;
    }
};

// Works out which blocks the update rectangle touches, then runs the passes from back to front.
// Their order matters: each paints over the earlier ones, so the colours must come before the
// lines, labels and icons. The passes also share the port's pen, pattern and colours, and some
// rely on the state left by the one before.
void AGraphicGrid::Draw(AGridLayer* layer, const ALocalRect& area, std::int32_t notActive) {
    // Two lines in each direction make the smallest grid, a single block. Later code relies on
    // this when it subtracts 1 from the number of lines.
    if (layer == nullptr || layer->GetPort() == nullptr || fColumnLines.size() < 2 || fRowLines.size() < 2) return;
    ALayer& view = *layer;
    ALocalRect bounds;
    view.RealRectToScreen(GridRectToWorldBounds(fExtent), bounds);
    // Whatever part of the view is drawn, the grid draws there exactly when
    // it draws anything there in a drawing of the whole view.
    bounds = {bounds.x - kDrawnReach, bounds.y - kDrawnReach, bounds.width + 2 * kDrawnReach,
              bounds.height + 2 * kDrawnReach};
    // Rectangles that merely touch at an edge do not count as meeting, since the comparisons are
    // strict.
    const bool meets = bounds.x < area.x + area.width && area.x < bounds.x + bounds.width &&
                       bounds.y < area.y + area.height && area.y < bounds.y + bounds.height;
    if (!meets) return;
    view.SetPen(PEN_Solid());
    SetPattern(view, nullptr);

    // The visible blocks: those that meet the update rectangle in the grid
    // frame, a few pixels wider.
    ARealRect update;
    // An update rectangle at x 50 with width 100 becomes one at 47 with width 106, so a block or
    // line just beside the edge is drawn too.
    view.ScreenRectToReal({area.x - kRangeMargin, area.y - kRangeMargin, area.width + 2 * kRangeMargin,
                           area.height + 2 * kRangeMargin},
                          update);
    // For a turned grid this is the bounding rectangle in the grid's own frame, where columns and
    // rows are parallel to the axes. It can therefore take in blocks that lie outside the update
    // rectangle.
    const ARealRect visible = WorldRectToGridBounds(update);
    const ABlockKey low = BlockAtPoint(visible.Origin());
    const ABlockKey high = BlockAtPoint(visible.Corner());
    const DrawPass pass{*layer,       Resources(),   notActive == 0, visible,
                        low.Column(), high.Column(), low.Row(),      high.Row()};

    const bool selectionShown = DrawBlockColours(pass);
    DrawInactiveBlocks(pass);
    DrawBlockLines(pass);
    DrawBlockLabels(pass);
    DrawFrame(pass);
    // The selection is filled in only when the colour pass did not claim to have shown it, as the
    // solid fill would hide the parameter colours.
    if (pass.active && !selectionShown) DrawSelection(pass);
    DrawBlockIcons(pass);
    DrawBullets(pass);
    if (IsSelected() != 0 && pass.active && !PRINT_IsPrinting()) DrawHandles(pass);
}

// Fills the visible blocks with the colour of their parameter value. The result tells Draw whether
// selected blocks are marked by this pass; it is false when the layer is not coloured by a
// parameter or its colour flag is off.
bool AGraphicGrid::DrawBlockColours(const DrawPass& pass) {
    AGridLayer* layer = &pass.layer;
    ALayer& view = pass.layer;
    AExpression* colouring = layer->IsColoredByParameter() != 0 ? layer->GetColoringExpression() : nullptr;
    if (colouring == nullptr) return false;
    const bool colourFlag = layer->GetColourFlag() != 0;
    layer->SetEvaluateContext(nullptr, 0);
    UseFillPen(view);
    SetPattern(view, pass.res.selectedColoured.Get());
    bool stopped = false;
    for (std::int32_t c = pass.c0; c <= pass.c1 && !stopped; ++c) {
        for (std::int32_t r = pass.r0; r <= pass.r1 && !stopped; ++r) {
            GeneralValue value;
            fValues->GetCellValue(value, colouring, {c, r}, 1);
            // A value without a colour leaves its block unpainted.
            if (AColor* colour = layer->ColorForValue(value, colouring->DataHandler())) {
                if (colourFlag && pass.active && IsBlockSelected({c, r}) != 0) {
                    // The selected block shows the pattern in the foreground colour over its
                    // value's colour. In the other branch both colours are equal, so the same
                    // pattern gives an even fill and need not be switched for each block.
                    SetColors(view, pass.res.foreground.Get(), colour->Get());
                } else {
                    SetColors(view, colour->Get(), colour->Get());
                }
                view.DrawPolygon(BlockOnScreen(view, *this, {c, r}));
            }
            // Tested after each block, so even a pass that is interrupted at once has handled one
            // block. Both loops check the flag, and only this pass ends early: Draw goes on with
            // the lines, labels and the rest.
            if (ColouringInterrupted()) {
                if (XLayerDocument* document = layer->GetLayerDocument()) document->SetColorDrawingFlag(0);
                stopped = true;
            }
        }
    }
    return colourFlag;
}

// Inactive blocks, hatched.
void AGraphicGrid::DrawInactiveBlocks(const DrawPass& pass) {
    ALayer& view = pass.layer;
    SetStockColors(view, pass.res.foreground.Get(), stock::kColorWhite);
    SetPattern(view, pass.res.inactive.Get());
    UseFillPen(view);
    // Walks the table of inactive blocks instead of the visible range, so the work depends on how
    // many blocks are inactive.
    for (AValueTableIter it = fValues->ListOverrides(InactiveTable()); it.Next();) {
        const ABlockKey key = ACellOverrideValues::BlockOf(it.Key());
        if (pass.InRange(key)) view.DrawPolygon(BlockOnScreen(view, *this, key));
    }
    // The colour pass may also have left its own pattern and pen set. Clearing them here lets the
    // line and frame passes draw plain solid lines.
    SetPattern(view, nullptr);
    view.SetPen(PEN_Solid());
}

// Block edges of a block-centred grid, then the interior lines.
void AGraphicGrid::DrawBlockLines(const DrawPass& pass) {
    ALayer& view = pass.layer;
    // Takes an offset from the extent's corner and draws a line across the whole grid there. The
    // ends are built in the grid's frame and then turned, so the line follows a turned grid.
    auto drawAcross = [&](double at, bool column) {
        const ARealPoint a = column ? ARealPoint(fExtent.x + at, fExtent.y) : ARealPoint(fExtent.x, fExtent.y + at);
        const ARealPoint b = column ? ARealPoint(fExtent.x + at, fExtent.y + fExtent.height)
                                    : ARealPoint(fExtent.x + fExtent.width, fExtent.y + at);
        ALocalPoint p;
        ALocalPoint q;
        view.RealToScreen(GridToWorld(a), p);
        view.RealToScreen(GridToWorld(b), q);
        view.DrawLine(p, q);
    };
    auto lineRange = [](const std::vector<double>& lines, double from, double to, std::size_t& first,
                        std::size_t& last) {
        first = static_cast<std::size_t>(std::lower_bound(lines.begin(), lines.end(), from) - lines.begin());
        last = static_cast<std::size_t>(std::upper_bound(lines.begin(), lines.end(), to) - lines.begin());
    };
    // The visible rectangle is turned into offsets from the extent's corner, the form in which the
    // lines are stored.
    const double x0 = pass.visible.x - fExtent.x;
    const double x1 = x0 + pass.visible.width;
    const double y0 = pass.visible.y - fExtent.y;
    const double y1 = y0 + pass.visible.height;
    if (fBlockCentred != 0) {
        SetColors(view, pass.res.gridLine.Get(), pass.res.background.Get());
        for (const bool column : {true, false}) {
            const std::vector<double>& lines = column ? fColumnLines : fRowLines;
            for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
                const double middle = (lines[k] + lines[k + 1]) / 2.0;
                if (middle >= (column ? x0 : y0) && middle <= (column ? x1 : y1)) drawAcross(middle, column);
            }
        }
    }
    if (pass.layer.GetGridLinesFlag() != 0) {
        SetColors(view, pass.res.foreground.Get(), pass.res.background.Get());
        std::size_t first = 0;
        std::size_t last = 0;
        lineRange(fColumnLines, x0, x1, first, last);
        // The first and last lines are left out, since DrawFrame draws the grid's outline. With
        // four lines k runs over 1 and 2 at most.
        for (std::size_t k = std::max<std::size_t>(first, 1); k < std::min(last, fColumnLines.size() - 1); ++k) {
            drawAcross(fColumnLines[k], true);
        }
        lineRange(fRowLines, y0, y1, first, last);
        for (std::size_t k = std::max<std::size_t>(first, 1); k < std::min(last, fRowLines.size() - 1); ++k) {
            drawAcross(fRowLines[k], false);
        }
    }
}

// Block labels: row and column in the user's numbering, where they fit.
void AGraphicGrid::DrawBlockLabels(const DrawPass& pass) {
    AGridLayer* layer = &pass.layer;
    ALayer& view = pass.layer;
    if (layer->GetBlockLabelsFlag() == 0) return;
    SetStockColors(view, pass.res.foreground.Get(), stock::kColorWhite);
    // The same font is set in the port and used for measuring; otherwise the fit test and the
    // centring would not match the drawn text.
    const AFont& font = PRINT_IsPrinting() ? pass.res.cellNumbersPrint : pass.res.cellNumbers;
    DRAW_SetFont(view.GetPort(), font.Get());
    for (std::int32_t c = pass.c0; c <= pass.c1; ++c) {
        for (std::int32_t r = pass.r0; r <= pass.r1; ++r) {
            // The numbering direction is applied to copies, so c and r go on naming the block for
            // the geometry calls below.
            auto column = static_cast<std::int16_t>(c);
            auto row = static_cast<std::int16_t>(r);
            layer->ApplyNumberingDirection(column, row);
            const std::string text = std::to_string(row) + "," + std::to_string(column);
            kit::TextExtent extent;
            view.MeasureText(extent, text, &font);
            ALocalRect block;
            GetBlockScreenRect(layer, {c, r}, block);
            // The text needs one pixel to spare on each side: a label 30 pixels wide is drawn only
            // in a block at least 32 wide.
            if (block.width < extent.w + 2 || block.height < extent.h + 2) continue;
            ALocalPoint centre;
            view.RealToScreen(GetBlockCentre({c, r}), centre);
            // The rectangle is placed around the block's centre: a text 30 wide around x 100
            // starts at 85.
            view.DrawText(text, {centre.x - extent.w / 2, centre.y - extent.h / 2, extent.w, extent.h},
                          stock::kTextCentred);
        }
    }
}

// Draws the outline after the block lines and labels. The pattern was cleared by
// DrawInactiveBlocks and not set since, so the polygon gets an edge but no fill and the blocks
// stay visible.
void AGraphicGrid::DrawFrame(const DrawPass& pass) {
    ALayer& view = pass.layer;
    std::vector<ALocalPoint> outline(4);
    APolygon polygon;
    BuildOutline(polygon);
    for (int i = 0; i < 4; ++i) view.RealToScreen(polygon.GetVertex(i), outline[static_cast<std::size_t>(i)]);
    SetStockColors(view, pass.res.foreground.Get(), stock::kColorWhite);
    view.DrawPolygon(outline);
    SetColors(view, pass.res.foreground.Get(), pass.res.background.Get());
}

// The selected blocks, filled in colour 1 (when the colours did not show
// them).
void AGraphicGrid::DrawSelection(const DrawPass& pass) {
    ALayer& view = pass.layer;
    const AColor ink = AColor::AColorById(stock::kColorBlack);
    SetColors(view, ink.Get(), ink.Get());
    // Pattern, pen and colours are set for the fill here and put back after the loop, because the
    // icon, bullet and handle passes follow.
    SetPattern(view, pass.res.solid.Get());
    UseFillPen(view);
    for (AValueTableIter it = fValues->ListOverrides(SelectionTable()); it.Next();) {
        const ABlockKey key = ACellOverrideValues::BlockOf(it.Key());
        if (pass.InRange(key)) view.DrawPolygon(BlockOnScreen(view, *this, key));
    }
    SetPattern(view, nullptr);
    view.SetPen(PEN_Solid());
    SetColors(view, pass.res.foreground.Get(), pass.res.background.Get());
}

// Icons, kept inside their blocks.
void AGraphicGrid::DrawBlockIcons(const DrawPass& pass) {
    AGridLayer* layer = &pass.layer;
    ALayer& view = pass.layer;
    // The icons belong to the mesh document, so a layer with another kind of document, or with
    // none, draws no icons.
    const auto* document = dynamic_cast<const AMeshDocument*>(layer->GetDocument());
    if (layer->GetIconsFlag() == 0 || document == nullptr) return;
    SetStockColors(view, pass.res.foreground.Get(), stock::kColorPaper);
    for (AValueTableIter it = fValues->ListOverrides(IconTable()); it.Next();) {
        const ABlockKey key = ACellOverrideValues::BlockOf(it.Key());
        if (!pass.InRange(key)) continue;
        const AIcon* icon = document->GetObjectIcon(GetBlockIcon(key));
        // An icon number for which the document has no icon is passed over, and the remaining
        // blocks are still drawn.
        if (icon == nullptr) continue;
        std::int16_t w = 0;
        std::int16_t h = 0;
        icon->GetSize(w, h);
        // Kept inside the block in the grid frame, then turned.
        ALocalPoint centre;
        // The centre is taken back to the unturned grid frame, where the block is an upright
        // rectangle and its sides can limit x and y separately. GridScreenToScreen below turns the
        // resulting point to its real place.
        view.RealToScreen(WorldToGrid(GetBlockCentre(key)), centre);
        ALocalRect block;
        GetBlockScreenRect(layer, key, block);
        // For a block at x 100 with width 40 and an icon 16 wide, the centre is kept within
        // 108..132. If the block is only 10 wide the upper limit would be 102, below the lower
        // one, which std::clamp does not allow; the inner max raises it to 108.
        centre.x = std::clamp(centre.x, block.x + w / 2, std::max(block.x + w / 2, block.x + block.width - w / 2));
        centre.y = std::clamp(centre.y, block.y + h / 2, std::max(block.y + h / 2, block.y + block.height - h / 2));
        layer->DrawIcon(*icon, GridScreenToScreen(layer, centre), AIcon::kAlignCentre | AIcon::kAlignMiddle, 1);
    }
}

// Bullets at the block centres (the line crossings when block-centred).
void AGraphicGrid::DrawBullets(const DrawPass& pass) {
    AGridLayer* layer = &pass.layer;
    ALayer& view = pass.layer;
    if (layer->GetBulletsFlag() == 0) return;
    for (std::int32_t c = pass.c0; c <= pass.c1; ++c) {
        for (std::int32_t r = pass.r0; r <= pass.r1; ++r) {
            ALocalPoint centre;
            view.RealToScreen(GetBlockCentre({c, r}), centre);
            // The mask goes first, in the background colour, and the bullet over it in the
            // foreground colour. In the other order the mask would cover the bullet.
            SetStockColors(view, pass.res.background.Get(), stock::kColorWhite);
            layer->DrawIcon(pass.res.bulletMask, centre, AIcon::kAlignCentre | AIcon::kAlignMiddle, 0);
            SetStockColors(view, pass.res.foreground.Get(), stock::kColorWhite);
            layer->DrawIcon(pass.res.bullet, centre, AIcon::kAlignCentre | AIcon::kAlignMiddle, 0);
        }
    }
}

// Handles at the frame's corners of a selected grid.
void AGraphicGrid::DrawHandles(const DrawPass& pass) {
    AGridLayer* layer = &pass.layer;
    ALayer& view = pass.layer;
    ALocalRect frame;
    // The frame is converted without turning it. Each handle is built around an upright corner,
    // and GridScreenToScreen then turns its four points, so the handles turn with the grid.
    view.RealRectToScreen(fExtent, frame);
    const AColor grey = AColor::AColorById(stock::kColorGrey);
    const bool marked = IsMarked() != 0;
    for (const ALocalPoint& corner : {ALocalPoint{frame.x, frame.y}, ALocalPoint{frame.x + frame.width, frame.y},
                                      ALocalPoint{frame.x + frame.width, frame.y + frame.height},
                                      ALocalPoint{frame.x, frame.y + frame.height}}) {
        std::vector<ALocalPoint> square;
        // A corner at (100, 50) gives a square from (97, 47) to (103, 53).
        for (const ALocalPoint& p : {ALocalPoint{corner.x - kHandleHalf, corner.y - kHandleHalf},
                                     ALocalPoint{corner.x - kHandleHalf + kHandleSize, corner.y - kHandleHalf},
                                     ALocalPoint{corner.x - kHandleHalf + kHandleSize,
                                                 corner.y - kHandleHalf + kHandleSize},
                                     ALocalPoint{corner.x - kHandleHalf, corner.y - kHandleHalf + kHandleSize}}) {
            square.push_back(GridScreenToScreen(layer, p));
        }
        // Filled in the first colour, outlined in the second.
        kit::Color* fill = marked ? pass.res.foreground.Get() : pass.res.background.Get();
        kit::Color* edge = marked ? grey.Get() : pass.res.foreground.Get();
        SetColors(view, fill, fill);
        SetPattern(view, pass.res.solid.Get());
        view.DrawPolygon(square);
        // Without a pattern the second polygon draws only the edge and keeps the fill just made.
        // The pattern has to be set again for the next handle, so this happens inside the loop.
        SetPattern(view, nullptr);
        SetColors(view, edge, edge);
        view.DrawPolygon(square);
    }
    SetColors(view, pass.res.foreground.Get(), pass.res.background.Get());
}

// Marks the grid, first showing the lever cursors if feedback is wanted and the layer has a port
// to show them in. A grid that is already marked returns at once, without the delay.
void AGraphicGrid::MarkWithFeedback(ALayer* layer, int feedback) {
    if (IsMarked() != 0) return;
    if (feedback != 0 && layer != nullptr && layer->GetPort() != nullptr) {
        const ACursor closing(gridres::kModule, gridres::kCloseLeverCursor);
        layer->SetCursor(closing.Get());
        // The closing cursor is held for 250 milliseconds so that the user can see it before the
        // next one replaces it.
        EVENT_WaitDelay(kMarkDelay);
        layer->SetCursor(CURS_LoadById(kStockArrowCursor));
        const ACursor open(gridres::kModule, gridres::kOpenLeverCursor);
        layer->SetCursor(open.Get());
    }
    // The base class is named explicitly. A plain call of Mark would come back here through the
    // override below, with the grid still unmarked, and never end. The marking happens even when
    // no cursor was shown.
    XGraphicObject::Mark(layer);
}

// The counterpart for unmarking, with its own pair of cursors and a shorter delay; a grid that is
// not marked returns at once.
void AGraphicGrid::UnmarkWithFeedback(ALayer* layer, int feedback) {
    if (IsMarked() == 0) return;
    if (feedback != 0 && layer != nullptr && layer->GetPort() != nullptr) {
        const ACursor closing(gridres::kModule, gridres::kCloseDownLeverCursor);
        layer->SetCursor(closing.Get());
        EVENT_WaitDelay(kUnmarkDelay);
        layer->SetCursor(CURS_LoadById(kStockArrowCursor));
        const ACursor open(gridres::kModule, gridres::kOpenDownLeverCursor);
        layer->SetCursor(open.Get());
    }
    XGraphicObject::Unmark(layer);
}

// A view that is not a layer becomes null in the cast, so the grid is marked without the cursor
// display and the base class receives null.
void AGraphicGrid::Mark(AView* view) { MarkWithFeedback(dynamic_cast<ALayer*>(view), 1); }

// Here too the cast gives null for other views, which skips the cursors but still unmarks the
// grid.
void AGraphicGrid::Unmark(AView* view) { UnmarkWithFeedback(dynamic_cast<ALayer*>(view), 1); }
