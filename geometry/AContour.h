// A contour: a polygon, a polyline or a single point that carries a
// parameter value in an information or domain layer.  It wraps a polygon,
// knows the innermost closed contour of its family that encloses it (its
// parent), and carries the value index its family stamped on it.  The
// drawable, saveable contours of the layers derive from it.
#pragma once

#include <cstdint>

#include "framework/base/ABlock.h"
#include "framework/base/AObject.h"
#include "geometry/APolygon.h"

class AContour : public AObject {
public:
    // Codes of RelationToContour and RelationToPolygon (FirstVertexRelation
    // uses the last three).
    enum Relation { kCrossing = 0, kInside = 1, kContains = 2, kApart = 3 };
    // Codes of ClassifyPoint.
    enum PointCode { kOnVertex = 0, kOnEdge = 1, kPointInside = 2, kPointOutside = 3 };
    // Codes of ClassifySegment.
    enum SegmentCode { kSegmentTouches = 0, kSegmentInside = 1, kSegmentOutside = 2 };

    AContour();
    explicit AContour(const APolygon& polygon);
    // A point contour.
    explicit AContour(const ARealPoint& point);
    ~AContour() override;
    AContour(const AContour&) = delete;
    AContour& operator=(const AContour&) = delete;

    virtual int VertexCount() const;
    virtual ARealPoint& GetVertex(ARealPoint& p, int i) const;
    virtual void SetVertex(int i, const ARealPoint& p);
    virtual AContour* GetParent() const;
    virtual void SetParent(AContour* parent);
    virtual bool IsClosed() const;
    // Exactly one vertex.
    virtual bool IsPoint() const;
    // The absolute area when closed, 0 when open.
    virtual double Area() const;
    virtual void Bounds(ARealRect& bounds) const;
    virtual double Length() const;
    // The distance to the contour.  Signed: a closed contour gives a
    // negative distance to a point inside and 0 to a point on it.  The outs
    // name the nearest edge and the position along it.
    virtual double Distance(const ARealPoint& p, bool isSigned, int* edge = nullptr,
                            double* position = nullptr) const;
    // The squared distance, signed like Distance; a distance beyond a
    // positive limit comes back unsigned (and may be any value beyond it).
    virtual double SquaredDistance(const ARealPoint& p, bool isSigned, double limit, int* edge = nullptr,
                                   double* position = nullptr) const;
    // Distances with every y difference scaled by scale.x / scale.y.  The
    // limit of ScaledDistance is not used.
    virtual double ScaledDistance(const ARealPoint& p, const ARealPoint& scale, bool isSigned, double limit,
                                  int* edge = nullptr, double* position = nullptr) const;
    virtual double ScaledSquaredDistance(const ARealPoint& p, const ARealPoint& scale, bool isSigned,
                                         double limit, int* edge = nullptr, double* position = nullptr) const;
    virtual int NearestVertexScaled(const ARealPoint& p, const ARealPoint& scale) const;
    virtual bool IsSimple() const;
    virtual APolygon& GetPolygon();
    virtual const APolygon& GetPolygon() const;
    // Copies the vertices of the polygon.
    virtual void SetPolygon(const APolygon& polygon);
    virtual std::int16_t GetValueIndex() const;
    virtual void SetValueIndex(std::int16_t index);
    // Reverses a closed clockwise contour: true when it did.
    virtual bool MakeCounterClockwise();
    virtual void AppendVertex(const ARealPoint& p);
    virtual void RemoveVertex(int i);

    // Relation codes: 0 crossing, 1 this inside the other, 2 this contains
    // the other, 3 apart.
    int RelationToContour(const AContour& other) const;
    int RelationToPolygon(const APolygon& polygon) const;
    // 1 this first vertex lies inside the other, 2 the other's first vertex
    // lies inside this, 3 neither.  Never reports crossing.
    int FirstVertexRelation(const AContour& other) const;
    int FirstVertexRelation(const APolygon& polygon) const;
    // PointCode, with the edge and position for codes 0 and 1.
    int ClassifyPoint(const ARealPoint& p, int* edge = nullptr, double* position = nullptr) const;
    // SegmentCode.
    int ClassifySegment(const ARealSegment& segment) const;

private:
    // The sign rule of the distances: d itself, negated inside a closed
    // contour, 0 on it.
    double Signed(const ARealPoint& p, double d) const;

    APolygon polygon_;
    AContour* parent_ = nullptr;
    std::int16_t valueIndex_ = 0;
};

// A growable array of contour pointers.
using AContourBlock = ABlock<AContour*>;
