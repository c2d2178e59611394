/*
 * Exercises a finite element mesh: search by position, overlap tests, bandwidth, and the search
 * for the breadth-first numbering with the smallest row spread. Expected numberings come from
 * slow, plain recomputation in the tests, and the threaded functions are held to the same answer
 * under several thread counts. The start search is checked from two sides: through the mesh, with
 * OptimizeBandwidth and RenumberFrom, and directly on adjacency lists fed to FindBestStart and
 * NumberBreadthFirst. Tests built on the AMeshTest fixture replace the progress display with a
 * recorder, whose results pass through the globals gProgress and gBreakAfterValues, so the fixture
 * resets both before a test runs.
 */
#include "geometry/AMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/base/XProgress.h"
#include "geometry/ARealSegment.h"
#include "geometry/MeshCheck.h"
#include "geometry/MeshRenumbering.h"
#include "kit/res/res.h"
#include "tests/support/ErrorFrame.h"
#include "tests/support/TestMesh.h"

namespace {

using testmesh::Diagonals;
using testmesh::Mesh;

// Gives the nodes a random order and numbers them consecutively from
// `first` in that order.
void Shuffle(Mesh& mesh, unsigned seed, std::int32_t first) {
    // After this, the node at index i has number `first` + i. NumberPlainly depends on that when
    // it turns a neighbour's number back into an index.
    std::vector<std::int32_t> numbers(static_cast<std::size_t>(mesh.NodeCount()));
    std::iota(numbers.begin(), numbers.end(), 0);
    std::shuffle(numbers.begin(), numbers.end(), std::mt19937(seed));
    for (std::int32_t i = 0; i < mesh.NodeCount(); ++i) mesh.GetNode(i)->SetNumber(numbers[i]);
    mesh.SortNodesByNumber();
    mesh.Renumber(-1, first);
}

// Every progress display the mesh opens, as it was used.
struct ProgressRecord {
    std::string title;
    // The -1 defaults mark what the display was not told, so a test can tell a missing call from a
    // value of 0.
    int breakAllowed = -1;
    double minimum = -1, maximum = -1, share = -1, value = -1;
    bool closed = false;
};
std::vector<ProgressRecord> gProgress;
// The user breaks the work off once the display has shown this many values.
int gBreakAfterValues = -1;

// Writes what it is told into one entry of gProgress. It keeps an index and not a pointer, because
// a later push_back may move the vector's entries. The record outlives the display, so tests can
// read it after Close.
class RecordingProgress : public XProgress {
public:
    explicit RecordingProgress(std::size_t at) : at_(at) {}
    void SetRange(double minimum, double maximum, double share) override {
        gProgress[at_].minimum = minimum;
        gProgress[at_].maximum = maximum;
        gProgress[at_].share = share;
    }
    void SetValue(double value, int) override {
        gProgress[at_].value = value;
        // Counted for AbortRequested. Step changes the recorded value but not this count, so a
        // break is timed by SetValue calls alone.
        ++values_;
    }
    void Step(double amount) override { gProgress[at_].value += amount; }
    void Close(int) override {
        gProgress[at_].closed = true;
        // The display is made with new in OpenRecording and ends its own life here, so the caller
        // must not touch it after Close. A display left open would show up as `closed` still
        // false.
        delete this;
    }
    // A negative limit means no break. With a limit of 1 the answer turns true after the first
    // SetValue.
    bool AbortRequested() const override { return gBreakAfterValues >= 0 && values_ >= gBreakAfterValues; }

private:
    std::size_t at_;
    int values_ = 0;
};

XProgress* OpenRecording(const std::string& title, int breakAllowed, int) {
    // The record must exist before the display is built, since the display is given the index of
    // this last entry.
    gProgress.push_back({title, breakAllowed});
    return new RecordingProgress(gProgress.size() - 1);
}

// Installs OpenRecording for the length of a test and puts the earlier opener back afterwards, so
// other tests in the same program don't end up with the recorder.
class AMeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The records are global and would otherwise carry over from the test before, upsetting
        // the checks that exactly one display was opened.
        gProgress.clear();
        gBreakAfterValues = -1;
        previous_ = SetProgressOpener(&OpenRecording);
    }
    void TearDown() override { SetProgressOpener(previous_); }

private:
    ProgressOpener previous_ = nullptr;
};

// --- Empty meshes and search by position ---

TEST_F(AMeshTest, EmptyMeshesAnswerNothing) {
    struct Case {
        const char* name;
        int nodes;
    };
    for (const Case& c : {Case{"no nodes", 0}, Case{"nodes without elements", 3}}) {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        for (int i = 0; i < c.nodes; ++i) mesh.AddNode(i, 0.0);
        mesh.Renumber(-1, 7);
        // Three nodes numbered from 7 get 7, 8 and 9, so the last number is 7 + 3 - 1 = 9. Without
        // nodes the answer is 0, whatever first number was asked for.
        EXPECT_EQ(mesh.LastNodeNumber(), c.nodes == 0 ? 0 : 7 + c.nodes - 1);
        EXPECT_EQ(mesh.LastElementNumber(), 0);
        EXPECT_EQ(mesh.Bandwidth(false), 0);
        EXPECT_EQ(mesh.Area(), 0.0);
        EXPECT_EQ(mesh.ElementContaining({0.5, 0.0}), -1);
        EXPECT_FALSE(mesh.IsInteriorPoint({0.5, 0.0}));
        EXPECT_EQ(mesh.NearestNode({0.0, 0.0}, 1.0, 1.0), c.nodes == 0 ? nullptr : mesh.Nodes(0));
    }
    Mesh empty;
    AMeshNumbering numbering;
    // A stale entry, to show that optimizing an empty mesh clears the caller's numbering and still
    // sets the optimized flag.
    numbering.InsertAt(42, -1);
    empty.MarkNotOptimized();
    empty.OptimizeBandwidth(numbering, false);
    EXPECT_EQ(numbering.Count(), 0);
    EXPECT_TRUE(empty.IsOptimized());
}

TEST_F(AMeshTest, NearestNodeKeepsTheLastNodeCloserInBothAxes) {
    Mesh mesh;
    mesh.AddNode(0.0, 0.0);
    mesh.AddNode(0.3, 0.05);
    // From (0.3, 0.3) this node is 0.1 off in x and 0.05 off in y, the node before it 0 and 0.25.
    // The straight distance favours this one (0.11 against 0.25), but it is worse in x, so it does
    // not replace the earlier node.
    mesh.AddNode(0.2, 0.25);  // nearer to (0.3, 0.3) but not in x
    const ARealPoint p(0.0, 0.0);
    EXPECT_EQ(mesh.NearestNode(p, 1.0, 1.0), mesh.Nodes(0));
    EXPECT_EQ(mesh.NearestNode({0.3, 0.3}, 1.0, 1.0), mesh.Nodes(1));
    // A window of zero width in either axis finds nothing, even with a node exactly at the point.
    EXPECT_EQ(mesh.NearestNode(p, 0.0, 1.0), nullptr);
    EXPECT_EQ(mesh.NearestNode(p, 1.0, 0.0), nullptr);
    // The window reaches dx / sqrt 2 each side.
    EXPECT_EQ(mesh.NearestNode({0.7, 0.05}, 0.6, 1.0), mesh.Nodes(1));
    // With dx = 0.6 the reach is 0.6 / 1.414 = 0.424. The node at x = 0.3 is 0.4 away from 0.7 and
    // is found, but 0.45 away from 0.75 and is not.
    EXPECT_EQ(mesh.NearestNode({0.75, 0.05}, 0.6, 1.0), nullptr);
}

TEST_F(AMeshTest, InteriorPointsLieInAnElementAndOffTheNodes) {
    Mesh mesh;
    testmesh::BuildQuadGrid(mesh, 2, 1);
    mesh.AddNode(5.0, 5.0);  // a node outside every element
    struct Case {
        ARealPoint p;
        bool interior;
        std::int32_t element;
    };
    // The point (1.0, 0.5) lies on the edge shared by elements 0 and 1, and the first of them is
    // reported. (1.0, 1.0) is a node: it belongs to an element but is not interior, and a point
    // 5e-9 above it is still treated as that node.
    const Case cases[] = {
        {{0.5, 0.5}, true, 0},   {{1.5, 0.25}, true, 1},  {{1.0, 0.5}, true, 0},
        {{1.0, 1.0}, false, 0},  {{1.0, 1.0 + 5e-9}, false, 0}, {{3.0, 0.5}, false, -1},
        {{5.0, 5.0}, false, -1}, {{0.5, -0.1}, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.p.x << ", " << c.p.y);
        EXPECT_EQ(mesh.IsInteriorPoint(c.p), c.interior);
        EXPECT_EQ(mesh.ElementContaining(c.p), c.element);
    }
}

TEST_F(AMeshTest, OverlapAndCrossingTests) {
    Mesh mesh;
    testmesh::BuildTriangleGrid(mesh, 2, 2);
    Mesh other;
    other.AddNode(0.5, 0.25);
    other.AddNode(1.5, 0.25);
    other.AddNode(1.0, 0.75);
    other.AddNode(3.0, 0.0);
    other.AddNode(4.0, 0.0);
    other.AddNode(3.0, 1.0);
    other.AddNode(2.0, 0.0);
    AElement* inside = other.AddTriangle(0, 1, 2);
    AElement* outside = other.AddTriangle(3, 4, 5);
    // Also shares the edge from (3, 0) to (3, 1) with `outside`. The "apart" case below relies on
    // a common edge not counting as an overlap.
    AElement* touching = other.AddTriangle(6, 3, 5);  // shares only the corner (2, 0)
    EXPECT_TRUE(mesh.OverlapsAnyElement(*inside));
    EXPECT_FALSE(mesh.OverlapsAnyElement(*outside));
    EXPECT_FALSE(mesh.OverlapsAnyElement(*touching));
    struct Crossing {
        const char* name;
        ARealSegment segment;
        bool crosses;
    };
    // A segment has to enter an element to count. Lying wholly inside one counts as well, while
    // touching a corner or running along the outer edge does not.
    const Crossing crossings[] = {
        {"into an element", ARealSegment(-1.0, 0.5, 0.5, 0.5), true},
        {"inside an element", ARealSegment(0.6, 0.2, 0.8, 0.3), true},
        {"outside", ARealSegment(-1.0, 0.5, -0.5, 3.0), false},
        {"from a corner outwards", ARealSegment(2.0, 2.0, 3.0, 3.0), false},
        {"along the boundary", ARealSegment(0.0, 0.0, 1.0, 0.0), false},
    };
    for (const Crossing& c : crossings) {
        EXPECT_EQ(mesh.SegmentCrossesElements(c.segment), c.crosses) << c.name;
    }

    other.AddNode(2.5, 0.2);
    other.AddNode(3.5, 0.2);
    other.AddNode(2.8, 0.8);
    AElement* acrossTwo = other.AddTriangle(7, 8, 9);  // overlaps `outside` and `touching`

    struct Case {
        const char* name;
        std::vector<AElement*> a, b, c;
        bool none;
    };
    AElement* grid = mesh.GetElement(0);
    // The cases pin down which pairs of blocks are compared: B with A, B with C, C with A, and the
    // members of C among themselves. Members of B may overlap each other.
    const Case cases[] = {
        {"apart", {grid}, {outside}, {touching}, true},
        {"B on A", {grid}, {inside}, {}, false},
        {"B on C", {}, {outside}, {acrossTwo}, false},
        {"C on A", {grid}, {}, {touching, inside}, false},
        {"C on C", {}, {}, {touching, acrossTwo}, false},
        {"B on B is allowed", {}, {outside, acrossTwo}, {}, true},
    };
    for (const Case& c : cases) {
        auto block = [](const std::vector<AElement*>& elements) {
            AElementPtrBlock result;
            for (AElement* element : elements) result.InsertAt(element, -1);
            return result;
        };
        EXPECT_EQ(mesh.NoElementOverlaps(block(c.a), block(c.b), block(c.c)), c.none) << c.name;
    }
}

// --- Bandwidth ---

// The largest number difference over every pair of an element's corners that
// an edge joins, or with diagonals over every pair.
std::int32_t BruteForceBandwidth(const Mesh& mesh, bool diagonals) {
    // A mesh without elements yields 0, the same as Bandwidth gives for it.
    std::int32_t widest = 0;
    for (std::int32_t e = 0; e < mesh.ElementCount(); ++e) {
        const AElement* element = mesh.GetElement(e);
        const int n = element->NodeCount();
        for (int i = 0; i < n; ++i) {
            for (int j = i + 1; j < n; ++j) {
                // Corners i and j share an edge if they follow each other or are the first and the
                // last. In a quadrilateral this skips the pairs (0, 2) and (1, 3). In a triangle
                // no pair is skipped, so both settings agree there.
                if (!diagonals && j - i != 1 && j - i != n - 1) continue;
                const std::int32_t d = element->GetNode(static_cast<std::int16_t>(i))->GetNumber() -
                                       element->GetNode(static_cast<std::int16_t>(j))->GetNumber();
                widest = std::max(widest, std::abs(d));
            }
        }
    }
    return widest;
}

struct MeshCase {
    const char* name;
    std::function<void(Mesh&)> build;
};

// The shuffled meshes start their numbers at 5, 1 and 100, so code that confuses a node's number
// with its index in the list gives wrong results here.
std::vector<MeshCase> MeshCases() {
    return {
        {"TriangleGrid", [](Mesh& m) { testmesh::BuildTriangleGrid(m, 9, 7); }},
        {"ShuffledTriangleGrid",
         [](Mesh& m) {
             testmesh::BuildTriangleGrid(m, 9, 7, Diagonals::kRandom, 0.2, 3);
             Shuffle(m, 11, 5);
         }},
        {"QuadGrid", [](Mesh& m) { testmesh::BuildQuadGrid(m, 8, 6); }},
        {"ShuffledQuadGrid",
         [](Mesh& m) {
             testmesh::BuildQuadGrid(m, 8, 6, 0.2, 5);
             Shuffle(m, 12, 1);
         }},
        {"ShuffledDelaunay",
         [](Mesh& m) {
             // ASSERT_TRUE contains a plain return, which is why the builders have to return void.
             ASSERT_TRUE(testmesh::BuildDelaunayMesh(m, 150, 9));
             Shuffle(m, 13, 100);
         }},
    };
}

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const MeshCase& c, std::ostream* out) { *out << c.name; }

// Derives from AMeshTest and not from TestWithParam, so the parameterized tests get the recording
// progress display too.
class MeshCaseTest : public AMeshTest, public ::testing::WithParamInterface<MeshCase> {};

TEST_P(MeshCaseTest, BandwidthIsTheWidestNumberDifferenceOfNeighbours) {
    Mesh mesh;
    GetParam().build(mesh);
    ASSERT_EQ(CheckMesh(mesh), "");
    for (bool diagonals : {false, true}) {
        EXPECT_EQ(mesh.Bandwidth(diagonals), BruteForceBandwidth(mesh, diagonals)) << diagonals;
    }
}

// A breadth-first numbering from one start, written out plainly: positions
// by node index and the largest row spread.
struct PlainRun {
    std::int32_t bandwidth = 0;
    std::vector<std::int32_t> position;
};

// Requires consecutive node numbers in list order. The queue holds node indexes in the order they
// are reached, and a node's place in the queue is its new position. If the mesh is not connected,
// the queue runs dry and the nodes not reached keep position -1.
PlainRun NumberPlainly(const Mesh& mesh, std::int32_t start, bool diagonals) {
    const std::int32_t n = mesh.NodeCount();
    const std::int32_t base = mesh.GetNode(0)->GetNumber();
    PlainRun run;
    run.position.assign(static_cast<std::size_t>(n), -1);
    std::vector<std::int32_t> queue{start};
    run.position[start] = 0;
    ANodePtrBlock neighbours;
    // Stops as soon as the last node has a position, so the rows of nodes still waiting in the
    // queue are not measured. The row that places the last node still counts, because the size is
    // tested before the next row begins.
    for (std::size_t head = 0; head < queue.size() && queue.size() < static_cast<std::size_t>(n);
         ++head) {
        std::int32_t lo = static_cast<std::int32_t>(head);
        std::int32_t hi = lo;
        mesh.GetNode(queue[head])->GatherNeighbours(neighbours, diagonals);
        for (const ANode* neighbour : neighbours) {
            const std::int32_t k = neighbour->GetNumber() - base;
            if (run.position[k] < 0) {
                run.position[k] = static_cast<std::int32_t>(queue.size());
                queue.push_back(k);
            }
            // The spread covers both sides of the row. A node at position 5 with neighbours at 3
            // and 9 has lo = 3 and hi = 9, so its row spreads over 6, although no neighbour is
            // more than 4 away.
            lo = std::min(lo, run.position[k]);
            hi = std::max(hi, run.position[k]);
        }
        run.bandwidth = std::max(run.bandwidth, hi - lo);
    }
    return run;
}

TEST_P(MeshCaseTest, OptimizedNumberingIsThePlainLoopsBestRun) {
    Mesh mesh;
    GetParam().build(mesh);
    const std::int32_t n = mesh.NodeCount();
    const std::int32_t base = mesh.GetNode(0)->GetNumber();
    for (bool diagonals : {false, true}) {
        SCOPED_TRACE(diagonals ? "with diagonals" : "without diagonals");
        // Bandwidth measures a difference to one side, while a run's row spread covers both sides,
        // hence the factor 2. A start has to come in strictly below this limit to be taken.
        std::int32_t best = 2 * mesh.Bandwidth(diagonals);
        std::int32_t bestStart = -1;
        for (std::int32_t start = 0; start < n; ++start) {
            const std::int32_t bandwidth = NumberPlainly(mesh, start, diagonals).bandwidth;
            // The strict comparison keeps the earliest of several equally good starts, and the
            // search must make the same choice.
            if (bandwidth < best) {
                best = bandwidth;
                bestStart = start;
            }
        }
        std::vector<std::int32_t> expected(static_cast<std::size_t>(n));
        if (bestStart >= 0) {
            expected = NumberPlainly(mesh, bestStart, diagonals).position;
            // Positions count from 0, but the optimized numbering continues the mesh's own numbers
            // and so starts at the first node's number.
            for (std::int32_t& entry : expected) entry += base;
        } else {
            // No start beats the limit, so the current numbers are expected back unchanged.
            for (std::int32_t i = 0; i < n; ++i) expected[i] = mesh.GetNode(i)->GetNumber();
        }

        gProgress.clear();
        // The flag is set by the first pass of the loop. Without this reset the second pass could
        // not show that optimizing sets it again.
        mesh.MarkNotOptimized();
        AMeshNumbering numbering;
        mesh.OptimizeBandwidth(numbering, diagonals);
        EXPECT_EQ(std::vector<std::int32_t>(numbering.begin(), numbering.end()), expected);
        EXPECT_TRUE(mesh.IsOptimized());
        EXPECT_EQ(mesh.GetNode(0)->GetNumber(), base) << "the mesh keeps its numbers";
        ASSERT_EQ(gProgress.size(), 1u);
        EXPECT_EQ(gProgress[0].title, "Optimization in progress...");
        EXPECT_EQ(gProgress[0].breakAllowed, 1);
        EXPECT_EQ(gProgress[0].maximum, n - 1);
        EXPECT_EQ(gProgress[0].share, 100.0);
        // The range ends at n - 1, the index of the last start, and the display must have reached
        // it by the time it closes.
        EXPECT_EQ(gProgress[0].value, n - 1);
        EXPECT_TRUE(gProgress[0].closed);

        // Every thread count and the single run agree with the plain loop.
        AMeshAdjacency adjacency;
        BuildMeshAdjacency(mesh, diagonals, adjacency);
        for (int threads : {1, 2, 3, 8}) {
            EXPECT_EQ(FindBestStart(adjacency, 2 * mesh.Bandwidth(diagonals), threads,
                                    [](std::int32_t) {}),
                      bestStart)
                << threads << " threads";
        }
        if (bestStart < 0) continue;
        std::int32_t bandwidth = -1;
        AMeshNumbering positions;
        mesh.RenumberFrom(bestStart, bandwidth, positions, diagonals);
        EXPECT_EQ(bandwidth, best);
        // RenumberFrom hands back positions counted from 0, unlike OptimizeBandwidth, so the base
        // is added before comparing.
        EXPECT_EQ(positions[0] + base, expected[0]);
    }
}

INSTANTIATE_TEST_SUITE_P(Meshes, MeshCaseTest, ::testing::ValuesIn(MeshCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AMeshTest, SharedStartSearchMatchesEveryRunOnALargerMesh) {
    Mesh mesh;
    testmesh::BuildTriangleGrid(mesh, 40, 30, Diagonals::kRandom, 0.2, 21);
    Shuffle(mesh, 22, 1);
    AMeshAdjacency adjacency;
    BuildMeshAdjacency(mesh, false, adjacency);
    const std::int32_t n = adjacency.NodeCount();
    const std::int32_t limit = 2 * mesh.Bandwidth(false);
    std::int32_t best = limit;
    std::int32_t bestStart = -1;
    std::vector<std::int32_t> numbering(static_cast<std::size_t>(n));
    for (std::int32_t start = 0; start < n; ++start) {
        std::int32_t bandwidth = 0;
        // Overwrites the same buffer for each start. Here it only has to hold n entries, as the
        // test compares nothing but the spread.
        ASSERT_TRUE(NumberBreadthFirst(adjacency, start, bandwidth, numbering.data()));
        if (bandwidth < best) {
            best = bandwidth;
            bestStart = start;
        }
    }
    for (int threads : {1, 2, 3, 8}) {
        std::vector<std::int32_t> reported;
        // The lambda appends without a lock, so the test depends on reports not arriving from two
        // threads at once. They must also come in ascending order and run from start 0 to n - 1,
        // however the starts are shared out.
        EXPECT_EQ(FindBestStart(adjacency, limit, threads, [&](std::int32_t s) { reported.push_back(s); }),
                  bestStart)
            << threads << " threads";
        EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end())) << threads << " threads";
        EXPECT_EQ(reported.front(), 0);
        EXPECT_EQ(reported.back(), n - 1);
    }
    // A start that only ties the limit is not taken.
    EXPECT_EQ(FindBestStart(adjacency, best, 4, [](std::int32_t) {}), -1);
    EXPECT_EQ(FindBestStart(adjacency, best + 1, 4, [](std::int32_t) {}), bestStart);
    // A report that fails stops the search; the helpers end before it passes.
    EXPECT_THROW(FindBestStart(adjacency, limit, 4,
                               [](std::int32_t s) {
                                   // The throw comes from inside the report, in the middle of the
                                   // search. The exception has to reach the caller with its type
                                   // intact.
                                   if (s > 100) throw std::runtime_error("stop");
                               }),
                 std::runtime_error);
}

// A mesh large enough that the threads share the central walks (a long
// strip, whose search is short): every thread count finds the start of one
// thread, whose run beats the limit.
TEST_F(AMeshTest, StartSearchOnSharedWalksMatchesOneThread) {
    Mesh mesh;
    testmesh::BuildTriangleGrid(mesh, 2100, 15, Diagonals::kRandom, 0.2, 41);
    Shuffle(mesh, 42, 1);
    AMeshAdjacency adjacency;
    BuildMeshAdjacency(mesh, true, adjacency, 4);
    // Guards the purpose of the test: 2100 by 15 cells have 2101 * 16 = 33616 corner nodes. If the
    // grid were made smaller, the test would fail here instead of quietly missing the shared
    // walks.
    ASSERT_GE(adjacency.NodeCount(), 32768);
    const std::int32_t limit = 2 * mesh.Bandwidth(true);
    const std::int32_t alone = FindBestStart(adjacency, limit, 1, [](std::int32_t) {});
    // The result is used as a start index below, so -1 for "no start beats the limit" must be
    // ruled out first.
    ASSERT_GE(alone, 0);
    std::vector<std::int32_t> numbering(static_cast<std::size_t>(adjacency.NodeCount()));
    std::int32_t bandwidth = 0;
    ASSERT_TRUE(NumberBreadthFirst(adjacency, alone, bandwidth, numbering.data()));
    EXPECT_LT(bandwidth, limit);
    for (int threads : {2, 3, 8}) {
        EXPECT_EQ(FindBestStart(adjacency, limit, threads, [](std::int32_t) {}), alone) << threads << " threads";
    }
}

// Graphs given as edge lists, for the start search over shapes a mesh
// rarely has: every start tying, long strips, cut nodes, arms.
struct GraphCase {
    const char* name;
    std::int32_t nodes;
    std::vector<std::pair<std::int32_t, std::int32_t>> edges;
    bool oneWay = false;  // the first edge of every node above 0 is listed one way only
};

enum class Cells { kSquare, kTwoTriangles, kBothDiagonals };

// Appends a grid of columns by rows nodes, not cells, after the nodes already in the graph, so a
// case can combine several shapes. An edge is added from its lower left end only, which keeps it
// from being entered twice.
void AddGrid(GraphCase& g, std::int32_t columns, std::int32_t rows, Cells cells) {
    const std::int32_t base = g.nodes;
    g.nodes += columns * rows;
    for (std::int32_t r = 0; r < rows; ++r) {
        for (std::int32_t c = 0; c < columns; ++c) {
            const std::int32_t at = base + r * columns + c;
            if (c + 1 < columns) g.edges.emplace_back(at, at + 1);
            if (r + 1 < rows) g.edges.emplace_back(at, at + columns);
            if (cells != Cells::kSquare && c + 1 < columns && r + 1 < rows) {
                g.edges.emplace_back(at, at + columns + 1);
                if (cells == Cells::kBothDiagonals) g.edges.emplace_back(at + 1, at + columns);
            }
        }
    }
}

// Hangs a chain of `length` new nodes on the node `from`, which must already exist. That is why
// cases that begin with a path start with one node. The first link leaves `from`, the later ones
// leave the node added just before.
void AddPath(GraphCase& g, std::int32_t from, std::int32_t length) {
    for (std::int32_t k = 0; k < length; ++k) {
        g.edges.emplace_back(k == 0 ? from : g.nodes - 1, g.nodes);
        ++g.nodes;
    }
}

std::vector<GraphCase> GraphCases() {
    std::vector<GraphCase> cases;
    {
        GraphCase g{"cycle: every start ties", 1, {}};
        AddPath(g, 0, 36);
        // The path adds nodes 1 to 36 to node 0, and this edge closes the ring of 37. As no start
        // is better than another, the earliest one has to win.
        g.edges.emplace_back(36, 0);
        cases.push_back(g);
    }
    {
        GraphCase g{"path", 1, {}};
        // Both ends of the 51 nodes tie with a spread of 2: an inner node at position p has its
        // neighbours at p - 1 and p + 1.
        AddPath(g, 0, 50);
        cases.push_back(g);
    }
    {
        GraphCase g{"long strip", 0, {}};
        AddGrid(g, 150, 3, Cells::kBothDiagonals);
        cases.push_back(g);
    }
    {
        GraphCase g{"square grid with both diagonals: four corners tie", 0, {}};
        AddGrid(g, 27, 27, Cells::kBothDiagonals);
        cases.push_back(g);
    }
    {
        GraphCase g{"two grids joined at one node", 0, {}};
        AddGrid(g, 14, 14, Cells::kSquare);
        AddGrid(g, 9, 20, Cells::kSquare);
        // Joins node 195, the last corner of the first grid, to node 196, the first corner of the
        // second.
        g.edges.emplace_back(14 * 14 - 1, 14 * 14);
        cases.push_back(g);
    }
    {
        GraphCase g{"spider of six arms", 1, {}};
        for (int arm = 0; arm < 6; ++arm) AddPath(g, 0, 25 + arm);
        cases.push_back(g);
    }
    {
        GraphCase g{"grid with a tail", 0, {}};
        AddGrid(g, 30, 30, Cells::kSquare);
        // Node 465 = 15 * 30 + 15 sits in row 15 and column 15, so the tail leaves from the middle
        // of the grid and not from its border.
        AddPath(g, 465, 60);
        cases.push_back(g);
    }
    {
        GraphCase g{"large grid", 0, {}};
        AddGrid(g, 44, 40, Cells::kSquare);
        cases.push_back(g);
    }
    {
        // The starts near the two far corners all come within a few per
        // cent of the best, and their walks reach deep into the mesh.
        GraphCase g{"grid of two triangles a cell", 0, {}};
        AddGrid(g, 42, 38, Cells::kTwoTriangles);
        cases.push_back(g);
    }
    {
        GraphCase g{"grid whose lists disagree", 0, {}};
        AddGrid(g, 30, 30, Cells::kSquare);
        g.oneWay = true;
        cases.push_back(g);
    }
    return cases;
}

// The graph with its nodes and every node's neighbours in a random order.
AMeshAdjacency ShuffledAdjacency(const GraphCase& g, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::int32_t> label(static_cast<std::size_t>(g.nodes));
    std::iota(label.begin(), label.end(), 0);
    std::shuffle(label.begin(), label.end(), random);
    std::vector<std::vector<std::int32_t>> lists(static_cast<std::size_t>(g.nodes));
    for (const auto& [a, b] : g.edges) {
        lists[static_cast<std::size_t>(label[a])].push_back(label[b]);
        lists[static_cast<std::size_t>(label[b])].push_back(label[a]);
    }
    AMeshAdjacency adjacency;
    adjacency.first.push_back(0);
    for (std::int32_t i = 0; i < g.nodes; ++i) {
        std::vector<std::int32_t>& list = lists[static_cast<std::size_t>(i)];
        std::shuffle(list.begin(), list.end(), random);
        // A one-way edge: the node forgets its first neighbour, which still
        // lists it (a grid stays reachable from every node).
        if (g.oneWay && i % 7 == 3 && list.size() > 2) list.erase(list.begin());
        adjacency.neighbours.insert(adjacency.neighbours.end(), list.begin(), list.end());
        adjacency.first.push_back(static_cast<std::int32_t>(adjacency.neighbours.size()));
    }
    return adjacency;
}

class StartSearchTest : public ::testing::TestWithParam<GraphCase> {};

void PrintTo(const GraphCase& c, std::ostream* out) { *out << c.name; }

TEST_P(StartSearchTest, FindsTheEveryStartLoopsBestRunUnderEveryLimit) {
    for (unsigned seed : {1u, 2u}) {
        const AMeshAdjacency adjacency = ShuffledAdjacency(GetParam(), seed);
        const std::int32_t n = adjacency.NodeCount();
        std::vector<std::int32_t> bandwidths(static_cast<std::size_t>(n));
        std::vector<std::int32_t> numbering(static_cast<std::size_t>(n));
        for (std::int32_t start = 0; start < n; ++start) {
            ASSERT_TRUE(NumberBreadthFirst(adjacency, start, bandwidths[start], numbering.data())) << start;
        }
        // min_element returns the first of equal values, which gives the earliest of the tied
        // starts.
        const auto first = std::min_element(bandwidths.begin(), bandwidths.end());
        const std::int32_t best = *first;
        const auto bestStart = static_cast<std::int32_t>(first - bandwidths.begin());
        const auto ties = std::count(bandwidths.begin(), bandwidths.end(), best);
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", best " << best << " from " << bestStart << ", "
                                        << ties << " starts tie");
        // Under a limit a start must beat strictly: the earliest start
        // below it, or none.
        const std::int32_t second = [&] {
            // Stays at n * 4 when all starts tie. No row can spread over more than n - 1, so that
            // value works as no limit at all.
            std::int32_t s = n * 4;
            for (std::int32_t b : bandwidths) {
                if (b > best) s = std::min(s, b);
            }
            return s;
        }();
        // With a best of 10 and a second of 12 the limits are 48 for n = 12 nodes, or n * 4 in
        // general, then 13, 12, 11 and 10. All but the last must give the best start. The last
        // gives -1, because equalling the limit is not enough.
        for (const std::int32_t limit : {n * 4, second + 1, second, best + 1, best}) {
            std::int32_t expected = -1;
            for (std::int32_t start = 0; start < n && expected < 0; ++start) {
                if (bandwidths[start] < limit && bandwidths[start] == best) expected = start;
            }
            for (int threads : {1, 2, 3, 8}) {
                EXPECT_EQ(FindBestStart(adjacency, limit, threads, [](std::int32_t) {}), expected)
                    << "limit " << limit << ", " << threads << " threads";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Graphs, StartSearchTest, ::testing::ValuesIn(GraphCases()), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.name; *c != '\0'; ++c) {
        // GoogleTest accepts only letters, digits and underscores in these names, and they must
        // differ within the suite. "grid with a tail" becomes "gridwithatail". The cast is needed
        // because isalnum is undefined for negative char values.
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    }
    return name;
});

TEST_F(AMeshTest, StrayNumbersAreTakenAtTheirPlaceInTheList) {
    Mesh mesh;
    testmesh::BuildTriangleGrid(mesh, 4, 3);
    Shuffle(mesh, 5, 10);
    const std::int32_t n = mesh.NodeCount();
    // The numbers ran from 10 in list order, so index 3 had 13. Less the base of 10, the stray
    // numbers give 4990 and -50, which are no indexes into the list. Such nodes have to be found
    // by their place instead.
    mesh.GetNode(3)->SetNumber(5000);
    mesh.GetNode(7)->SetNumber(-40);
    AMeshNumbering numbering;
    mesh.OptimizeBandwidth(numbering, true);
    std::vector<std::int32_t> sorted(numbering.begin(), numbering.end());
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::int32_t> expected(static_cast<std::size_t>(n));
    std::iota(expected.begin(), expected.end(), 10);
    EXPECT_EQ(sorted, expected) << "a numbering of every node from the first node's number";
}

// The gather split over threads (a part per run of 4 096 nodes at most)
// joins the parts' lists in node order, also where stray numbers send the
// look-up of every part to the list.
TEST_F(AMeshTest, AdjacencyGatheredOnThreadsMatchesOneThread) {
    Mesh mesh;
    testmesh::BuildTriangleGrid(mesh, 130, 100, Diagonals::kRandom, 0.2, 31);
    Shuffle(mesh, 32, 1);
    // More than three full runs of 4096 nodes, so the gather is split into at least four parts:
    // 131 * 101 = 13231 nodes.
    ASSERT_GT(mesh.NodeCount(), 3 * 4096);
    // The plain pass must come first, as the stray numbers set in the second pass are not taken
    // back.
    for (const bool stray : {false, true}) {
        if (stray) {
            mesh.GetNode(5)->SetNumber(-7);
            mesh.GetNode(mesh.NodeCount() - 3)->SetNumber(1 << 30);
        }
        for (const bool diagonals : {false, true}) {
            AMeshAdjacency alone;
            BuildMeshAdjacency(mesh, diagonals, alone, 1);
            for (int threads : {2, 3, 8}) {
                AMeshAdjacency shared;
                BuildMeshAdjacency(mesh, diagonals, shared, threads);
                EXPECT_EQ(shared.first, alone.first) << threads << " threads, stray " << stray;
                EXPECT_EQ(shared.neighbours, alone.neighbours) << threads << " threads, stray " << stray;
            }
        }
    }
}

TEST_F(AMeshTest, DisconnectedMeshFailsAndClosesTheDialog) {
    Mesh mesh;
    // Places nodes 0 to 2 near the origin and 3 to 5 ten units to the right, giving two triangles
    // without a common node.
    for (int i = 0; i < 6; ++i) mesh.AddNode(i % 3 + (i < 3 ? 0 : 10), i == 2 || i == 5 ? 1.0 : 0.0);
    mesh.AddTriangle(0, 1, 2);
    mesh.AddTriangle(3, 4, 5);
    mesh.Renumber(1, 1);
    mesh.MarkNotOptimized();
    AMeshNumbering numbering;
    const auto error = testsupport::RaisedBy([&] { mesh.OptimizeBandwidth(numbering, false); });
    // RaisedBy gives an empty optional if nothing was raised, so this has to stop the test before
    // the fields are read.
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->severity, 3);
    EXPECT_EQ(error->code, 2005);
    EXPECT_EQ(error->messageId, 2020);
    kit::res::OpenLibrary("Loomwright", "Velmo.dat");
    EXPECT_EQ(kit::res::StringListEntry("ErrorsMod", "Pool2Messages", 20), "The mesh is not connected.");
    ASSERT_EQ(gProgress.size(), 1u);
    EXPECT_EQ(gProgress[0].title, "Optimization in progress...");
    EXPECT_TRUE(gProgress[0].closed);
    EXPECT_FALSE(mesh.IsOptimized());

    std::int32_t bandwidth = 0;
    // A run from one given start has to fail in the same way, because it can reach just the three
    // nodes of one triangle.
    const auto fromStart = testsupport::RaisedBy([&] { mesh.RenumberFrom(4, bandwidth, numbering, false); });
    ASSERT_TRUE(fromStart.has_value());
    EXPECT_EQ(fromStart->messageId, 2020);
}

TEST_F(AMeshTest, ABreakInTheProgressDisplayCancelsSilentlyAndClosesIt) {
    Mesh mesh;
    testmesh::BuildQuadGrid(mesh, 6, 6);
    Shuffle(mesh, 3, 1);
    mesh.MarkNotOptimized();
    // The break is asked for right after the first value shown. The error then has severity 0,
    // unlike the severity 3 of a real failure, and the mesh must stay marked as not optimized.
    gBreakAfterValues = 1;
    AMeshNumbering numbering;
    const auto error = testsupport::RaisedBy([&] { mesh.OptimizeBandwidth(numbering, false); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->severity, 0);
    EXPECT_EQ(error->code, -998);
    ASSERT_EQ(gProgress.size(), 1u);
    EXPECT_TRUE(gProgress[0].closed);
    EXPECT_FALSE(mesh.IsOptimized());
}

TEST_F(AMeshTest, NoStartBelowTwiceTheBandwidthKeepsTheCurrentNumbers) {
    // A strip of quadrilaterals numbered across: every breadth-first row
    // spreads over at least twice the current bandwidth.
    Mesh mesh;
    testmesh::BuildQuadGrid(mesh, 1, 12);
    mesh.Renumber(1, 3);
    // Each row of the strip has two nodes. Numbered across, neighbours along the strip differ by
    // 2, so the bandwidth is 2 and the limit is 4.
    std::int32_t best = 2 * mesh.Bandwidth(false);
    for (std::int32_t start = 0; start < mesh.NodeCount(); ++start) {
        best = std::min(best, NumberPlainly(mesh, start, false).bandwidth);
    }
    // Checks the premise of the test: if some start did beat the limit, the comparison with the
    // unchanged numbers below would mean nothing.
    ASSERT_EQ(best, 2 * mesh.Bandwidth(false)) << "no start may improve here";
    AMeshNumbering numbering;
    mesh.OptimizeBandwidth(numbering, false);
    std::vector<std::int32_t> expected(static_cast<std::size_t>(mesh.NodeCount()));
    std::iota(expected.begin(), expected.end(), 3);
    EXPECT_EQ(std::vector<std::int32_t>(numbering.begin(), numbering.end()), expected);
    // at() throws if no display was opened, where [] would read past the end of an empty vector.
    EXPECT_TRUE(gProgress.at(0).closed);
}

}  // namespace
