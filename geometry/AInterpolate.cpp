#include "geometry/AInterpolate.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>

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

double AInterpolate::ValueAt(AEvaluatePosition& context) {
    if (IsDirty()) Prepare();
    const int n = points_.Count();
    if (n == 0) return 0.0;
    const ARealPoint p(context.fX, context.fY);

    // The neighbourhood, nearest first: squared distances, positions in the
    // point array and source indices.
    double distance[kNeighbourhood + 1];
    int position[kNeighbourhood + 1];
    std::int32_t source[kNeighbourhood + 1];
    int entries = 0;
    // 0 no source seen, 1 one source seen (first), 2 two different sources.
    int state = 0;
    std::int32_t first = 0;

    if (n < kFewPoints) {
        for (int i = 0; i < n; ++i) {
            const AInterpolatePoint& q = points_[i];
            const double d2 = p.SquaredDistance({q.x, q.y});
            if (d2 < kCoincident) return ValueOfSource(q.source, context);
            distance[entries] = d2;
            position[entries] = i;
            source[entries] = q.source;
            ++entries;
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
            int at = entries;
            while (at > 0 && distance[at - 1] > d2) --at;
            // Listed in an earlier pass: some entry of the same distance
            // names it.
            for (int j = at - 1; j >= 0 && distance[j] == d2; --j) {
                if (position[j] == i) return false;
            }
            for (int j = entries; j > at; --j) {
                distance[j] = distance[j - 1];
                position[j] = position[j - 1];
                source[j] = source[j - 1];
            }
            distance[at] = d2;
            position[at] = i;
            source[at] = q.source;
            if (++entries > kNeighbourhood) entries = kNeighbourhood;
            if (at < kNeighbourhood) {
                if (state == 0) {
                    state = 1;
                    first = q.source;
                } else if (state == 1 && OtherSource(first, q.source)) {
                    state = 2;
                }
            }
            return false;
        };

        for (;;) {
            const double r2 = r * r;
            for (int i = k - 1; i >= 0; --i) {
                const double dx = p.x - points_[i].x;
                if (dx >= r || (entries == kNeighbourhood && dx * dx > distance[kNeighbourhood - 1])) break;
                if (consider(i, r2)) return ValueOfSource(points_[i].source, context);
            }
            for (int i = k; i < n; ++i) {
                const double dx = points_[i].x - p.x;
                if (dx >= r || (entries == kNeighbourhood && dx * dx > distance[kNeighbourhood - 1])) break;
                if (consider(i, r2)) return ValueOfSource(points_[i].source, context);
            }
            // A pass with an infinite (or undefined) radius has seen every
            // point it ever can.
            if (!std::isfinite(r)) break;
            if (entries < kFewPoints) {
                r = r * (1.0 + 0.2 * (kFewPoints - entries));
            } else {
                r = r * 1.2;
                if (state == 2 || entries >= std::min(n, kNeighbourhood)) break;
            }
        }
    }

    double sum = 0.0;
    double weight = 0.0;
    for (int j = 0; j < entries; ++j) {
        const double d2 = distance[j];
        if (d2 != 0.0) {
            sum += ValueOfSource(source[j], context) / d2;
            weight += 1.0 / d2;
        }
        if (state == 2 && j > kFewPoints && OtherSource(first, source[j])) break;
    }
    return sum / (weight == 0.0 ? 1.0 : weight);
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
