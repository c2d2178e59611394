/*
 * A dragged rectangle becomes a set of evenly spaced grid line positions. The constructor snaps
 * the rectangle to the grid's lines and counts those inside; OpenWindow shows the counts, and the
 * two button handlers convert the same pair of fields between counts and distances. On OK,
 * ValidateValues must accept the fields before ApplyValues turns them into positions. Both read
 * the fields through ReadDistances, so whichever mode is showing, the work is done from distances.
 */
#include "grid/ANumLinesDialog.h"

#include <cmath>
#include <cstdio>

#include "framework/AStretchRect.h"

#include "framework/Alerts.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"

namespace {

constexpr const char* kByCount = "ByCount";
constexpr const char* kByDist = "ByDist";
constexpr const char* kHorizontal = "Horizontal";
constexpr const char* kVertical = "Vertical";
constexpr const char* kHorizontalTitle = "HorizTitle";
constexpr const char* kVerticalTitle = "VertTitle";
// The bound handlers' value.
constexpr std::intptr_t kHandlerValue = 2;
// Counts are rounded up from just below one half.
constexpr double kCountRounding = 1.499999;

// Snaps [low, low + length] to the enclosing lines of an axis (absolute
// positions origin + lines[k]); answers the lines strictly between them.
std::int32_t SnapToLines(const std::vector<double>& lines, double origin, double& low, double& length) {
    const auto n = static_cast<std::int32_t>(lines.size());
    auto at = [&](std::int32_t k) { return origin + lines[static_cast<std::size_t>(k)]; };
    const double high = low + length;
    std::int32_t upper = n - 1;
    while (upper > 0 && at(upper - 1) > high) --upper;
    std::int32_t lower = upper;
    while (lower >= 0 && !(at(lower) <= low)) --lower;
    const double edge = at(lower >= 0 ? lower : 0);
    low = edge;
    length = at(upper) - edge;
    return upper - lower - 1;
}

std::string CountText(std::int32_t count) {
    char text[32];
    std::snprintf(text, sizeof text, "%6ld", static_cast<long>(count));
    return text;
}

// The distance between lines of a count: the length over count + 1, or the
// whole length for 0.
double DistanceOfCount(double length, std::int32_t count) { return count != 0 ? length / (count + 1) : length; }

// The count of a distance: trunc(length / d - 0.49999), or 1 for 0.
std::int32_t CountOfDistance(double length, double distance) {
    // Zero is answered before the division below.
    if (distance == 0.0) return 1;
    // The offset makes this the inverse of DistanceOfCount even after the distance was shortened
    // to the six digits of "%9lg". Two lines in a length of 200 show as 66.6667; 200 / 66.6667 is
    // 2.9999985, less 0.49999 is about 2.50001, which truncates back to 2.
    const double count = std::trunc(length / distance - 0.49999);
    // The test comes before the cast because a double outside the integer's range has no defined
    // conversion. Written as a negation, it catches a NaN as well.
    if (!(std::fabs(count) < 2e9)) return count < 0 ? -2000000000 : 2000000000;
    return static_cast<std::int32_t>(count);
}

// The positions from the snapped edge: g = low + i × distance for i below
// trunc(length / distance + 1.499999), strictly inside (lo, hi).
double PositionCount(double length, double distance) { return std::trunc(length / distance + kCountRounding); }

}  // namespace

ANumLinesDialog::ANumLinesDialog(const std::string& module, const std::string& name, AGridLayer* layer,
                                 ALocalPoint first, ALocalPoint second, std::vector<double>* rowPositions,
                                 std::vector<double>* columnPositions)
    : ADialogBox(nullptr, 0, module, name),
      fLayer(layer),
      fRowPositions(rowPositions),
      fColumnPositions(columnPositions) {
    AGraphicGrid* grid = layer != nullptr ? layer->GetGraphicGrid() : nullptr;
    // Without a grid the rectangle and both counts keep their initial values.
    if (grid == nullptr) return;
    const ARealRect extent = grid->GetExtent();
    layer->ScreenRectToReal(SpanRect(first, second), fRect);
    // The lines are stored relative to the grid's origin, so the extent's corner is passed along.
    // Each call also rewrites one side of fRect, and all later distances are measured on that
    // snapped size.
    fColumnsInside = SnapToLines(grid->ColumnLines(), extent.x, fRect.x, fRect.width);
    fRowsInside = SnapToLines(grid->RowLines(), extent.y, fRect.y, fRect.height);
}

void ANumLinesDialog::OpenWindow() {
    ADialogBox::OpenWindow();
    SetChildHandler(std::string(kByCount) + "*TButton", this, &ANumLinesDialog::OnByCount, AOIWidget::kChildClick);
    SetChildHandler(std::string(kByDist) + "*TButton", this, &ANumLinesDialog::OnByDist, AOIWidget::kChildClick);
    SetFieldInteger(kHorizontal, fColumnsInside);
    SetFieldInteger(kVertical, fRowsInside);
    // Count mode is set by hand so that OnByDist really converts instead of only refreshing the
    // titles. OnByCount then converts back, which leaves the dialog in count mode with the
    // distances already computed: 3 lines in a width of 100 become 25, then 3 again.
    fCountMode = 1;
    OnByDist(nullptr, kHandlerValue);
    OnByCount(nullptr, kHandlerValue);
}

void ANumLinesDialog::OnByDist(AOIWidget*, std::intptr_t) {
    // Outside count mode the fields already hold distances; converting again would take a distance
    // for a count.
    if (fCountMode != 1) {
        ShowMode(0);
        return;
    }
    std::int32_t a = 0;
    std::int32_t b = 0;
    GetFieldInteger(kHorizontal, a);
    GetFieldInteger(kVertical, b);
    fHorizontalDistance = DistanceOfCount(fRect.width, a);
    fVerticalDistance = DistanceOfCount(fRect.height, b);
    SetFieldReal(kHorizontal, fHorizontalDistance, "%9lg");
    SetFieldReal(kVertical, fVerticalDistance, "%9lg");
    ShowMode(0);
}

void ANumLinesDialog::OnByCount(AOIWidget*, std::intptr_t) {
    // The same guard the other way round: counts already showing must not be read as distances.
    if (fCountMode != 0) {
        ShowMode(1);
        return;
    }
    double dh = 0.0;
    double dv = 0.0;
    GetFieldReal(kHorizontal, dh);
    GetFieldReal(kVertical, dv);
    fHorizontalCount = CountOfDistance(fRect.width, dh);
    fVerticalCount = CountOfDistance(fRect.height, dv);
    SetFieldText(kHorizontal, CountText(fHorizontalCount));
    SetFieldText(kVertical, CountText(fVerticalCount));
    ShowMode(1);
}

void ANumLinesDialog::ShowMode(std::int32_t counts) {
    SetAreaText(kHorizontalTitle, counts != 0 ? "Horizontal Count:" : "Horizontal Distance:");
    SetAreaText(kVerticalTitle, counts != 0 ? "Vertical Count:" : "Vertical Distance:");
    SetButtonSelected(kByCount, counts != 0 ? 1 : 0);
    SetButtonSelected(kByDist, counts != 0 ? 0 : 1);
    // The mode changes last, after the handlers have used the old value to decide how to read the
    // fields.
    fCountMode = counts != 0 ? 1 : 0;
}

void ANumLinesDialog::ReadDistances(double& horizontal, double& vertical) {
    // The selected button decides here, not fCountMode; ShowMode sets the two together.
    if (IsButtonSelected(kByCount) != 0) {
        std::int32_t a = 0;
        std::int32_t b = 0;
        GetFieldInteger(kHorizontal, a);
        GetFieldInteger(kVertical, b);
        horizontal = DistanceOfCount(fRect.width, a);
        vertical = DistanceOfCount(fRect.height, b);
        return;
    }
    horizontal = 0.0;
    vertical = 0.0;
    GetFieldReal(kHorizontal, horizontal);
    GetFieldReal(kVertical, vertical);
    // A distance of zero means the whole side, the same as a count of 0, so it does not reach the
    // division in PositionCount.
    if (horizontal == 0.0) horizontal = fRect.width;
    if (vertical == 0.0) vertical = fRect.height;
}

int ANumLinesDialog::ValidateValues() {
    // The counts are checked before any position is made: a tiny distance
    // would otherwise ask for billions of them.
    double dh = 0.0;
    double dv = 0.0;
    ReadDistances(dh, dv);
    for (const double count : {PositionCount(fRect.width, dh), PositionCount(fRect.height, dv)}) {
        // The negated form also refuses a NaN, which a rectangle of zero width gives as 0 / 0. A
        // negative distance fails the lower bound: 100 / -25 + 1.499999 truncates to -2.
        if (!(count >= 1.0 && count <= AGraphicGrid::kMaxLines)) {
            InfoAlert(kBadValues);
            return 0;
        }
    }
    return 1;
}

void ANumLinesDialog::ApplyValues() {
    ReadDistances(fHorizontalDistance, fVerticalDistance);
    // These casts rely on ValidateValues having bounded the same values. The counts now include
    // the starting edge and, where the distance divides the side, the far one: a width of 100 at
    // distance 25 gives 5 positions, not the 3 lines between.
    fHorizontalCount = static_cast<std::int32_t>(PositionCount(fRect.width, fHorizontalDistance));
    fVerticalCount = static_cast<std::int32_t>(PositionCount(fRect.height, fVerticalDistance));
    AGraphicGrid* grid = fLayer != nullptr ? fLayer->GetGraphicGrid() : nullptr;
    if (grid == nullptr) return;
    const ARealRect extent = grid->GetExtent();
    auto fill = [](std::vector<double>* out, std::int32_t count, double low, double distance, double lo, double hi) {
        if (out == nullptr) return;
        out->clear();
        for (std::int32_t i = 0; i < count; ++i) {
            // Multiplying from the edge each time keeps rounding errors from adding up along the
            // row of lines.
            const double g = low + i * distance;
            // A snapped edge on the grid's border is dropped here, while one on an interior line
            // stays in the list.
            if (lo < g && g < hi) out->push_back(g);
        }
    };
    fill(fColumnPositions, fHorizontalCount, fRect.x, fHorizontalDistance, extent.x, extent.x + extent.width);
    fill(fRowPositions, fVerticalCount, fRect.y, fVerticalDistance, extent.y, extent.y + extent.height);
}
