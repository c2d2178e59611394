// The topology handler: nodes and triangles in growable arrays (the nodes'
// places, values and triangles' corners each in one array), with each
// node's list of triangles threaded through the triangles' links.  The links (the lists and the neighbours across the
// edges) are made when first asked for: a builder that only reads corners
// and values does not pay for them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "framework/base/ABlock.h"
#include "framework/base/AObject.h"
#include "framework/base/LargeArrayAllocator.h"
#include "geometry/XTopologyHandler.h"

// The head of a node's triangle list: a triangle and the corner there that
// holds the node.
struct ATopologyListHead {
    std::int32_t firstTriangle = -1;
    std::int32_t firstCorner = 0;
};

// A triangle's links: the triangles across its edges (edge k opposite corner
// k) and, per corner, the next entry of that node's list.
struct ATopologyLinks {
    std::int32_t neighbours[3] = {-1, -1, -1};
    std::int32_t nextTriangles[3] = {-1, -1, -1};
    std::int32_t nextCorners[3] = {0, 0, 0};
};

class ATopologyHandler : public AObject, public XTopologyHandler {
public:
    ATopologyHandler() = default;
    ATopologyHandler(const ATopologyHandler&) = delete;
    ATopologyHandler& operator=(const ATopologyHandler&) = delete;
    ~ATopologyHandler() override = default;

    // Stream record: the node count; per node x, y, the value (0 for a node
    // without one), first triangle and first corner; the triangle count; per
    // triangle its three nodes, three neighbours and, corner by corner, the
    // next triangle and next corner.
    void Write(AStream& stream) override;
    // Reads a record written by Write and appends it, its indices moved past
    // the records already held.  Every index is checked, and the triangle
    // lists must reach each corner at most once and only from its own node;
    // a record that fails is refused as a bad file format and nothing of it
    // is kept.
    void Read(AStream& stream) override;
    // "TopH".
    AStreamTag StreamTag() const override;

    void Clear() override;
    std::int32_t AddNode(const ARealPoint& point, double value) override;
    std::int32_t AddNodes(const ARealBlock& xs, const ARealBlock& ys) override;
    // A corner with node index -1 takes the first node at exactly its point;
    // a corner still without a node (or with an index past the nodes) gets a
    // new node holding its value.  Nodes found by position keep their value.
    void AddTriangleByPoints(ATrianglePoints corners) override;
    void AddTriangle(std::int32_t node0, std::int32_t node1, std::int32_t node2) override;
    std::int32_t AddTriangles(const ASortedBlock& corners0, const ASortedBlock& corners1,
                              const ASortedBlock& corners2) override;
    std::int32_t SetValues(const ARealBlock& values) override;
    std::int32_t SetValues(AValueArray&& values) override;
    AValueArray TakeValueArray() override;
    // The handler's own array, without a copy.
    std::shared_ptr<const LargeVector<ATopologyCorners>> SharedCorners() const override;

    std::int32_t VertexCount() const override;
    std::int32_t TriangleCount() const override;
    // The selector is not used.  The cell lives in the array of values: it
    // stays valid until nodes are added, values are given as an array, the
    // array is taken or the handler is cleared.
    double* VertexValue(std::int32_t node, std::int32_t selector) const override;
    ARealPoint VertexPoint(std::int32_t node) const override;
    // The questions about lists and neighbours make the pending links first,
    // so even these const calls must not run on two threads at once.
    std::int32_t TrianglesAroundVertex(std::int32_t t, std::int32_t k) const override;
    std::int32_t NthTriangleAroundVertex(std::int32_t t, std::int32_t k,
                                         std::int32_t n) const override;
    std::int32_t TriangleNeighbour(std::int32_t t, std::int32_t k) const override;
    std::int32_t TriangleVertex(std::int32_t t, std::int32_t k) const override;
    // Each node (x, y, 0, 1) times the matrix; answers 1.
    std::int32_t TransformVertices(void* record, const AXformMatrix& matrix,
                                   std::int32_t selectedOnly, ARealRect& bounds) override;
    std::int32_t VertexFirstTriangle(std::int32_t node) const override;
    std::int32_t VertexFirstCorner(std::int32_t node) const override;
    std::int32_t NextTriangleAroundVertex(std::int32_t t, std::int32_t k) const override;
    std::int32_t NextCornerAroundVertex(std::int32_t t, std::int32_t k) const override;

    // Candidate edges are the triangle edges that meet the polygon (those of
    // triangles disjoint from it are not looked at), ordered by x; each
    // polygon edge then records its crossings with them in that order.
    APolygonIntersectionInformation* IntersectPolygon(const APolygon& polygon) const override;
    void IntersectionDistances(const APolygonIntersectionInformation& information,
                               ARealBlock& distances, double& min, double& max) const override;
    // A node without a value counts as 0.
    ARealBlock* IntersectionValues(const APolygonIntersectionInformation& information,
                                   double& min, double& max) const override;

    // Room for n more triangles, so that adding them one by one does not
    // move the array.
    void ReserveTriangles(std::int32_t n);
    // Room for count more triangles at the end, corners -1 until they are
    // filled in: the handler then stands as after count AddTriangle calls
    // with those corners.  Parts of the room may be filled on several
    // threads; nothing else may touch the handler meanwhile.
    std::span<ATopologyCorners> AppendTriangleRoom(std::size_t count);
    // Rises with every change of the nodes' places or of the triangles (not
    // of the values): a builder that made them knows whether they still
    // stand as it left them.
    std::uint64_t StructureGeneration() const { return structure_; }
    // Every node without a value again, as a node is when added.
    void ClearValues();
    // Every node's place, in node order.
    const LargeVector<ARealPoint>& Places() const { return places_; }

    virtual void SetVertexPoint(std::int32_t node, const ARealPoint& point);
    // Whether every triangle's links are made (they are made on demand).
    bool IsLinked() const {
        return links_.size() == corners_->size() && heads_.size() == places_.size();
    }

private:
    // Links the triangles added since the last linking, in the order they
    // were added: the links are those that linking each triangle as it came
    // would have made.
    void LinkPending() const;
    // Puts triangle t at the front of its nodes' lists and finds its
    // neighbours: for each edge from corner k to k + 1, the first triangle in
    // the list of the node at k (t itself skipped) that uses the node at
    // k + 1 becomes t's neighbour across that edge, and t becomes that
    // triangle's neighbour across the edge opposite the corner where it has
    // that node.  This takes all triangles to have the same orientation.
    void LinkTriangle(std::int32_t t) const;
    const ATopologyLinks& Links(std::int32_t t) const;
    const ATopologyListHead& Head(std::int32_t node) const;
    // The corners to change: a copy first while somebody shares them.
    LargeVector<ATopologyCorners>& EditableCorners();

    // Per node, in node order: its place, its value (meaningless while it
    // has none) and whether it has one.  The values are either as many as
    // the nodes or none, when no node has a value.
    LargeVector<ARealPoint> places_;
    AValueArray values_;
    std::vector<unsigned char> hasValue_;
    // Never null; shared with the callers of SharedCorners.
    std::shared_ptr<LargeVector<ATopologyCorners>> corners_ = std::make_shared<LargeVector<ATopologyCorners>>();
    // Made on demand from the corners; links_ holds the first triangles and
    // heads_ the first nodes that are linked.
    mutable LargeVector<ATopologyLinks> links_;
    mutable LargeVector<ATopologyListHead> heads_;
    std::uint64_t structure_ = 0;
};
