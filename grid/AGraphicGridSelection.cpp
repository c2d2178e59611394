// How a grid answers the mouse: hit codes and cursors, the line under a
// point, the blocks inside a rectangle or a lasso, and the selection
// protocol by which the selection tool selects blocks and drags lines.
#include "grid/AGraphicGrid.h"

#include "document/layers/ADragSelectInfo.h"
#include "document/layers/ALayer.h"
#include "document/layers/AScaleManager.h"
#include "geometry/APolygon.h"
#include "grid/AGridLayer.h"
#include "grid/ALineDragInformation.h"
#include "grid/GridResources.h"
#include "kit/backend/dsply.h"
#include "kit/core/keys.h"
#include "kit/events/event.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// The width of the band just inside the frame and the handles' half size.
constexpr std::int32_t kBandWidth = 5;
constexpr std::int32_t kHandleHalf = 3;
constexpr std::int32_t kHandleSize = 6;
// The horizontal scale code that mirrors the screen, and the vertical one
// of y growing upwards.
constexpr std::int32_t kMirroredX = -2;
constexpr std::int32_t kUpwardY = 1;

// The selected blocks, kept by a selection command for undo.
class AGridSelectionSnapshot : public AObject {
public:
    // Keys only, so a restore has to check them against the grid's size at that time.
    std::vector<ABlockKey> blocks;
};

// Gives null for a null view as well as for a view that is no layer; callers test for it where
// they use the layer themselves.
ALayer* LayerOf(AView* view) { return dynamic_cast<ALayer*>(view); }

// The blocks of an axis wholly inside [low, high] (relative to the
// origin), given the block edges in ascending order: first and last from
// 1, or 0 and 0.
void RangeOnAxis(const std::vector<double>& edges, double low, double high, std::int32_t& first,
                 std::int32_t& last) {
    first = last = 0;
    const auto blocks = static_cast<std::int32_t>(edges.size()) - 1;
    if (blocks < 1) return;
    const auto atOrBefore = [&edges](double at) {
        return static_cast<std::int32_t>(std::upper_bound(edges.begin(), edges.end(), at) - edges.begin());
    };
    // With edges 0, 10, 20, 30 and the range 5 to 25, one edge lies at or before 5, so from is 2;
    // three lie at or before 25, so to is 2. Only block 2, from 10 to 20, is returned.
    const std::int32_t from = 1 + atOrBefore(low);
    if (from > blocks) return;
    const std::int32_t to = high > edges.back() ? blocks : std::max(0, atOrBefore(high) - 1);
    // Happens when the range falls within one block: 12 to 18 gives from 3 and to 1, so the result
    // stays 0 and 0.
    if (to < from) return;
    first = from;
    last = to;
}

// The edges of an axis's blocks: the lines, or for a block-centred grid
// the midpoints between them with the border lines at the ends.
std::vector<double> BlockEdges(const std::vector<double>& lines, bool centred) {
    if (!centred || lines.size() < 2) return lines;
    std::vector<double> edges;
    edges.reserve(lines.size() + 1);
    edges.push_back(lines.front());
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) edges.push_back((lines[i] + lines[i + 1]) / 2.0);
    edges.push_back(lines.back());
    return edges;
}

// The interior lines (1 … n − 2) that may lie within the tolerance of the
// position (relative to the origin): a range one wider on each side than
// the sorted lines give, so that the callers' exact test decides.  Empty
// (first > last) when the axis has no interior line.
void CandidateLines(const std::vector<double>& lines, double at, double tolerance, std::size_t& first,
                    std::size_t& last) {
    // First above last makes the callers' inclusive loops run zero times.
    first = 1;
    last = 0;
    if (lines.size() < 3) return;
    const auto interiorBegin = lines.begin() + 1;
    const auto interiorEnd = lines.end() - 1;
    const auto low = static_cast<std::size_t>(std::upper_bound(interiorBegin, interiorEnd, at - tolerance) - lines.begin());
    const auto high = static_cast<std::size_t>(std::lower_bound(interiorBegin, interiorEnd, at + tolerance) - lines.begin());
    // low is at least 1 because the search starts at the second line, so the unsigned subtraction
    // can't wrap.
    first = std::max<std::size_t>(1, low - 1);
    last = std::min(lines.size() - 2, high);
}

}  // namespace

// Measures one pixel in real units from the screen points (0, 0) and (1, 1), then takes half of it
// as an offset from the grid's origin into the grid frame. At angle 0 and 0.5 units a pixel, both
// tolerances are 0.25. The absolute values keep mirrored scales from giving negative ones.
void AGraphicGrid::HalfPixelTolerance(ALayer* layer, double& tx, double& ty) const {
    ARealPoint zero;
    ARealPoint one;
    layer->ScreenToReal({0, 0}, zero);
    layer->ScreenToReal({1, 1}, one);
    const ARealPoint origin = fExtent.Origin();
    const ARealPoint half =
        WorldToGrid({origin.x + std::fabs(one.x - zero.x) / 2.0, origin.y + std::fabs(one.y - zero.y) / 2.0});
    tx = std::fabs(half.x - origin.x);
    ty = std::fabs(half.y - origin.y);
}

// The lever is a triangle in the frame's corner of lowest screen x and y. With a lever width of
// 10, an offset of (4, 5) hits and (5, 5) misses. The point must already be turned into the grid's
// screen frame by ScreenToGridScreen.
bool AGraphicGrid::HitsLever(ALayer* layer, ALocalPoint p) {
    ALocalRect frame;
    layer->RealRectToScreen(fExtent, frame);
    return p.x >= frame.x && p.y >= frame.y && (p.x - frame.x) + (p.y - frame.y) < LeverWidth();
}

// The areas overlap, so the order of tests decides: lever, band, handles, lines, then the inside.
// Tests against the frame use the point turned into the grid's screen frame, where the frame is
// upright.
std::int32_t AGraphicGrid::HitTest(ALayer* layer, ALocalPoint point) {
    if (layer == nullptr) return kHitNothing;
    const ALocalPoint p = ScreenToGridScreen(layer, point);
    // An unselected grid answers through its lever alone.
    if (IsSelected() == 0) return HitsLever(layer, p) ? kHitLever : kHitNothing;
    ALocalRect f;
    layer->RealRectToScreen(fExtent, f);
    // These defaults stand when the layer has no AScaleManager: x not mirrored, y growing upwards.
    std::int32_t xCode = 2;
    std::int32_t yCode = kUpwardY;
    if (auto* scale = dynamic_cast<AScaleManager*>(layer->GetScaleManager())) {
        xCode = scale->GetHorizontalDirection();
        yCode = scale->GetVerticalDirection();
    }
    const bool marked = IsMarked() != 0;
    if (HitsLever(layer, p)) return marked ? kHitMarkedLever : kHitLever;
    const bool inside = f.x <= p.x && p.x < f.x + f.width && f.y <= p.y && p.y < f.y + f.height;
    // The band is wider than half a handle, so near a corner every point inside the frame ends
    // here. Handles are therefore hit only from outside the frame.
    if (inside && (p.x < f.x + kBandWidth || p.y < f.y + kBandWidth || p.x >= f.x + f.width - kBandWidth ||
                   p.y >= f.y + f.height - kBandWidth)) {
        return marked ? kHitNothing : kHitFrameBand;
    }
    // The a and b flags mark the low x and low y side in real terms, so a handle's code names the
    // same real corner whichever way the scales run. Unmirrored and upward, the top left corner
    // gives kHitHandle + 256, the bottom right + 512 and the bottom left + 768.
    const bool mirrored = xCode == kMirroredX;
    const bool upward = yCode == kUpwardY;
    const struct {
        std::int32_t x, y, a, b;
    } corners[] = {{f.x, f.y, mirrored ? 0 : 1, upward ? 0 : 1},
                   {f.x + f.width, f.y, mirrored ? 1 : 0, upward ? 0 : 1},
                   {f.x + f.width, f.y + f.height, mirrored ? 1 : 0, upward ? 1 : 0},
                   {f.x, f.y + f.height, mirrored ? 0 : 1, upward ? 1 : 0}};
    for (const auto& c : corners) {
        // Half-open test: the handle covers six pixels each way, from 3 before the corner to 2
        // after it.
        if (p.x >= c.x - kHandleHalf && p.x < c.x - kHandleHalf + kHandleSize && p.y >= c.y - kHandleHalf &&
            p.y < c.y - kHandleHalf + kHandleSize) {
            return kHitHandle + 256 * c.a + 512 * c.b;
        }
    }
    if (!inside) return kHitNothing;
    // Lines can be hit only while the grid is unmarked. They are compared in real coordinates, so
    // this starts from the original point and not from p.
    if (!marked) {
        ARealPoint real;
        layer->ScreenToReal(point, real);
        const ARealPoint at = WorldToGrid(real);
        double tx = 0.0;
        double ty = 0.0;
        HalfPixelTolerance(layer, tx, ty);
        std::size_t first = 0;
        std::size_t last = 0;
        CandidateLines(fColumnLines, at.x - fExtent.x, tx, first, last);
        for (std::size_t i = first; i <= last; ++i) {
            // Columns are tried first, so a column line wins where it crosses a row line.
            if (std::fabs(fExtent.x + fColumnLines[i] - at.x) < tx) return kHitColumnLine;
        }
        CandidateLines(fRowLines, at.y - fExtent.y, ty, first, last);
        for (std::size_t i = first; i <= last; ++i) {
            if (std::fabs(fExtent.y + fRowLines[i] - at.y) < ty) return kHitRowLine;
        }
    }
    return kHitInside;
}

// Finds the interior line under the point on one axis. Index 0 means none, which is unambiguous
// since interior lines start at 1; screen and position are then left as the caller set them.
void AGraphicGrid::FindLineNear(ALayer* layer, ALocalPoint point, std::int32_t axis, std::int32_t& index,
                                std::int32_t& screen, double& position) {
    index = 0;
    ARealPoint real;
    layer->ScreenToReal(point, real);
    const ARealPoint at = WorldToGrid(real);
    double tx = 0.0;
    double ty = 0.0;
    HalfPixelTolerance(layer, tx, ty);
    const bool column = axis != kRowAxis;
    const std::vector<double>& lines = column ? fColumnLines : fRowLines;
    const double origin = column ? fExtent.x : fExtent.y;
    const double coordinate = column ? at.x : at.y;
    const double tolerance = column ? tx : ty;
    const ALocalPoint p = ScreenToGridScreen(layer, point);
    std::size_t first = 0;
    std::size_t last = 0;
    CandidateLines(lines, coordinate - origin, tolerance, first, last);
    for (std::size_t i = first; i <= last; ++i) {
        // No break follows a match, so if several lines lie within the tolerance the last one is
        // reported.
        if (std::fabs(origin + lines[i] - coordinate) >= tolerance) continue;
        index = static_cast<std::int32_t>(i);
        screen = column ? p.x : p.y;
        position = lines[i];
    }
}

void AGraphicGrid::BlockRangeInScreenRect(ALayer* layer, const ALocalRect& rect, std::int32_t& firstRow,
                                          std::int32_t& lastRow, std::int32_t& firstColumn,
                                          std::int32_t& lastColumn) {
    ARealRect real;
    layer->ScreenRectToReal(rect, real);
    // For a turned grid this is the rectangle's bounds in the grid frame, so the range is taken
    // along the grid's own axes.
    const ARealRect r = WorldRectToGridBounds(real);
    const bool centred = fBlockCentred != 0;
    RangeOnAxis(BlockEdges(fColumnLines, centred), r.x - fExtent.x, r.x + r.width - fExtent.x, firstColumn,
                lastColumn);
    RangeOnAxis(BlockEdges(fRowLines, centred), r.y - fExtent.y, r.y + r.height - fExtent.y, firstRow, lastRow);
    // Blocks need a range on both axes, so one empty axis clears all four numbers. Callers can
    // then test a single one.
    if (firstColumn == 0 || firstRow == 0) firstRow = lastRow = firstColumn = lastColumn = 0;
}

ACursorId AGraphicGrid::CursorForHit(std::int32_t code) const {
    using namespace gridres;
    const double degrees = fAngle * 57.29577951308232;
    // Tells whether row lines look nearer horizontal than vertical. The 405 is 360 + 45: the 45
    // centres the switch on the diagonals and the 360 keeps negative angles positive. Angle 0
    // gives 45 and is level, 44 gives 89 and still is, 90 gives 135 and is not.
    const bool level = static_cast<std::int64_t>(std::trunc(405.0 + degrees)) % 180 < 90;
    switch (code) {
        case kHitNothing:
        case kHitInside:
            return Cursor(kNormalCursor);
        case kHitLever:
            return Cursor(kOpenLeverCursor);
        case kHitMarkedLever:
            return Cursor(kOpenDownLeverCursor);
        case kHitAboveNode:
            return Cursor(kAboveNodeCursor);
        case kHitRowLine:
            return Cursor(level ? kMoveHLineCursor : kMoveVLineCursor);
        case kHitColumnLine:
            return Cursor(level ? kMoveVLineCursor : kMoveHLineCursor);
        default:
            return {"LoomwrightMod", "crDefaultCursor"};
    }
}

ACursorId AGraphicGrid::GetCursor(AView*, ASelectionPart, int partKind) { return CursorForHit(partKind); }

// Turns the grid's hit code into the owner, part and kind that the selection protocol works with.
// Hit kinds that are neither arrow, lasso nor pointer moves leave part and kind untouched, as does
// a view that is no layer; the owner is set to the grid even then.
void AGraphicGrid::HitTest(AView* view, ALocalPoint point, int hitKind, XSelectionHandler*& owner,
                           ASelectionPart& part, int& partKind) {
    owner = this;
    ALayer* layer = LayerOf(view);
    if (layer == nullptr) return;
    const std::int32_t h = HitTest(layer, point);
    const bool arrow = hitKind == kArrowClick || hitKind == kArrowDrag || hitKind == kArrowShiftDrag ||
                       hitKind == kArrowDoubleClick;
    // These get the plain hit code, which GetCursor and NewDragInfo understand.
    if (hitKind == kLassoDrag || hitKind == kPointerMoved || hitKind == kPointerMovedTracking) {
        part = PartOfObject(this);
        partKind = h;
        return;
    }
    if (!arrow) return;
    const bool drag = hitKind == kArrowDrag || hitKind == kArrowShiftDrag;
    switch (h) {
        case kHitNothing:
            part = 0;
            partKind = kHitNothing;
            return;
        case kHitMarkedLever:
            // A click on the lever of a marked grid goes to the layer's selection handler, with
            // the whole grid as the part; a drag gets no part.
            if (drag) {
                part = 0;
            } else {
                owner = SelectionHandlerOf(layer);
                part = PartOfObject(this);
            }
            partKind = h;
            return;
        case kHitInside:
        case kHitAboveNode:
            if (hitKind == kArrowClick) {
                part = PartOfObject(this);
                // Only a single click is resolved to a block. The block's word takes the place of
                // the hit code, and IsPartSelected, SelectPart and DeselectPart tell the two apart
                // with IsBlockWord.
                partKind = ABlockIdentifier(BlockAtScreenPoint(layer, ScreenToGridScreen(layer, point))).Word();
            } else {
                part = drag ? 0 : PartOfObject(this);
                partKind = h;
            }
            return;
        case kHitRowLine:
        case kHitColumnLine:
        case kHitOtherLine:
            // With the arrow, a line counts as the grid's inside and is handed to the layer's
            // selection handler, so the line code itself is not passed on.
            owner = SelectionHandlerOf(layer);
            part = PartOfObject(this);
            partKind = kHitInside;
            return;
        default:
            // The lever of an unmarked grid, the band and the handles.
            partKind = h;
            return;
    }
}

void AGraphicGrid::DeselectAll(AView* view, int) {
    ALayer* layer = LayerOf(view);
    // Keys are gathered first, so that the iteration over the store is finished before anything
    // acts on the blocks. They must be read before ClearSelection empties the selection.
    std::vector<ABlockKey> selected;
    for (AValueTableIter it = fValues->ListOverrides(SelectionTable()); it.Next();) {
        selected.push_back(ACellOverrideValues::BlockOf(it.Key()));
    }
    for (const ABlockKey key : selected) InvalidateBlock(layer, key);
    ClearSelection();
}

void AGraphicGrid::SelectAll(AView* view) {
    ALayer* layer = LayerOf(view);
    for (std::int32_t c = 1; c <= NumColumns(); ++c) {
        for (std::int32_t r = 1; r <= NumRows(); ++r) {
            // Only blocks whose look will change are invalidated, so this has to run before
            // SelectAllBlocks.
            if (IsBlockSelected({c, r}) == 0) InvalidateBlock(layer, {c, r});
        }
    }
    SelectAllBlocks();
}

// The kind is either a block word or a hit code, and words are tested first. Anything that is
// neither a block nor a line is left to the base class.
int AGraphicGrid::IsPartSelected(ASelectionPart part, int partKind) {
    if (IsBlockWord(partKind)) return IsBlockSelected(BlockOfWord(partKind));
    // A line under the pointer is dragged as it is.
    if (IsLineCode(partKind)) return 1;
    return XSelectionHandler::IsPartSelected(part, partKind);
}

void AGraphicGrid::SelectPart(AView* view, ASelectionPart part, int partKind) {
    if (!IsBlockWord(partKind)) {
        XSelectionHandler::SelectPart(view, part, partKind);
        return;
    }
    SetBlockSelected(view, BlockOfWord(partKind), true);
}

void AGraphicGrid::DeselectPart(AView* view, ASelectionPart part, int partKind) {
    if (!IsBlockWord(partKind)) {
        XSelectionHandler::DeselectPart(view, part, partKind);
        return;
    }
    SetBlockSelected(view, BlockOfWord(partKind), false);
}

// Single clicks, rectangles and lassos all come through here, so that a change of selection is
// followed by the block's redraw.
void AGraphicGrid::SetBlockSelected(AView* view, ABlockKey key, bool selected) {
    if (selected) {
        SelectBlock(key);
    } else {
        DeselectBlock(key);
    }
    InvalidateBlock(LayerOf(view), key);
}

void AGraphicGrid::SelectInRect(AView* view, const ALocalRect& rect, AObject*) {
    ForEachBlockInRect(view, rect, [&](ABlockKey key) { SetBlockSelected(view, key, true); });
}

void AGraphicGrid::ToggleInRect(AView* view, const ALocalRect& rect, AObject*) {
    // Each block is visited once, so its state flips exactly once.
    ForEachBlockInRect(view, rect, [&](ABlockKey key) { SetBlockSelected(view, key, IsBlockSelected(key) == 0); });
}

void AGraphicGrid::ForEachBlockInRect(AView* view, const ALocalRect& rect,
                                      const std::function<void(ABlockKey)>& visit) {
    ALayer* layer = LayerOf(view);
    if (layer == nullptr) return;
    std::int32_t r0 = 0, r1 = 0, c0 = 0, c1 = 0;
    BlockRangeInScreenRect(layer, rect, r0, r1, c0, c1);
    // Block numbers start at 1, and BlockRangeInScreenRect clears all four values together, so
    // this one test covers an empty range on either axis.
    if (c0 == 0) return;
    for (std::int32_t c = c0; c <= c1; ++c) {
        for (std::int32_t r = r0; r <= r1; ++r) visit({c, r});
    }
}

void AGraphicGrid::SelectInPolygon(AView* view, const std::vector<ALocalPoint>&, const APolygon& polygon,
                                   const ALocalRect& screenBounds, const ARealRect&, int toggle, AObject*) {
    // A polygon lying inside the lasso.
    constexpr int kLiesInside = 3;
    APolygon block;
    // The lasso's bounding rectangle narrows the candidates, and the polygon test then decides for
    // each block. A toggle of 0 selects; other values flip the block's state. One polygon object
    // is refilled for every block.
    ForEachBlockInRect(view, screenBounds, [&](ABlockKey key) {
        BuildBlockPolygon(key, block);
        if (block.RelationTo(polygon) == kLiesInside) SetBlockSelected(view, key, toggle == 0 || IsBlockSelected(key) == 0);
    });
}

// Relies on the selection table holding entries for selected blocks only, as do the loops that
// list it.
int AGraphicGrid::CountSelected() { return fValues->CountValues(SelectionTable()); }

AObject* AGraphicGrid::TakeSnapshot(AObject*) {
    auto* snapshot = new AGridSelectionSnapshot;
    for (AValueTableIter it = fValues->ListOverrides(SelectionTable()); it.Next();) {
        snapshot->blocks.push_back(ACellOverrideValues::BlockOf(it.Key()));
    }
    return snapshot;
}

// Replaces the current selection with the saved one. A null or foreign snapshot returns before
// anything is cleared.
void AGraphicGrid::RestoreSnapshot(AView* view, AObject* snapshot) {
    auto* saved = dynamic_cast<AGridSelectionSnapshot*>(snapshot);
    if (saved == nullptr) return;
    DeselectAll(view, 0);
    for (const ABlockKey key : saved->blocks) {
        // The grid may have lost rows or columns since the snapshot was taken; blocks beyond its
        // present size are dropped.
        if (key.Column() > NumColumns() || key.Row() > NumRows()) continue;
        SelectBlock(key);
        InvalidateBlock(LayerOf(view), key);
    }
}

// Only lines can be dragged. The record is given the start point and reports the line's index;
// without a positive one it is deleted on return and the caller gets null. Otherwise release
// passes ownership to the caller.
ADragSelectInfo* AGraphicGrid::NewDragInfo(AView* view, ASelectionPart, int partKind, ALocalPoint start) {
    ALayer* layer = LayerOf(view);
    if (layer == nullptr || !IsLineCode(partKind)) return nullptr;
    auto record = std::make_unique<ALineDragInformation>(layer, this,
                                                         partKind == kHitColumnLine ? kColumnAxis : kRowAxis, start);
    return record->GetIndex() > 0 ? record.release() : nullptr;
}

ALocalRect AGraphicGrid::GetDragBounds(AView* view, ADragSelectInfo* info) {
    return info != nullptr ? info->GetBounds(view) : ALocalRect{};
}

void AGraphicGrid::DrawDragFeedback(AView* view, ADragSelectInfo* info, ALocalPoint offset, int) {
    if (info != nullptr) info->DrawDragged(view, offset);
}

int AGraphicGrid::AcceptMove(AView* view, ADragSelectInfo* info, ALocalPoint offset) {
    if (info == nullptr) return 0;
    const int accepted = info->Accepts(view, offset);
    // A line dropped on or beyond a neighbour stays where it was.
    if (accepted == 0) DSPLY_Beep();
    return accepted;
}

void AGraphicGrid::MoveBy(AView* view, ADragSelectInfo* info, ALocalPoint pixelOffset, const ARealPoint& realOffset,
                          int undoing) {
    if (info != nullptr) info->MoveObjects(view, pixelOffset, realOffset, undoing);
}

void AGraphicGrid::DoubleClickPart(AView* view, ASelectionPart, int, ALocalPoint point) {
    ALayer* layer = LayerOf(view);
    if (layer == nullptr) return;
    // Does its own hit test, since the kind passed in may be a block word or an altered code.
    const std::int32_t code = HitTest(layer, point);
    if (code == kHitInside) {
        if (auto* gridLayer = dynamic_cast<AGridLayer*>(layer)) {
            ShowBlockInfo(gridLayer, BlockAtScreenPoint(layer, ScreenToGridScreen(layer, point)));
        }
        return;
    }
    if (!IsLineCode(code)) return;
    const std::int32_t axis = code == kHitColumnLine ? kColumnAxis : kRowAxis;
    std::int32_t index = 0;
    std::int32_t screen = 0;
    double position = 0.0;
    FindLineNear(layer, point, axis, index, screen, position);
    // Guards against a search that found no line, which leaves index at 0.
    if (index > 0) EditLinePosition(layer, axis, index);
}

void AGraphicGrid::ActivateSelection(ALayer* layer) {
    // Read once, so that all the blocks are treated alike even if a key is released meanwhile.
    // Shift toggles and wins over Alt, which activates; with neither, the blocks are deactivated.
    const int modifiers = EVENT_KbUserGetMods();
    // Gathered beforehand because the loop below changes block states while it runs.
    std::vector<ABlockKey> selected;
    for (AValueTableIter it = fValues->ListOverrides(SelectionTable()); it.Next();) {
        selected.push_back(ACellOverrideValues::BlockOf(it.Key()));
    }
    for (const ABlockKey key : selected) {
        if ((modifiers & kit::kModShift) != 0) {
            ToggleBlockActive(key);
        } else if ((modifiers & kit::kModAlt) != 0) {
            ActivateBlock(key);
        } else {
            DeactivateBlock(key);
        }
        InvalidateBlock(layer, key);
    }
}
