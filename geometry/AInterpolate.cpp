#include "geometry/AInterpolate.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace {

// A query closer than this to a point (squared) takes that point's value.
constexpr double kCoincident = 1e-50;
// The characteristic length of fewer than two points, and the radius that
// counts as no gap at all.
constexpr double kFar = 1e10;

bool Less(const AInterpolatePoint& a, const AInterpolatePoint& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.source < b.source;
}

}  // namespace

int BlockOrder(const AInterpolatePoint& a, const AInterpolatePoint& b) {
    if (Less(a, b)) return -1;
    if (Less(b, a)) return 1;
    return 0;
}

AInterpolate::AInterpolate() = default;

AInterpolate::~AInterpolate() = default;

void AInterpolate::Reserve(int count) {
    if (count >= points_.Capacity()) points_.Grow(count);
}

void AInterpolate::AppendPoint(const ARealPoint& p, std::int32_t source) {
    points_.InsertAt({p.x, p.y, source}, -1);
    MarkDirty();
}

int AInterpolate::AddSegmentPoints(const ARealPoint& a, const ARealPoint& b, std::int32_t ia, std::int32_t ib) {
    const double s = spacing_ == 0.0 ? 1.0 : spacing_;
    const double steps = std::sqrt(a.SquaredDistance(b)) / s;
    int n = 0;
    if (steps >= 1.0) n = steps < static_cast<double>(INT_MAX - 1) ? static_cast<int>(steps) : INT_MAX - 1;
    AppendPoint(a, ia);
    if (n < 1) return n;
    const double dx = (b.x - a.x) / (n + 1);
    const double dy = (b.y - a.y) / (n + 1);
    if (n < INT_MAX - points_.Count()) Reserve(points_.Count() + n);
    for (int i = 1; i <= n; ++i) AppendPoint({a.x + i * dx, a.y + i * dy}, i > n / 2 ? ib : ia);
    return n;
}

void AInterpolate::RemovePoint(const ARealPoint& p, std::int32_t source) {
    // The search needs the sorted order.
    if (IsDirty()) Prepare();
    const AInterpolatePoint record{p.x, p.y, source};
    AInterpolatePoint* first = points_.begin();
    AInterpolatePoint* found = std::lower_bound(first, points_.end(), record, Less);
    if (found != points_.end() && *found == record) points_.RemoveAt(static_cast<int>(found - first));
    MarkDirty();
}

void AInterpolate::ClearPoints() {
    points_.Clear();
    MarkDirty();
}

void AInterpolate::ReplacePoint(const ARealPoint& oldPoint, std::int32_t oldSource, const ARealPoint& newPoint,
                                std::int32_t newSource) {
    RemovePoint(oldPoint, oldSource);
    AppendPoint(newPoint, newSource);
}

void AInterpolate::Prepare() {
    if (!IsDirty()) return;
    std::sort(points_.begin(), points_.end(), Less);
    const int n = points_.Count();
    if (n < 2) {
        length_ = kFar;
    } else {
        double ymin = points_[0].y;
        double ymax = ymin;
        for (const AInterpolatePoint& q : points_) {
            ymin = std::min(ymin, q.y);
            ymax = std::max(ymax, q.y);
        }
        const double width = points_[n - 1].x - points_[0].x;
        const double height = ymax - ymin;
        length_ = std::sqrt(height * height + width * width) * std::sqrt(18.0 / n) * 0.5;
    }
    BuildBuckets();
    ClearDirty();
}

int AInterpolate::SortedPosition(const ARealPoint& p) const {
    const AInterpolatePoint probe{p.x, p.y, 0};
    return static_cast<int>(std::upper_bound(points_.begin(), points_.end(), probe, Less) - points_.begin());
}

double AInterpolate::InitialRadius(const ARealPoint& p) {
    if (points_.IsEmpty()) return kFar;
    return RadiusFrom(p, SortedPosition(p));
}

double AInterpolate::RadiusFrom(const ARealPoint& p, int position) const {
    const int n = points_.Count();
    const int k = std::min(position, n - 1);
    double downGap = std::fabs(p.x - points_[k].x);
    double upGap = downGap;
    double best = kFar;
    if (downGap < kFar) {
        int down = k;
        int up = k;
        for (;;) {
            if (down >= 0 && (downGap < upGap || up >= n)) {
                downGap = std::fabs(p.x - points_[down].x);
                best = std::min(best, std::fabs(p.y - points_[down].y));
                --down;
            } else if (up < n) {
                upGap = std::fabs(p.x - points_[up].x);
                best = std::min(best, std::fabs(p.y - points_[up].y));
                ++up;
            } else {
                break;
            }
            if (!(std::min(downGap, upGap) < best)) break;
        }
    }
    return std::max(std::min(downGap, upGap), length_);
}

bool AInterpolate::OtherSource(std::int32_t a, std::int32_t b) { return a != b && SameSource(a, b) == 0; }

namespace {

// The neighbourhood of a query, nearest first: squared distances, positions
// in the point array and source indices.  Points join it in the order in
// which the sweep meets them; of equally near points the one met first
// stays ahead.
struct Neighbourhood {
    static constexpr int kSize = AInterpolate::kNeighbourhood;
    double distance[kSize + 1];
    int position[kSize + 1];
    std::int32_t source[kSize + 1];
    int entries = 0;
    // 0 no source seen, 1 one source seen (first), 2 two different sources.
    int state = 0;
    std::int32_t first = 0;

    // Lists point i at the squared distance d2 (within the radius, not at
    // the query); `other(a, b)` says whether b names a source other than a.
    template <class Other>
    void List(int i, double d2, std::int32_t pointSource, Other&& other) {
        int at = entries;
        while (at > 0 && distance[at - 1] > d2) --at;
        // Listed in an earlier pass: some entry of the same distance names
        // it.
        for (int j = at - 1; j >= 0 && distance[j] == d2; --j) {
            if (position[j] == i) return;
        }
        for (int j = entries; j > at; --j) {
            distance[j] = distance[j - 1];
            position[j] = position[j - 1];
            source[j] = source[j - 1];
        }
        distance[at] = d2;
        position[at] = i;
        source[at] = pointSource;
        if (++entries > kSize) entries = kSize;
        if (at < kSize) {
            if (state == 0) {
                state = 1;
                first = pointSource;
            } else if (state == 1 && other(first, pointSource)) {
                state = 2;
            }
        }
    }

    // After a pass at radius r: the radius of the next pass, or false when
    // the search is over.
    bool Grow(double& r, int n) const {
        // A pass with an infinite (or undefined) radius has seen every point
        // it ever can.
        if (!std::isfinite(r)) return false;
        if (entries < AInterpolate::kFewPoints) {
            r = r * (1.0 + 0.2 * (AInterpolate::kFewPoints - entries));
            return true;
        }
        r = r * 1.2;
        return !(state == 2 || entries >= std::min(n, kSize));
    }

    // The values weighted by their inverse squared distances.
    template <class ValueOf, class Other>
    double Weighted(ValueOf&& valueOf, Other&& other) const {
        double sum = 0.0;
        double weight = 0.0;
        for (int j = 0; j < entries; ++j) {
            const double d2 = distance[j];
            if (d2 != 0.0) {
                sum += valueOf(source[j]) / d2;
                weight += 1.0 / d2;
            }
            if (state == 2 && j > AInterpolate::kFewPoints && other(first, source[j])) break;
        }
        return sum / (weight == 0.0 ? 1.0 : weight);
    }
};

// The first index in [lo, hi) at which `after` holds (hi when it holds
// nowhere), for a predicate that is false and then true along the range:
// the partition point that a binary search over the whole range finds,
// looked for outwards from `guess` in doubling steps, so that a guess close
// to it takes a few steps.
template <class After>
int PartitionFrom(int lo, int hi, int guess, After&& after) {
    if (lo >= hi) return lo;
    guess = std::clamp(guess, lo, hi - 1);
    // after(below) is false or below is lo - 1; after(above) is true or
    // above is hi.
    int below = 0;
    int above = 0;
    int step = 1;
    if (after(guess)) {
        above = guess;
        below = guess - 1;
        while (below >= lo && after(below)) {
            above = below;
            below = below - lo >= step ? below - step : lo - 1;
            step *= 2;
        }
    } else {
        below = guess;
        above = guess + 1;
        while (above < hi && !after(above)) {
            below = above;
            above = hi - above > step ? above + step : hi;
            step *= 2;
        }
    }
    while (above - below > 1) {
        const int mid = below + (above - below) / 2;
        if (after(mid)) {
            above = mid;
        } else {
            below = mid;
        }
    }
    return above;
}

// Cells of about this many points on average.
constexpr double kPointsPerCell = 8.0;
// A query whose rectangle touches more cells than this, or that meets more
// points in a pass, goes the sweep's way.
constexpr std::int64_t kMostCells = 400;
constexpr std::size_t kMostMet = 1024;

}  // namespace

void AInterpolate::BuildBuckets() {
    buckets_ = Buckets{};
    const int n = points_.Count();
    if (n < kFewPoints) return;
    double ymin = points_[0].y;
    double ymax = ymin;
    for (const AInterpolatePoint& q : points_) {
        ymin = std::min(ymin, q.y);
        ymax = std::max(ymax, q.y);
    }
    const double xmin = points_[0].x;
    const double width = points_[n - 1].x - xmin;
    const double height = ymax - ymin;
    if (!std::isfinite(width) || !std::isfinite(height) || !std::isfinite(xmin) || !std::isfinite(ymin)) return;
    // Square cells of about kPointsPerCell points over the points' box; a
    // box without area (points on a line) is cut along its length.
    double size = std::sqrt(width * height * kPointsPerCell / n);
    if (!(size > 0.0)) size = std::max(width, height) * kPointsPerCell / n;
    if (!(size > 0.0) || !std::isfinite(size)) return;
    const double columns = std::floor(width / size) + 1.0;
    const double rows = std::floor(height / size) + 1.0;
    if (!(columns * rows <= 4.0 * n + 16.0)) return;
    Buckets b;
    b.x0 = xmin;
    b.y0 = ymin;
    b.size = size;
    b.columns = static_cast<std::int32_t>(columns);
    b.rows = static_cast<std::int32_t>(rows);
    const auto cells = static_cast<std::size_t>(b.columns) * static_cast<std::size_t>(b.rows);
    std::vector<std::int32_t> cellOf(static_cast<std::size_t>(n));
    b.first.assign(cells + 1, 0);
    for (int i = 0; i < n; ++i) {
        const auto c = std::min<std::int32_t>(static_cast<std::int32_t>((points_[i].x - b.x0) / size), b.columns - 1);
        const auto r = std::min<std::int32_t>(static_cast<std::int32_t>((points_[i].y - b.y0) / size), b.rows - 1);
        cellOf[static_cast<std::size_t>(i)] = c + r * b.columns;
        ++b.first[static_cast<std::size_t>(cellOf[static_cast<std::size_t>(i)]) + 1];
    }
    for (std::size_t c = 0; c < cells; ++c) b.first[c + 1] += b.first[c];
    b.at.resize(static_cast<std::size_t>(n));
    b.sources.resize(static_cast<std::size_t>(n));
    b.sortedX.resize(static_cast<std::size_t>(n));
    std::vector<std::int32_t> next(b.first.begin(), b.first.end() - 1);
    for (int i = 0; i < n; ++i) {
        const auto at = static_cast<std::size_t>(next[static_cast<std::size_t>(cellOf[static_cast<std::size_t>(i)])]++);
        b.at[at] = {points_[i].x, points_[i].y};
        b.sources[at] = {i, points_[i].source};
        b.sortedX[static_cast<std::size_t>(i)] = points_[i].x;
    }
    // About one point a slot of the directory along x.
    const std::int32_t slots = n;
    b.slotWidth = width / slots;
    if (!(b.slotWidth > 0.0)) b.slotWidth = size;
    b.slotStart.assign(static_cast<std::size_t>(slots) + 1, n);
    for (int i = n - 1; i >= 0; --i) {
        // Slots grow with x, so the sorted points run through them in order.
        const double s = std::min((points_[i].x - b.x0) / b.slotWidth, slots - 1.0);
        b.slotStart[static_cast<std::size_t>(s)] = i;
    }
    for (std::int32_t s = slots - 1; s >= 0; --s) {
        b.slotStart[static_cast<std::size_t>(s)] =
            std::min(b.slotStart[static_cast<std::size_t>(s)], b.slotStart[static_cast<std::size_t>(s) + 1]);
    }
    buckets_ = std::move(b);
}

int AInterpolate::ColumnGuess(double x) const {
    const Buckets& b = buckets_;
    const double s = std::floor((x - b.x0) / b.slotWidth);
    if (!(s > 0.0)) return b.slotStart.front();
    if (!(s < static_cast<double>(b.slotStart.size() - 1))) return b.slotStart.back();
    return b.slotStart[static_cast<std::size_t>(s)];
}

int AInterpolate::BucketSortedPosition(const ARealPoint& p) const {
    const double* xs = buckets_.sortedX.data();
    const AInterpolatePoint probe{p.x, p.y, 0};
    return PartitionFrom(0, points_.Count(), ColumnGuess(p.x), [&](int i) {
        return xs[i] > p.x || (xs[i] == p.x && Less(probe, points_[i]));
    });
}

bool AInterpolate::CellRange(const ARealPoint& p, double halfWidth, double halfHeight, std::int32_t range[4]) const {
    const Buckets& b = buckets_;
    // A point is put into its cell by (x - x0) / size, which never falls
    // as x grows, so every point between the rectangle's sides lies in the
    // cells between the sides' cells.  The sides move out by far more than
    // the rounding of any coordinate or distance near them, so that a point
    // whose rounded distance from p is within the half sizes is inside.
    const double marginX = 1e-12 * (std::fabs(p.x) + halfWidth);
    const double marginY = 1e-12 * (std::fabs(p.y) + halfHeight);
    const double c0 = std::floor((p.x - halfWidth - marginX - b.x0) / b.size);
    const double c1 = std::floor((p.x + halfWidth + marginX - b.x0) / b.size);
    const double r0 = std::floor((p.y - halfHeight - marginY - b.y0) / b.size);
    const double r1 = std::floor((p.y + halfHeight + marginY - b.y0) / b.size);
    if (!(c1 >= 0.0 && r1 >= 0.0 && c0 < b.columns && r0 < b.rows)) {
        range[0] = range[2] = 0;
        range[1] = range[3] = -1;
        return true;
    }
    const double cl = std::max(c0, 0.0);
    const double ch = std::min(c1, b.columns - 1.0);
    const double rl = std::max(r0, 0.0);
    const double rh = std::min(r1, b.rows - 1.0);
    if (!((ch - cl + 1.0) * (rh - rl + 1.0) <= static_cast<double>(kMostCells))) return false;
    range[0] = static_cast<std::int32_t>(cl);
    range[1] = static_cast<std::int32_t>(ch);
    range[2] = static_cast<std::int32_t>(rl);
    range[3] = static_cast<std::int32_t>(rh);
    return true;
}

AInterpolate::RadiusTest AInterpolate::TestRadius(const ARealPoint& p, int k, double& limit) const {
    // RadiusFrom walks out from k along x, on the side whose last gap is the
    // smaller, keeping the smallest |dy| met, until both last gaps reach it;
    // the answer is the characteristic length unless the walk ends with a
    // gap beyond it.  Let t be that length.  Once both sides have passed t,
    // every point with a gap up to t has been met; the walk went on only
    // while the side passing t last had a gap (its last one up to t) below
    // every |dy| met.  So a point within t in x and within that gap in y
    // ends the walk in time.
    const int n = points_.Count();
    const double t = length_;
    const double* xs = buckets_.sortedX.data();
    const auto gap = [&](int i) { return std::fabs(p.x - xs[i]); };
    // The walk's start, as RadiusFrom takes it.
    k = std::min(k, n - 1);
    if (!(gap(k) <= t)) return RadiusTest::kUnknown;
    // The walk's last gap up to t on each side, when that side has a point
    // beyond t; none (infinite) otherwise.
    double lastDown = HUGE_VAL;
    double lastUp = HUGE_VAL;
    {
        // Downward: k, then k - 1, k - 2, ..., their gaps growing after k;
        // the first index of the run down to k whose gaps are up to t.
        const int hi = PartitionFrom(0, k, ColumnGuess(p.x - t), [&](int i) { return gap(i) <= t; });
        if (hi > 0) lastDown = hi < k ? gap(hi) : gap(k);
    }
    {
        // Upward: k, k + 1, ..., their gaps growing; the first index after
        // k with a gap beyond t.
        const int hi = PartitionFrom(k + 1, n, ColumnGuess(p.x + t), [&](int i) { return gap(i) > t; });
        if (hi < n) lastUp = gap(hi - 1);
    }
    // A side that never passes t keeps the walk's gap within t.
    if (lastDown == HUGE_VAL || lastUp == HUGE_VAL) return RadiusTest::kLength;
    limit = std::min(lastDown, lastUp);
    return RadiusTest::kLengthIfNear;
}

bool AInterpolate::AnyPointNear(const ARealPoint& p, double halfWidth, double halfHeight) const {
    std::int32_t range[4];
    if (buckets_.size == 0.0 || !CellRange(p, halfWidth, halfHeight, range)) return false;
    const Buckets& b = buckets_;
    for (std::int32_t r = range[2]; r <= range[3]; ++r) {
        for (std::int32_t c = range[0]; c <= range[1]; ++c) {
            const auto cell = static_cast<std::size_t>(c + r * b.columns);
            for (std::int32_t e = b.first[cell]; e < b.first[cell + 1]; ++e) {
                if (std::fabs(p.x - b.at[e].x) <= halfWidth && std::fabs(p.y - b.at[e].y) <= halfHeight) return true;
            }
        }
    }
    return false;
}

bool AInterpolate::RowColumns(const ARealPoint& p, double r, std::int32_t row, std::int32_t columns[2]) const {
    const Buckets& b = buckets_;
    // The band of the row, widened by far more than the rounding that put
    // a point into it.
    const double low = b.y0 + row * b.size;
    const double high = low + b.size;
    const double slack = 1e-9 * (std::fabs(low) + std::fabs(high) + std::fabs(p.y) + r);
    const double dy = std::max(0.0, std::max(low - p.y, p.y - high) - slack);
    const double w2 = r * r - dy * dy;
    if (!(w2 >= 0.0)) return false;
    // A point of the band whose rounded distance from p is within r lies
    // within this of p along x (the margin holds the rounding of both
    // distances and of the square root).
    const double w = std::sqrt(w2) + 1e-7 * r + 1e-12 * std::fabs(p.x);
    const double c0 = std::floor((p.x - w - b.x0) / b.size);
    const double c1 = std::floor((p.x + w - b.x0) / b.size);
    const double lo = std::max(c0, static_cast<double>(columns[0]));
    const double hi = std::min(c1, static_cast<double>(columns[1]));
    if (!(lo <= hi)) return false;
    columns[0] = static_cast<std::int32_t>(lo);
    columns[1] = static_cast<std::int32_t>(hi);
    return true;
}

namespace {

// A point that a pass of the search through the buckets meets.
struct Met {
    double d2;
    // The order in which the sweep lists points: the earlier pass first;
    // within a pass those below the query's sorted position downwards,
    // then those from it upwards.
    std::uint64_t order;
    std::int32_t position;
    std::int32_t source;
};

// The neighbourhood's order: nearer first, of equally near points the one
// listed first.
bool Nearer(const Met& a, const Met& b) { return a.d2 < b.d2 || (a.d2 == b.d2 && a.order < b.order); }

// The m nearest of the points into `out`, nearest first; answers how many.
int Nearest(const Met* from, int count, Met* out, int m) {
    int size = 0;
    for (int i = 0; i < count; ++i) {
        const Met& c = from[i];
        if (size == m && !Nearer(c, out[m - 1])) continue;
        int at = size < m ? size++ : m - 1;
        for (; at > 0 && Nearer(c, out[at - 1]); --at) out[at] = out[at - 1];
        out[at] = c;
    }
    return size;
}

// The weighting stops after the tenth entry unless that one names the
// first source seen: the nearest eleven nearly always suffice.
constexpr int kWeighedMostly = AInterpolate::kFewPoints + 3;

}  // namespace

bool AInterpolate::BucketValueAt(const ARealPoint& p, AEvaluatePosition& context, double& value) {
    const int n = points_.Count();
    if (buckets_.size == 0.0 || n < kFewPoints || !std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    const int k = BucketSortedPosition(p);
    double limit = 0.0;
    const RadiusTest test = TestRadius(p, k, limit);
    if (test == RadiusTest::kUnknown) return false;
    double r = length_;
    if (!(r > 0.0) || !std::isfinite(r)) return false;
    // Whether the first pass has shown the radius to be the length.
    bool shown = test == RadiusTest::kLength;
    const auto other = [this](std::int32_t a, std::int32_t b) { return OtherSource(a, b); };
    // The sweep lists the points within the radius, nearest first, keeping
    // the first listed of equally near ones ahead.  While the neighbourhood
    // cannot overflow, its points are kept unsorted in `near`, and only the
    // few that the weighting takes are put in order at the end; a pass that
    // could overflow it lists them one by one, in the sweep's order, in
    // `hood`.
    Neighbourhood hood;
    Met near[kNeighbourhood];
    int kept = 0;
    bool listing = false;
    Met met[kMostMet];
    std::uint64_t pass = 0;
    double previous = 0.0;
    for (;;) {
        const double r2 = r * r;
        const double p2 = previous * previous;
        std::int32_t range[4];
        if (!CellRange(p, r, r, range)) return false;
        int metCount = 0;
        // The coincident point met first, when there is one.
        int coincident = -1;
        const Buckets& b = buckets_;
        for (std::int32_t row = range[2]; row <= range[3]; ++row) {
            std::int32_t columns[2] = {range[0], range[1]};
            if (!RowColumns(p, r, row, columns)) continue;
            // The cells of a row are stored one after the other.
            const auto from = b.first[static_cast<std::size_t>(columns[0] + row * b.columns)];
            const auto to = b.first[static_cast<std::size_t>(columns[1] + row * b.columns) + 1];
            for (std::int32_t e = from; e < to; ++e) {
                const ARealPoint& q = b.at[static_cast<std::size_t>(e)];
                const double dx = std::fabs(p.x - q.x);
                if (!(dx < r)) continue;
                const double d2 = p.SquaredDistance(q);
                if (!(d2 <= r2)) continue;
                // Met by an earlier pass already.
                if (previous > 0.0 && dx < previous && d2 <= p2) continue;
                if (metCount == static_cast<int>(kMostMet)) return false;
                if (!shown && std::fabs(p.y - q.y) <= limit) shown = true;
                const Buckets::Source& from = b.sources[static_cast<std::size_t>(e)];
                const std::int32_t i = from.position;
                const std::uint64_t order = (pass << 32) | static_cast<std::uint32_t>(i < k ? k - 1 - i : i);
                if (d2 < kCoincident && (coincident < 0 || order < met[coincident].order)) coincident = metCount;
                met[metCount++] = {d2, order, i, from.source};
            }
        }
        // Within the first pass's rectangle but outside its circle.
        if (!shown && !AnyPointNear(p, length_, limit)) return false;
        shown = true;
        if (coincident >= 0) {
            value = ValueOfSource(met[coincident].source, context);
            return true;
        }
        if (!listing && kept + metCount <= kNeighbourhood) {
            // Nothing is dropped: the first source is that of the point
            // listed first, and a second source is seen when any point
            // names one.
            if (hood.state == 0 && metCount > 0) {
                const Met* firstMet = std::min_element(
                    met, met + metCount, [](const Met& a, const Met& c) { return a.order < c.order; });
                hood.state = 1;
                hood.first = firstMet->source;
            }
            for (int j = 0; j < metCount && hood.state == 1; ++j) {
                if (other(hood.first, met[j].source)) hood.state = 2;
            }
            std::copy(met, met + metCount, near + kept);
            kept += metCount;
            hood.entries = kept;
        } else {
            if (!listing) {
                std::sort(near, near + kept, Nearer);
                for (int j = 0; j < kept; ++j) {
                    hood.distance[j] = near[j].d2;
                    hood.position[j] = near[j].position;
                    hood.source[j] = near[j].source;
                }
                listing = true;
            }
            std::sort(met, met + metCount, [](const Met& a, const Met& c) { return a.order < c.order; });
            for (int j = 0; j < metCount; ++j) hood.List(met[j].position, met[j].d2, met[j].source, other);
        }
        previous = r;
        ++pass;
        if (!hood.Grow(r, n)) break;
    }
    const auto valueOf = [&](std::int32_t source) { return ValueOfSource(source, context); };
    if (listing) {
        value = hood.Weighted(valueOf, other);
        return true;
    }
    // The weighting of the entries in order, as Neighbourhood::Weighted does
    // it, over the nearest few first and, only when it goes on past them,
    // over the rest in order.
    double sum = 0.0;
    double weight = 0.0;
    const auto weigh = [&](const Met* list, int from, int to) {
        for (int j = from; j < to; ++j) {
            const double d2 = list[j].d2;
            if (d2 != 0.0) {
                sum += valueOf(list[j].source) / d2;
                weight += 1.0 / d2;
            }
            if (hood.state == 2 && j > kFewPoints && other(hood.first, list[j].source)) return true;
        }
        return false;
    };
    int done = 0;
    if (hood.state == 2) {
        Met nearest[kWeighedMostly];
        done = Nearest(near, kept, nearest, kWeighedMostly);
        if (weigh(nearest, 0, done)) done = kept;
    }
    if (done < kept) {
        // The nearest ones stay in front, in the same order.
        std::sort(near, near + kept, Nearer);
        weigh(near, done, kept);
    }
    value = sum / (weight == 0.0 ? 1.0 : weight);
    return true;
}

double AInterpolate::ValueAt(AEvaluatePosition& context) {
    if (IsDirty()) Prepare();
    const int n = points_.Count();
    if (n == 0) return 0.0;
    const ARealPoint p(context.fX, context.fY);
    double value = 0.0;
    if (BucketValueAt(p, context, value)) return value;
    return SweepValueAt(p, context);
}

double AInterpolate::SweptValueAt(AEvaluatePosition& context) {
    if (IsDirty()) Prepare();
    if (points_.Count() == 0) return 0.0;
    return SweepValueAt(ARealPoint(context.fX, context.fY), context);
}

double AInterpolate::SweepValueAt(const ARealPoint& p, AEvaluatePosition& context) {
    const int n = points_.Count();
    const auto other = [this](std::int32_t a, std::int32_t b) { return OtherSource(a, b); };
    Neighbourhood hood;
    if (n < kFewPoints) {
        for (int i = 0; i < n; ++i) {
            const AInterpolatePoint& q = points_[i];
            const double d2 = p.SquaredDistance({q.x, q.y});
            if (d2 < kCoincident) return ValueOfSource(q.source, context);
            hood.distance[hood.entries] = d2;
            hood.position[hood.entries] = i;
            hood.source[hood.entries] = q.source;
            ++hood.entries;
        }
    } else {
        const int k = SortedPosition(p);
        double r = RadiusFrom(p, k);
        // A radius of 0 would never grow (all points at one place, queried
        // level with them): start from the distance to the point at k, which
        // the first pass then lists, or finds coincident.
        if (!(r > 0.0)) r = std::sqrt(p.SquaredDistance({points_[std::min(k, n - 1)].x, points_[std::min(k, n - 1)].y}));

        // Lists point i when it lies within the radius; true when it
        // coincides with the query.
        auto consider = [&](int i, double r2) {
            const AInterpolatePoint& q = points_[i];
            const double d2 = p.SquaredDistance({q.x, q.y});
            if (!(d2 <= r2)) return false;
            if (d2 < kCoincident) return true;
            hood.List(i, d2, q.source, other);
            return false;
        };

        for (;;) {
            const double r2 = r * r;
            for (int i = k - 1; i >= 0; --i) {
                const double dx = p.x - points_[i].x;
                if (dx >= r ||
                    (hood.entries == kNeighbourhood && dx * dx > hood.distance[kNeighbourhood - 1])) {
                    break;
                }
                if (consider(i, r2)) return ValueOfSource(points_[i].source, context);
            }
            for (int i = k; i < n; ++i) {
                const double dx = points_[i].x - p.x;
                if (dx >= r ||
                    (hood.entries == kNeighbourhood && dx * dx > hood.distance[kNeighbourhood - 1])) {
                    break;
                }
                if (consider(i, r2)) return ValueOfSource(points_[i].source, context);
            }
            if (!hood.Grow(r, n)) break;
        }
    }
    return hood.Weighted([&](std::int32_t source) { return ValueOfSource(source, context); }, other);
}

double AInterpolate::ValueOfSource(std::int32_t source, AEvaluatePosition& context) {
    return value_ != nullptr ? value_(userData_, source, context) : 0.0;
}

int AInterpolate::SameSource(std::int32_t a, std::int32_t b) {
    return sameSource_ != nullptr ? sameSource_(userData_, a, b) : 0;
}

void AInterpolate::SetCallbacks(void* userData, ValueCallback value, SameSourceCallback sameSource) {
    userData_ = userData;
    value_ = value;
    sameSource_ = sameSource;
}

void AInterpolate::SetSpacing(double spacing) { spacing_ = spacing; }

int AInterpolate::PointCount() const { return points_.Count(); }

ARealPoint& AInterpolate::GetPoint(ARealPoint& p, int i) const {
    assert(i >= 0 && i < points_.Count());
    p = {points_[i].x, points_[i].y};
    return p;
}

double AInterpolate::ValueOfPoint(int i, AEvaluatePosition& context) {
    assert(i >= 0 && i < points_.Count());
    return ValueOfSource(points_[i].source, context);
}

void AInterpolate::MarkDirty() { dirty_ = 1; }

void AInterpolate::ClearDirty() { dirty_ = 0; }

bool AInterpolate::IsDirty() const { return dirty_ != 0; }

bool AInterpolate::CheckPrepared() const {
    if (IsDirty()) return false;
    return std::is_sorted(points_.begin(), points_.end(), Less) &&
           (points_.Count() >= 2 || length_ == kFar);
}
