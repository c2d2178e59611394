// A small concrete mesh over the abstract one, shared by the tests and the
// benchmarks: nodes and elements in vectors, each node with its element
// list, and builders of grids and random triangulations.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "geometry/AMesh.h"
#include "geometry/AQuadElement.h"
#include "geometry/ATriElement.h"
#include "geometry/DelaunayTriangulation.h"

namespace testmesh {

// Gives tests a working mesh in memory that they can fill by hand or with ready-made builders. The
// mesh owns its nodes and elements, while a node only points back to the elements attached to it.
// Builders first add the nodes, then join them into elements by their zero-based positions in the
// mesh, and renumber last. Those positions start at 0, so a builder needs a mesh without nodes.
// Random builders draw from an engine seeded by the caller.
class Node : public ANode {
public:
    explicit Node(const ARealPoint& p) : ANode(p) { SetFlags(kNoDependents); }
    void AttachElement(AElement* element) override {
        // An element already listed is not added again, so ElementCount() counts distinct
        // elements.
        if (std::find(elements_.begin(), elements_.end(), element) == elements_.end()) {
            elements_.push_back(element);
        }
    }
    void DetachElement(AElement* element) override {
        const auto at = std::find(elements_.begin(), elements_.end(), element);
        // Detaching an element that is not listed changes nothing; the others keep their order.
        if (at != elements_.end()) elements_.erase(at);
    }
    std::int32_t ElementCount() const override {
        return static_cast<std::int32_t>(elements_.size());
    }
    AElement* GetElement(std::int32_t i) const override { return elements_[i]; }

private:
    std::vector<AElement*> elements_;
};

template <class Shape>
class Element : public Shape {
public:
    Element() { this->SetFlags(AObject::kNoDependents); }
    AGraphicElement* GetGraphicElement() override { return nullptr; }
    void VisitEdges(XEdgeCollector& collector) override {
        const std::int16_t n = this->NodeCount();
        for (std::int16_t i = 0; i < n; ++i) {
            // The remainder closes the outline: a triangle gives the edges 0-1, 1-2 and 2-0.
            collector.CollectEdge(this->GetNode(i), this->GetNode(static_cast<std::int16_t>((i + 1) % n)));
        }
    }
    void CollectInto(AMeshCollection&) override {}
};
using Tri = Element<ATriElement>;
using Quad = Element<AQuadElement>;

class Mesh : public AMesh {
public:
    // The returned pointer stays valid as the mesh grows, because the vector moves only the owning
    // pointers.
    Node* AddNode(double x, double y) {
        nodes_.push_back(std::make_unique<Node>(ARealPoint(x, y)));
        return nodes_.back().get();
    }
    // The arguments are zero-based positions in nodes_, not node numbers, and are not
    // range-checked.
    Tri* AddTriangle(std::int32_t a, std::int32_t b, std::int32_t c) {
        auto element = std::make_unique<Tri>();
        element->SetNodes(Nodes(a), Nodes(b), Nodes(c));
        elements_.push_back(std::move(element));
        return static_cast<Tri*>(elements_.back().get());
    }
    Quad* AddQuad(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
        auto element = std::make_unique<Quad>();
        element->SetNodes(Nodes(a), Nodes(b), Nodes(c), Nodes(d));
        elements_.push_back(std::move(element));
        return static_cast<Quad*>(elements_.back().get());
    }
    Node* Nodes(std::int32_t i) const { return nodes_[static_cast<std::size_t>(i)].get(); }

    std::int32_t NodeCount() const override { return static_cast<std::int32_t>(nodes_.size()); }
    ANode* GetNode(std::int32_t i) const override { return Nodes(i); }
    std::int32_t ElementCount() const override {
        return static_cast<std::int32_t>(elements_.size());
    }
    AElement* GetElement(std::int32_t i) const override {
        return elements_[static_cast<std::size_t>(i)].get();
    }
    void SortNodesByNumber() override {
        // Sorting changes the positions that Nodes(), AddTriangle() and AddQuad() take, though
        // pointers to nodes stay valid. Equal numbers are ordered by address.
        std::stable_sort(nodes_.begin(), nodes_.end(), [](const auto& a, const auto& b) {
            return a->GetNumber() != b->GetNumber() ? a->GetNumber() < b->GetNumber()
                                                    : a.get() < b.get();
        });
    }

private:
    std::vector<std::unique_ptr<Node>> nodes_;
    // Declared after nodes_, so the elements are destroyed first, while their nodes still exist.
    std::vector<std::unique_ptr<AElement>> elements_;
};

// How a grid cell is cut into two triangles.
enum class Diagonals { kRising, kRandom };

// Nodes of an (nx + 1) x (ny + 1) grid of unit cells, row by row, each moved
// by up to `jitter` in x and y; numbered from 1.
inline void AddGridNodes(Mesh& mesh, int nx, int ny, double jitter, std::mt19937& random) {
    std::uniform_real_distribution<double> offset(-jitter, jitter);
    for (int j = 0; j <= ny; ++j) {
        for (int i = 0; i <= nx; ++i) {
            // Border nodes stay in place, so the grid keeps its exact rectangular outline. Without
            // jitter nothing is drawn from the engine.
            const bool inside = i > 0 && j > 0 && i < nx && j < ny;
            const double dx = inside && jitter > 0.0 ? offset(random) : 0.0;
            const double dy = inside && jitter > 0.0 ? offset(random) : 0.0;
            mesh.AddNode(i + dx, j + dy);
        }
    }
}

inline void BuildTriangleGrid(Mesh& mesh, int nx, int ny, Diagonals diagonals = Diagonals::kRising,
                              double jitter = 0.0, unsigned seed = 1) {
    std::mt19937 random(seed);
    AddGridNodes(mesh, nx, ny, jitter, random);
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            // The cell's corners run counterclockwise from the lower left. With nx = 2, the cell i
            // = 1, j = 0 has a = 1, b = 2, c = 5 and d = 4.
            const std::int32_t a = j * (nx + 1) + i;
            const std::int32_t b = a + 1;
            const std::int32_t c = a + nx + 2;
            const std::int32_t d = a + nx + 1;
            // Rising diagonals join a and c and draw no random number; otherwise the engine's low
            // bit chooses between a-c and b-d.
            if (diagonals == Diagonals::kRising || (random() & 1u) != 0) {
                mesh.AddTriangle(a, b, c);
                mesh.AddTriangle(a, c, d);
            } else {
                mesh.AddTriangle(a, b, d);
                mesh.AddTriangle(b, c, d);
            }
        }
    }
    mesh.Renumber(1, 1);
}

inline void BuildQuadGrid(Mesh& mesh, int nx, int ny, double jitter = 0.0, unsigned seed = 1) {
    std::mt19937 random(seed);
    AddGridNodes(mesh, nx, ny, jitter, random);
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const std::int32_t a = j * (nx + 1) + i;
            mesh.AddQuad(a, a + 1, a + nx + 2, a + nx + 1);
        }
    }
    mesh.Renumber(1, 1);
}

// The Delaunay triangulation of n random points in the unit square.
inline bool BuildDelaunayMesh(Mesh& mesh, std::int32_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> x(static_cast<std::size_t>(n));
    std::vector<double> y(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        x[i] = unit(random);
        y[i] = unit(random);
        mesh.AddNode(x[i], y[i]);
    }
    // A planar triangulation has fewer than 3n edges, and each is listed from both ends, hence 6n
    // entries.
    std::vector<std::int32_t> iadj(6 * static_cast<std::size_t>(n));
    std::vector<std::int32_t> iend(static_cast<std::size_t>(n));
    std::int32_t ier = -1;
    TriangulateDelaunay(n, x.data(), y.data(), iadj.data(), iend.data(), ier, nullptr);
    // On failure the mesh keeps its nodes but gets no triangles.
    if (ier != kDelaunayDone) return false;
    for (std::int32_t k = 1; k <= n; ++k) {
        // Neighbour lists lie end to end with one-based positions: if iend starts 3, 7, node 2 has
        // entries 4 to 7.
        const std::int32_t first = k == 1 ? 1 : iend[k - 2] + 1;
        const std::int32_t last = iend[k - 1];
        for (std::int32_t at = first; at <= last; ++at) {
            const std::int32_t a = iadj[at - 1];
            // The last neighbour is paired with the first, closing the ring around node k.
            const std::int32_t b = iadj[(at == last ? first : at + 1) - 1];
            // A triangle turns up at each of its corners but is added only from the lowest: 2, 5,
            // 7 passes at k = 2 and becomes positions 1, 4, 6. An entry of 0 fails the test too.
            if (a > k && b > k) mesh.AddTriangle(k - 1, a - 1, b - 1);
        }
    }
    mesh.Renumber(1, 1);
    return true;
}

}  // namespace testmesh
