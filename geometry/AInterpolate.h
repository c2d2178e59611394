// Interpolation of a value at a point from scattered points that each carry
// a source index.  The interpolator does not know the values: it asks its
// owner through a callback for the value of a source index at the position
// being evaluated.  A contour family fills it with points sampled along its
// contours; data layers and plug-in interpolation methods use the same
// interface.
//
// The built-in method weights the values by inverse squared distance over a
// neighbourhood of at most 64 nearest points, found by a sweep over the
// points sorted by x with a growing radius.  A grid of buckets over the
// sorted points answers the same questions as the sweep without walking
// the whole strip of points within the radius in x: it gives the same
// neighbourhood, met in the same order, so the value is the same to the bit.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/base/ABlock.h"
#include "framework/base/AObject.h"
#include "geometry/AEvaluatePosition.h"
#include "geometry/ARealPoint.h"

// One scattered point: its position and the source index its value comes
// from.
struct AInterpolatePoint {
    double x = 0.0;
    double y = 0.0;
    std::int32_t source = 0;

    bool operator==(const AInterpolatePoint&) const = default;
};

// x, then y, then the source index.
int BlockOrder(const AInterpolatePoint& a, const AInterpolatePoint& b);

class AInterpolate : public AObject {
public:
    // The value of a source index at the context's position.  The context
    // is the caller's own object.
    using ValueCallback = double (*)(void* userData, std::int32_t source, AEvaluatePosition& context);
    // Nonzero when two source indices name the same source.
    using SameSourceCallback = int (*)(void* userData, std::int32_t a, std::int32_t b);

    // The neighbourhood holds at most this many points.
    static constexpr int kNeighbourhood = 64;
    // Below this many points every point takes part.
    static constexpr int kFewPoints = 8;

    AInterpolate();
    ~AInterpolate() override;
    AInterpolate(const AInterpolate&) = delete;
    AInterpolate& operator=(const AInterpolate&) = delete;

    // Grows the point array when the count is not below its capacity.
    virtual void Reserve(int count);
    virtual void AppendPoint(const ARealPoint& p, std::int32_t source);
    // Adds a and, when the segment is at least one spacing long, n evenly
    // spaced inner points (n = |ab| / spacing, truncated): the first half
    // carry ia, the rest ib.  b itself is never added.  Answers n.
    virtual int AddSegmentPoints(const ARealPoint& a, const ARealPoint& b, std::int32_t ia, std::int32_t ib);
    // Removes the record with the same position and source, when there is
    // one.
    virtual void RemovePoint(const ARealPoint& p, std::int32_t source);
    virtual void ClearPoints();
    virtual void ReplacePoint(const ARealPoint& oldPoint, std::int32_t oldSource, const ARealPoint& newPoint,
                              std::int32_t newSource);
    // Sorts the points and computes the characteristic length when dirty.
    virtual void Prepare();
    // The interpolated value at the context's position.
    virtual double ValueAt(AEvaluatePosition& context);
    virtual double ValueOfSource(std::int32_t source, AEvaluatePosition& context);
    virtual int SameSource(std::int32_t a, std::int32_t b);
    virtual void SetCallbacks(void* userData, ValueCallback value, SameSourceCallback sameSource);
    virtual void SetSpacing(double spacing);
    virtual int PointCount() const;
    virtual ARealPoint& GetPoint(ARealPoint& p, int i) const;
    virtual double ValueOfPoint(int i, AEvaluatePosition& context);
    virtual void MarkDirty();
    virtual void ClearDirty();
    virtual bool IsDirty() const;
    // The radius the neighbourhood search starts from.
    virtual double InitialRadius(const ARealPoint& p);

    double GetSpacing() const { return spacing_; }
    double CharacteristicLength() const { return length_; }
    // The record of point i (after Prepare, in sorted order).
    const AInterpolatePoint& PointRecord(int i) const { return points_[i]; }
    // True when the points are in their sorted order and the characteristic
    // length belongs to them (a clean interpolator).
    bool CheckPrepared() const;

    // The value as the sweep over the strip finds it, without the grid:
    // what ValueAt answers, for the tests that compare the two.
    double SweptValueAt(AEvaluatePosition& context);

private:
    // The grid of buckets over the sorted points: cell (c, r) holds the
    // entries [first[c + r * columns], first[c + r * columns + 1]), in
    // ascending sorted position, with their coordinates apart from their
    // positions and sources (a search looks at many coordinates and at the
    // rest of a few).
    struct Buckets {
        struct Source {
            std::int32_t position;
            std::int32_t source;
        };
        double x0 = 0.0;
        double y0 = 0.0;
        double size = 0.0;
        std::int32_t columns = 0;
        std::int32_t rows = 0;
        std::vector<std::int32_t> first;
        std::vector<ARealPoint> at;
        std::vector<Source> sources;
        // The x of every point in sorted order, and a directory along x:
        // slotStart[s] is the sorted position of the first point at or past
        // slot s of width slotWidth from x0 (slotStart[slots] = n), where a
        // search along x starts.
        std::vector<double> sortedX;
        double slotWidth = 0.0;
        std::vector<std::int32_t> slotStart;
    };

    // The position after the last record not greater than (p.x, p.y, 0).
    int SortedPosition(const ARealPoint& p) const;
    // The same through the buckets' column starts (they must be built).
    int BucketSortedPosition(const ARealPoint& p) const;
    // The sorted position where the directory's slot of x begins, clamped
    // to the points: where a search for x starts.
    int ColumnGuess(double x) const;
    // Fills the buckets of the sorted points (none when they cannot serve).
    void BuildBuckets();
    // The cells of the buckets that hold every point within the half sizes
    // of p along x and y; false when they are too many to be worth it.
    bool CellRange(const ARealPoint& p, double halfWidth, double halfHeight, std::int32_t range[4]) const;
    // Whether RadiusFrom(p, k) is the characteristic length, found without
    // the sweep: kLengthIfNear when it is exactly if some point lies within
    // the length of p along x and within `limit` along y.
    enum class RadiusTest { kUnknown, kLength, kLengthIfNear };
    RadiusTest TestRadius(const ARealPoint& p, int k, double& limit) const;
    // Whether a point lies within the half sizes of p along x and y (false
    // too when the buckets cannot tell quickly).
    bool AnyPointNear(const ARealPoint& p, double halfWidth, double halfHeight) const;
    // Narrows the columns of a row to those that can hold a point within r
    // of p; false when none can.
    bool RowColumns(const ARealPoint& p, double r, std::int32_t row, std::int32_t columns[2]) const;
    // ValueAt through the buckets; false, having asked for no value, when
    // the buckets cannot give the sweep's neighbourhood here.
    bool BucketValueAt(const ARealPoint& p, AEvaluatePosition& context, double& value);
    double SweepValueAt(const ARealPoint& p, AEvaluatePosition& context);
    // InitialRadius of p, whose sorted position is known.
    double RadiusFrom(const ARealPoint& p, int position) const;
    // Whether b names a source other than a.
    bool OtherSource(std::int32_t a, std::int32_t b);

    ABlock<AInterpolatePoint> points_;
    std::int32_t dirty_ = 1;
    double length_ = 0.0;
    double spacing_ = 0.0;
    void* userData_ = nullptr;
    ValueCallback value_ = nullptr;
    SameSourceCallback sameSource_ = nullptr;
    Buckets buckets_;
};
