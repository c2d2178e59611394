// Editing a mesh: one smoothing pass beside a plain Laplacian pass over a
// compressed adjacency of the same nodes (the least such a pass can cost)
// and beside one Laplacian pass of gmsh; the search of the bandwidth
// optimisation beside Boost's reverse Cuthill-McKee ordering of the same
// graph, on one thread and on the threads the program gives it, in wall
// time; the whole renumber command; and the quadrilateral clean-up.  The
// library peers run when they are installed.
#include "bench/GeneratedSquare.h"
#include "bench/HeadlessProject.h"
#include "document/layers/ALayerManager.h"
#include "document/project/AMeshDocument.h"
#include "framework/base/XProgress.h"
#include "geometry/MeshRenumbering.h"
#include "kit/res/res.h"
#include "meshlayers/AMeshLayer.h"
#include "meshlayers/ADoRenumberCommand.h"
#include "meshlayers/AGraphicMesh.h"
#include "meshlayers/AGraphicQuadElement.h"
#include "meshlayers/AGraphicTriElement.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <utility>
#include <cmath>
#include <memory>
#include <numbers>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#ifdef VELMO_HAVE_GMSH
#include <gmsh.h>
#endif
#ifdef VELMO_HAVE_BOOST_GRAPH
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/bandwidth.hpp>
#include <boost/graph/cuthill_mckee_ordering.hpp>
#endif

namespace {

// The benchmarks open no progress display.
[[maybe_unused]] const ProgressOpener gNoDisplay = SetProgressOpener(nullptr);

// A square grid of side + 1 by side + 1 nodes numbered row by row, interior
// nodes jittered by up to a third of a cell, two triangles a cell.
struct JitteredGrid {
    int side = 0;
    std::vector<ARealPoint> points;
    std::vector<std::array<int, 3>> triangles;  // node indices

    explicit JitteredGrid(std::int64_t nodes) {
        side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(nodes)))) - 1;
        std::mt19937 random(11);
        std::uniform_real_distribution<double> jitter(-0.33, 0.33);
        for (int j = 0; j <= side; ++j) {
            for (int i = 0; i <= side; ++i) {
                const bool boundary = i == 0 || j == 0 || i == side || j == side;
                points.emplace_back(i + (boundary ? 0.0 : jitter(random)), j + (boundary ? 0.0 : jitter(random)));
            }
        }
        auto at = [this](int i, int j) { return j * (side + 1) + i; };
        for (int j = 0; j < side; ++j) {
            for (int i = 0; i < side; ++i) {
                triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
                triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
            }
        }
    }
    bool IsBoundary(int k) const {
        const int i = k % (side + 1);
        const int j = k / (side + 1);
        return i == 0 || j == 0 || i == side || j == side;
    }
};

// The drawable mesh of the grid; its nodes in grid order.
std::vector<AGraphicNode*> BuildMesh(const JitteredGrid& grid, AGraphicMesh& mesh) {
    std::vector<AGraphicNode*> nodes;
    nodes.reserve(grid.points.size());
    for (std::size_t k = 0; k < grid.points.size(); ++k) {
        nodes.push_back(new AGraphicNode(grid.points[k]));
        nodes.back()->SetNumber(static_cast<std::int32_t>(k + 1));
    }
    std::int32_t number = 0;
    for (const auto& t : grid.triangles) {
        auto* element = new AGraphicTriElement(nodes[t[0]], nodes[t[1]], nodes[t[2]]);
        element->SetNumber(++number);
        mesh.AddElement(element);
    }
    return nodes;
}

double MinAngleDegrees(const ARealPoint& a, const ARealPoint& b, const ARealPoint& c) {
    auto angle = [](const ARealPoint& p, const ARealPoint& q, const ARealPoint& r) {
        const double ux = q.x - p.x, uy = q.y - p.y, vx = r.x - p.x, vy = r.y - p.y;
        return std::atan2(std::fabs(ux * vy - uy * vx), ux * vx + uy * vy);
    };
    return std::min({angle(a, b, c), angle(b, c, a), angle(c, a, b)}) * 180.0 / std::numbers::pi;
}

// The smallest angle of the triangles, and the mean of each triangle's
// smallest angle (degrees).
struct AngleFigures {
    double smallest = 180.0;
    double mean = 0.0;
    void Add(double angle, std::size_t count) {
        smallest = std::min(smallest, angle);
        mean += angle / static_cast<double>(count);
    }
    void Report(benchmark::State& state, const std::string& when) const {
        state.counters["min_angle_" + when] = smallest;
        state.counters["mean_min_angle_" + when] = mean;
    }
};

AngleFigures AnglesOf(const AGraphicMesh& mesh) {
    AngleFigures figures;
    const auto count = static_cast<std::size_t>(mesh.ElementCount());
    for (std::int32_t e = 0; e < mesh.ElementCount(); ++e) {
        const AElement* t = mesh.GetElement(e);
        figures.Add(MinAngleDegrees(t->CornerPosition(0), t->CornerPosition(1), t->CornerPosition(2)), count);
    }
    return figures;
}

// One SmoothNodes pass over every node, from the jittered positions each
// time.
void BM_SmoothNodesPass(benchmark::State& state) {
    const JitteredGrid grid(state.range(0));
    AGraphicMesh mesh;
    const std::vector<AGraphicNode*> nodes = BuildMesh(grid, mesh);
    ANodePtrBlock list;
    list.SetCapacity(static_cast<int>(nodes.size()));
    for (AGraphicNode* node : nodes) list.InsertAt(node);
    auto restore = [&] {
        for (std::size_t k = 0; k < nodes.size(); ++k) nodes[k]->SetPosition(grid.points[k], 0);
    };
    AnglesOf(mesh).Report(state, "before");
    for (auto _ : state) {
        state.PauseTiming();
        restore();
        state.ResumeTiming();
        benchmark::DoNotOptimize(mesh.SmoothNodes(list, nullptr));
    }
    restore();
    mesh.SmoothNodes(list, nullptr);
    AnglesOf(mesh).Report(state, "after");
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(nodes.size()));
}
BENCHMARK(BM_SmoothNodesPass)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A plain Laplacian pass, the limit of any smoothing pass over these nodes:
// each interior node moves to the mean of its neighbours, read from a
// compressed adjacency built before the timing (Jacobi order, into a second
// array of positions).
void BM_PlainLaplacianPass(benchmark::State& state) {
    const JitteredGrid grid(state.range(0));
    const auto n = grid.points.size();
    std::vector<std::vector<int>> lists(n);
    for (const auto& t : grid.triangles) {
        for (int k = 0; k < 3; ++k) {
            const int a = t[k];
            const int b = t[(k + 1) % 3];
            if (std::find(lists[a].begin(), lists[a].end(), b) == lists[a].end()) lists[a].push_back(b);
            if (std::find(lists[b].begin(), lists[b].end(), a) == lists[b].end()) lists[b].push_back(a);
        }
    }
    std::vector<int> first(n + 1, 0);
    std::vector<int> neighbours;
    for (std::size_t k = 0; k < n; ++k) {
        if (!grid.IsBoundary(static_cast<int>(k))) neighbours.insert(neighbours.end(), lists[k].begin(), lists[k].end());
        first[k + 1] = static_cast<int>(neighbours.size());
    }
    lists.clear();
    std::vector<double> x(n), y(n), nx(n), ny(n);
    for (std::size_t k = 0; k < n; ++k) {
        x[k] = grid.points[k].x;
        y[k] = grid.points[k].y;
    }
    for (auto _ : state) {
        for (std::size_t k = 0; k < n; ++k) {
            const int begin = first[k];
            const int end = first[k + 1];
            if (begin == end) {
                nx[k] = x[k];
                ny[k] = y[k];
                continue;
            }
            double sx = 0.0;
            double sy = 0.0;
            for (int j = begin; j < end; ++j) {
                sx += x[static_cast<std::size_t>(neighbours[j])];
                sy += y[static_cast<std::size_t>(neighbours[j])];
            }
            nx[k] = sx / (end - begin);
            ny[k] = sy / (end - begin);
        }
        benchmark::DoNotOptimize(nx.data());
        benchmark::DoNotOptimize(ny.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}
BENCHMARK(BM_PlainLaplacianPass)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

#ifdef VELMO_HAVE_GMSH
// One "Laplace2D" pass of gmsh over the same nodes and triangles: the
// boundary nodes lie on a discrete curve, the others on a discrete planar
// surface whose parametrisation is made before the timing.
void BM_GmshLaplacePass(benchmark::State& state) {
    const JitteredGrid grid(state.range(0));
    gmsh::initialize();
    gmsh::option::setNumber("General.Terminal", 0);
    gmsh::model::add("grid");
    std::vector<std::size_t> inner, outer;
    std::vector<double> innerXyz, outerXyz;
    for (std::size_t k = 0; k < grid.points.size(); ++k) {
        const bool boundary = grid.IsBoundary(static_cast<int>(k));
        (boundary ? outer : inner).push_back(k + 1);
        std::vector<double>& xyz = boundary ? outerXyz : innerXyz;
        xyz.insert(xyz.end(), {grid.points[k].x, grid.points[k].y, 0.0});
    }
    gmsh::model::addDiscreteEntity(1, 1);
    gmsh::model::addDiscreteEntity(2, 1, {1});
    gmsh::model::mesh::addNodes(1, 1, outer, outerXyz);
    gmsh::model::mesh::addNodes(2, 1, inner, innerXyz);
    std::vector<std::size_t> elementTags, elementNodes;
    for (std::size_t e = 0; e < grid.triangles.size(); ++e) {
        elementTags.push_back(e + 1);
        for (int k : grid.triangles[e]) elementNodes.push_back(static_cast<std::size_t>(k) + 1);
    }
    gmsh::model::mesh::addElementsByType(1, 2, elementTags, elementNodes);
    gmsh::model::mesh::createGeometry();
    bool first = true;
    for (auto _ : state) {
        gmsh::model::mesh::optimize("Laplace2D", true, 1);
        if (first) {
            // The smallest angle after the first pass, from the jittered
            // positions as ours.
            state.PauseTiming();
            std::vector<std::size_t> tags;
            std::vector<double> xyz, parametric;
            gmsh::model::mesh::getNodes(tags, xyz, parametric, -1, -1, true, false);
            std::vector<ARealPoint> at(grid.points.size() + 1);
            for (std::size_t k = 0; k < tags.size(); ++k) {
                if (tags[k] < at.size()) at[tags[k]] = ARealPoint(xyz[3 * k], xyz[3 * k + 1]);
            }
            std::vector<int> types;
            std::vector<std::vector<std::size_t>> byType, nodesByType;
            gmsh::model::mesh::getElements(types, byType, nodesByType, 2, -1);
            AngleFigures figures;
            for (std::size_t t = 0; t < types.size(); ++t) {
                if (types[t] != 2) continue;
                const std::vector<std::size_t>& n = nodesByType[t];
                for (std::size_t k = 0; k + 2 < n.size(); k += 3) {
                    figures.Add(MinAngleDegrees(at[n[k]], at[n[k + 1]], at[n[k + 2]]), n.size() / 3);
                }
            }
            figures.Report(state, "after");
            first = false;
            state.ResumeTiming();
        }
    }
    gmsh::finalize();
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(grid.points.size()));
}
BENCHMARK(BM_GmshLaplacePass)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

// The node numbers of the grid shuffled.
void ShuffleNumbers(const std::vector<AGraphicNode*>& nodes, AGraphicMesh& mesh) {
    std::vector<std::int32_t> numbers(nodes.size());
    std::iota(numbers.begin(), numbers.end(), 1);
    std::shuffle(numbers.begin(), numbers.end(), std::mt19937(5));
    for (std::size_t k = 0; k < nodes.size(); ++k) nodes[k]->SetNumber(numbers[k]);
    mesh.SortNodesByNumber();
}

// The renumber command's work with optimisation, on the grid numbered at
// random: renumbering, the optimisation on the threads the program gives it
// and the sort of the nodes (wall time).
void BM_RenumberOptimised(benchmark::State& state) {
    const JitteredGrid grid(state.range(0));
    AGraphicMesh mesh;
    const std::vector<AGraphicNode*> nodes = BuildMesh(grid, mesh);
    for (auto _ : state) {
        state.PauseTiming();
        ShuffleNumbers(nodes, mesh);
        mesh.MarkNotOptimized();
        ADoRenumberCommand command(ADoRenumberCommand::kNumber, nullptr, &mesh);
        state.ResumeTiming();
        command.Apply(false, true, true, 1, 1);
    }
    state.counters["bandwidth"] = mesh.Bandwidth(true);
}
BENCHMARK(BM_RenumberOptimised)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The mesh of a renumbering benchmark, its node numbers shuffled and then
// made consecutive again, so that neither side starts from a good order:
// the jittered grid (kind 0), or the program's own generator in a 1000 m
// square at one size (kind 1), which makes about `nodes` nodes for 1e4 and
// 1e5.  A generated mesh is unstructured: its near-best starts are spread
// far wider than the grid's corners.
class RenumberingMesh {
public:
    RenumberingMesh(std::int64_t nodes, std::int64_t kind) {
        if (kind == 0) {
            const JitteredGrid grid(nodes);
            owned_ = std::make_unique<AGraphicMesh>();
            BuildMesh(grid, *owned_);
            mesh_ = owned_.get();
        } else {
            project_ = benchsupport::NewHeadlessProject();
            auto* layer = dynamic_cast<AMeshLayer*>(project_->GetLayerManager()->FindLayerByName("TriMesh"));
            // The element size that gives about 1e4 nodes, smaller by the
            // square root of the count's ratio.
            benchsupport::GenerateSquareMesh(*project_, layer,
                                             10.75 * std::sqrt(1e4 / static_cast<double>(nodes)));
            mesh_ = &layer->GetGraphicMesh();
        }
        std::vector<AGraphicNode*> all(static_cast<std::size_t>(mesh_->NodeCount()));
        for (std::int32_t i = 0; i < mesh_->NodeCount(); ++i) all[i] = static_cast<AGraphicNode*>(mesh_->GetNode(i));
        ShuffleNumbers(all, *mesh_);
        mesh_->Renumber(-1, 1);
    }
    ~RenumberingMesh() {
        project_.reset();
        if (!owned_) kit::res::CloseAllLibraries();
    }
    RenumberingMesh(const RenumberingMesh&) = delete;
    RenumberingMesh& operator=(const RenumberingMesh&) = delete;

    AGraphicMesh& Mesh() const { return *mesh_; }

    // Every edge of the elements once, as node indices, smaller first.
    std::vector<std::pair<int, int>> Edges() const {
        std::vector<std::pair<int, int>> edges;
        for (std::int32_t e = 0; e < mesh_->ElementCount(); ++e) {
            const AElement* element = mesh_->GetElement(e);
            const int corners = element->NodeCount();
            for (int k = 0; k < corners; ++k) {
                const int a = element->GetNode(static_cast<std::int16_t>(k))->GetNumber() - 1;
                const int b = element->GetNode(static_cast<std::int16_t>((k + 1) % corners))->GetNumber() - 1;
                edges.emplace_back(std::min(a, b), std::max(a, b));
            }
        }
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        return edges;
    }

private:
    std::unique_ptr<AGraphicMesh> owned_;
    std::unique_ptr<AMeshDocument> project_;
    AGraphicMesh* mesh_ = nullptr;
};

// The optimisation's own work, the counterpart of Boost's ordering: the
// graph of the mesh, the search for the best start on `threads` threads
// (0: as many as the program gives it) and the numbering from that start,
// on a mesh numbered at random, in wall time.
void BM_OptimizeBandwidth(benchmark::State& state) {
    const RenumberingMesh source(state.range(0), state.range(2));
    AGraphicMesh& mesh = source.Mesh();
    const int threads = state.range(1) == 0 ? RenumberingThreads(mesh.NodeCount()) : static_cast<int>(state.range(1));
    const std::int32_t limit = 2 * mesh.Bandwidth(true);
    std::vector<std::int32_t> numbering(static_cast<std::size_t>(mesh.NodeCount()));
    std::int32_t bandwidth = 0;
    for (auto _ : state) {
        AMeshAdjacency adjacency;
        BuildMeshAdjacency(mesh, true, adjacency, threads);
        const std::int32_t best = FindBestStart(adjacency, limit, threads, [](std::int32_t) {});
        NumberBreadthFirst(adjacency, best < 0 ? 0 : best, bandwidth, numbering.data());
        benchmark::DoNotOptimize(numbering.data());
    }
    // Beside the row spread, the largest number difference of an edge, the
    // bandwidth Boost's counter gives.
    std::int32_t widest = 0;
    for (const auto& [a, b] : source.Edges()) widest = std::max(widest, std::abs(numbering[a] - numbering[b]));
    state.counters["threads"] = threads;
    state.counters["row_spread"] = bandwidth;
    state.counters["bandwidth"] = widest;
    state.counters["node_count"] = mesh.NodeCount();
}
// Each mesh at each size on one thread and on eight; the generated mesh on
// one thread at 1e5 takes a quarter of a minute.
BENCHMARK(BM_OptimizeBandwidth)
    ->ArgNames({"nodes", "threads", "generated"})
    ->ArgsProduct({{10000, 100000}, {1, 8}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#ifdef VELMO_HAVE_BOOST_GRAPH
// Boost's reverse Cuthill-McKee ordering of the same graph (the elements'
// edges) in the same random numbering; the bandwidth of its numbering.
void BM_BoostReverseCuthillMcKee(benchmark::State& state) {
    using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS,
                                        boost::property<boost::vertex_color_t, boost::default_color_type,
                                                        boost::property<boost::vertex_degree_t, int>>>;
    using Vertex = boost::graph_traits<Graph>::vertex_descriptor;
    const RenumberingMesh source(state.range(0), state.range(2));
    const AGraphicMesh& mesh = source.Mesh();
    // Vertex v is the node numbered v + 1; every edge once.
    const std::vector<std::pair<int, int>> edges = source.Edges();
    const auto count = static_cast<std::size_t>(mesh.NodeCount());
    Graph graph(count);
    for (const auto& [a, b] : edges) boost::add_edge(static_cast<Vertex>(a), static_cast<Vertex>(b), graph);
    std::vector<Vertex> order(count);
    for (auto _ : state) {
        boost::cuthill_mckee_ordering(graph, order.rbegin(), boost::get(boost::vertex_color, graph),
                                      boost::make_degree_map(graph));
    }
    std::vector<std::size_t> position(count);
    for (std::size_t i = 0; i < order.size(); ++i) position[order[i]] = i;
    std::size_t bandwidth = 0;
    for (const auto& [a, b] : edges) {
        const std::size_t pa = position[static_cast<std::size_t>(a)];
        const std::size_t pb = position[static_cast<std::size_t>(b)];
        bandwidth = std::max(bandwidth, pa > pb ? pa - pb : pb - pa);
    }
    state.counters["bandwidth"] = static_cast<double>(bandwidth);
    state.counters["node_count"] = static_cast<double>(count);
}
// Boost's ordering runs on one thread: the thread counts are those of our
// runs, so that each of them has its peer under the same arguments.
BENCHMARK(BM_BoostReverseCuthillMcKee)
    ->ArgNames({"nodes", "threads", "generated"})
    ->ArgsProduct({{10000, 100000}, {1, 8}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif

// A grid of quadrilaterals with one interior node in twenty pulled towards
// a corner of its cell, which gives the quadrilateral beyond it a corner of
// about 157 degrees.
void BuildQuadGrid(AGraphicMesh& mesh, std::int64_t quads) {
    const int side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(quads))));
    std::mt19937 random(3);
    std::vector<AGraphicNode*> nodes;
    for (int j = 0; j <= side; ++j) {
        for (int i = 0; i <= side; ++i) {
            const bool interior = i > 0 && j > 0 && i < side && j < side;
            const bool pulled = interior && random() % 20 == 0;
            nodes.push_back(new AGraphicNode(ARealPoint(i + (pulled ? 0.4 : 0.0), j + (pulled ? 0.4 : 0.0))));
        }
    }
    auto at = [&](int i, int j) { return nodes[static_cast<std::size_t>(j * (side + 1) + i)]; };
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            mesh.AddElement(new AGraphicQuadElement(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)));
        }
    }
}

void BM_CleanUpQuads(benchmark::State& state) {
    std::int32_t before = 0;
    std::int32_t after = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = std::make_unique<AGraphicMesh>();
        BuildQuadGrid(*mesh, state.range(0));
        before = mesh->ElementCount();
        state.ResumeTiming();
        mesh->CleanUpQuads(1);
        state.PauseTiming();
        after = mesh->ElementCount();
        mesh.reset();
        state.ResumeTiming();
    }
    state.counters["elements_added"] = after - before;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CleanUpQuads)->Arg(25000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);

}  // namespace
