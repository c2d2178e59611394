#include "geometry/AContourBoundsIndex.h"

#include <cassert>
#include <cmath>
#include <limits>

#include "geometry/Predicates.h"

namespace {

// A polygon's point tests look no farther than 1e-5 of its width plus
// height beyond its bounds: the boxes reach twice as far.
constexpr double kBoxShare = 2e-5;
// Cells per contour, about: a square grid of some 2 n cells.
constexpr double kCellsPerContour = 2.0;
constexpr int kMostCellsPerSide = 2048;

// The contour's bounds grown beyond every tolerance of a point test.
ARealRect GrownBox(const AContour& contour) {
    ARealRect box;
    contour.Bounds(box);
    const double magnitude =
        std::max({std::fabs(box.x), std::fabs(box.y), std::fabs(box.x + box.width), std::fabs(box.y + box.height)});
    const double grow = kBoxShare * (box.width + box.height) + 2.0 * geo::kAbsoluteTolerance +
                        64.0 * std::numeric_limits<double>::epsilon() * magnitude;
    // Bounds near the ends of the doubles grow no further than the largest
    // double, so that the box keeps a finite origin (its extent may be
    // infinite).
    const double most = std::numeric_limits<double>::max();
    const double x0 = std::max(box.x - grow, -most), y0 = std::max(box.y - grow, -most);
    const double x1 = std::min(box.x + box.width + grow, most), y1 = std::min(box.y + box.height + grow, most);
    return ARealRect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace

void AContourBoundsIndex::Clear() {
    boxes_.clear();
    start_.clear();
    items_.clear();
    positions_.clear();
    valueIndices_.clear();
    columns_ = rows_ = 0;
}

void AContourBoundsIndex::Build(const AContourBlock& contours) {
    Clear();
    const int n = contours.Count();
    boxes_.reserve(static_cast<std::size_t>(n));
    positions_.reserve(static_cast<std::size_t>(n));
    valueIndices_.reserve(static_cast<std::size_t>(n));
    double xmin = std::numeric_limits<double>::infinity(), ymin = xmin;
    double xmax = -xmin, ymax = -xmin;
    for (int i = 0; i < n; ++i) {
        const AContour* contour = contours[i];
        positions_.emplace(contour, i);
        valueIndices_.emplace(contour->GetValueIndex(), i);
        // A contour without vertices holds nothing: an inverted box.
        boxes_.push_back(contour->VertexCount() > 0 ? GrownBox(*contour) : ARealRect(0.0, 0.0, -1.0, -1.0));
        const ARealRect& box = boxes_.back();
        if (box.width < 0.0) continue;
        xmin = std::min(xmin, box.x);
        ymin = std::min(ymin, box.y);
        xmax = std::max(xmax, box.x + box.width);
        ymax = std::max(ymax, box.y + box.height);
    }
    if (!(xmin <= xmax)) return;

    // Cells about as wide as high, some two per contour.
    const double width = std::max(xmax - xmin, std::numeric_limits<double>::min());
    const double height = std::max(ymax - ymin, std::numeric_limits<double>::min());
    const double cells = std::max(1.0, kCellsPerContour * n);
    double side = std::sqrt(cells * width / height);
    // Boxes spanning most of the doubles overflow to infinity: one column
    // then, whose every contour is a candidate.
    if (!std::isfinite(side)) side = 1.0;
    columns_ = static_cast<int>(std::clamp(std::ceil(side), 1.0, static_cast<double>(kMostCellsPerSide)));
    rows_ = static_cast<int>(std::clamp(std::ceil(cells / columns_), 1.0, static_cast<double>(kMostCellsPerSide)));
    origin_ = ARealPoint(xmin, ymin);
    cellWidth_ = width / columns_;
    cellHeight_ = height / rows_;
    slack_ = 1e-9 * (cellWidth_ + cellHeight_) +
             64.0 * std::numeric_limits<double>::epsilon() *
                 std::max({std::fabs(xmin), std::fabs(ymin), std::fabs(xmax), std::fabs(ymax)});

    // Two passes: count each cell's contours, then place them, in the
    // block's order.
    const std::size_t cellCount = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_);
    start_.assign(cellCount + 1, 0);
    auto span = [&](const ARealRect& box, int& c0, int& c1, int& r0, int& r1) {
        c0 = Column(box.x);
        c1 = Column(box.x + box.width);
        r0 = Row(box.y);
        r1 = Row(box.y + box.height);
    };
    for (int i = 0; i < n; ++i) {
        if (boxes_[static_cast<std::size_t>(i)].width < 0.0) continue;
        int c0, c1, r0, r1;
        span(boxes_[static_cast<std::size_t>(i)], c0, c1, r0, r1);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) ++start_[static_cast<std::size_t>(r) * columns_ + c + 1];
        }
    }
    for (std::size_t k = 0; k < cellCount; ++k) start_[k + 1] += start_[k];
    items_.resize(static_cast<std::size_t>(start_[cellCount]));
    std::vector<int> fill(start_.begin(), start_.end() - 1);
    for (int i = 0; i < n; ++i) {
        if (boxes_[static_cast<std::size_t>(i)].width < 0.0) continue;
        int c0, c1, r0, r1;
        span(boxes_[static_cast<std::size_t>(i)], c0, c1, r0, r1);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) items_[static_cast<std::size_t>(fill[static_cast<std::size_t>(r) * columns_ + c]++)] = i;
        }
    }
}

int AContourBoundsIndex::Column(double x) const {
    const double c = std::floor((x - origin_.x) / cellWidth_);
    // Undefined where the extent overflowed (infinity over infinity).
    if (!(c >= 0.0)) return 0;
    return static_cast<int>(std::min(c, static_cast<double>(columns_ - 1)));
}

int AContourBoundsIndex::Row(double y) const {
    const double r = std::floor((y - origin_.y) / cellHeight_);
    if (!(r >= 0.0)) return 0;
    return static_cast<int>(std::min(r, static_cast<double>(rows_ - 1)));
}

std::span<const int> AContourBoundsIndex::Cell(int column, int row) const {
    const std::size_t k = static_cast<std::size_t>(row) * columns_ + column;
    return {items_.data() + start_[k], static_cast<std::size_t>(start_[k + 1] - start_[k])};
}

bool AContourBoundsIndex::BoxHolds(int i, const ARealPoint& p) const {
    const ARealRect& box = Box(i);
    return p.x >= box.x && p.x <= box.x + box.width && p.y >= box.y && p.y <= box.y + box.height;
}

std::span<const int> AContourBoundsIndex::At(const ARealPoint& p) const {
    // NaN fails every comparison and finds nothing.
    if (columns_ == 0 || !(p.x >= origin_.x && p.y >= origin_.y && p.x <= origin_.x + cellWidth_ * columns_ + slack_ &&
                           p.y <= origin_.y + cellHeight_ * rows_ + slack_)) {
        return {};
    }
    return Cell(Column(p.x), Row(p.y));
}

void AContourBoundsIndex::Near(const ARealPoint& p, double mx, double my, std::vector<int>& out) const {
    out.clear();
    if (columns_ == 0 || !(mx >= 0.0 && my >= 0.0)) return;
    const double x0 = p.x - mx, x1 = p.x + mx, y0 = p.y - my, y1 = p.y + my;
    if (!(x1 >= origin_.x && y1 >= origin_.y && x0 <= origin_.x + cellWidth_ * columns_ + slack_ &&
          y0 <= origin_.y + cellHeight_ * rows_ + slack_)) {
        return;
    }
    const int c0 = Column(x0), c1 = Column(x1), r0 = Row(y0), r1 = Row(y1);
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            for (int i : Cell(c, r)) {
                const ARealRect& box = Box(i);
                if (box.x <= x1 && box.x + box.width >= x0 && box.y <= y1 && box.y + box.height >= y0) out.push_back(i);
            }
        }
    }
    if (r0 != r1 || c0 != c1) {
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
}

double AContourBoundsIndex::SquaredGap(int i, const ARealPoint& p) const {
    const ARealRect& box = Box(i);
    const double gx = p.x < box.x ? box.x - p.x : (p.x > box.x + box.width ? p.x - (box.x + box.width) : 0.0);
    const double gy = p.y < box.y ? box.y - p.y : (p.y > box.y + box.height ? p.y - (box.y + box.height) : 0.0);
    return gx * gx + gy * gy;
}

int AContourBoundsIndex::PositionOf(const AContour* contour) const {
    const auto at = positions_.find(contour);
    return at != positions_.end() ? at->second : -1;
}

int AContourBoundsIndex::PositionOfValueIndex(std::int16_t valueIndex) const {
    const auto at = valueIndices_.find(valueIndex);
    return at != valueIndices_.end() ? at->second : -1;
}

double AContourBoundsIndex::GapBeyond(const ARealPoint& p, int c0, int c1, int r0, int r1) const {
    // The cells not yet visited lie in four boxes around the visited ones:
    // the columns to the left and to the right (all rows), and below and
    // above (the visited columns); none is nearer than the nearest box.
    const int first = std::max(c0, 0), last = std::min(c1, columns_ - 1);
    const double x0 = origin_.x, y0 = origin_.y;
    const double x1 = origin_.x + columns_ * cellWidth_, y1 = origin_.y + rows_ * cellHeight_;
    double nearest = std::numeric_limits<double>::infinity();
    bool any = false;
    auto box = [&](double bx0, double by0, double bx1, double by1) {
        any = true;
        const double gx = p.x < bx0 ? bx0 - p.x : (p.x > bx1 ? p.x - bx1 : 0.0);
        const double gy = p.y < by0 ? by0 - p.y : (p.y > by1 ? p.y - by1 : 0.0);
        nearest = std::min(nearest, std::sqrt(gx * gx + gy * gy));
    };
    if (c0 > 0) box(x0, y0, x0 + c0 * cellWidth_, y1);
    if (c1 < columns_ - 1) box(x0 + (c1 + 1) * cellWidth_, y0, x1, y1);
    if (r0 > 0) box(x0 + first * cellWidth_, y0, x0 + (last + 1) * cellWidth_, y0 + r0 * cellHeight_);
    if (r1 < rows_ - 1) box(x0 + first * cellWidth_, y0 + (r1 + 1) * cellHeight_, x0 + (last + 1) * cellWidth_, y1);
    if (!any) return -1.0;
    return std::max(0.0, nearest - slack_);
}
