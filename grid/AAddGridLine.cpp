/*
 * Adds grid lines at a click, or replaces the lines around a dragged band with positions chosen in
 * a dialog. DoIt snapshots the grid, runs the click or the band path, and snapshots it again if
 * something changed; undo and redo put back one snapshot or the other. The band path also reads
 * the first snapshot, because it clears the grid's values and refills them from there for blocks
 * whose column and row kept their spans. Line positions in the grid are relative to its extent's
 * origin, so world coordinates are shifted before they are compared or added.
 */
#include "grid/AAddGridLine.h"

#include <cstdlib>
#include <map>
#include <utility>

#include "framework/Alerts.h"
#include "framework/DialogFrame.h"
#include "grid/ADeleteGridLine.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"
#include "grid/ANumLinesDialog.h"
#include "grid/AutoGridSpacing.h"

namespace {

// A press and release nearer than this in both directions is a click.
constexpr std::int32_t kClickDistance = 5;

using Span = std::pair<double, double>;

// The spans of the blocks of one axis, in block order from 1.
std::vector<Span> ColumnSpans(const AGraphicGrid& grid) {
    std::vector<Span> spans;
    for (std::int32_t c = 1; c <= grid.NumColumns(); ++c) {
        double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
        // Row 1 stands for the whole column, since only the x limits are kept.
        grid.GetBlockCorners(ABlockKey(c, 1), x0, y0, x1, y1);
        spans.emplace_back(x0, x1);
    }
    return spans;
}

// Like ColumnSpans, with column 1 standing for each row and only the y limits kept.
std::vector<Span> RowSpans(const AGraphicGrid& grid) {
    std::vector<Span> spans;
    for (std::int32_t r = 1; r <= grid.NumRows(); ++r) {
        double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
        grid.GetBlockCorners(ABlockKey(1, r), x0, y0, x1, y1);
        spans.emplace_back(y0, y1);
    }
    return spans;
}

// For each old block of an axis the new block with the same span, or 0.
std::vector<std::int32_t> MatchSpans(const std::vector<Span>& before, const std::vector<Span>& after) {
    std::map<Span, std::int32_t> now;
    for (std::size_t i = 0; i < after.size(); ++i) now.emplace(after[i], static_cast<std::int32_t>(i + 1));
    // Entry 0 is unused, so that block numbers, which start at 1, index the result directly.
    std::vector<std::int32_t> match(before.size() + 1, 0);
    for (std::size_t i = 0; i < before.size(); ++i) {
        const auto it = now.find(before[i]);
        if (it != now.end()) match[i + 1] = it->second;
    }
    return match;
}

// Removes the old lines of one axis around the band [low, high] (relative),
// from the top down, recording their positions: the interior lines inside
// the band and the enclosing interior line on each side.
template <class Line, class Remove>
void RemoveAround(std::int32_t count, double low, double high, Line line, Remove remove, std::vector<double>& removed) {
    // Starts at the last interior line and steps down to the lowest one above the band. The first
    // and last lines of the axis stay out of reach, and with two lines or fewer nothing is
    // removed.
    std::int32_t n = count - 2;
    while (n > 1 && line(n - 1) > high) --n;
    while (n > 1) {
        if (line(n) < low) break;
        removed.push_back(line(n));
        remove(n);
        --n;
    }
    if (n > 0) {
        removed.push_back(line(n));
        remove(n);
    }
}

// The number of interior lines of an axis within [low, high].
std::int32_t InteriorWithin(const std::vector<double>& lines, double low, double high) {
    std::int32_t count = 0;
    // Writing the bound as k + 1 < size keeps an empty list from wrapping the unsigned size.
    for (std::size_t k = 1; k + 1 < lines.size(); ++k) {
        if (low <= lines[k] && lines[k] <= high) ++count;
    }
    return count;
}

}  // namespace

AAddGridLine::AAddGridLine(AGridLayer* layer, AGraphicGrid* grid, ALocalPoint startPoint, std::int32_t axis,
                           std::int32_t keepTracking)
    : AStretchRect(0, layer != nullptr ? layer->GetNextHandler() : nullptr, true, true, layer, startPoint),
      fGridLayer(layer),
      fGrid(grid),
      fAxis(axis),
      fKeepTracking(keepTracking) {}

void AAddGridLine::GetName(std::string& name, bool) const { name = "Add Grid Line"; }

std::string AAddGridLine::ReplacementQuestion(std::int64_t removed, std::int64_t created) {
    return "You are about to remove " + std::to_string(removed) + " cells and create " + std::to_string(created) +
           " cells.\nAre you sure you want to continue?";
}

// The press point is taken from the start: it lies in the grid frame,
// where the tracking loop's clipping to the visible area does not apply.
void AAddGridLine::DrawFeedback(std::int32_t, const ALocalPoint&, const ALocalPoint&, const ALocalPoint& current,
                                int, int) {
    DrawGridBand(fGridLayer, fGrid, GetStartPoint(), current);
}

void AAddGridLine::DoIt() {
    fAddedRows.clear();
    fAddedColumns.clear();
    fRemovedRows.clear();
    fRemovedColumns.clear();
    if (fGridLayer == nullptr || fGrid == nullptr) return;
    const ALocalPoint anchor = GetStartPoint();
    // With fKeepTracking set the release point is replaced by the press point, so the command
    // always takes the click path.
    const ALocalPoint current = fKeepTracking != 0 ? anchor : fGrid->ScreenToGridScreen(fGridLayer, GetCurrent());
    const bool click =
        std::abs(current.x - anchor.x) < kClickDistance && std::abs(current.y - anchor.y) < kClickDistance;
    // Must come before any change: undo restores this snapshot, and ReplaceLines copies the
    // surviving values out of it.
    fBefore.Take(*fGrid);
    const bool changed = click ? AddAtClick(anchor) : ReplaceLines(anchor, current);
    if (!changed) {
        // Nothing to undo: a refused click, a cancelled dialog or question.
        SetCanUndo(false);
        SetCausesChange(false);
        return;
    }
    fAfter.Take(*fGrid);
}

bool AAddGridLine::AddAtClick(const ALocalPoint& point) {
    ARealPoint real;
    fGridLayer->ScreenToReal(point, real);
    const ARealRect extent = fGrid->GetExtent();
    // A line on or before the first one would make a block without width.
    if (fAxis == AGraphicGrid::kRowAxis) {
        const double position = real.y - extent.y;
        // Written as a negated comparison so that a NaN position is refused too.
        if (!(position > fGrid->GetRowLine(0))) return false;
        const std::int32_t index = fGrid->AddRowLine(fGridLayer, position, 1);
        // The click counts as done only if the grid holds a line at exactly this position under
        // the returned index; otherwise DoIt treats it as no change.
        if (index >= fGrid->CountRowLines() || fGrid->GetRowLine(index) != position) return false;
        fAddedRows.push_back(position);
        return true;
    }
    const double position = real.x - extent.x;
    if (!(position > fGrid->GetColumnLine(0))) return false;
    const std::int32_t index = fGrid->AddColumnLine(fGridLayer, position, 1);
    if (index >= fGrid->CountColumnLines() || fGrid->GetColumnLine(index) != position) return false;
    fAddedColumns.push_back(position);
    return true;
}

bool AAddGridLine::AskForPositions(const ALocalPoint& anchor, const ALocalPoint& current) {
    auto* dialog = new ANumLinesDialog(ANumLinesDialog::kModule, ANumLinesDialog::kResource, fGridLayer, anchor,
                                       current, &fAddedRows, &fAddedColumns);
    // Stays 0, which counts as cancelled, unless the modal run gives another answer; only 1
    // confirms.
    int answer = 0;
    WithOpenDialog(*dialog, [&](ADialogBox& open) { answer = open.RunModal(); });
    return answer == 1;
}

bool AAddGridLine::ReplaceLines(const ALocalPoint& anchor, const ALocalPoint& current) {
    if (!AskForPositions(anchor, current)) return false;
    ARealRect band;
    fGridLayer->ScreenRectToReal(SpanRect(anchor, current), band);
    const ARealRect extent = fGrid->GetExtent();
    // From here the band is relative like the grid's lines: with the extent at x = 100, a band
    // starting at 122 becomes 22.
    band.x -= extent.x;
    band.y -= extent.y;

    const std::int64_t columns = fGrid->NumColumns();
    const std::int64_t rows = fGrid->NumRows();
    const std::int64_t c = InteriorWithin(fGrid->ColumnLines(), band.x, band.x + band.width);
    const std::int64_t r = InteriorWithin(fGrid->RowLines(), band.y, band.y + band.height);
    const std::int64_t now = columns * rows;
    // Blocks in neither a counted column nor a counted row. For 10 columns and 8 rows with c = 2
    // and r = 1, 56 of 80 are kept; adding 4 columns and 3 rows makes 12 * 10 = 120, so the
    // question names 24 removed and 64 created, and their sum of 88 is what is held against the
    // limit.
    const std::int64_t kept = (columns - c) * (rows - r);
    const std::int64_t made = (columns + static_cast<std::int64_t>(fAddedColumns.size()) - c) *
                              (rows + static_cast<std::int64_t>(fAddedRows.size()) - r);
    if ((now - kept) + (made - kept) > autogrid::kQuietBlockCount &&
        !WarningAlert(ReplacementQuestion(now - kept, made - kept))) {
        // Nothing in the grid has been touched yet, so a refusal needs no restoring.
        return false;
    }

    // Taken before the lines go, since block numbers shift with every removal and the spans are
    // what ties old blocks to new ones.
    const std::vector<Span> oldColumns = ColumnSpans(*fGrid);
    const std::vector<Span> oldRows = RowSpans(*fGrid);
    RemoveAround(
        fGrid->CountColumnLines(), band.x, band.x + band.width, [this](std::int32_t k) { return fGrid->GetColumnLine(k); },
        [this](std::int32_t k) { fGrid->RemoveColumnLine(k); }, fRemovedColumns);
    RemoveAround(
        fGrid->CountRowLines(), band.y, band.y + band.height, [this](std::int32_t k) { return fGrid->GetRowLine(k); },
        [this](std::int32_t k) { fGrid->RemoveRowLine(k); }, fRemovedRows);
    // The dialog's positions include the extent's origin, which is taken off here using the extent
    // read before the lines were removed.
    for (const double p : fAddedRows) fGrid->AddRowLine(fGridLayer, p - extent.y, 1);
    for (const double p : fAddedColumns) fGrid->AddColumnLine(fGridLayer, p - extent.x, 1);

    // The blocks whose column and row kept their span keep their values;
    // the band's blocks start afresh: active, unselected, without icon or
    // override.
    const std::vector<std::int32_t> columnMatch = MatchSpans(oldColumns, ColumnSpans(*fGrid));
    const std::vector<std::int32_t> rowMatch = MatchSpans(oldRows, RowSpans(*fGrid));
    ACellOverrideValues& saved = fBefore.GetValues();
    ACellOverrideValues& values = fGrid->GetValues();
    values.ClearAll();
    for (AExpression* table : saved.ListTables()) {
        for (AValueTableIter it = saved.ListOverrides(table); it.Next();) {
            const ABlockKey old = ACellOverrideValues::BlockOf(it.Key());
            const auto oc = static_cast<std::size_t>(old.Column());
            const auto orow = static_cast<std::size_t>(old.Row());
            // Skips entries whose block number lies beyond the old grid, which would index past
            // the match tables.
            if (oc >= columnMatch.size() || orow >= rowMatch.size()) continue;
            const std::int32_t column = columnMatch[oc];
            const std::int32_t row = rowMatch[orow];
            // Both directions must match: a block in an unchanged column still loses its values if
            // its row was replaced.
            if (column == 0 || row == 0) continue;
            // The key is rebuilt because a surviving block may have a new number, such as column 5
            // becoming column 4.
            const AValueKey key = ACellOverrideValues::TableKey(ABlockKey(column, row));
            values.SetValue(table, key.word0, key.word1, it.Value());
        }
    }
    fGrid->FlushEvaluatedValues();
    fGrid->InvalidateBounds(fGridLayer);
    return true;
}

void AAddGridLine::UndoIt() {
    if (fGrid != nullptr) fBefore.Put(fGridLayer, *fGrid);
}

// Puts back the finished result instead of running DoIt again, so neither the dialog nor the
// question reappears.
void AAddGridLine::RedoIt() {
    if (fGrid != nullptr) fAfter.Put(fGridLayer, *fGrid);
}
