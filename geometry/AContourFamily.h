// The contours of one layer.  The family owns its contours and keeps them
// in nesting order (every parent before its children, breadth first), finds
// the contour at or near a point, checks that contours do not cross, splits
// an area among the contours that enclose it, and feeds an interpolator with
// points sampled along the contours so that values can be interpolated
// between them.
//
// With the allow-intersection flag contours may cross: every crossing check
// answers true and the array holds the contours in ascending area order.
//
// A sampled point's source index is the contour's value index times 65536
// plus the vertex number along the contour (at most 65535).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "framework/base/ABlock.h"
#include "framework/base/AObject.h"
#include "geometry/AContour.h"
#include "geometry/AContourBoundsIndex.h"
#include "geometry/AEvaluatePosition.h"

class AInterpolate;

class AContourFamily : public AObject {
public:
    // Kinds of FindContour.
    enum FoundKind { kNothing = 0, kPointContour = 1, kOpenContour = 2, kClosedContour = 3, kEnclosing = 4 };
    // Up to this many members, an added contour is checked to be none of
    // them (debug builds).
    static constexpr int kCheckedMembers = 4096;

    explicit AContourFamily(std::int32_t allowIntersection = 0);
    ~AContourFamily() override;
    AContourFamily(const AContourFamily&) = delete;
    AContourFamily& operator=(const AContourFamily&) = delete;

    // Stamps the contour with the next value index and appends it; the
    // family owns it from then on.
    virtual void AddContour(AContour* contour, bool notify);
    // Takes a member out (the caller owns it again); a contour that is not
    // a member changes nothing.
    virtual void RemoveContour(AContour* contour, bool notify);
    // UpdateHierarchy for the contour, then MarkDirty.
    virtual void ContourChanged(AContour* contour);
    // For a member just added without notice: its owner and the siblings it
    // now holds, as UpdateHierarchy sets them, looked for among the
    // candidates alone (they must hold every member whose bounds meet the
    // contour's); the order of the members waits for a full update.  Many
    // contours added one by one cost no rebuild of the index each.
    void NestAddedAmong(AContour* contour, std::span<AContour* const> candidates);
    virtual int ContourCount() const;
    virtual AContour* GetContour(int i) const;
    virtual AContour* MemberAt(int i) const;
    virtual std::int32_t GetAllowIntersection() const;
    virtual int QueryContour(AContour* contour);
    // Whether a point contour on a contour, or within its tolerance, lies on
    // it rather than crossing it; false here (touching is crossing).  The
    // domain family answers true: its wells lie on its outlines.
    virtual bool PointsNeverCross() const;
    // Whether two contours cross, points by the rule above; every crossing
    // check of the family asks it.
    bool Cross(const AContour& a, const AContour& b) const;
    virtual bool NoContourCrossesSegment(const ARealSegment& segment) const;
    virtual bool NoContourCrossesPolygon(const APolygon& polygon) const;
    // For a contour that is not a member.
    virtual bool NoContourCrossesContour(const AContour& contour) const;
    // The contour at or within the tolerances (tx, ty) of p: see the
    // source for the rules of negative and zero tolerances.  kind is a
    // FoundKind.
    virtual AContour* FindContour(const ARealPoint& p, double tx, double ty, int* kind, int* edge = nullptr,
                                  double* position = nullptr);
    virtual AContour* FindContourScaled(const ARealPoint& p, double tx, double ty, int* kind,
                                        int* edge = nullptr, double* position = nullptr);
    // The innermost contour containing p (a point contour within 1e-6 of
    // it on both axes); without one, null when insideOnly, else the nearest
    // top-level contour.
    virtual AContour* ContourAt(const ARealPoint& p, bool insideOnly, int* edge = nullptr,
                                double* position = nullptr);
    // The value interpolated between the contours at the context's position.
    virtual double InterpolateAt(AEvaluatePosition& context);
    // For a member.
    virtual bool CrossesNoOther(const AContour& contour) const;
    // False when a contour of a crosses one of b, or one of c crosses one of
    // b, one of a or a later one of c.
    virtual bool NoCrossingsAmong(const AContourBlock& a, const AContourBlock& b, const AContourBlock& c) const;
    virtual bool NoContoursCross() const;
    virtual void MarkDirty();
    // Recomputes the parents of the contour and of its children (of every
    // contour when null) and restores the nesting order.
    virtual void UpdateHierarchy(AContour* contour);
    // The value of a source index; 0 here.
    virtual double ContourValue(std::int32_t source, AEvaluatePosition& context);
    // Whether two source indices come from one contour; 0 here.
    virtual int SameContour(std::int32_t a, std::int32_t b);
    virtual void SetAllowIntersection(std::int32_t allow);
    // Splits the polygon's area among the contours: each gets the part
    // inside it and outside its children (negated for a top-level contour);
    // rest is what no contour took.  Answers 1.
    virtual int AreaShares(const APolygon& polygon, AContourBlock& contours, ABlock<double>& shares,
                           double& rest);
    virtual AInterpolate* GetInterpolator() const;
    // Deletes the current interpolator and takes the new one (or none).
    virtual void SetInterpolator(AInterpolate* interpolator);
    virtual std::int16_t NextValueIndex();
    // Refills the interpolator with points sampled along every contour.
    virtual void RebuildInterpolator();

    bool IsDirty() const { return dirty_ != 0; }
    // The member's position in the nesting order; -1 for a contour that is
    // no member.
    int PositionOf(const AContour* contour) const;
    // The positions, ascending, of the members that may lie within (mx, my)
    // of p on each axis or hold it: every member that does is among them.
    void MembersNear(const ARealPoint& p, double mx, double my, std::vector<int>& out) const;
    // The position of the first member stamped with the value index; -1
    // when none is.
    int PositionOfValueIndex(std::int16_t valueIndex) const;
    // Builds what the lookups use (the index of the members by their
    // bounds, each member's edge caches) so that lookups may then run on
    // several threads at once, as long as no contour changes.
    void PrepareLookups() const;
    // The source index of vertex j of a contour with value index k.
    static std::int32_t SourceIndex(std::int16_t k, int j);
    // True when every parent is the innermost enclosing closed member (or,
    // allowing intersection, every parent is null and the areas ascend) and
    // the array is in breadth-first nesting order.
    bool CheckHierarchy() const;

protected:
    // The index of the members by their bounds, built when first asked for
    // after a change.
    const AContourBoundsIndex& Index() const;
    // Every change of the members or of their order calls this.
    void InvalidateIndex() { indexValid_.store(false, std::memory_order_release); }

private:
    // The innermost closed member that s lies inside, by first vertex.
    AContour* EnclosingContour(const AContour& s, const AContourBoundsIndex& index) const;
    void ReorderBreadthFirst();
    AContour* Scan(const ARealPoint& p, double tx, double ty, const ARealPoint* scale, AContour* r, int* kind,
                   int* edge, double* position);
    // ContourAt over every member in order, for positions the index cannot
    // place.
    AContour* ContourAtByScan(const ARealPoint& p, bool insideOnly, int* edge, double* position);

    AContourBlock contours_;
    AInterpolate* interpolator_ = nullptr;
    std::int16_t nextValueIndex_ = 0;
    std::int32_t dirty_ = 0;
    std::int32_t allowIntersection_ = 0;
    mutable AContourBoundsIndex index_;
    mutable std::atomic<bool> indexValid_{false};
    mutable std::mutex indexMutex_;
};
