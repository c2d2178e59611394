/*
 * Holds a grid's geometry and the marks and values of its blocks. The geometry is an extent, an
 * angle about the extent's origin and two sorted lists of line positions relative to that origin.
 * Blocks count from 1 and lines from 0; in a block-centred grid lines run through the blocks'
 * middles, otherwise they are the borders. Shapes are worked out in the unturned grid frame and
 * turned into the world at the end. Selection, inactivity and icons sit in fValues under block
 * keys, so lines and tables must be kept in step.
 */
#include "grid/AGraphicGrid.h"

#include "document/layers/ALayer.h"
#include "document/project/AMeshDocument.h"
#include "framework/AIcon.h"
#include "grid/AGridLayer.h"
#include "expression/AEvaluateContext.h"
#include "framework/base/ADataHandlerManager.h"
#include "geometry/APolygon.h"
#include "meshlayers/AGraphicMesh.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

// The line at the index, the nearest line for an index outside, 0 for an
// axis without lines: keys from outside never read past the arrays.
double LineAt(const std::vector<double>& lines, std::int32_t index) {
    if (lines.empty()) return 0.0;
    const auto last = static_cast<std::int32_t>(lines.size()) - 1;
    return lines[static_cast<std::size_t>(std::clamp(index, 0, last))];
}

// Equal spacing of n blocks over the length: n + 1 lines from 0 to the
// length.
std::vector<double> EvenLines(double length, std::int64_t lines) {
    std::vector<double> out;
    // n counts blocks: length 100 with 5 lines gives 0, 25, 50, 75 and 100. Multiplying by k
    // avoids the rounding error that repeated adding would pile up.
    const std::int64_t n = lines - 1;
    out.reserve(static_cast<std::size_t>(lines));
    for (std::int64_t k = 0; k < n; ++k) out.push_back(static_cast<double>(k) * (length / static_cast<double>(n)));
    // The last line is the far edge itself, not n times the rounded spacing.
    out.push_back(length);
    return out;
}

// The grid-frame span of block b (from 1) of an axis.
void BlockSpan(const std::vector<double>& lines, bool centred, std::int32_t b, double& low, double& high) {
    if (!centred) {
        low = LineAt(lines, b - 1);
        high = LineAt(lines, b);
        return;
    }
    const auto n = static_cast<std::int32_t>(lines.size());
    low = b <= 1 ? LineAt(lines, 0) : (LineAt(lines, b - 2) + LineAt(lines, b - 1)) / 2.0;
    high = b >= n ? LineAt(lines, b - 1) : (LineAt(lines, b - 1) + LineAt(lines, b)) / 2.0;
}

double SpanCentre(const std::vector<double>& lines, bool centred, std::int32_t index) {
    if (centred) return LineAt(lines, index);
    return (LineAt(lines, index) + LineAt(lines, index + 1)) / 2.0;
}

// The block (from 1) of a position relative to the origin.  The lines are
// sorted, so the scans along the axis are binary searches.
std::int32_t BlockOnAxis(const std::vector<double>& lines, bool centred, double at) {
    const auto n = static_cast<std::int32_t>(lines.size());
    // Fewer than two lines leave nothing to search; the test also keeps the ranges below valid.
    if (n < 2) return 1;
    if (!centred) {
        // A point on a line belongs to the block after it; the last block
        // takes the far edge and everything beyond.
        const auto after = std::upper_bound(lines.begin() + 1, lines.end() - 1, at);
        return static_cast<std::int32_t>(after - lines.begin());
    }
    auto midpoint = [&lines](std::int32_t k) {
        return (lines[static_cast<std::size_t>(k)] + lines[static_cast<std::size_t>(k + 1)]) / 2.0;
    };
    // Points beyond the last midpoint are settled here. The search below then never asks for a
    // midpoint past n − 2, which would read beyond the lines.
    if (at > midpoint(n - 2)) return n;
    // One more block for every midpoint strictly below the point.
    std::int32_t low = 0;
    std::int32_t high = n - 1;
    while (low < high) {
        const std::int32_t middle = low + (high - low) / 2;
        if (midpoint(middle) < at) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low + 1;
}

}  // namespace

AGraphicGrid::AGraphicGrid()
    : XGraphicObject(true, true, true), fValues(std::make_unique<ACellOverrideValues>()) {
    // The values need the grid to find a block's centre when they evaluate a parameter.
    fValues->SetGrid(this);
    AddReservedTables();
}

AGraphicGrid::AGraphicGrid(ALayer* layer, const ARealRect& extent, std::int32_t blockCentred, double dx, double dy)
    : XGraphicObject(true, true, false), fExtent(extent), fValues(std::make_unique<ACellOverrideValues>(layer)) {
    fValues->SetGrid(this);
    fBlockCentred = blockCentred != 0 ? 1 : 0;
    // One zero spacing is enough to make both axes a single block.
    const bool spaced = dx != 0.0 && dy != 0.0;
    const std::int64_t columns = spaced ? LinesFor(extent.width, dx) : 2;
    const std::int64_t rows = spaced ? LinesFor(extent.height, dy) : 2;
    // A count outside 2 to kMaxLines falls back to the two border lines, so callers who want to
    // refuse such a grid ask FitsLineLimit first.
    fColumnLines = columns >= 2 && columns <= kMaxLines ? EvenLines(extent.width, columns) : EvenLines(extent.width, 2);
    fRowLines = rows >= 2 && rows <= kMaxLines ? EvenLines(extent.height, rows) : EvenLines(extent.height, 2);
    AddReservedTables();
    // Without the lever's feedback: nobody is looking yet.
    XGraphicObject::Unmark(layer);
}

AGraphicGrid::~AGraphicGrid() = default;

std::int64_t AGraphicGrid::LinesFor(double length, double spacing) {
    if (spacing == 0.0) return 2;
    // Length 95 at spacing 10 gives quotient 9, hence 10 blocks and 11 lines; EvenLines then
    // spaces them 9.5 apart. An exact fit also gets the extra block: 100 at 10 gives 11 blocks, so
    // the real spacing never exceeds the one asked for.
    const double quotient = std::trunc(length / spacing);
    // Beyond this no axis can be built; the exact count does not matter.
    constexpr double kFar = 1e15;
    // Returns 0 for NaN and huge quotients before the integer conversion; 0 lies below the least
    // count of 2, so FitsLineLimit refuses it.
    if (!(std::fabs(quotient) < kFar)) return 0;
    const auto blocks = std::max<std::int64_t>(1, static_cast<std::int64_t>(quotient) + 1);
    return blocks + 1;
}

bool AGraphicGrid::FitsLineLimit(const ARealRect& extent, double dx, double dy) {
    // A zero spacing fits because the constructor then makes two lines per axis.
    if (dx == 0.0 || dy == 0.0) return true;
    const std::int64_t columns = LinesFor(extent.width, dx);
    const std::int64_t rows = LinesFor(extent.height, dy);
    return columns >= 2 && columns <= kMaxLines && rows >= 2 && rows <= kMaxLines;
}

bool AGraphicGrid::IsUsableAngle(double angle) { return std::isfinite(angle); }

// Both constructors create these tables, so the marking methods below can rely on them. A block
// counts as selected or inactive by having an entry at all; the stored 1 carries no further
// meaning.
void AGraphicGrid::AddReservedTables() {
    ADataHandler* integer = ADataHandlerManager::FindByCode(valuetype::kInteger);
    ADataHandler* real = ADataHandlerManager::FindByCode(valuetype::kReal);
    fValues->CreateTable(SelectionTable(), integer);
    fValues->CreateTable(InactiveTable(), integer);
    fValues->CreateTable(IconTable(), real);
}

// The default constructor leaves the values without a layer; this supplies it.
void AGraphicGrid::BindToLayer(ALayer* layer) { fValues->SetLayer(layer); }

void AGraphicGrid::Update(std::int32_t, AObject*, AChangeData) {}

double AGraphicGrid::GetActiveArea() {
    double area = 0.0;
    for (std::int32_t c = 1; c <= NumColumns(); ++c) {
        for (std::int32_t r = 1; r <= NumRows(); ++r) {
            if (IsBlockActive({c, r}) == 0) continue;
            // The unturned rectangle will do, since rotation does not change an area.
            const ARealRect block = GetBlockRect({c, r});
            area += block.width * block.height;
        }
    }
    return area;
}

void AGraphicGrid::SetRowLine(std::int32_t index, double position) {
    // at() throws std::out_of_range for a bad index, negative ones included. The order of the
    // lines is not checked: the caller must keep them ascending, because BlockOnAxis searches them
    // by halving.
    fRowLines.at(static_cast<std::size_t>(index)) = position;
}

void AGraphicGrid::SetColumnLine(std::int32_t index, double position) {
    fColumnLines.at(static_cast<std::size_t>(index)) = position;
}

bool AGraphicGrid::SetAngle(double angle) {
    // Infinity and NaN are refused up front, as fmod would turn either into NaN.
    if (!IsUsableAngle(angle)) return false;
    if (angle < 0.0) {
        // Brings a negative angle into one turn: −5π/2 becomes −π/2 and then 3π/2.
        angle = std::fmod(angle, kTwoPi);
        if (angle < 0.0) angle += kTwoPi;
    } else if (angle > kTwoPi) {
        // An exact multiple stays a full turn, as repeated subtraction
        // leaves it.
        angle = std::fmod(angle, kTwoPi);
        if (angle == 0.0) angle = kTwoPi;
    }
    // No negative zero.
    fAngle = angle + 0.0;
    return true;
}

void AGraphicGrid::BuildOutline(APolygon& polygon) const {
    polygon.Clear();
    const ARealPoint a = fExtent.Origin();
    const ARealPoint c = fExtent.Corner();
    // The first corner is repeated at the end to close the outline.
    for (const ARealPoint& p : {a, ARealPoint(c.x, a.y), c, ARealPoint(a.x, c.y), a}) polygon.AppendVertex(GridToWorld(p));
}

void AGraphicGrid::GetScreenFrame(ALayer* layer, ALocalRect& frame) {
    layer->RealRectToScreen(fExtent, frame);
    // The extra pixel lets a caller testing with x < frame.x + frame.width take in one more column
    // and row of pixels at the far edges.
    frame.width += 1;
    frame.height += 1;
}

void AGraphicGrid::MoveBy(ALayer* layer, const ARealPoint& offset) {
    // Invalidated before and after the move, so that both the old and the new place are redrawn.
    // The lines need no change, being relative to the origin.
    InvalidateBounds(layer);
    fExtent.x += offset.x;
    fExtent.y += offset.y;
    InvalidateBounds(layer);
}

std::int32_t AGraphicGrid::NumColumns() const {
    const auto n = static_cast<std::int32_t>(fColumnLines.size());
    // Five lines make five blocks when lines are centres, four when they are borders.
    return fBlockCentred != 0 ? n : std::max(0, n - 1);
}

std::int32_t AGraphicGrid::NumRows() const {
    const auto n = static_cast<std::int32_t>(fRowLines.size());
    return fBlockCentred != 0 ? n : std::max(0, n - 1);
}

double AGraphicGrid::ColumnCentre(std::int32_t index) const {
    return SpanCentre(fColumnLines, fBlockCentred != 0, index);
}

double AGraphicGrid::RowCentre(std::int32_t index) const { return SpanCentre(fRowLines, fBlockCentred != 0, index); }

ABlockKey AGraphicGrid::BlockAtPoint(const ARealPoint& point) const {
    const bool centred = fBlockCentred != 0;
    // Only the origin is taken off here, not the angle: on a rotated grid the point must already
    // be in the grid frame.
    return {BlockOnAxis(fColumnLines, centred, point.x - fExtent.x), BlockOnAxis(fRowLines, centred, point.y - fExtent.y)};
}

ABlockKey AGraphicGrid::BlockAtScreenPoint(ALayer* layer, const ALocalPoint& point) {
    ARealPoint real;
    layer->ScreenToReal(point, real);
    return BlockAtPoint(real);
}

void AGraphicGrid::GetBlockCorners(ABlockKey key, double& x0, double& y0, double& x1, double& y1) const {
    const bool centred = fBlockCentred != 0;
    // The result is in the grid frame, shifted to the origin but not turned; callers that draw
    // turn the corners themselves.
    BlockSpan(fColumnLines, centred, key.Column(), x0, x1);
    BlockSpan(fRowLines, centred, key.Row(), y0, y1);
    x0 += fExtent.x;
    x1 += fExtent.x;
    y0 += fExtent.y;
    y1 += fExtent.y;
}

ARealRect AGraphicGrid::GetBlockRect(ABlockKey key) const {
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
    GetBlockCorners(key, x0, y0, x1, y1);
    return ARealRect::ARealRectCorners({x0, y0}, {x1, y1});
}

void AGraphicGrid::GetBlockScreenRect(ALayer* layer, ABlockKey key, ALocalRect& rect) {
    layer->RealRectToScreen(GetBlockRect(key), rect);
    // Trims one pixel from each side to stay clear of the surrounding lines. A block two pixels
    // wide or less ends up with a width of zero or below.
    rect.x += 1;
    rect.y += 1;
    rect.width -= 2;
    rect.height -= 2;
}

ARealPoint AGraphicGrid::GetBlockCentre(ABlockKey key) const {
    ARealPoint centre;
    if (fBlockCentred != 0) {
        // The block's own line is its centre here. The middle of its rectangle would differ
        // wherever the neighbouring lines are unevenly spaced.
        centre = {fExtent.x + LineAt(fColumnLines, key.Column() - 1), fExtent.y + LineAt(fRowLines, key.Row() - 1)};
    } else {
        centre = GetBlockRect(key).Center();
    }
    return GridToWorld(centre);
}

void AGraphicGrid::BuildBlockPolygon(ABlockKey key, APolygon& polygon) const {
    polygon.Clear();
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
    GetBlockCorners(key, x0, y0, x1, y1);
    for (const ARealPoint& p : {ARealPoint(x0, y0), ARealPoint(x1, y0), ARealPoint(x1, y1), ARealPoint(x0, y1),
                                ARealPoint(x0, y0)}) {
        polygon.AppendVertex(GridToWorld(p));
    }
}

void AGraphicGrid::InvalidateBlock(ALayer* layer, ABlockKey key) {
    if (layer == nullptr) return;
    APolygon polygon;
    // The bounds are taken from the turned polygon; the unturned rectangle would miss parts of a
    // block on a rotated grid.
    BuildBlockPolygon(key, polygon);
    ALocalRect rect;
    layer->RealRectToScreen(polygon.Bounds(), rect);
    constexpr std::int32_t kMargin = 2;
    layer->InvalidateScreenRect({rect.x - kMargin, rect.y - kMargin, rect.width + 2 * kMargin, rect.height + 2 * kMargin});
    // A shown icon may stick out of a small block.
    auto* gridLayer = dynamic_cast<AGridLayer*>(layer);
    // A number of 0 means no icon, and the document lookup is then skipped.
    const std::int32_t number = gridLayer != nullptr && gridLayer->GetIconsFlag() != 0 ? GetBlockIcon(key) : 0;
    const auto* document = number != 0 ? dynamic_cast<const AMeshDocument*>(layer->GetDocument()) : nullptr;
    const AIcon* icon = document != nullptr ? document->GetObjectIcon(number) : nullptr;
    if (icon == nullptr) return;
    std::int16_t w = 0;
    std::int16_t h = 0;
    icon->GetSize(w, h);
    ALocalPoint centre;
    layer->RealToScreen(GetBlockCentre(key), centre);
    layer->InvalidateScreenRect({centre.x - w / 2 - kMargin, centre.y - h / 2 - kMargin, w + 2 * kMargin, h + 2 * kMargin});
}

void AGraphicGrid::SelectBlock(ABlockKey key) { fValues->SetCellValue(SelectionTable(), key, GeneralValue::Integer(1)); }

void AGraphicGrid::DeselectBlock(ABlockKey key) { fValues->RemoveCellValue(SelectionTable(), key); }

std::intptr_t AGraphicGrid::HasSelection() { return fValues->IsTableEmpty(SelectionTable()) == 0 ? 1 : 0; }

std::int32_t AGraphicGrid::IsBlockSelected(ABlockKey key) {
    return fValues->IsCellNotOverridden(SelectionTable(), key) == 0 ? 1 : 0;
}

void AGraphicGrid::SelectAllBlocks() {
    for (std::int32_t c = 1; c <= NumColumns(); ++c) {
        for (std::int32_t r = 1; r <= NumRows(); ++r) SelectBlock({c, r});
    }
}

void AGraphicGrid::ClearSelection() { fValues->ClearTable(SelectionTable()); }

void AGraphicGrid::DeactivateBlock(ABlockKey key) {
    fValues->SetCellValue(InactiveTable(), key, GeneralValue::Integer(1));
}

void AGraphicGrid::ActivateBlock(ABlockKey key) { fValues->RemoveCellValue(InactiveTable(), key); }

void AGraphicGrid::ToggleBlockActive(ABlockKey key) {
    // Inactivity is the stored state: a block without an entry is active, so a new grid starts
    // fully active.
    if (IsBlockActive(key) != 0) {
        DeactivateBlock(key);
    } else {
        ActivateBlock(key);
    }
}

std::int32_t AGraphicGrid::IsBlockActive(ABlockKey key) { return fValues->IsCellNotOverridden(InactiveTable(), key); }

std::int32_t AGraphicGrid::BlockOnBoundary(ABlockKey key) {
    if (IsBlockActive(key) == 0) return 0;
    const std::int32_t c = key.Column();
    const std::int32_t r = key.Row();
    // The edge test comes first, so the four neighbours looked up below all exist.
    if (c == 1 || r == 1 || c == NumColumns() || r == NumRows()) return 1;
    for (const ABlockKey neighbour : {ABlockKey(c, r - 1), ABlockKey(c - 1, r), ABlockKey(c, r + 1), ABlockKey(c + 1, r)}) {
        if (IsBlockActive(neighbour) == 0) return 1;
    }
    return 0;
}

void AGraphicGrid::ActivateAllBlocks() { fValues->ClearTable(InactiveTable()); }

void AGraphicGrid::SetIconOfSelected(ALayer* layer, std::int32_t icon) {
    // The keys are gathered first, so no table is written to while the iterator is in use.
    std::vector<ABlockKey> selected;
    for (AValueTableIter it = fValues->ListOverrides(SelectionTable()); it.Next();) {
        selected.push_back(ACellOverrideValues::BlockOf(it.Key()));
    }
    for (const ABlockKey key : selected) {
        // The first call covers the old icon's area and the second the new one's, as the two icons
        // may differ in size.
        InvalidateBlock(layer, key);
        SetBlockIcon(key, icon);
        InvalidateBlock(layer, key);
    }
}

void AGraphicGrid::SetBlockIcon(ABlockKey key, std::int32_t icon) {
    if (icon != 0) {
        fValues->SetCellValue(IconTable(), key, GeneralValue::Real(icon));
    } else {
        // Icon 0 is stored as no entry at all, which GetBlockIcon reads back as 0.
        fValues->RemoveCellValue(IconTable(), key);
    }
}

std::int32_t AGraphicGrid::GetBlockIcon(ABlockKey key) {
    // Tested first so that GetValue, called without an evaluation context, is reached just for
    // blocks that have a stored number.
    if (fValues->IsCellNotOverridden(IconTable(), key) != 0) return 0;
    const AValueKey at = ACellOverrideValues::TableKey(key);
    return AGraphicMesh::IconOfValue(fValues->GetValue(IconTable(), at.word0, at.word1, nullptr, 0));
}

void AGraphicGrid::GetBlockValue(GeneralValue& out, AExpression* parameter, ABlockKey key, std::int32_t quiet) {
    fValues->GetCellValue(out, parameter, key, quiet);
}

void AGraphicGrid::EvaluateAllBlocks(ALayer* layer, AExpression* parameter) {
    // Old results must go before the new ones are filed; leftovers would upset the key order
    // checked at the end.
    FlushEvaluatedValues();
    AEvaluateContext context(layer->GetEvaluateContext());
    const bool centred = fBlockCentred != 0;
    // The centres of every column and row once, turned by one sine and
    // cosine: the loop below then costs one evaluation per block.
    std::vector<double> xs(static_cast<std::size_t>(NumColumns()));
    std::vector<double> ys(static_cast<std::size_t>(NumRows()));
    for (std::size_t i = 0; i < xs.size(); ++i) xs[i] = SpanCentre(fColumnLines, centred, static_cast<std::int32_t>(i));
    for (std::size_t i = 0; i < ys.size(); ++i) ys[i] = SpanCentre(fRowLines, centred, static_cast<std::int32_t>(i));
    const double cosine = std::cos(fAngle);
    const double sine = std::sin(fAngle);
    fValues->GetCache(parameter).SetCapacity(static_cast<int>(xs.size() * ys.size()));
    for (std::size_t c = 0; c < xs.size(); ++c) {
        for (std::size_t r = 0; r < ys.size(); ++r) {
            // The same rotation as TurnedAboutOrigin, written out because xs and ys are already
            // relative to the origin.
            context.fX = fExtent.x + xs[c] * cosine - ys[r] * sine;
            context.fY = fExtent.y + xs[c] * sine + ys[r] * cosine;
            const AValueKey at =
                ACellOverrideValues::TableKey({static_cast<std::int32_t>(c + 1), static_cast<std::int32_t>(r + 1)});
            // Column 1, row 2 has key 65538 and column 2, row 1 has 131073, so this nesting files
            // the keys in ascending order. Swapping the loops would break it.
            fValues->PrecomputeValue(parameter, at.word0, at.word1, &context);
        }
    }
    // Columns outer and rows inner is the order of the blocks' table keys:
    // the cache is sorted as it stands.
    assert(std::is_sorted(fValues->GetCache(parameter).begin(), fValues->GetCache(parameter).end(),
                          [](const AOverrideCacheRecord& a, const AOverrideCacheRecord& b) { return a.key < b.key; }));
}

// The context receives a bare pointer and the grid keeps ownership, so the context must not be
// used after the grid is gone.
void AGraphicGrid::LinkValues(AEvaluateContext& context) { context.fOverrides = fValues.get(); }

ARealPoint AGraphicGrid::GridToWorld(const ARealPoint& point) const { return TurnedAboutOrigin(point, fAngle); }

ARealPoint AGraphicGrid::WorldToGrid(const ARealPoint& point) const { return TurnedAboutOrigin(point, -fAngle); }

ARealPoint AGraphicGrid::TurnedAboutOrigin(const ARealPoint& point, double angle) const {
    const double dx = point.x - fExtent.x;
    const double dy = point.y - fExtent.y;
    const double cosine = std::cos(angle);
    const double sine = std::sin(angle);
    // With the origin at (10, 10), the point (15, 10) turned by π/2 lands on (10, 15). The origin
    // itself never moves, and the negated angle undoes the turn.
    return {fExtent.x + dx * cosine - dy * sine, fExtent.y + dx * sine + dy * cosine};
}

ALocalPoint AGraphicGrid::ScreenToGridScreen(ALayer* layer, const ALocalPoint& point) const {
    return TurnedOnScreen(layer, point, -fAngle);
}

ALocalPoint AGraphicGrid::GridScreenToScreen(ALayer* layer, const ALocalPoint& point) const {
    return TurnedOnScreen(layer, point, fAngle);
}

ALocalPoint AGraphicGrid::TurnedOnScreen(ALayer* layer, const ALocalPoint& point, double angle) const {
    ARealPoint real;
    // Goes by way of real coordinates because the origin and the angle are defined there, not in
    // pixels.
    layer->ScreenToReal(point, real);
    ALocalPoint out;
    layer->RealToScreen(TurnedAboutOrigin(real, angle), out);
    return out;
}

ARealRect AGraphicGrid::GridRectToWorldBounds(const ARealRect& rect) const { return TurnedBounds(rect, fAngle); }

ARealRect AGraphicGrid::WorldRectToGridBounds(const ARealRect& rect) const { return TurnedBounds(rect, -fAngle); }

ARealRect AGraphicGrid::TurnedBounds(const ARealRect& rect, double angle) const {
    ARealRect bounds;
    const ARealPoint a = rect.Origin();
    const ARealPoint c = rect.Corner();
    // All four corners are needed, as any of them may become the extreme one. The box can outgrow
    // the rectangle: a 10 by 10 square turned by 45 degrees needs about 14.1 each way, so turning
    // there and back does not return the original.
    for (const ARealPoint& p : {a, ARealPoint(c.x, a.y), c, ARealPoint(a.x, c.y)}) {
        bounds.IncludePoint(TurnedAboutOrigin(p, angle));
    }
    return bounds;
}

void AGraphicGrid::GetBounds(AView* view, ALocalRect& bounds) {
    auto* layer = dynamic_cast<ALayer*>(view);
    // For a view that is not a layer, bounds is left as the caller passed it.
    if (layer == nullptr) return;
    layer->RealRectToScreen(GridRectToWorldBounds(fExtent), bounds);
    // Widened by what is drawn beyond the extent; GetRealBounds returns the extent's box without
    // this margin.
    bounds = {bounds.x - kDrawnReach, bounds.y - kDrawnReach, bounds.width + 2 * kDrawnReach,
              bounds.height + 2 * kDrawnReach};
}

ARealRect AGraphicGrid::GetRealBounds(AView*) { return GridRectToWorldBounds(fExtent); }
