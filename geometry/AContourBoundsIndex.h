// The contours of a family binned by their bounds into a uniform grid of
// cells, so that the contours that may hold a point, or lie near it, are
// found without looking at every one.
//
// Each contour's box is its bounds grown by more than any tolerance of the
// point tests (a polygon's 1e-5 of its width plus height, a point
// contour's absolute tolerance), so that a contour whose box misses a point
// can never hold it.  Positions are those of the block the index was built
// from, and every answer lists them in ascending order without repeats, so
// that a walk over an answer meets the contours in the order of the block,
// and a lookup over it breaks ties as a walk over the whole block would.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "geometry/AContour.h"
#include "geometry/ARealRect.h"

class AContourBoundsIndex {
public:
    AContourBoundsIndex() = default;
    explicit AContourBoundsIndex(const AContourBlock& contours) { Build(contours); }

    void Build(const AContourBlock& contours);
    void Clear();
    int Count() const { return static_cast<int>(boxes_.size()); }

    // The contours whose boxes may hold p.
    std::span<const int> At(const ARealPoint& p) const;
    // The contours whose boxes meet the box of p grown by mx and my.
    void Near(const ARealPoint& p, double mx, double my, std::vector<int>& out) const;
    // The grown box of the contour at position i.
    const ARealRect& Box(int i) const { return boxes_[static_cast<std::size_t>(i)]; }
    bool BoxHolds(int i, const ARealPoint& p) const;
    // The squared distance from p to the grown box of contour i (0 inside).
    double SquaredGap(int i, const ARealPoint& p) const;
    // The contour's position; -1 when the block did not hold it.
    int PositionOf(const AContour* contour) const;
    // The position of the first contour with the value index; -1 for none.
    int PositionOfValueIndex(std::int16_t valueIndex) const;

    // The accepted contour of least squaredDistance(i), the lowest position
    // among equals; -1 when none is accepted.  squaredDistance(i) must never
    // be below SquaredGap(i, p).  best receives the distance found.
    template <class Accept, class Distance>
    int Nearest(const ARealPoint& p, Accept accept, Distance squaredDistance, double& best) const;

private:
    int Column(double x) const;
    int Row(double y) const;
    std::span<const int> Cell(int column, int row) const;
    // A lower bound of the distance from p to any box that lies in no cell
    // of the columns c0..c1 and rows r0..r1; negative when those cells are
    // the whole grid.
    double GapBeyond(const ARealPoint& p, int c0, int c1, int r0, int r1) const;

    std::vector<ARealRect> boxes_;
    // The cells' positions one after the other, row by row: cell k holds
    // items_[start_[k]] .. items_[start_[k + 1] - 1].
    std::vector<int> start_;
    std::vector<int> items_;
    std::unordered_map<const AContour*, int> positions_;
    std::unordered_map<std::int16_t, int> valueIndices_;
    ARealPoint origin_;
    double cellWidth_ = 1.0;
    double cellHeight_ = 1.0;
    // Rounding of the cell arithmetic that a lower bound allows for.
    double slack_ = 0.0;
    int columns_ = 0;
    int rows_ = 0;
};

template <class Accept, class Distance>
int AContourBoundsIndex::Nearest(const ARealPoint& p, Accept accept, Distance squaredDistance,
                                 double& best) const {
    int found = -1;
    if (columns_ == 0) return found;
    // A contour spans cells: each is measured once.
    std::vector<int> measured;
    auto visit = [&](int column, int row) {
        if (column < 0 || column >= columns_ || row < 0 || row >= rows_) return;
        for (int i : Cell(column, row)) {
            if (found >= 0) {
                const double gap = SquaredGap(i, p);
                if (gap > best || (gap == best && i > found)) continue;
            }
            if (i == found || std::find(measured.begin(), measured.end(), i) != measured.end()) continue;
            measured.push_back(i);
            if (!accept(i)) continue;
            const double d = squaredDistance(i);
            if (found < 0 || d < best || (d == best && i < found)) {
                found = i;
                best = d;
            }
        }
    };
    const int c = Column(p.x);
    const int r = Row(p.y);
    // Rings of cells around p's cell, until nothing beyond them can come as
    // near as the best contour found.
    for (int k = 0;; ++k) {
        const int c0 = c - k, c1 = c + k, r0 = r - k, r1 = r + k;
        for (int column = c0; column <= c1; ++column) {
            visit(column, r0);
            if (r1 != r0) visit(column, r1);
        }
        for (int row = r0 + 1; row < r1; ++row) {
            visit(c0, row);
            if (c1 != c0) visit(c1, row);
        }
        const double gap = GapBeyond(p, c0, c1, r0, r1);
        if (gap < 0.0 || (found >= 0 && gap * gap > best)) return found;
    }
}
