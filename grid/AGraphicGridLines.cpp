// Editing the grid's lines: inserting, removing and moving single lines,
// stretching the grid to a new extent and transforming it.  The value store
// re-keys its tables with every line so that values stay on their blocks.
#include "grid/AGraphicGrid.h"

#include "document/layers/ALayer.h"
#include "geometry/AXformMatrix.h"

#include <algorithm>
#include <cmath>

namespace {

// Lines within this share of the spacing next to a shrinking edge go with it.
constexpr double kEdgeTolerance = 0.05;

}  // namespace

// Binds one axis's line list to the matching row or column edits of the value store, so that
// adding, removing and stretching are written once for both axes. It holds references into the
// grid, and Read replaces the store, so build one per call and don't keep it.
struct AGraphicGrid::Axis {
    std::vector<double>& lines;
    bool columns;
    ACellOverrideValues& values;

    void Inserted(std::int32_t index) const {
        if (columns) {
            values.InsertColumns(index, 1);
        } else {
            values.InsertRows(index, 1);
        }
    }
    void Removed(std::int32_t index) const {
        if (columns) {
            values.DeleteColumns(index, 1);
        } else {
            values.DeleteRows(index, 1);
        }
    }
};

AGraphicGrid::Axis AGraphicGrid::ColumnAxis() { return {fColumnLines, true, *fValues}; }

AGraphicGrid::Axis AGraphicGrid::RowAxis() { return {fRowLines, false, *fValues}; }

void AGraphicGrid::RemoveRowLine(std::int32_t index) { RemoveLine(RowAxis(), index); }

void AGraphicGrid::RemoveColumnLine(std::int32_t index) { RemoveLine(ColumnAxis(), index); }

// Lines and tables change together here, as the tables are keyed by position in the list. An index
// outside the list is ignored, and nothing is redrawn.
void AGraphicGrid::RemoveLine(const Axis& axis, std::int32_t index) {
    if (index < 0 || index >= static_cast<std::int32_t>(axis.lines.size())) return;
    axis.lines.erase(axis.lines.begin() + index);
    axis.Removed(index);
}

std::int32_t AGraphicGrid::AddRowLine(ALayer* layer, double position, int redraw) {
    return AddLine(RowAxis(), layer, position, redraw);
}

std::int32_t AGraphicGrid::AddColumnLine(ALayer* layer, double position, int redraw) {
    return AddLine(ColumnAxis(), layer, position, redraw);
}

std::int32_t AGraphicGrid::AddLine(const Axis& axis, ALayer* layer, double position, int redraw) {
    std::vector<double>& lines = axis.lines;
    const auto count = static_cast<std::int32_t>(lines.size());
    if (count < 2 || count >= kMaxLines) return count;
    std::int32_t at = 1;
    while (at < count && !(position < lines[static_cast<std::size_t>(at)])) ++at;
    // Also reached by NaN, for which the loop's negated comparison stays true.
    if (at == count) return count;
    lines.insert(lines.begin() + at, position);
    axis.Inserted(at);
    if (redraw != 0 && layer != nullptr) {
        // Both neighbours exist because at was between 1 and the old count - 1. Only the block
        // that was split needs redrawing.
        const double low = lines[static_cast<std::size_t>(at - 1)];
        const double high = lines[static_cast<std::size_t>(at + 1)];
        InvalidateGridRect(layer, axis.columns ? ARealRect(fExtent.x + low, fExtent.y, high - low, fExtent.height)
                                               : ARealRect(fExtent.x, fExtent.y + low, fExtent.width, high - low));
    }
    return at;
}

// The layer is used unchecked and must not be null. Lines are stored relative to the extent's
// origin, so the origin is taken off.
std::int32_t AGraphicGrid::AddRowLineAtScreen(ALayer* layer, std::int32_t y) {
    ARealPoint real;
    layer->ScreenToReal({0, y}, real);
    return AddRowLine(layer, real.y - fExtent.y, 1);
}

std::int32_t AGraphicGrid::AddColumnLineAtScreen(ALayer* layer, std::int32_t x) {
    ARealPoint real;
    layer->ScreenToReal({x, 0}, real);
    return AddColumnLine(layer, real.x - fExtent.x, 1);
}

void AGraphicGrid::InvalidateGridRect(ALayer* layer, const ARealRect& gridRect) {
    layer->InvalidateRealRect(GridRectToWorldBounds(gridRect));
}

// Stores the position as given; keeping the line between its neighbours is up to the caller. The
// index doesn't change, so the tables need no re-keying. The redrawn strip runs from neighbour to
// neighbour, which covers the line's old and new place alike.
void AGraphicGrid::MoveLine(ALayer* layer, std::int32_t axis, std::int32_t index, double position) {
    std::vector<double>& lines = axis != kRowAxis ? fColumnLines : fRowLines;
    if (index < 0 || index >= static_cast<std::int32_t>(lines.size())) return;
    lines[static_cast<std::size_t>(index)] = position;
    if (layer == nullptr) return;
    double toleranceX = 0.0;
    double toleranceY = 0.0;
    HalfPixelTolerance(layer, toleranceX, toleranceY);
    const double low = lines[static_cast<std::size_t>(std::max(0, index - 1))];
    const double high = lines[static_cast<std::size_t>(std::min<std::int32_t>(index + 1, static_cast<std::int32_t>(lines.size()) - 1))];
    if (axis != kRowAxis) {
        InvalidateGridRect(layer, ARealRect(fExtent.x + low, fExtent.y - toleranceY, high - low,
                                            fExtent.height + 2.0 * toleranceY));
    } else {
        InvalidateGridRect(layer, ARealRect(fExtent.x - toleranceX, fExtent.y + low, fExtent.width + 2.0 * toleranceX,
                                            high - low));
    }
}

void AGraphicGrid::StretchTo(ALayer* layer, const ARealRect& extent) {
    // Both axes must be done before fExtent is replaced, since StretchAxis takes the old edges
    // from it.
    StretchAxis(ColumnAxis(), extent.x, extent.x + extent.width, true);
    // Rows appended at the top leave the tables as they are.
    StretchAxis(RowAxis(), extent.y, extent.y + extent.height, false);
    ARealPoint origin = extent.Origin();
    if (fAngle != 0.0) origin = GridToWorld(origin);
    // Invalidated once with the old extent and once with the new, so that the area given up is
    // redrawn too.
    InvalidateBounds(layer);
    fExtent = {origin.x, origin.y, extent.width, extent.height};
    InvalidateBounds(layer);
}

// One axis of StretchTo, from the old edges to `low` and `high` (grid frame,
// absolute).  The interior lines X keep their full-list indices k + 1 while
// the edits run, which is what the tables are re-keyed by.
void AGraphicGrid::StretchAxis(const Axis& axis, double low, double high, bool copyOnGrowth) {
    std::vector<double>& lines = axis.lines;
    if (lines.size() < 2) {
        lines = {0.0, high - low};
        return;
    }
    const double origin = axis.columns ? fExtent.x : fExtent.y;
    const double oldLow = origin + lines.front();
    const double oldHigh = origin + lines.back();
    std::vector<double> x;
    // Interior lines are held as absolute positions, so that either edge can move without shifting
    // them.
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) x.push_back(origin + lines[i]);
    auto k = [&x] { return static_cast<std::int32_t>(x.size()); };
    // Room for one more line beside the two edges.
    auto room = [&x] { return static_cast<std::int32_t>(x.size()) + 2 < kMaxLines; };

    if (high < oldHigh) {
        double d = 0.0;
        if (k() >= 2) {
            d = x[x.size() - 1] - x[x.size() - 2];
        } else if (k() == 1) {
            d = x[0] - oldLow;
        }
        while (k() > 0 && x.back() > high - kEdgeTolerance * d) {
            // Must come before pop_back: until then k() is the index of the last interior line.
            axis.Removed(k());
            x.pop_back();
        }
    } else if (k() > 1) {
        const double d = x[x.size() - 1] - x[x.size() - 2];
        if (d > 0.0) {
            for (double f = x.back() + d; f < high - kEdgeTolerance * d && room(); f += d) {
                x.push_back(f);
                if (copyOnGrowth) axis.Inserted(k());
            }
        }
    }

    if (oldLow >= low) {
        double d = oldHigh - oldLow;
        double u = oldHigh;
        if (k() >= 2) {
            d = x[1] - x[0];
            u = x[0];
        } else if (k() == 1) {
            d = x[0] - oldLow;
            u = x[0];
        }
        if (d > 0.0) {
            for (double f = u - d; f > low + kEdgeTolerance * d && room(); f -= d) {
                x.insert(x.begin(), f);
                axis.Inserted(1);
            }
        }
    } else {
        while (k() > 0 && low > x.front()) {
            x.erase(x.begin());
            axis.Removed(1);
        }
    }

    // Back to positions relative to the new low edge, which StretchTo then makes the origin. The
    // first line is 0 again.
    lines.clear();
    lines.push_back(0.0);
    for (const double line : x) lines.push_back(line - low);
    lines.push_back(high - low);
}

// The returned function holds copies of the extent, lines and angle, but only a bare pointer to
// the grid, so it must not outlive it. Values are not kept and nothing is redrawn.
std::function<void()> AGraphicGrid::KeepShape(int) {
    return [this, extent = fExtent, columns = fColumnLines, rows = fRowLines, angle = fAngle] {
        fExtent = extent;
        fColumnLines = columns;
        fRowLines = rows;
        fAngle = angle;
    };
}

ARealRect AGraphicGrid::TransformedReach(const AXformMatrix& matrix, int selectedOnly) {
    return TriedTransformReach(matrix, selectedOnly);
}

// Maps the origin and the two corners next to it and takes width and height as distances, so the
// result is a rectangle even if the matrix shears.
int AGraphicGrid::Transform(const AXformMatrix& matrix, int, ARealRect& newBounds) {
    const ARealPoint s = fExtent.Origin();
    const ARealPoint a(fExtent.x + fExtent.width, fExtent.y);
    const ARealPoint c(fExtent.x, fExtent.y + fExtent.height);
    const ARealPoint s1 = matrix.MapPoint(s);
    const ARealPoint a1 = matrix.MapPoint(a);
    const ARealPoint c1 = matrix.MapPoint(c);
    const double width = s1.Distance(a1);
    const double height = s1.Distance(c1);
    // Scales by new over old width, so it must run before fExtent changes: from width 100 to 200,
    // a line at 30 moves to 60. A zero width has no ratio and is left alone.
    if (fExtent.width != 0.0) {
        for (double& line : fColumnLines) line *= width / fExtent.width;
    }
    if (fExtent.height != 0.0) {
        for (double& line : fRowLines) line *= height / fExtent.height;
    }
    fExtent = {s1.x, s1.y, width, height};
    // With x passed first, atan2 measures from the y axis, so old minus new gives the turn. An
    // edge along x turned by 30 degrees goes from 90 to 60, which adds 30.
    SetAngle(fAngle + std::atan2(a.x - s.x, a.y - s.y) - std::atan2(a1.x - s1.x, a1.y - s1.y));
    // Needs the new extent and angle, so it comes last.
    newBounds = GridRectToWorldBounds(fExtent);
    return 1;
}
