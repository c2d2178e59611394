// The drawable mesh: adding elements in number order and shuffled, removing
// many, finding nodes by number, and saving and reading a large mesh.
#include "framework/base/AFileStream.h"
#include "meshlayers/AGraphicMesh.h"
#include "meshlayers/AGraphicTriElement.h"
#include "tests/framework/base/MemoryFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Triangles over a square grid of nodes, numbered row by row: `count`
// triangles, two per cell, numbered 1 to count in grid order.
std::vector<AGraphicTriElement*> GridTriangles(std::int32_t count) {
    // The smallest square whose cells, at two triangles each, hold `count`: 1,000,000 gives
    // ceil(707.1) = 708 cells a side, room for 1,002,528 triangles.
    const auto side = static_cast<std::int32_t>(std::ceil(std::sqrt(count / 2.0)));
    std::vector<AGraphicNode*> nodes;
    nodes.reserve(static_cast<std::size_t>(side + 1) * static_cast<std::size_t>(side + 1));
    for (std::int32_t r = 0; r <= side; ++r) {
        for (std::int32_t c = 0; c <= side; ++c) {
            nodes.push_back(new AGraphicNode(ARealPoint(c, r)));
            // The size is read after the push, so numbers start at 1 and the node at row r, column
            // c gets r * (side + 1) + c + 1. The node look-up benchmark relies on this numbering.
            nodes.back()->SetNumber(static_cast<std::int32_t>(nodes.size()));
        }
    }
    auto at = [&](std::int32_t r, std::int32_t c) { return nodes[static_cast<std::size_t>(r * (side + 1) + c)]; };
    std::vector<AGraphicTriElement*> triangles;
    triangles.reserve(static_cast<std::size_t>(count));
    // Both loops test the count, because the square usually has more cells than are needed and the
    // filling must stop part way through a row.
    for (std::int32_t r = 0; r < side && static_cast<std::int32_t>(triangles.size()) < count; ++r) {
        for (std::int32_t c = 0; c < side && static_cast<std::int32_t>(triangles.size()) < count; ++c) {
            // The cell is cut along one diagonal, and both halves list their corners in the same
            // turning direction: (0,0), (1,0), (0,1) here and (1,0), (1,1), (0,1) below.
            triangles.push_back(new AGraphicTriElement(at(r, c), at(r, c + 1), at(r + 1, c)));
            // An odd count ends with half a cell.
            if (static_cast<std::int32_t>(triangles.size()) < count) {
                triangles.push_back(new AGraphicTriElement(at(r, c + 1), at(r + 1, c + 1), at(r + 1, c)));
            }
        }
    }
    // Numbers are given here, before a caller shuffles the list, so shuffling changes the order of
    // arrival and not which triangle has which number.
    for (std::size_t i = 0; i < triangles.size(); ++i) triangles[i]->SetNumber(static_cast<std::int32_t>(i + 1));
    // Nodes that no triangle uses (the last row of a partial grid) go.
    for (AGraphicNode* node : nodes) {
        // Such nodes would never reach a mesh through a triangle, so nothing else could free them.
        // For the counts used here they are the highest numbers, so those left still run from 1
        // without a gap: 1,000,000 triangles keep nodes 1 to 501,416 of 502,681.
        if (node->ElementCount() == 0) delete node;
    }
    return triangles;
}

// Adds the triangles and reads the mesh once, so that any deferred ordering
// is paid inside the measurement.
void AddAll(AGraphicMesh& mesh, const std::vector<AGraphicTriElement*>& triangles) {
    for (AGraphicTriElement* t : triangles) mesh.AddElement(t);
    // Elements and nodes are looked up separately, so that work put off in either list is counted.
    benchmark::DoNotOptimize(mesh.FindElement(1));
    benchmark::DoNotOptimize(mesh.FindNode(1));
}

// Adds triangles numbered in order, or in shuffled order when `shuffled`.
void AddElements(benchmark::State& state, bool shuffled) {
    for (auto _ : state) {
        state.PauseTiming();
        auto triangles = GridTriangles(static_cast<std::int32_t>(state.range(0)));
        // The generator is made anew with a fixed seed, so every iteration adds the triangles in
        // the same order.
        if (shuffled) std::shuffle(triangles.begin(), triangles.end(), std::mt19937(7));
        AGraphicMesh mesh;
        state.ResumeTiming();
        AddAll(mesh, triangles);
        state.PauseTiming();
        // The mesh is emptied while the timer is stopped, because its destructor runs at the
        // closing brace, after timing has resumed.
        mesh.RemoveAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_AddElementInOrder(benchmark::State& state) { AddElements(state, false); }
BENCHMARK(BM_AddElementInOrder)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_AddElementShuffled(benchmark::State& state) { AddElements(state, true); }
BENCHMARK(BM_AddElementShuffled)->Arg(100000)->Unit(benchmark::kMillisecond);

// Removes every tenth of a million triangles (with the nodes that only they
// use), then reads the mesh.
void BM_RemoveElements(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const auto triangles = GridTriangles(1000000);
        AGraphicMesh mesh;
        AddAll(mesh, triangles);
        std::vector<AGraphicTriElement*> removed;
        // Takes indices 0, 10, 20 and so on: 100,000 triangles with numbers 1, 11, 21. The indices
        // are even, so each is the first half of its cell.
        for (std::size_t i = 0; i < triangles.size(); i += 10) removed.push_back(triangles[i]);
        state.ResumeTiming();
        for (AGraphicTriElement* t : removed) mesh.RemoveElement(t);
        // Triangle 1 is among those removed, and node 1, the grid's first corner, was used by that
        // triangle alone.
        benchmark::DoNotOptimize(mesh.FindElement(1));
        benchmark::DoNotOptimize(mesh.FindNode(1));
        state.PauseTiming();
        // A removed triangle is no longer reached by RemoveAll, so it is deleted here, off the
        // clock, together with the nodes that left the mesh.
        for (AGraphicTriElement* t : removed) {
            std::vector<AGraphicNode*> orphans;
            for (std::int16_t i = 0; i < 3; ++i) {
                // The nodes must be noted before the triangle is deleted, since they are reached
                // through it.
                if (!t->GetGraphicNode(i)->InMesh()) orphans.push_back(t->GetGraphicNode(i));
            }
            delete t;
            for (AGraphicNode* node : orphans) {
                // Checked after the triangle has gone: a node still counted by another removed
                // triangle is left for that one's turn, so it is not deleted twice.
                if (node->ElementCount() == 0) delete node;
            }
        }
        mesh.RemoveAll();
        state.ResumeTiming();
    }
    // One in ten of the million, the number of RemoveElement calls in an iteration.
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_RemoveElements)->Unit(benchmark::kMillisecond);

void BM_FindNode(benchmark::State& state) {
    AGraphicMesh mesh;
    AddAll(mesh, GridTriangles(1000000));
    const std::int32_t nodes = mesh.NodeCount();
    std::mt19937 random(3);
    std::vector<std::int32_t> numbers(4096);
    // Node numbers run from 1 to the node count, so the remainder plus 1 always names an existing
    // node. Drawing them beforehand keeps the generator out of the timing.
    for (std::int32_t& n : numbers) n = static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(nodes)) + 1;
    std::size_t i = 0;
    for (auto _ : state) {
        // 4096 is a power of two, so the mask wraps the index without a division: after 4095 comes
        // 0 again.
        benchmark::DoNotOptimize(mesh.FindNode(numbers[i++ & 4095]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindNode);

void BM_SaveMesh(benchmark::State& state) {
    AGraphicMesh mesh;
    AddAll(mesh, GridTriangles(1000000));
    std::size_t bytes = 0;
    for (auto _ : state) {
        // A new file for each iteration, so the size read below is that of one saved mesh and not
        // of several in a row.
        MemoryFile file;
        AFileStream stream(file, AStream::kWriteMode);
        stream.SetBinary(1);
        WriteObject(stream, mesh);
        // Flushed before the size is taken, so that bytes still held by the stream are counted
        // too.
        stream.Flush();
        bytes = file.bytes.size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveMesh)->Unit(benchmark::kMillisecond);

void BM_ReadMesh(benchmark::State& state) {
    MemoryFile file;
    {
        // The mesh and the writing stream live only in this block; the file outlives them and is
        // all that the timed loop needs.
        AGraphicMesh mesh;
        AddAll(mesh, GridTriangles(1000000));
        AFileStream stream(file, AStream::kWriteMode);
        stream.SetBinary(1);
        WriteObject(stream, mesh);
        stream.Flush();
    }
    for (auto _ : state) {
        AGraphicMesh read;
        // Writing, and each earlier read, leaves the position further on, so it is set back before
        // a stream is opened.
        file.position = 0;
        AFileStream stream(file, AStream::kReadMode);
        // Must match the mode the mesh was written in.
        stream.SetBinary(1);
        ReadObject(stream, read);
        // As in AddAll, a look-up brings any deferred ordering into the measured time.
        benchmark::DoNotOptimize(read.FindNode(1));
        state.PauseTiming();
        read.RemoveAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadMesh)->Unit(benchmark::kMillisecond);

}  // namespace
