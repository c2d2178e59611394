// Refining every triangle of a jittered mesh beside gmsh's uniform
// refinement of the same triangles, growing the selection to the adjoining
// elements of a long strip from one element, and detaching a selected block
// of elements.  gmsh runs when it is installed.
#include "bench/HeadlessProject.h"
#include "document/layers/ALayerManager.h"
#include "meshlayers/ADoDetachCommand.h"
#include "meshlayers/ADoRefineCommand.h"
#include "meshlayers/AGraphicMesh.h"
#include "meshlayers/AGraphicTriElement.h"
#include "meshlayers/AMeshLayer.h"
#include "meshlayers/ASelectAdjoiningElements.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#ifdef VELMO_HAVE_GMSH
#include <gmsh.h>
#endif

namespace {

// A grid of columns x rows cells of two triangles each, interior nodes
// jittered by up to a third of a cell.
struct JitteredGrid {
    int columns = 0;
    int rows = 0;
    // Stored row by row, so node (i, j) sits at j * (columns + 1) + i, and there are (columns + 1)
    // * (rows + 1) of them.
    std::vector<ARealPoint> points;
    // Zero-based indices into points. Each cell adds its two triangles together, so cell j *
    // columns + i owns entries 2 * cell and 2 * cell + 1; BM_DetachBlock picks its block by this
    // order.
    std::vector<std::array<int, 3>> triangles;

    JitteredGrid(int c, int r) : columns(c), rows(r) {
        // The fixed seed gives equal grids for equal arguments, so the layer's refinement and
        // gmsh's work on the same triangles.
        std::mt19937 random(17);
        // Two neighbours on a grid line keep their order along it: at worst they come within 1 - 2
        // * 0.33 = 0.34 of a cell.
        std::uniform_real_distribution<double> jitter(-0.33, 0.33);
        for (int j = 0; j <= rows; ++j) {
            for (int i = 0; i <= columns; ++i) {
                // Nodes on the rim stay at whole coordinates, which keeps the outline an exact
                // rectangle.
                const bool boundary = i == 0 || j == 0 || i == columns || j == rows;
                points.emplace_back(i + (boundary ? 0.0 : jitter(random)), j + (boundary ? 0.0 : jitter(random)));
            }
        }
        const auto at = [this](int i, int j) { return j * (columns + 1) + i; };
        for (int j = 0; j < rows; ++j) {
            for (int i = 0; i < columns; ++i) {
                // Both triangles share the diagonal from (i, j) to (i + 1, j + 1) and list their
                // corners in the same turning sense.
                triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
                triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
            }
        }
    }
    // About `count` triangles in a square.
    static JitteredGrid Square(std::int64_t count) {
        // Two triangles per cell make the side sqrt(count / 2), rounded: 100000 gives 223.6, so
        // 224 cells and 100352 triangles; 1000000 gives 707 cells and 999698 triangles.
        const int side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(count) / 2.0)));
        return JitteredGrid(side, side);
    }
};

benchsupport::TriMeshProject& TheProject() { return benchsupport::TheTriMeshProject(); }

// The grid as the layer's mesh, replacing what it held.
AGraphicMesh& Load(const JitteredGrid& grid) {
    AGraphicMesh& mesh = TheProject().layer->GetGraphicMesh();
    // The project's layer is shared by the benchmarks here, so whatever an earlier one left must
    // go before the new grid is added.
    mesh.RemoveAll();
    std::vector<AGraphicNode*> nodes;
    nodes.reserve(grid.points.size());
    for (std::size_t k = 0; k < grid.points.size(); ++k) {
        // One node object per point, shared by the triangles that meet there; this sharing is what
        // makes them adjoin. The nodes reach the mesh only through its elements.
        nodes.push_back(new AGraphicNode(grid.points[k]));
        nodes.back()->SetNumber(static_cast<std::int32_t>(k + 1));
    }
    std::int32_t number = 0;
    for (const auto& t : grid.triangles) {
        auto* element = new AGraphicTriElement(nodes[static_cast<std::size_t>(t[0])], nodes[static_cast<std::size_t>(t[1])],
                                               nodes[static_cast<std::size_t>(t[2])]);
        element->SetNumber(++number);
        mesh.AddElement(element);
    }
    return mesh;
}

// Only DoIt is timed. Refining changes the mesh, so each pass loads the grid again and selects all
// of it while the clock is stopped.
void BM_RefineEveryTriangle(benchmark::State& state) {
    const JitteredGrid grid = JitteredGrid::Square(state.range(0));
    AMeshLayer* layer = TheProject().layer;
    std::int64_t made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        AGraphicMesh& mesh = Load(grid);
        for (AGraphicElement* handle : mesh.Elements()) handle->SelectOnly(layer);
        auto command = std::make_unique<ADoRefineCommand>(0, layer, &mesh);
        state.ResumeTiming();
        command->DoIt();
        state.PauseTiming();
        // Read before RemoveAll empties the mesh.
        made = mesh.ElementCount();
        command.reset();
        mesh.RemoveAll();
        state.ResumeTiming();
    }
    state.counters["triangles_before"] = static_cast<double>(grid.triangles.size());
    state.counters["triangles_after"] = static_cast<double>(made);
    // Counts the triangles put in, not those made, as BM_GmshRefine does, so the two rates compare
    // directly.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(grid.triangles.size()));
}
BENCHMARK(BM_RefineEveryTriangle)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

#ifdef VELMO_HAVE_GMSH
// gmsh's uniform refinement (every triangle into four) of the same nodes
// and triangles on a discrete surface.
void BM_GmshRefine(benchmark::State& state) {
    const JitteredGrid grid = JitteredGrid::Square(state.range(0));
    // One session serves all passes; each pass adds its own model and removes it again.
    gmsh::initialize();
    gmsh::option::setNumber("General.Terminal", 0);
    std::size_t made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        gmsh::model::add("grid");
        std::vector<std::size_t> tags;
        std::vector<double> xyz;
        for (std::size_t k = 0; k < grid.points.size(); ++k) {
            // Tags start at 1, so the zero-based corner indices below are shifted by one to match.
            tags.push_back(k + 1);
            xyz.insert(xyz.end(), {grid.points[k].x, grid.points[k].y, 0.0});
        }
        // The surface, dimension 2 and tag 1, has to exist before nodes and elements can be
        // attached to it.
        gmsh::model::addDiscreteEntity(2, 1);
        gmsh::model::mesh::addNodes(2, 1, tags, xyz);
        std::vector<std::size_t> elementTags;
        std::vector<std::size_t> elementNodes;
        for (std::size_t e = 0; e < grid.triangles.size(); ++e) {
            elementTags.push_back(e + 1);
            for (int k : grid.triangles[e]) elementNodes.push_back(static_cast<std::size_t>(k) + 1);
        }
        // Type 2 is gmsh's three-node triangle, with the corners passed as one flat list, three
        // per element.
        gmsh::model::mesh::addElementsByType(1, 2, elementTags, elementNodes);
        state.ResumeTiming();
        gmsh::model::mesh::refine();
        state.PauseTiming();
        std::vector<std::size_t> refined;
        std::vector<std::size_t> refinedNodes;
        gmsh::model::mesh::getElementsByType(2, refined, refinedNodes, 1);
        made = refined.size();
        // Drops the refined model, so that the next pass starts from the coarse grid and not from
        // four times as many triangles.
        gmsh::model::remove();
        state.ResumeTiming();
    }
    gmsh::finalize();
    state.counters["triangles_before"] = static_cast<double>(grid.triangles.size());
    state.counters["triangles_after"] = static_cast<double>(made);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(grid.triangles.size()));
}
BENCHMARK(BM_GmshRefine)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

// From the last element of a strip one cell high to all of it.
void BM_SelectAdjoiningStrip(benchmark::State& state) {
    // Two triangles per column: 100000 gives 50000 columns. With a single row every node lies on
    // the rim, so this grid has no jitter.
    const JitteredGrid grid(static_cast<int>(state.range(0) / 2), 1);
    AMeshLayer* layer = TheProject().layer;
    AGraphicMesh& mesh = Load(grid);
    for (auto _ : state) {
        state.PauseTiming();
        // The last pass left its grown selection behind; without this the command would start from
        // more than one element.
        mesh.DeselectAll(layer, 0);
        // The last element lies at the right-hand end, so the selection has to travel the whole
        // length of the strip.
        mesh.GetElementHandle(mesh.ElementCount() - 1)->Select(layer);
        ASelectAdjoiningElements command(layer, &mesh);
        state.ResumeTiming();
        command.DoIt();
    }
    state.SetItemsProcessed(state.iterations() * mesh.ElementCount());
    mesh.RemoveAll();
}
BENCHMARK(BM_SelectAdjoiningStrip)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A square block of about range(0) selected triangles in the middle of a
// mesh four times its size, detached by the menu's command.
void BM_DetachBlock(benchmark::State& state) {
    const JitteredGrid grid = JitteredGrid::Square(4 * state.range(0));
    AMeshLayer* layer = TheProject().layer;
    AGraphicMesh& mesh = Load(grid);
    // The block spans the middle half of each side, a quarter of the cells. For 25000 the grid has
    // 224 cells a side and quarter is 56, so the block is 112 x 112 cells or 25088 triangles.
    const int quarter = grid.columns / 4;
    for (auto _ : state) {
        state.PauseTiming();
        mesh.DeselectAll(layer, 0);
        for (int j = quarter; j < 3 * quarter; ++j) {
            for (int i = quarter; i < 3 * quarter; ++i) {
                // Relies on element handles following the order in which Load added the triangles,
                // in later passes also after UndoIt.
                const std::int32_t cell = j * grid.columns + i;
                mesh.GetElementHandle(2 * cell)->Select(layer);
                mesh.GetElementHandle(2 * cell + 1)->Select(layer);
            }
        }
        auto command = std::make_unique<ADoDetachCommand>(ADoDetachCommand::kNumber, layer, &mesh, 0, ALocalPoint{});
        state.ResumeTiming();
        command->DoIt();
        state.PauseTiming();
        state.counters["duplicates"] = static_cast<double>(command->Duplicates().size());
        // The grid is loaded once, so each pass has to undo its detaching before the next one
        // selects the block again.
        command->UndoIt();
        command.reset();
        state.ResumeTiming();
    }
    state.counters["selected"] = 2.0 * (2 * quarter) * (2 * quarter);
    mesh.RemoveAll();
}
BENCHMARK(BM_DetachBlock)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
