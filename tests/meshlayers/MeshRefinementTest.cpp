// Refining the selected triangles of a mesh layer: the four-way splits and
// the bisections around them, the numbers of what is made, undo and redo,
// who owns what an undone command made, and the conformity of the result
// on random Delaunay meshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "document/commands/AClearCommand.h"
#include "geometry/DelaunayTriangulation.h"
#include "meshlayers/ADoRenumberCommand.h"
#include "meshlayers/ADoRefineCommand.h"
#include "meshlayers/ARefinementRecord.h"
#include "meshlayers/ARefineTool.h"
#include "meshlayers/Commands.h"
#include "kit/testing/testing.h"
#include "tests/meshlayers/MeshLayerFixture.h"

namespace {

using meshtest::Node;
using meshtest::NodeNumbers;
using meshtest::SelectedElementNumbers;
using meshtest::SelectedNodeNumbers;
using meshtest::Tri;

using Table = std::map<std::int32_t, std::vector<std::int32_t>>;

// Every element's number with its node numbers.
Table ElementTable(AGraphicMesh& mesh) {
    Table table;
    for (AGraphicElement* handle : mesh.Elements()) table[handle->GetElement()->GetNumber()] = NodeNumbers(handle);
    return table;
}

std::map<std::int32_t, std::pair<double, double>> NodeTable(AGraphicMesh& mesh) {
    std::map<std::int32_t, std::pair<double, double>> table;
    for (AGraphicNode* node : mesh.Nodes()) table[node->GetNumber()] = {node->Position().x, node->Position().y};
    return table;
}

double TotalArea(AGraphicMesh& mesh) {
    double area = 0.0;
    for (std::int32_t i = 0; i < mesh.ElementCount(); ++i) area += mesh.GetElement(i)->Area();
    return area;
}

// Every node of the mesh holds exactly the handles of the elements that
// name it as a corner, each once: the lists kept by the nodes against a
// count made afresh from the elements.
void ExpectNodeListsMatchARecount(AGraphicMesh& mesh) {
    std::map<const AGraphicNode*, std::vector<const AGraphicElement*>> recount;
    for (AGraphicNode* node : mesh.Nodes()) recount[node];
    for (AGraphicElement* handle : mesh.Elements()) {
        for (std::int16_t k = 0; k < handle->GetElement()->NodeCount(); ++k) {
            recount[handle->GetGraphicNode(k)].push_back(handle);
        }
    }
    ASSERT_EQ(recount.size(), static_cast<std::size_t>(mesh.NodeCount()));
    for (auto& [node, expected] : recount) {
        std::vector<const AGraphicElement*> kept;
        for (std::int32_t i = 0; i < node->ElementCount(); ++i) {
            kept.push_back(node->GetElementHandle(i));
            ASSERT_EQ(node->GetElement(i), node->GetElementHandle(i)->GetElement());
        }
        std::sort(kept.begin(), kept.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(kept, expected) << "node " << node->GetNumber();
    }
}

class MeshRefinementTest : public meshtest::MeshLayerTest {
protected:
    // A triangle (A, B, C) = 1 with a neighbour across each edge: (A, D, B)
    // = 2, (B, E, C) = 3, (C, F, A) = 4; nodes A to F numbered 1 to 6.
    void Star() {
        AGraphicNode* a = Node(0, 0, 1);
        AGraphicNode* b = Node(4, 0, 2);
        AGraphicNode* c = Node(2, 3, 3);
        AGraphicNode* d = Node(2, -2, 4);
        AGraphicNode* e = Node(5, 3, 5);
        AGraphicNode* f = Node(-1, 3, 6);
        mesh->AddElement(Tri(a, b, c, 1));
        mesh->AddElement(Tri(a, d, b, 2));
        mesh->AddElement(Tri(b, e, c, 3));
        mesh->AddElement(Tri(c, f, a, 4));
    }
    AGraphicElement* Element(std::int32_t number) { return mesh->FindElement(number); }
    ADoRefineCommand* Refine() {
        auto* command = new ADoRefineCommand(ADoRefineCommand::kNumber, layer, mesh);
        EXPECT_FALSE(Run(command).has_value());
        return command;
    }
};

TEST_F(MeshRefinementTest, OneInteriorTriangleSplitsInFourAndBisectsEachNeighbour) {
    Star();
    Element(1)->Select(layer);
    Refine();
    // Midpoints AB = 7, CA = 8, BC = 9 in the order the new triangles first
    // use them; new triangles 5 to 7 are the corners of 1, then 8, 9 and 10
    // the halves of 2, 3 and 4.
    const Table expected = {{1, {7, 9, 8}},  {2, {7, 4, 2}},  {3, {9, 5, 3}}, {4, {8, 6, 1}},
                            {5, {1, 7, 8}},  {6, {2, 9, 7}},  {7, {3, 8, 9}}, {8, {1, 4, 7}},
                            {9, {2, 5, 9}}, {10, {3, 6, 8}}};
    EXPECT_EQ(ElementTable(*mesh), expected);
    const auto nodes = NodeTable(*mesh);
    ASSERT_EQ(nodes.size(), 9u);
    EXPECT_EQ(nodes.at(7), std::make_pair(2.0, 0.0));
    EXPECT_EQ(nodes.at(8), std::make_pair(1.0, 1.5));
    EXPECT_EQ(nodes.at(9), std::make_pair(3.0, 1.5));
    // The whole refined region ends selected, nodes with it.
    EXPECT_EQ(SelectedElementNumbers(*mesh), (std::set<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(SelectedNodeNumbers(*mesh).size(), 9u);
    EXPECT_EQ(UndoName(), "Refine");
    for (AGraphicElement* handle : mesh->Elements()) {
        EXPECT_GT(handle->GetElement()->Area(), 0.0);
        EXPECT_EQ(handle->TestUserFlag(AGraphicElement::kHalfMark), 0);
        EXPECT_EQ(handle->TestUserFlag(AGraphicElement::kFullMark), 0);
    }
}

TEST_F(MeshRefinementTest, UndoRestoresElementsNodesNumbersAndSelectionAndRedoGivesTheSameNumbers) {
    Star();
    Element(1)->Select(layer);
    mesh->FindNode(5)->Select(layer);
    const Table before = ElementTable(*mesh);
    const auto nodesBefore = NodeTable(*mesh);
    const auto selectedBefore = SelectedNodeNumbers(*mesh);
    Refine();
    const Table refined = ElementTable(*mesh);
    const auto nodesRefined = NodeTable(*mesh);

    UndoOrRedo();
    EXPECT_EQ(ElementTable(*mesh), before);
    EXPECT_EQ(NodeTable(*mesh), nodesBefore);
    EXPECT_EQ(SelectedElementNumbers(*mesh), (std::set<std::int32_t>{1}));
    EXPECT_EQ(SelectedNodeNumbers(*mesh), selectedBefore);
    // Every node holds exactly the elements that use it again.
    for (AGraphicNode* node : mesh->Nodes()) {
        for (std::int32_t i = 0; i < node->ElementCount(); ++i) {
            EXPECT_TRUE(node->GetElement(i)->HasNode(node));
            EXPECT_TRUE(mesh->HoldsElement(node->GetElementHandle(i)));
        }
    }

    UndoOrRedo();
    EXPECT_EQ(ElementTable(*mesh), refined);
    EXPECT_EQ(NodeTable(*mesh), nodesRefined);
    EXPECT_EQ(SelectedElementNumbers(*mesh).size(), 10u);
    UndoOrRedo();
    EXPECT_EQ(ElementTable(*mesh), before);
}

// A fan of seventy triangles around one node, refined twice (the second
// time away from the centre, whose triangles are then bisected), renumbered
// and cleared a few elements at a time, with steps undone and redone: the
// centre's list grows and shrinks through every size its storage takes,
// and every node's list stays what the elements say.
TEST_F(MeshRefinementTest, NodeListsStayRightThroughEditsUndoAndRedo) {
    constexpr int kFan = 70;
    AGraphicNode* centre = Node(0, 0);
    std::vector<AGraphicNode*> rim;
    for (int k = 0; k < kFan; ++k) {
        const double angle = 2 * std::acos(-1.0) * k / kFan;
        rim.push_back(Node(10 * std::cos(angle), 10 * std::sin(angle)));
    }
    for (int k = 0; k < kFan; ++k) {
        mesh->AddElement(Tri(centre, rim[static_cast<std::size_t>(k)], rim[static_cast<std::size_t>((k + 1) % kFan)]));
    }
    ExpectNodeListsMatchARecount(*mesh);
    EXPECT_EQ(centre->ElementCount(), kFan);
    const auto deselectAll = [this] {
        for (AGraphicElement* handle : mesh->Elements()) handle->DeselectOnly(layer);
        for (AGraphicNode* node : mesh->Nodes()) node->DeselectOnly(layer);
    };

    for (AGraphicElement* handle : mesh->Elements()) handle->SelectOnly(layer);
    Refine();
    deselectAll();
    ExpectNodeListsMatchARecount(*mesh);
    const std::int32_t once = centre->ElementCount();
    for (AGraphicElement* handle : mesh->Elements()) {
        if (!handle->GetElement()->HasNode(centre)) handle->SelectOnly(layer);
    }
    Refine();
    deselectAll();
    ExpectNodeListsMatchARecount(*mesh);
    const std::int32_t twice = centre->ElementCount();
    EXPECT_GT(twice, once);

    UndoOrRedo();
    ExpectNodeListsMatchARecount(*mesh);
    EXPECT_EQ(centre->ElementCount(), once);
    UndoOrRedo();
    ExpectNodeListsMatchARecount(*mesh);
    EXPECT_EQ(centre->ElementCount(), twice);

    kit::testing::PlayScriptText("click dRenumberDBox/Ok*TButton\n", "renumber.script");
    EXPECT_FALSE(Run(new ADoRenumberCommand(ADoRenumberCommand::kNumber, layer->GetNextHandler(), mesh)).has_value());
    kit::testing::StopScript();
    ExpectNodeListsMatchARecount(*mesh);

    // Clearing the centre's elements a few at a time takes its list down
    // through every smaller size; undoing the last clear brings its
    // elements back.
    std::vector<std::unique_ptr<AClearCommand>> clears;
    while (centre->InMesh() && centre->ElementCount() > 0 && clears.size() < 100) {
        const std::int32_t take = std::min<std::int32_t>(centre->ElementCount(), 5);
        std::vector<AGraphicElement*> chosen;
        for (std::int32_t i = 0; i < take; ++i) chosen.push_back(centre->GetElementHandle(i));
        deselectAll();
        for (AGraphicElement* handle : chosen) handle->SelectOnly(layer);
        const std::int32_t before = centre->ElementCount();
        clears.push_back(std::make_unique<AClearCommand>(layer));
        clears.back()->DoIt();
        ExpectNodeListsMatchARecount(*mesh);
        if (centre->InMesh()) {
            EXPECT_EQ(centre->ElementCount(), before - take);
        }
    }
    EXPECT_FALSE(centre->InMesh());
    clears.back()->UndoIt();
    ExpectNodeListsMatchARecount(*mesh);
    EXPECT_TRUE(centre->InMesh());
    clears.back()->RedoIt();
    ExpectNodeListsMatchARecount(*mesh);
}

TEST_F(MeshRefinementTest, NeighboursOfTheSelectionAreSplitAsTheSelectionRequires) {
    const struct {
        const char* name;
        int strip;
        std::vector<int> selected;
        int elements;  // after
        int nodes;     // after
    } cases[] = {
        // The shared edge of two selected triangles has one midpoint: 5
        // edges, and the neighbour of the second is bisected.
        {"TwoSharingAnEdge", 3, {0, 1}, 2 * 4 + 2, 5 + 5},
        // The middle one touches two selected triangles: it is split in
        // four too, and the one after the last is bisected.
        {"TouchingTwoSelected", 5, {0, 2}, 3 * 4 + 2 + 1, 7 + 7},
        // Alone at the end of the strip: its two outer edges are boundary
        // edges and still get midpoints.
        {"OnTheBoundary", 2, {0}, 4 + 2, 4 + 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mesh->RemoveAll();
        const auto strip = meshtest::Strip(*mesh, c.strip);
        const std::int32_t nodesBefore = mesh->NodeCount();
        for (int k : c.selected) strip[static_cast<std::size_t>(k)]->Select(layer);
        const double area = TotalArea(*mesh);
        Refine();
        EXPECT_EQ(mesh->ElementCount(), c.elements);
        EXPECT_EQ(mesh->NodeCount(), c.nodes) << nodesBefore;
        EXPECT_NEAR(TotalArea(*mesh), area, 1e-12 * area);
        // No two nodes at one place: shared edges share their midpoint.
        std::set<std::pair<double, double>> places;
        for (AGraphicNode* node : mesh->Nodes()) places.insert({node->Position().x, node->Position().y});
        EXPECT_EQ(places.size(), static_cast<std::size_t>(mesh->NodeCount()));
    }
}

TEST_F(MeshRefinementTest, ABoundaryEdgeGetsAMidpointOnTheBoundaryWithNoNeighbourInvolved) {
    Star();
    Element(2)->Select(layer);  // (A, D, B): AD and DB lie on the boundary
    Refine();
    EXPECT_EQ(mesh->ElementCount(), 4 + 3 + 1);
    EXPECT_EQ(mesh->NodeCount(), 6 + 3);
    AGraphicNode* onAD = nullptr;
    for (AGraphicNode* node : mesh->Nodes()) {
        if (node->Position() == ARealPoint(1, -1)) onAD = node;
    }
    ASSERT_NE(onAD, nullptr);
    // Two corner triangles and the middle one; nothing beyond the edge.
    EXPECT_EQ(onAD->ElementCount(), 3);
    EXPECT_TRUE(onAD->IsOnBoundary());
    // The untouched neighbours keep their nodes.
    EXPECT_EQ(NodeNumbers(Element(3)), (std::vector<std::int32_t>{2, 5, 3}));
    EXPECT_EQ(NodeNumbers(Element(4)), (std::vector<std::int32_t>{3, 6, 1}));
}

TEST_F(MeshRefinementTest, WithoutSelectedElementsOnlyTheSelectionChanges) {
    Star();
    mesh->FindNode(1)->Select(layer);
    const Table before = ElementTable(*mesh);
    Refine();
    EXPECT_EQ(ElementTable(*mesh), before);
    EXPECT_EQ(mesh->NodeCount(), 6);
    EXPECT_TRUE(SelectedNodeNumbers(*mesh).empty());
}

TEST_F(MeshRefinementTest, QuadrilateralsTakeNoPart) {
    AGraphicNode* n[6] = {Node(0, 0, 1), Node(1, 0, 2), Node(2, 0, 3), Node(0, 1, 4), Node(1, 1, 5), Node(2, 1, 6)};
    mesh->AddElement(new AGraphicQuadElement(n[0], n[1], n[4], n[3]));
    mesh->AddElement(new AGraphicQuadElement(n[1], n[2], n[5], n[4]));
    mesh->SelectAll(layer);
    const Table before = ElementTable(*mesh);
    const auto nodes = NodeTable(*mesh);
    Refine();
    EXPECT_EQ(ElementTable(*mesh), before);
    EXPECT_EQ(NodeTable(*mesh), nodes);
}

TEST_F(MeshRefinementTest, AnUndoneCommandFreesWhatItMadeOnceAndADoneOneNothing) {
    // Under ASan: a leak or a double delete fails the run.
    Star();
    Element(1)->Select(layer);
    auto undone = std::unique_ptr<ADoRefineCommand>(new ADoRefineCommand(0, layer, mesh));
    undone->DoIt();
    EXPECT_EQ(undone->NewElements().size(), 6u);
    undone->UndoIt();
    EXPECT_TRUE(undone->IsUndone());
    EXPECT_EQ(mesh->ElementCount(), 4);
    undone.reset();
    EXPECT_EQ(mesh->NodeCount(), 6);

    Element(1)->Select(layer);
    auto done = std::unique_ptr<ADoRefineCommand>(new ADoRefineCommand(0, layer, mesh));
    done->DoIt();
    done->UndoIt();
    done->RedoIt();
    done.reset();
    EXPECT_EQ(mesh->ElementCount(), 10);
    for (AGraphicElement* handle : mesh->Elements()) EXPECT_GT(handle->GetElement()->Area(), 0.0);
}

TEST_F(MeshRefinementTest, TheMenuAndTheButtonRefineTheSelection) {
    Star();
    EXPECT_NE(AMeshLayer::GetCommandMaker(cmd::kRefineMesh), nullptr);
    ARefineTool tool(nullptr, nullptr);
    tool.BindLayer(layer);
    EXPECT_EQ(tool.IsUsable(), 0);
    Element(1)->Select(layer);
    EXPECT_EQ(tool.IsUsable(), 1);
    tool.Run();
    layer->DoMenuCommand(cmd::kRefineMesh);
    std::vector<std::int32_t> numbers;
    while (AEvent* event = application->NextEvent()) {
        if (auto* command = dynamic_cast<ADoRefineCommand*>(event)) numbers.push_back(command->GetCommandNumber());
        application->ProcessEvent(event);
    }
    EXPECT_EQ(numbers, (std::vector<std::int32_t>{0, 610}));
    // The second refined the region the first left selected.
    EXPECT_EQ(mesh->ElementCount(), 10 + 3 * 10);
}

// --- Property: random Delaunay meshes with random selections ---

// The Delaunay triangles of n random points in the unit square, as mesh
// triangles numbered from 1.
void RandomDelaunay(AGraphicMesh& mesh, std::mt19937& random, int n) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> x(static_cast<std::size_t>(n));
    std::vector<double> y(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        x[static_cast<std::size_t>(i)] = unit(random);
        y[static_cast<std::size_t>(i)] = unit(random);
    }
    std::vector<std::int32_t> iadj(static_cast<std::size_t>(6 * n));
    std::vector<std::int32_t> iend(static_cast<std::size_t>(n));
    std::int32_t ier = 0;
    const std::int32_t count = n;
    TriangulateDelaunay(count, x.data(), y.data(), iadj.data(), iend.data(), ier);
    ASSERT_EQ(ier, kDelaunayDone);
    std::vector<AGraphicNode*> nodes;
    for (int i = 0; i < n; ++i) nodes.push_back(Node(x[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(i)], i + 1));
    std::int32_t number = 0;
    for (std::int32_t k = 1; k <= n; ++k) {
        const std::int32_t first = k == 1 ? 1 : iend[static_cast<std::size_t>(k - 2)] + 1;
        const std::int32_t last = iend[static_cast<std::size_t>(k - 1)];
        for (std::int32_t p = first; p <= last; ++p) {
            const std::int32_t a = iadj[static_cast<std::size_t>(p - 1)];
            const std::int32_t b = iadj[static_cast<std::size_t>((p == last ? first : p + 1) - 1)];
            if (a == 0 || b == 0 || a < k || b < k) continue;
            mesh.AddElement(Tri(nodes[static_cast<std::size_t>(k - 1)], nodes[static_cast<std::size_t>(a - 1)],
                                nodes[static_cast<std::size_t>(b - 1)], ++number));
        }
    }
}

// Whether p lies strictly inside the segment from a to b.
bool StrictlyInside(const ARealPoint& p, const ARealPoint& a, const ARealPoint& b) {
    const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    if (cross != 0.0) return false;
    const double dot = (p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y);
    return dot > 0.0 && dot < a.SquaredDistance(b);
}

// --- Splitting through the edge places kept by mesh slot ---

// What a marking and splitting of the mesh's selected triangles leaves in
// a record: every list the command builds the refined mesh from.
struct SplitLists {
    std::vector<std::pair<AGraphicNode*, AGraphicNode*>> edges;
    std::vector<AGraphicElement*> reshaped;
    std::vector<AGraphicNode*> oldNodes;
    std::vector<AGraphicNode*> newNodes;
    std::int32_t newElements = 0;
    std::vector<AGraphicNode*> newElementNodes;
    bool operator==(const SplitLists&) const = default;
};

// Marks from the selected triangles and splits the marked ones, with or
// without the places kept by slot.  The midpoint of the k-th edge is
// midpoints[k] either way, so that the two ways' lists compare directly.
SplitLists MarkAndSplit(AGraphicMesh& mesh, bool keepPlaces, std::vector<std::unique_ptr<AGraphicNode>>& midpoints) {
    ARefinementRecord record;
    if (keepPlaces) record.KeepEdgesOfSlots(mesh.ElementCount());
    for (AGraphicElement* handle : mesh.Elements()) {
        if (handle->IsSelected() != 0) handle->MarkForRefinement(record);
    }
    while (midpoints.size() < record.Edges().size()) midpoints.push_back(std::make_unique<AGraphicNode>());
    for (std::size_t k = 0; k < record.Edges().size(); ++k) record.SetMidpointAt(k, midpoints[k].get());
    for (AGraphicElement* handle : mesh.Elements()) {
        if (handle->TestUserFlag(AGraphicElement::kHalfMark) != 0) handle->SplitForRefinement(record);
    }
    mesh.ClearRefineMarks();
    const auto plain = [](const auto& list) { return std::vector(list.begin(), list.end()); };
    return {plain(record.Edges()), plain(record.reshaped), plain(record.oldNodes), plain(record.newNodes),
            record.newElements,    plain(record.newElementNodes)};
}

// The marking walk as plainly stated: from each selected triangle in mesh
// order a work list; a triangle reached that is neither selected nor marked
// is half marked, else fully marked, records its edges (2, 1, 0) once in a
// map, and pushes its triangle neighbours (2, 1, 0).  The edges in order of
// recording and the marked elements in mesh order.
std::pair<std::vector<std::pair<AGraphicNode*, AGraphicNode*>>, std::vector<AGraphicElement*>> PlainMarking(
    AGraphicMesh& mesh) {
    std::set<AGraphicElement*> half;
    std::set<AGraphicElement*> full;
    std::set<std::pair<AGraphicNode*, AGraphicNode*>> seen;
    std::vector<std::pair<AGraphicNode*, AGraphicNode*>> edges;
    for (AGraphicElement* start : mesh.Elements()) {
        if (start->IsSelected() == 0 || dynamic_cast<AGraphicTriElement*>(start) == nullptr) continue;
        std::vector<AGraphicElement*> work{start};
        while (!work.empty()) {
            AGraphicElement* t = work.back();
            work.pop_back();
            if (full.count(t) != 0) continue;
            if (t->IsSelected() == 0 && half.insert(t).second) continue;
            half.insert(t);
            full.insert(t);
            for (int i = 2; i >= 0; --i) {
                AGraphicNode* a = t->GetGraphicNode(static_cast<std::int16_t>(i));
                AGraphicNode* b = t->GetGraphicNode(static_cast<std::int16_t>((i + 1) % 3));
                const auto key = std::less<>()(a, b) ? std::make_pair(a, b) : std::make_pair(b, a);
                if (seen.insert(key).second) edges.push_back(key);
            }
            for (int i = 2; i >= 0; --i) {
                AGraphicElement* neighbour = t->GetNeighbourHandle(static_cast<std::int16_t>(i));
                if (dynamic_cast<AGraphicTriElement*>(neighbour) != nullptr) work.push_back(neighbour);
            }
        }
    }
    std::vector<AGraphicElement*> marked;
    for (AGraphicElement* handle : mesh.Elements()) {
        if (half.count(handle) != 0) marked.push_back(handle);
    }
    return {edges, marked};
}

TEST_F(MeshRefinementTest, SplittingThroughKeptEdgePlacesEqualsLookingEveryEdgeUp) {
    struct Case {
        const char* name;
        int points;      // of a random Delaunay mesh; 0: the special mesh
        double chosen;   // share of the triangles selected
        int special;     // 1: three triangles on one edge; 2: quadrilaterals among them;
                         // 3: a triangle with a corner twice among them
        std::int32_t only = 0;  // the one element selected, by number (0: by chance)
    };
    const Case cases[] = {
        {"EveryTriangle", 300, 1.0, 0}, {"ManyTriangles", 250, 0.4, 0}, {"FewTriangles", 200, 0.05, 0},
        {"ThreeOnOneEdge", 0, 1.0, 1},  {"QuadsAround", 0, 1.0, 2},
        {"OneOfThreeOnOneEdge", 0, 0.0, 1, 2}, {"FoldedCorner", 0, 1.0, 3},
    };
    std::mt19937 random(20261215);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mesh->RemoveAll();
        if (c.special == 0) {
            RandomDelaunay(*mesh, random, c.points);
        } else {
            // An edge from a to b with three triangles on it (one of them
            // folded over another), and beside them a quadrilateral or a
            // fourth triangle across the far edge of the first.
            AGraphicNode* a = Node(0, 0, 1);
            AGraphicNode* b = Node(2, 0, 2);
            AGraphicNode* c1 = Node(1, 1, 3);
            AGraphicNode* c2 = Node(1, -1, 4);
            AGraphicNode* c3 = Node(1, 2, 5);
            AGraphicNode* d = Node(3, 1, 6);
            AGraphicNode* e = Node(3, 2, 7);
            mesh->AddElement(Tri(a, b, c1, 1));
            mesh->AddElement(Tri(b, a, c2, 2));
            mesh->AddElement(Tri(a, b, c3, 3));
            if (c.special == 1) {
                mesh->AddElement(Tri(b, d, c1, 4));
            } else if (c.special == 3) {
                mesh->AddElement(Tri(b, c1, c1, 4));
            } else {
                mesh->AddElement(new AGraphicQuadElement(b, d, e, c1));
            }
        }
        std::bernoulli_distribution pick(c.chosen);
        for (AGraphicElement* handle : mesh->Elements()) {
            if (c.only != 0 ? handle->GetElement()->GetNumber() == c.only : pick(random)) handle->SelectOnly(layer);
        }
        std::vector<std::unique_ptr<AGraphicNode>> midpoints;
        const auto marking = PlainMarking(*mesh);
        const SplitLists plain = MarkAndSplit(*mesh, false, midpoints);
        const SplitLists kept = MarkAndSplit(*mesh, true, midpoints);
        EXPECT_FALSE(plain.reshaped.empty());
        EXPECT_EQ(plain.edges, marking.first);
        EXPECT_EQ(plain.reshaped, marking.second);
        EXPECT_TRUE(kept == plain);
        EXPECT_EQ(kept.newElementNodes, plain.newElementNodes);
        EXPECT_EQ(kept.newNodes, plain.newNodes);
    }
}

TEST_F(MeshRefinementTest, ElementsAddedTogetherAreNumberedAndOrderedAsAddedOneByOne) {
    // Four new triangles over two old nodes and four new ones, after two
    // old triangles, the first of them listed again; numbers -1 are
    // unnumbered.  Numbers below, equal to and above the last ones.
    struct Case {
        const char* name;
        std::vector<std::int32_t> elements;
        std::vector<std::int32_t> nodes;
    };
    const Case cases[] = {
        {"Unnumbered", {-1, -1, -1, -1}, {-1, -1, -1, -1}},
        {"AboveTheLast", {10, -1, 7, -1}, {-1, 20, -1, 9}},
        {"EqualToOld", {2, -1, 1, -1}, {3, -1, 1, -1}},
        {"FallingNumbers", {9, 8, 7, -1}, {12, 11, -1, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto build = [&c](AGraphicMesh& target, bool together) {
            AGraphicNode* a = Node(0, 0, 1);
            AGraphicNode* b = Node(2, 0, 2);
            AGraphicNode* old = Node(1, -1, 3);
            target.AddElement(Tri(a, old, b, 1));
            target.AddElement(Tri(a, b, Node(1, 3, 4), 2));
            std::vector<AGraphicNode*> fresh;
            for (std::size_t k = 0; k < 4; ++k) fresh.push_back(Node(3.0 + static_cast<double>(k), 1, c.nodes[k]));
            std::vector<AGraphicElement*> added{target.GetElementHandle(0)};
            added.push_back(Tri(a, b, fresh[0], c.elements[0]));
            added.push_back(Tri(b, fresh[1], fresh[0], c.elements[1]));
            added.push_back(Tri(fresh[2], fresh[1], fresh[3], c.elements[2]));
            added.push_back(Tri(fresh[3], a, fresh[2], c.elements[3]));
            if (together) {
                target.AddElements(added);
            } else {
                for (AGraphicElement* handle : added) target.AddElement(handle);
            }
        };
        AGraphicMesh together;
        AGraphicMesh oneByOne;
        build(together, true);
        build(oneByOne, false);
        const auto listing = [](AGraphicMesh& m) {
            std::vector<std::vector<std::int32_t>> rows;
            for (AGraphicElement* handle : m.Elements()) {
                rows.push_back(NodeNumbers(handle));
                rows.back().push_back(handle->GetElement()->GetNumber());
            }
            for (AGraphicNode* node : m.Nodes()) {
                rows.push_back({node->GetNumber(), static_cast<std::int32_t>(node->Position().x)});
            }
            return rows;
        };
        EXPECT_EQ(listing(together), listing(oneByOne));
        EXPECT_EQ(together.ElementCount(), 6);
        EXPECT_EQ(together.NodeCount(), 8);
        EXPECT_EQ(together.LastElementNumber(), oneByOne.LastElementNumber());
        EXPECT_EQ(together.LastNodeNumber(), oneByOne.LastNodeNumber());
    }
}

TEST_F(MeshRefinementTest, APlaceKeptForAnotherMeshsTriangleInTheSameSlotIsNotTaken) {
    // Both meshes' triangles sit in slots 0 and 1; the places marked for
    // the second mesh overwrite those of the first.
    Star();
    AGraphicMesh other;
    const auto strip = meshtest::Strip(other, 2);
    for (AGraphicElement* handle : mesh->Elements()) handle->SelectOnly(layer);
    for (AGraphicTriElement* t : strip) t->SelectOnly(nullptr);
    ARefinementRecord record;
    record.KeepEdgesOfSlots(4);
    for (AGraphicElement* handle : mesh->Elements()) handle->MarkForRefinement(record);
    for (AGraphicTriElement* t : strip) t->MarkForRefinement(record);
    std::vector<std::unique_ptr<AGraphicNode>> midpoints;
    for (std::size_t k = 0; k < record.Edges().size(); ++k) {
        midpoints.push_back(std::make_unique<AGraphicNode>());
        record.SetMidpointAt(k, midpoints.back().get());
    }
    AGraphicElement* first = mesh->GetElementHandle(0);
    ASSERT_EQ(first->MeshSlot(), strip[0]->MeshSlot());
    first->SplitForRefinement(record);
    ASSERT_EQ(record.newElementNodes.size(), 9u);
    // The corner triangles hold the midpoints of this triangle's own edges.
    for (int i = 0; i < 3; ++i) {
        AGraphicNode* corner = first->GetGraphicNode(static_cast<std::int16_t>(i));
        AGraphicNode* next = first->GetGraphicNode(static_cast<std::int16_t>((i + 1) % 3));
        EXPECT_EQ(record.newElementNodes[static_cast<std::size_t>(3 * i + 1)], record.Midpoint(corner, next)) << i;
    }
    mesh->ClearRefineMarks();
    other.ClearRefineMarks();
}

// Every element's remembered neighbours and every node's remembered
// boundary flag equal those found again from the nodes' element lists.
void ExpectCachesCurrent(AGraphicMesh& mesh) {
    for (AGraphicElement* handle : mesh.Elements()) {
        AElement* element = handle->GetElement();
        for (std::int16_t i = 0; i < element->NodeCount(); ++i) {
            ASSERT_EQ(element->NeighbourAcrossEdge(i), element->AElement::NeighbourAcrossEdge(i))
                << "element " << element->GetNumber() << " edge " << i;
        }
    }
    for (AGraphicNode* node : mesh.Nodes()) {
        ASSERT_EQ(node->IsOnBoundary(), node->ANode::IsOnBoundary()) << "node " << node->GetNumber();
    }
}

TEST_F(MeshRefinementTest, NeighboursAndBoundariesRememberedBeforeRefiningAreFoundAgainAfterwards) {
    std::mt19937 random(7);
    for (const double chosen : {1.0, 0.3}) {
        SCOPED_TRACE(chosen);
        mesh->RemoveAll();
        RandomDelaunay(*mesh, random, 120);
        std::bernoulli_distribution pick(chosen);
        for (AGraphicElement* handle : mesh->Elements()) {
            if (pick(random)) handle->Select(layer);
        }
        // Remembered now, so that a node left out of the clearing shows.
        ExpectCachesCurrent(*mesh);
        Refine();
        ExpectCachesCurrent(*mesh);
        UndoOrRedo();
        ExpectCachesCurrent(*mesh);
        UndoOrRedo();
        ExpectCachesCurrent(*mesh);
    }
}

// After refining, the changed and new triangles are selected with their
// corners and nothing else; the redo selects them the plain way, element
// by element, and must leave the same selection.
TEST_F(MeshRefinementTest, TheRefinedTrianglesAndTheirCornersAloneAreSelected) {
    std::mt19937 random(11);
    for (const double chosen : {1.0, 0.3, 0.05}) {
        SCOPED_TRACE(chosen);
        mesh->RemoveAll();
        RandomDelaunay(*mesh, random, 150);
        std::bernoulli_distribution pick(chosen);
        for (AGraphicElement* handle : mesh->Elements()) {
            if (pick(random)) handle->Select(layer);
        }
        // A selected node stays selected only as a refined triangle's corner.
        mesh->GetGraphicNode(0)->Select(layer);
        ADoRefineCommand* command = Refine();
        std::set<std::int32_t> expectedElements;
        std::set<std::int32_t> expectedNodes;
        std::vector<AGraphicElement*> refined(command->ChangedElements().begin(), command->ChangedElements().end());
        refined.insert(refined.end(), command->NewElements().begin(), command->NewElements().end());
        for (AGraphicElement* handle : refined) {
            expectedElements.insert(handle->GetElement()->GetNumber());
            for (std::int16_t i = 0; i < 3; ++i) expectedNodes.insert(handle->GetGraphicNode(i)->GetNumber());
        }
        EXPECT_EQ(SelectedElementNumbers(*mesh), expectedElements);
        EXPECT_EQ(SelectedNodeNumbers(*mesh), expectedNodes);
        UndoOrRedo();
        UndoOrRedo();
        EXPECT_EQ(SelectedElementNumbers(*mesh), expectedElements);
        EXPECT_EQ(SelectedNodeNumbers(*mesh), expectedNodes);
    }
}

TEST_F(MeshRefinementTest, RandomDelaunayMeshesStayConformingWithTheirArea) {
    std::mt19937 random(20261213);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        mesh->RemoveAll();
        RandomDelaunay(*mesh, random, 40 + 15 * round);
        std::bernoulli_distribution pick(round % 3 == 0 ? 0.05 : 0.3);
        for (AGraphicElement* handle : mesh->Elements()) {
            if (pick(random)) handle->Select(layer);
        }
        const std::int32_t elementsBefore = mesh->ElementCount();
        std::set<const AGraphicNode*> oldNodes(mesh->Nodes().begin(), mesh->Nodes().end());
        const double area = TotalArea(*mesh);
        const Table before = ElementTable(*mesh);
        ADoRefineCommand* command = Refine();

        // Every changed triangle is a four-way split (three new corners) or
        // a bisection (one new corner).
        int fourWay = 0;
        int bisected = 0;
        for (AGraphicElement* handle : command->ChangedElements()) {
            int fresh = 0;
            for (std::int16_t i = 0; i < 3; ++i) fresh += oldNodes.count(handle->GetGraphicNode(i)) == 0 ? 1 : 0;
            ASSERT_TRUE(fresh == 3 || fresh == 1) << fresh;
            (fresh == 3 ? fourWay : bisected) += 1;
        }
        EXPECT_EQ(mesh->ElementCount() - elementsBefore, 3 * fourWay + bisected);
        EXPECT_NEAR(TotalArea(*mesh), area, 1e-12 * area);

        std::map<std::pair<const AGraphicNode*, const AGraphicNode*>, int> edgeUse;
        for (AGraphicElement* handle : mesh->Elements()) {
            const AElement* element = handle->GetElement();
            EXPECT_GT(element->Area(), 0.0);
            for (std::int16_t i = 0; i < 3; ++i) {
                const AGraphicNode* a = handle->GetGraphicNode(i);
                const AGraphicNode* b = handle->GetGraphicNode(static_cast<std::int16_t>((i + 1) % 3));
                ++edgeUse[std::minmax(a, b)];
            }
        }
        for (const auto& [edge, uses] : edgeUse) {
            EXPECT_TRUE(uses == 1 || uses == 2) << uses;
            for (AGraphicNode* node : mesh->Nodes()) {
                EXPECT_FALSE(StrictlyInside(node->Position(), edge.first->Position(), edge.second->Position()));
            }
        }
        UndoOrRedo();
        EXPECT_EQ(ElementTable(*mesh), before);
        EXPECT_EQ(mesh->ElementCount(), elementsBefore);
        UndoOrRedo();
        EXPECT_EQ(mesh->ElementCount() - elementsBefore, 3 * fourWay + bisected);
    }
}

}  // namespace
