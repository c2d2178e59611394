// Polygons and polylines.
//
// A polygon is an ordered list of vertices; it counts as closed when its last
// vertex repeats its first (within 1e-6 of its width plus height), so a
// closed polygon of k corners has k + 1 vertices.  Edges are numbered from 1:
// edge i joins vertex i - 1 to vertex i; there is no implicit closing edge.
// A positive signed area is counter-clockwise (y axis up).
//
// Three caches are computed on first use and dropped by every change of the
// vertices: the closed flag, the signed area, and two sorted arrays of edge
// ends (one per axis) that serve as a spatial index.  Each array holds two
// records per edge (the smaller coordinate with id -i, the larger with +i),
// sorted by (coordinate, id), and every record carries the cover range of the
// edges whose two records enclose its position.
//
// Geometric questions are answered with small integer codes, never errors.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "framework/base/ABlock.h"
#include "framework/base/ASortedRecordBlock.h"
#include "geometry/AEdgeBins.h"
#include "geometry/ARealPoint.h"
#include "geometry/ARealRect.h"
#include "geometry/ARealSegment.h"

class AXformMatrix;

// Intersection lists: one entry per vertex k, null or owning the sorted
// records (t, j) of the contacts along the edge from vertex k to vertex k + 1
// (t the parameter along that edge, j the start index of the other polygon's
// edge met there).  Whoever fills them deletes the lists (DeleteAll).
using AIntersectionLists = ABlock<ASortedRecordBlock*>;
// One mark per vertex of an augmented polygon.
using AVertexMarks = ABlock<int>;

class APolygon {
public:
    // Cache bits.
    static constexpr std::uint32_t kEdgeCaches = 1;
    static constexpr std::uint32_t kClosedCache = 2;
    static constexpr std::uint32_t kAreaCache = 4;

    // Codes of ClassifyPoint.
    enum PointCode { kInside = 0, kOnVertex = 1, kOnEdge = 2, kOutside = 3 };

    APolygon() = default;
    // Room for n vertices, none present.
    explicit APolygon(int reserved) { vertices_.SetCapacity(reserved); }
    APolygon(std::initializer_list<ARealPoint> vertices);
    // Copies carry the vertices only; their caches start invalid.
    APolygon(const APolygon& other) : vertices_(other.vertices_) {}
    APolygon& operator=(const APolygon& other);
    virtual ~APolygon() = default;

    // Computes the caches named by bits that are not valid yet.
    void EnsureCaches(std::uint32_t bits) const;
    // The bounding-box pre-test of point classification: 1 when the point
    // lies within the box grown by 1e-5 of its width plus height.
    int NearBounds(const ARealPoint& p) const;
    // How far the point lies outside the bounding box (the larger axis gap).
    double BoundsGap(const ARealPoint& p) const;

    // The edge caches, for the intersection operations.
    const ASortedRecordBlock& XEdgeCache() const {
        EnsureCaches(kEdgeCaches);
        return xCache_;
    }
    const ASortedRecordBlock& YEdgeCache() const {
        EnsureCaches(kEdgeCaches);
        return yCache_;
    }
    const ARealPointBlock& Vertices() const { return vertices_; }

    // --- Storage ---
    virtual void Clear();
    virtual int AppendVertex(const ARealPoint& p);
    // Removes vertex i (negative: the last one).
    virtual int RemoveVertex(int i);
    virtual int RemoveLastVertex();
    // Inserts before index i (negative: count + 1 + i, so -1 appends).
    virtual int InsertVertex(const ARealPoint& p, int i);
    virtual int VertexCount() const;
    virtual ARealPoint GetVertex(int i) const;
    virtual void SetVertex(int i, const ARealPoint& p);

    // --- Classification ---
    // Appends p when the new edge from the last vertex meets the polyline
    // only there (or also closes it at the first vertex): 1; otherwise 0.
    virtual int AddVertexChecked(const ARealPoint& p);
    // 0 touches or crosses the boundary, 1 outside, 2 inside, 3 continues the
    // open polyline from its last vertex, 4 continues and closes it.
    virtual int ClassifySegment(const ARealSegment& s) const;
    // PointCode; the outs give the edge (k: from vertex k - 1 to k) and the
    // position along it for codes 1 and 2.
    virtual int ClassifyPoint(const ARealPoint& p, int* edge = nullptr,
                              double* fraction = nullptr) const;
    // 0 disjoint, 1 the boundaries touch or cross, 2 this contains q, 3 this
    // lies inside q.  A one-vertex polygon and another get the same answer
    // (mirrored) whichever of the two asks.
    virtual int RelationTo(const APolygon& q) const;
    // 0 neither, 2 q's first vertex is inside this, 3 this first vertex is
    // inside q.
    virtual int ContainmentByFirstVertex(const APolygon& q) const;
    // 0 crosses or touches inside an edge, 1 outside, 2 inside, 3 meets the
    // boundary only at vertices shared with its own ends, 4 coincides with
    // an edge.
    virtual int ClassifySegmentContact(const ARealSegment& s) const;
    // 0 the interiors overlap or the boundaries cross, 1 disjoint, 2 q inside
    // this, 3 this inside q, 4 they touch at one or two vertices, 5 they
    // share one edge.
    virtual int ClassifyPolygon(const APolygon& q) const;

    // --- Distances ---
    // Squared distance from p to the polygon's edges (vertex 0 below two
    // vertices).  With a positive limit below the squared gap to the
    // bounding box it answers 2 * limit at once.  The outs name the nearest
    // edge by its end vertex and the projection parameter of p on it.
    virtual double SquaredDistanceToPoint(const ARealPoint& p, double limit = 0.0,
                                          int* edge = nullptr, double* fraction = nullptr) const;
    virtual double DistanceToPoint(const ARealPoint& p, int* edge = nullptr,
                                   double* fraction = nullptr) const;
    // The same with every y difference multiplied by scale.x / scale.y.
    virtual double SquaredDistanceToPointScaled(const ARealPoint& p, const ARealPoint& scale,
                                                int* edge = nullptr,
                                                double* fraction = nullptr) const;
    virtual double DistanceToPointScaled(const ARealPoint& p, const ARealPoint& scale,
                                         int* edge = nullptr, double* fraction = nullptr) const;
    // The vertex nearest to p (the first on ties; 0 when there is none).
    virtual int NearestVertex(const ARealPoint& p) const;
    virtual int NearestVertexScaled(const ARealPoint& p, const ARealPoint& scale) const;

    // --- Measures ---
    virtual int IsClosed() const;
    virtual int ComputeIsClosed() const;
    // The signed area: positive counter-clockwise, 0 when not closed.
    virtual double Area() const;
    virtual double ComputeSignedArea() const;
    // A point meant to lie inside: for four corners the middle of the
    // diagonal from a reflex corner, otherwise the centroid.  (0, 0) when
    // not closed.
    virtual ARealPoint InteriorPoint() const;
    // 1 when no two edges meet except consecutive ones at their shared
    // vertex (and the closing vertex of a closed polygon).
    virtual int IsSimple() const;
    virtual ARealRect Bounds() const;
    virtual double Length() const;

    // --- Lengths inside ---
    // Where the segment P -> Q meets the axis-parallel rectangle edge U -> S
    // (U at the smaller coordinate); axis 1 a horizontal edge, 2 a vertical
    // one, taken from the edge itself when it is parallel to an axis within
    // 1e-6.  0 no contact; 1 a crossing, value its parameter from P along
    // P -> Q; 3 the segment runs along the edge, value the overlap length.
    virtual int IntersectAxisEdge(const ARealPoint& u, const ARealPoint& s, ARealPoint p,
                                  ARealPoint q, int axis, double& value) const;
    // The length of the polyline q inside this axis-parallel rectangle (four
    // corners and the repeated first).  A stretch along the rectangle's
    // boundary counts for its left and upper edges only, so a line between
    // two neighbouring cells counts once.
    virtual double LengthInsideRectangle(const APolygon& q) const;
    // The length of the polyline q strictly inside this polygon; stretches on
    // the boundary do not count.
    virtual double LengthInside(const APolygon& q) const;

    virtual int IsCounterClockwise() const;
    virtual void Reverse();
    // Reverses a closed clockwise polygon: 1 when it did.
    virtual int MakeCounterClockwise();

    // Maps every vertex (x, y, 0, 1) through the matrix, keeping x and y of
    // the result (no division by w).  Answers the bounds of the new
    // vertices, the empty rectangle (0, 0, -1, -1) when there are none.
    virtual ARealRect Transform(const AXformMatrix& matrix);

    // Ranges of the edge caches that hold every edge whose interval meets
    // the segment's, each grown by the band within which the tolerances of
    // the polygon and of the segment can still see a contact.  Requires two
    // vertices.
    virtual void CandidateRanges(const ARealSegment& s, int& xFirst, int& xLast, int& yFirst,
                                 int& yLast) const;
    // Indices of vertices spread along the polygon about every 10 * spacing
    // of length around a start vertex.  Requires two vertices.
    virtual void SampleIndices(ASortedBlock& indices, double spacing) const;
    // Adds to the set the numbers k of the edges (vertex k - 1 to vertex k)
    // whose x and y intervals meet the segment's box; 1 when the set is not
    // empty.  Requires two vertices.
    virtual int EdgeIndicesNear(const ARealSegment& s, ASortedBlock& indices) const;

    // --- Intersections ---
    // Fills the intersection lists of this polygon (mine) and of q (theirs)
    // with every contact of their edges: crossings, touching ends and
    // collinear overlaps.  Any lists held before are deleted.  1 when they
    // meet at all, 0 otherwise (the lists then stay empty when the bounding
    // boxes are apart).
    virtual int EdgeIntersectionParameters(const APolygon& q, AIntersectionLists& mine,
                                           AIntersectionLists& theirs) const;
    // The area common to this closed polygon and the closed polygon q: the
    // boundary integral over the stretches of each boundary inside the
    // other, a stretch both follow the same way counted once.  Two
    // counter-clockwise polygons give a positive area (two clockwise ones a
    // negative one); 0 when either is open.
    virtual double IntersectionArea(const APolygon& q) const;
    // A point lying in both polygons: 1 with the point, 0 when none is found.
    virtual int FindCommonPoint(const APolygon& q, ARealPoint& point) const;

    // --- Angles ---
    // Cosine of the angle at vertex i; flag 1 when the vertex lies left of
    // the line from its predecessor to its successor (a reflex corner of a
    // counter-clockwise polygon).
    virtual double CosAngleAt(int i, int& flag) const;
    // The angle at vertex i on the left of the path, in [0, 2pi].
    virtual double AngleAt(int i) const;
    virtual double MaxCosineUnflagged() const;
    virtual double AngleOfMaxCosine() const;
    virtual double MinCosineFlaggedFirst(int& found) const;
    virtual double AngleOfMinCosine() const;

    // 1 with the first edge (k: vertex k - 1 to vertex k) whose segment holds
    // p within tol, and the position along it; 0 when none does.
    int LocateOnEdge(const ARealPoint& p, double tol, int& edge, double& fraction) const;

protected:
    // Every change of the vertices calls this.
    void InvalidateCaches() { cacheFlags_ = 0; }

private:
    // The positions of a sorted edge cache, cover ranges included, that hold
    // every edge whose interval meets [min(a, b) - margin, max(a, b) + margin].
    // The sample holds the key of every kSampleStep-th record, a small index
    // that narrows the search of the large array to one short block.
    static void CacheRange(const ASortedRecordBlock& cache, const std::vector<double>& sample,
                           double a, double b, double margin, int& first, int& last);
    void BuildEdgeCaches() const;
    // The edges EdgeIndicesNear lists, from the sorted caches, in no order.
    void CollectNearEdges(const ARealSegment& s, std::vector<std::int32_t>& found) const;
    void BoundingBox(double& xmin, double& ymin, double& xmax, double& ymax) const;
    // The bounds by one pass over the vertices: false when a coordinate is
    // not finite (the sorted caches then give the bounds).
    bool PlainBounds() const;
    // The edges binned by y, built on first use; null when a coordinate is
    // not finite or there is no edge.
    const AEdgeBins* EdgeBins() const;

    // Caches of this implementation besides the three above, dropped with
    // them: the plain bounds and the edge bins.
    static constexpr std::uint32_t kPlainBoundsCache = 8;
    static constexpr std::uint32_t kEdgeBinsCache = 16;
    // Up to this many vertices a point is tested against every edge, with
    // no index at all.
    static constexpr int kPlainScanVertices = 24;
    // Up to this many pairs of edges (the product of the vertex counts) the
    // contacts of two polygons are sought among all pairs.
    static constexpr std::int64_t kPlainPairs = 1024;

    mutable std::uint32_t cacheFlags_ = 0;
    mutable ASortedRecordBlock xCache_;
    mutable ASortedRecordBlock yCache_;
    // Position of each edge's lower-end record in the x and y caches.
    mutable std::vector<int> xStart_;
    mutable std::vector<int> yStart_;
    // The larger y of each edge's ends, by edge number.
    mutable std::vector<double> yTop_;
    // Every kSampleStep-th key of the x and y caches.
    static constexpr int kSampleStep = 16;
    mutable std::vector<double> xSample_;
    mutable std::vector<double> ySample_;
    mutable double plainBounds_[4] = {0.0, 0.0, 0.0, 0.0};  // xmin, ymin, xmax, ymax
    mutable bool finite_ = false;
    // Made on first use: most polygons (elements, cells) never need them.
    mutable std::unique_ptr<AEdgeBins> bins_;
    mutable int closed_ = 0;
    mutable double area_ = 0.0;
    ARealPointBlock vertices_;
};

// A copy of the polygon with the contact points of its intersection lists
// inserted in their edges (in order of t), and for each vertex of the copy the
// start index of the other polygon's edge through it, or -1.  The copy ends
// with the first vertex again.
void BuildAugmentedPolygon(const APolygon& polygon, const AIntersectionLists& lists,
                           APolygon& augmented, AVertexMarks& marks);

// The vertex count, then x and y of every vertex; the caches are not
// written.  Reading replaces the vertices; a count that the stream cannot
// hold is refused as a bad file format.
AStream& WritePolygon(AStream& stream, const APolygon& polygon);
AStream& ReadPolygon(AStream& stream, APolygon& polygon);

// A growable array of polygon pointers; DeleteAll destroys every polygon.
using APolygonPtrBlock = ABlock<APolygon*>;
