/*
 * Finds the contour segment nearest to a point through a uniform grid of square buckets over the
 * box of all contour points. The constructor numbers the segments and picks a bucket side, and
 * Fill enters each segment in the buckets its box covers. The public queries differ in which
 * segments they accept; Nearest searches for all of them, outward from the point's bucket.
 * Coordinates are read from the state at query time, and a search writes the mutable marks, so two
 * queries on one index must not run at the same time.
 */
#include "meshgen/AClearanceIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "meshgen/ClearanceRule.h"
#include "meshgen/FrontGeometry.h"

namespace {

// The square of the 1e10 that means no segment counted; as the starting best it also shuts out
// segments that far away or farther.
constexpr double kFarSquared = 1e20;
// About this many segments share a bucket.
constexpr double kSegmentsPerBucket = 2.0;
// Keeps the side at extent / 2048 or more, so neither direction gets more than about 2049 buckets,
// however many segments there are.
constexpr std::int64_t kMaxBuckets = 1 << 22;

}  // namespace

AClearanceIndex::AClearanceIndex(const AMGState& s) : s_(s) {
    minX_ = minY_ = std::numeric_limits<double>::infinity();
    maxX_ = maxY_ = -std::numeric_limits<double>::infinity();
    for (std::int32_t k = 0; k < s.contourCount; ++k) {
        const std::int32_t n = s.ContourPointCount(k);
        segments_ += std::max(n - 1, 0);
        for (std::int32_t j = 0; j < n; ++j) {
            const MeshPoint& p = s.ContourPoint(k, j);
            minX_ = std::min(minX_, p.x);
            minY_ = std::min(minY_, p.y);
            maxX_ = std::max(maxX_, p.x);
            maxY_ = std::max(maxY_, p.y);
        }
    }
    seen_.assign(static_cast<std::size_t>(segments_), 0);
    // Segment numbers, in the order of the contour tables.
    contourOffsets_.assign(static_cast<std::size_t>(s.contourCount) + 1, 0);
    // Contours of 5, 1 and 4 points get the offsets 0, 4, 4 and 7: a lone point has no segment.
    for (std::int32_t k = 0; k < s.contourCount; ++k) {
        contourOffsets_[static_cast<std::size_t>(k) + 1] =
            contourOffsets_[static_cast<std::size_t>(k)] + std::max(s.ContourPointCount(k) - 1, 0);
    }
    if (segments_ == 0) return;
    const double width = maxX_ - minX_;
    const double height = maxY_ - minY_;
    const double extent = std::max(width, height);
    // Contours on one horizontal or vertical line have a box without area; the second term keeps
    // the side above zero there.
    const double area = std::max(width * height, extent * extent * 1e-6);
    // A box of 100 by 50 with 400 segments gives sqrt(5000 * 2 / 400) = 5, hence 21 by 11 buckets.
    double side = std::sqrt(area * kSegmentsPerBucket / segments_);
    if (!(side > 0.0)) side = 1.0;
    side = std::max(side, extent / std::sqrt(static_cast<double>(kMaxBuckets)));
    // Long segments fill many buckets: coarsen until the entries fit.
    const std::int64_t budget = 8 * static_cast<std::int64_t>(segments_) + (1 << 20);
    while (!Fill(side, budget)) side *= 2.0;
}

// Clamped while still a double, since converting a value outside the integer range is undefined. A
// point outside the box gets the nearest edge bucket.
std::int32_t AClearanceIndex::BucketX(double x) const {
    return static_cast<std::int32_t>(std::clamp(std::floor((x - minX_) / side_), 0.0, double(columns_ - 1)));
}

std::int32_t AClearanceIndex::BucketY(double y) const {
    return static_cast<std::int32_t>(std::clamp(std::floor((y - minY_) / side_), 0.0, double(rows_ - 1)));
}

// Totals the entries first and gives up past the budget before allocating, then counts them per
// bucket and places them. Doubling the side ends at the latest with one bucket and one entry per
// segment, which the constructor's budget holds.
bool AClearanceIndex::Fill(double side, std::int64_t budget) {
    side_ = side;
    columns_ = static_cast<std::int32_t>(std::floor((maxX_ - minX_) / side)) + 1;
    rows_ = static_cast<std::int32_t>(std::floor((maxY_ - minY_) / side)) + 1;
    const auto buckets = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_);
    const auto forEach = [this](auto&& f) {
        for (std::int32_t k = 0; k < s_.contourCount; ++k) {
            for (std::int32_t j = 0; j + 1 < s_.ContourPointCount(k); ++j) {
                const MeshPoint& a = s_.ContourPoint(k, j);
                const MeshPoint& b = s_.ContourPoint(k, j + 1);
                const std::int32_t i0 = BucketX(std::min(a.x, b.x));
                const std::int32_t i1 = BucketX(std::max(a.x, b.x));
                const std::int32_t j0 = BucketY(std::min(a.y, b.y));
                const std::int32_t j1 = BucketY(std::max(a.y, b.y));
                f(k, j, i0, i1, j0, j1);
            }
        }
    };
    std::int64_t total = 0;
    forEach([&total](std::int32_t, std::int32_t, std::int32_t i0, std::int32_t i1, std::int32_t j0, std::int32_t j1) {
        total += static_cast<std::int64_t>(i1 - i0 + 1) * (j1 - j0 + 1);
    });
    if (total > budget) return false;
    first_.assign(buckets + 1, 0);
    forEach([this](std::int32_t, std::int32_t, std::int32_t i0, std::int32_t i1, std::int32_t j0, std::int32_t j1) {
        for (std::int32_t r = j0; r <= j1; ++r) {
            for (std::int32_t c = i0; c <= i1; ++c) ++first_[static_cast<std::size_t>(r) * columns_ + c + 1];
        }
    });
    // Counts of 2, 0 and 3 become the starts 0, 2, 2 and 5, so bucket b owns the entries from
    // first_[b] up to, not including, first_[b + 1].
    for (std::size_t b = 0; b < buckets; ++b) first_[b + 1] += first_[b];
    entries_.assign(static_cast<std::size_t>(total), SegmentRef{0, 0});
    std::vector<std::int32_t> fill(first_.begin(), first_.end() - 1);
    forEach([&](std::int32_t k, std::int32_t j, std::int32_t i0, std::int32_t i1, std::int32_t j0, std::int32_t j1) {
        for (std::int32_t r = j0; r <= j1; ++r) {
            for (std::int32_t c = i0; c <= i1; ++c) {
                entries_[static_cast<std::size_t>(fill[static_cast<std::size_t>(r) * columns_ + c]++)] = {k, j};
            }
        }
    });
    return true;
}

double AClearanceIndex::Clearance(double x, double y, std::int32_t c, std::int32_t d, double limit) const {
    if (segments_ == 0) return std::sqrt(kFarSquared);
    const ClearanceRule rule(s_, x, y, c, d);
    return Nearest(x, y, limit, [&rule](const SegmentRef& ref, const frontgeometry::NearestOnSegment& near) {
        return rule.Counts(ref.contour, ref.segment, near);
    });
}

double AClearanceIndex::Distance(double x, double y, double limit) const {
    if (segments_ == 0) return std::sqrt(kFarSquared);
    return Nearest(x, y, limit, [](const SegmentRef&, const frontgeometry::NearestOnSegment&) { return true; });
}

double AClearanceIndex::ClearanceAcross(double x, double y, std::int32_t c, std::int32_t d,
                                        const ClearanceRule::ArcLengths& arcs, double limit) const {
    if (segments_ == 0) return std::sqrt(kFarSquared);
    const ClearanceRule rule(s_, x, y, c, d, &arcs);
    return Nearest(x, y, limit, [&rule](const SegmentRef& ref, const frontgeometry::NearestOnSegment& near) {
        return rule.Counts(ref.contour, ref.segment, near);
    });
}

double AClearanceIndex::OwnClearance(double x, double y, std::int32_t c, std::int32_t d, double limit) const {
    if (segments_ == 0) return std::sqrt(kFarSquared);
    if (d < 0) {
        return Nearest(x, y, limit,
                       [c](const SegmentRef& ref, const frontgeometry::NearestOnSegment&) { return ref.contour == c; });
    }
    const ClearanceRule rule(s_, x, y, c, d);
    return Nearest(x, y, limit, [c, &rule](const SegmentRef& ref, const frontgeometry::NearestOnSegment& near) {
        return ref.contour == c && rule.Counts(ref.contour, ref.segment, near);
    });
}

template <class Counts>
double AClearanceIndex::Nearest(double x, double y, double limit, Counts&& counts) const {
    double best = kFarSquared;
    if (++query_ == 0) {  // the stamps wrapped: start them again
        std::fill(seen_.begin(), seen_.end(), 0);
        query_ = 1;
    }
    const std::vector<std::int32_t>& offsets = contourOffsets_;
    const auto visit = [&](std::int32_t column, std::int32_t row) {
        const std::size_t b = static_cast<std::size_t>(row) * columns_ + column;
        for (std::int32_t e = first_[b]; e < first_[b + 1]; ++e) {
            const SegmentRef ref = entries_[static_cast<std::size_t>(e)];
            std::uint32_t& mark = seen_[static_cast<std::size_t>(offsets[static_cast<std::size_t>(ref.contour)] + ref.segment)];
            if (mark == query_) continue;
            mark = query_;
            const MeshPoint& a = s_.ContourPoint(ref.contour, ref.segment);
            const MeshPoint& q = s_.ContourPoint(ref.contour, ref.segment + 1);
            const frontgeometry::NearestOnSegment near = frontgeometry::NearestPointOnSegment(x, y, a.x, a.y, q.x, q.y);
            // The distance is tested first, so the rule is asked only about segments that would
            // lower the best.
            if (near.squaredDistance >= best || !counts(ref, near)) continue;
            best = near.squaredDistance;
        }
    };
    // Rings of buckets around the point's own; segments beyond ring r lie
    // at least r bucket sides away (the point lies within the index's box).
    const std::int32_t ci = BucketX(x);
    const std::int32_t cj = BucketY(y);
    const std::int32_t rings = std::max({ci, cj, columns_ - 1 - ci, rows_ - 1 - cj});
    // A point outside the box is clamped to an edge bucket, so ring numbers do not measure its
    // distance; the early stop is then off and all rings are searched.
    const bool within = x >= minX_ && x <= maxX_ && y >= minY_ && y <= maxY_;
    for (std::int32_t r = 0; r <= rings; ++r) {
        for (std::int32_t j = cj - r; j <= cj + r; ++j) {
            if (j < 0 || j >= rows_) continue;
            const bool edgeRow = j == cj - r || j == cj + r;
            // The ring's top and bottom rows take every column, the rows between only the two
            // ends: ring 2 has 5 + 2 + 2 + 2 + 5 = 16 buckets, less those off the grid.
            for (std::int32_t i = ci - r; i <= ci + r; i += edgeRow ? 1 : 2 * std::max(r, 1)) {
                if (i >= 0 && i < columns_) visit(i, j);
                if (r == 0) break;
            }
        }
        const double reach = r * side_;
        // With a side of 5, ring 2 gives a reach of 10: no later ring can beat a best distance of
        // 9, and under a limit of 8 the search ends even if nothing was found.
        if (within && (best <= reach * reach || reach >= limit)) break;
    }
    const double found = std::sqrt(best);
    // Under a limit of 8, say, an untouched best of 1e10 becomes infinity too; with the default
    // infinite limit the 1e10 itself is returned.
    return found < limit ? found : std::numeric_limits<double>::infinity();
}
