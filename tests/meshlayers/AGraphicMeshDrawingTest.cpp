// How a mesh draws in its layer: fills by bucket in long paths, each shared
// edge once, nothing of an element outside the update rectangle, and a
// coloured drawing that the user cuts short; and pictures of a small mesh in
// each display setting.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "document/layers/LayerTypeRegistry.h"
#include "expression/AExpression.h"
#include "framework/base/ADataHandlerManager.h"
#include "kit/core/keys.h"
#include "kit/events/event.h"
#include "kit/testing/Capture.h"
#include "kit/testing/testing.h"
#include "meshlayers/AGraphicQuadElement.h"
#include "meshlayers/AMeshLayer.h"
#include "tests/meshlayers/MeshInLayerFixture.h"
#include "tests/support/ScopedLayerTypes.h"

namespace {

using meshtest::Node;
using meshtest::Tri;

kit::Event EventOf(int type, int keyCode, int ch, int mods) {
    kit::Event event;
    event.type = type;
    event.keyCode = keyCode;
    event.ch = ch;
    event.mods = mods;
    event.button = type == kit::kEvPress ? 1 : 0;
    return event;
}

// A mesh layer that records what its mesh draws, and that is coloured by
// its first parameter while the project lets it colour at all.
class RecordingMeshLayer : public AMeshLayer {
public:
    using AMeshLayer::AMeshLayer;

    void DrawPolygon(const std::vector<ALocalPoint>& points) override {
        polygons.push_back(points);
        if (draws) AMeshLayer::DrawPolygon(points);
    }
    void DrawLine(const ALocalPoint& from, const ALocalPoint& to) override {
        lines.emplace_back(from, to);
        if (draws) AMeshLayer::DrawLine(from, to);
    }
    // With nodesOneByOne the mesh is drawn without its nodes' circles, and
    // then every node is asked to draw itself in turn.
    void DrawContents(const ALocalRect& area) override {
        if (!nodesOneByOne) {
            AMeshLayer::DrawContents(area);
            return;
        }
        const std::int32_t circles = ShowSelectedNodes();
        SetSetting(kShowSelectedNodes, 0);
        AMeshLayer::DrawContents(area);
        SetSetting(kShowSelectedNodes, circles);
        const int plain = IsActive() == 0 ? 1 : 0;
        for (AGraphicNode* node : GetGraphicMesh().Nodes()) node->DrawIfInRect(this, plain, area, plain);
    }
    // Batches are recorded as the single lines and polygons they stand for.
    void DrawLines(const std::vector<ALocalPoint>& ends) override {
        for (std::size_t i = 0; i + 1 < ends.size(); i += 2) lines.emplace_back(ends[i], ends[i + 1]);
        if (draws) AMeshLayer::DrawLines(ends);
    }
    void DrawPolygons(const std::vector<ALocalPoint>& points, const std::vector<int>& counts) override {
        RecordParts(points, counts);
        if (draws) AMeshLayer::DrawPolygons(points, counts);
    }
    // A path of parts: each part a polygon; the calls' part counts apart.
    void DrawPolygonPath(const std::vector<ALocalPoint>& points, const std::vector<int>& counts) override {
        RecordParts(points, counts);
        paths.push_back(counts.size());
        if (draws) AMeshLayer::DrawPolygonPath(points, counts);
    }
    void RecordParts(const std::vector<ALocalPoint>& points, const std::vector<int>& counts) {
        std::size_t at = 0;
        for (const int count : counts) {
            const auto first = points.begin() + static_cast<std::ptrdiff_t>(at);
            polygons.emplace_back(first, first + count);
            at += static_cast<std::size_t>(count);
        }
    }
    void DrawMarker(const ALocalPoint& point, std::int32_t size, std::int32_t filled) override {
        markers.push_back(point);
        if (draws) AMeshLayer::DrawMarker(point, size, filled);
    }
    // Labels and icons draw their frames.
    void DrawRect(const ALocalRect& rect) override {
        rects.push_back(rect);
        if (draws) AMeshLayer::DrawRect(rect);
    }
    std::int32_t IsColoredByParameter() const override {
        const std::int32_t answer =
            colours && GetLayerDocument() != nullptr && GetLayerDocument()->ColorDrawingFlag() != 0 ? 1 : 0;
        auto* self = const_cast<RecordingMeshLayer*>(this);
        self->answers.push_back(answer);
        if (self->answers.size() == postAt) kit::PostEvent(interruption);
        return answer;
    }

    // Whether a drawn line joins the two points, either way.
    int LinesBetween(ALocalPoint a, ALocalPoint b) const {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
            return (line.first == a && line.second == b) || (line.first == b && line.second == a);
        }));
    }
    bool AnyPolygonHolds(ALocalPoint p) const {
        return std::any_of(polygons.begin(), polygons.end(), [&](const std::vector<ALocalPoint>& polygon) {
            return std::find(polygon.begin(), polygon.end(), p) != polygon.end();
        });
    }
    void Forget() {
        polygons.clear();
        paths.clear();
        lines.clear();
        markers.clear();
        rects.clear();
        answers.clear();
    }

    std::vector<std::vector<ALocalPoint>> polygons;
    std::vector<std::size_t> paths;
    std::vector<std::pair<ALocalPoint, ALocalPoint>> lines;
    std::vector<ALocalPoint> markers;
    std::vector<ALocalRect> rects;
    std::vector<std::int32_t> answers;
    bool draws = true;
    bool nodesOneByOne = false;
    bool colours = false;
    std::size_t postAt = 0;
    kit::Event interruption;
};

ALayer* MakeRecording(ACommandHandler* handler, ALayer* parent, const std::string& type, ALayerManager* manager) {
    return new RecordingMeshLayer(handler, parent, {}, type, manager);
}

class MeshDrawingTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        NewProjectTest::SetUp();
        RunStartupFunctions();
        static ALayerTypeInfo recording{.factory = &MakeRecording, .displayName = "Recording Mesh"};
        RegisterLayerType("RecordingMesh", &recording);
        document->Rename("untitled");
        static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));
        layer = dynamic_cast<RecordingMeshLayer*>(document->GetLayerManager()->AddLayer("Mesh", "RecordingMesh", nullptr));
        ASSERT_NE(layer, nullptr);
        mesh = &layer->GetGraphicMesh();
    }
    ALocalPoint Pixel(double x, double y) {
        ALocalPoint p;
        layer->RealToScreen(ARealPoint(x, y), p);
        return p;
    }
    static constexpr ALocalRect kEverything{-100000, -100000, 200000, 200000};
    // Colours the layer by X() over 0 to 14.
    void ColourByX() {
        ADataHandler* real = ADataHandlerManager::FindByName("Real");
        auto* expression = new AExpression();
        expression->SetText("X()");
        layer->AddParameter(ALayer::kLayerParameters, "P", "", real, expression);
        layer->BindParameterList();
        layer->InitColoringParameter(ALayer::kFirstParameter);
        layer->SetColorRange(0.0, 14.0);
        layer->colours = true;
    }

    ScopedLayerTypes types;
    RecordingMeshLayer* layer = nullptr;
    AGraphicMesh* mesh = nullptr;
};

TEST_F(MeshDrawingTest, EachSharedEdgeIsDrawnOnce) {
    const std::vector<AGraphicNode*> nodes = meshtest::Lattice(*mesh, 3, 2, 2, 2, 3);
    mesh->DrawMesh(*layer, 0, kEverything);
    // 12 nodes and 12 triangles: 12 + 12 - 1 edges.
    EXPECT_EQ(layer->lines.size(), 23u);
    std::set<std::pair<std::int32_t, std::int32_t>> edges;
    for (std::int32_t i = 0; i < mesh->ElementCount(); ++i) {
        AGraphicElement* handle = mesh->GetElementHandle(i);
        for (std::int16_t k = 0; k < 3; ++k) {
            const ALocalPoint a = handle->GetGraphicNode(k)->GetScreenPoint(layer);
            const ALocalPoint b = handle->GetGraphicNode(static_cast<std::int16_t>((k + 1) % 3))->GetScreenPoint(layer);
            EXPECT_EQ(layer->LinesBetween(a, b), 1);
        }
    }
    // The pass leaves no mark behind.
    for (std::int32_t i = 0; i < mesh->ElementCount(); ++i) EXPECT_EQ(mesh->GetElementHandle(i)->TestUserFlag(1), 0);
}

TEST_F(MeshDrawingTest, AnElementOutsideTheAreaIsNotDrawnAndItsNeighbourDrawsTheSharedEdge) {
    // A wide flat triangle and, across its right edge, a tall one with the
    // lower number that lies wholly right of the area.
    AGraphicNode* a = Node(1, 2);
    AGraphicNode* b = Node(12, 2);
    AGraphicNode* c = Node(7, 3);
    AGraphicNode* top = Node(12, 9);
    mesh->AddElement(Tri(b, top, c, 1));
    mesh->AddElement(Tri(a, b, c, 2));
    const ALocalPoint left = Pixel(1, 2);
    const ALocalPoint right = Pixel(4, 3);
    const ALocalRect area{left.x - 5, std::min(left.y, right.y) - 5, right.x - left.x + 10, std::abs(right.y - left.y) + 10};
    mesh->DrawMesh(*layer, 0, area);
    EXPECT_FALSE(layer->AnyPolygonHolds(top->GetScreenPoint(layer)));
    EXPECT_TRUE(layer->AnyPolygonHolds(a->GetScreenPoint(layer)));
    EXPECT_EQ(layer->LinesBetween(b->GetScreenPoint(layer), top->GetScreenPoint(layer)), 0);
    EXPECT_EQ(layer->LinesBetween(top->GetScreenPoint(layer), c->GetScreenPoint(layer)), 0);
    EXPECT_EQ(layer->LinesBetween(b->GetScreenPoint(layer), c->GetScreenPoint(layer)), 1);
    EXPECT_EQ(layer->lines.size(), 3u);
}

TEST_F(MeshDrawingTest, OutlinesFollowOpacityAndTheOutlineSetting) {
    meshtest::Lattice(*mesh, 3, 1, 2, 2, 3);
    const struct {
        std::int32_t opaque, outlines;
        bool edges;
    } cases[] = {{1, 1, true}, {1, 0, false}, {0, 1, true}, {0, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.opaque << c.outlines);
        layer->SetSetting(AMeshLayer::kOpaqueElements, c.opaque);
        layer->SetSetting(AMeshLayer::kShowElementOutlines, c.outlines);
        layer->Forget();
        mesh->DrawMesh(*layer, 0, kEverything);
        EXPECT_EQ(!layer->lines.empty(), c.edges);
        // Six triangles of one bucket: one path of six parts.
        EXPECT_EQ(layer->paths, (std::vector<std::size_t>{6}));
        EXPECT_EQ(layer->polygons.size(), 6u);
    }
}

TEST_F(MeshDrawingTest, ABucketIsDrawnOnceItsPathPassesAThousandPoints) {
    layer->draws = false;
    // 350 apart triangles of one bucket: 1 050 points in all.
    std::vector<std::vector<ALocalPoint>> corners;
    for (int k = 0; k < 350; ++k) {
        const double x = 1 + (k % 25) * 0.4;
        const double y = 1 + (k / 25) * 0.6;
        AGraphicElement* handle = Tri(Node(x, y), Node(x + 0.3, y), Node(x, y + 0.3));
        mesh->AddElement(handle);
        corners.emplace_back();
        for (std::int16_t i = 0; i < 3; ++i) corners.back().push_back(handle->GetGraphicNode(i)->GetScreenPoint(layer));
    }
    mesh->DrawMesh(*layer, 0, kEverything);
    // The first path is drawn once its 334th triangle takes it past a
    // thousand points; each triangle is a part of its own, its three
    // corners and no more (no leg joins it to another).
    EXPECT_EQ(layer->paths, (std::vector<std::size_t>{334, 16}));
    EXPECT_EQ(layer->polygons, corners);
}

// A pass over a part of the map after a whole pass (which keeps the screen
// boxes of the elements and nodes, so that the next pass need not reach
// every one) draws what a pass that asks every element and node draws
// there, whatever changed in between, and leaves no mark behind.
TEST_F(MeshDrawingTest, APartDrawnAfterAWholePassIsWhatAskingEveryElementDraws) {
    layer->draws = false;
    std::vector<AGraphicNode*> nodes = meshtest::Lattice(*mesh, 10, 8, 1, 1, 1);
    for (const std::size_t i : {25u, 40u, 41u, 60u, 90u}) nodes[i]->Select(layer);
    const ALocalPoint low = Pixel(3.5, 2.5);
    const ALocalPoint high = Pixel(8.5, 6.5);
    const ALocalRect part{std::min(low.x, high.x), std::min(low.y, high.y), std::abs(high.x - low.x),
                          std::abs(high.y - low.y)};
    const struct {
        const char* name;
        std::function<void()> change;
    } steps[] = {
        {"nothing", [] {}},
        {"a node moved into the part", [&] { nodes[12]->SetPosition(ARealPoint(4.2, 3.3)); }},
        {"a node moved out of it", [&] { nodes[12]->SetPosition(ARealPoint(2.0, 2.0)); }},
        {"an element selected", [&] { mesh->GetElementHandle(70)->Select(layer); }},
        {"a node selected", [&] { nodes[50]->Select(layer); }},
        // The first row lies below the part; across its top edges are
        // elements in the part with higher numbers.
        {"marks left on elements outside",
         [&] {
             for (std::int32_t i = 0; i < 20; ++i) mesh->GetElementHandle(i)->SetUserFlag(1);
         }},
        {"an element added", [&] { mesh->AddElement(meshtest::Tri(Node(5.2, 4.2), Node(6.8, 4.4), Node(6.1, 5.9), 500)); }},
        {"an element taken out",
         [&] {
             AGraphicElement* out = mesh->GetElementHandle(90);
             mesh->RemoveElement(out);
             out->DeleteElement();
         }},
        {"the nodes numbered backwards",
         [&] {
             std::int32_t number = 1000;
             for (AGraphicNode* node : mesh->Nodes()) node->SetNumber(--number);
             mesh->SortNodesByNumber();
         }},
        {"a selected node hidden", [&] { nodes[41]->SetVisible(0); }},
        {"and shown again", [&] { nodes[41]->SetVisible(1); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        mesh->DrawMesh(*layer, 0, kEverything);
        step.change();
        layer->Forget();
        mesh->DrawMesh(*layer, 0, part);
        const auto polygons = layer->polygons;
        const auto lines = layer->lines;
        const auto markers = layer->markers;
        for (std::int32_t i = 0; i < mesh->ElementCount(); ++i) EXPECT_EQ(mesh->GetElementHandle(i)->TestUserFlag(1), 0) << i;
        // Every screen cache cleared: the pass asks every element and node.
        for (AGraphicNode* node : mesh->Nodes()) node->InvalidateGeometry();
        layer->Forget();
        mesh->DrawMesh(*layer, 0, part);
        EXPECT_FALSE(lines.empty());
        EXPECT_EQ(polygons, layer->polygons);
        EXPECT_EQ(lines, layer->lines);
        EXPECT_EQ(markers, layer->markers);
    }
}

// The edges a pass over the part must draw, found the plain way: every edge
// of an element in the part, unless the element across it (asked of the
// element itself) is drawn too (of the mesh and in the part) and has the
// lower number.
std::vector<std::tuple<int, int, int, int>> PlainEdges(AGraphicMesh& mesh, AMeshLayer& layer, const ALocalRect& part) {
    const auto inPart = [&](AGraphicElement* handle) {
        const ALocalRect box = handle->GetShapeBounds(layer);
        return box.x < part.x + part.width && part.x < box.x + box.width && box.y < part.y + part.height &&
               part.y < box.y + box.height;
    };
    std::vector<std::tuple<int, int, int, int>> edges;
    for (std::int32_t e = 0; e < mesh.ElementCount(); ++e) {
        AGraphicElement* handle = mesh.GetElementHandle(e);
        if (!inPart(handle)) continue;
        const std::int16_t n = handle->GetElement()->NodeCount();
        for (std::int16_t i = 0; i < n; ++i) {
            AGraphicElement* across = handle->GetNeighbourHandle(i);
            if (across != nullptr && across->GetElement()->GetNumber() < handle->GetElement()->GetNumber() &&
                mesh.HoldsElement(across) && inPart(across)) {
                continue;
            }
            const ALocalPoint a = handle->GetGraphicNode(i)->GetScreenPoint(&layer);
            const ALocalPoint b = handle->GetGraphicNode(static_cast<std::int16_t>((i + 1) % n))->GetScreenPoint(&layer);
            edges.emplace_back(a.x, a.y, b.x, b.y);
        }
    }
    std::sort(edges.begin(), edges.end());
    return edges;
}

TEST_F(MeshDrawingTest, EdgesAfterTheMeshesLinksChangeAreThoseOfThePlainNeighbours) {
    layer->draws = false;
    std::vector<AGraphicNode*> nodes = meshtest::Lattice(*mesh, 10, 8, 1, 1, 1);
    const ALocalPoint low = Pixel(3.5, 2.5);
    const ALocalPoint high = Pixel(8.5, 6.5);
    const ALocalRect part{std::min(low.x, high.x), std::min(low.y, high.y), std::abs(high.x - low.x),
                          std::abs(high.y - low.y)};
    // Elements by number (67 to 72 lie in the part, in the squares at
    // 4 to 7 along x, 4 to 5 along y).
    const auto element = [&](std::int32_t number) {
        for (std::int32_t i = 0; i < mesh->ElementCount(); ++i) {
            if (mesh->GetElementHandle(i)->GetElement()->GetNumber() == number) return mesh->GetElementHandle(i);
        }
        return static_cast<AGraphicElement*>(nullptr);
    };
    const struct {
        const char* name;
        std::function<void()> change;
    } steps[] = {
        {"nothing", [] {}},
        {"an element in the part taken out",
         [&] {
             AGraphicElement* out = element(68);
             mesh->RemoveElement(out);
             out->DeleteElement();
         }},
        {"the hole filled by an element with a high number",
         [&] { mesh->AddElement(meshtest::Tri(nodes[36], nodes[48], nodes[47], 900)); }},
        {"an element left in the mesh but taken off its nodes", [&] { element(70)->GetElement()->DetachFromNodes(); }},
        {"and put on them again", [&] { element(70)->GetElement()->AttachToNodes(); }},
        {"a corner of an element in the part moved to a new node",
         [&] {
             AGraphicElement* moved = element(67);
             AGraphicNode* fresh = meshtest::Node(5.4, 4.6, 700);
             AGraphicNode* old = moved->GetGraphicNode(2);
             moved->GetElement()->ReplaceNode(old, fresh);
         }},
        {"a quadrilateral added on the lattice's edge",
         [&] {
             mesh->AddElement(new AGraphicQuadElement(meshtest::Node(1, 0, 800), meshtest::Node(2, 0, 801), nodes[1],
                                                      nodes[0]));
         }},
        {"an element in the part renumbered below its neighbours",
         [&] { element(71)->GetElement()->SetNumber(0); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        mesh->DrawMesh(*layer, 0, kEverything);
        step.change();
        for (const ALocalRect& area : {part, kEverything}) {
            layer->Forget();
            mesh->DrawMesh(*layer, 0, area);
            std::vector<std::tuple<int, int, int, int>> drawn;
            for (const auto& [a, b] : layer->lines) drawn.emplace_back(a.x, a.y, b.x, b.y);
            std::sort(drawn.begin(), drawn.end());
            EXPECT_FALSE(drawn.empty());
            EXPECT_EQ(drawn, PlainEdges(*mesh, *layer, area));
        }
    }
}

// Random meshes of triangles and quadrilaterals, numbered at random, with
// edges shared by three elements, elements taken out of the mesh but left on
// their nodes and elements taken off their nodes: the edges drawn over the
// whole mesh and over a part, with the neighbours found afresh and kept from
// an earlier pass, are those of the plain neighbours.
TEST_F(MeshDrawingTest, EdgesOfRandomMeshesAreThoseOfThePlainNeighbours) {
    layer->draws = false;
    std::mt19937 random(20261215);
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE(round);
        const int columns = 4 + below(9);
        const int rows = 3 + below(8);
        const double step = 12.0 / std::max(columns, rows);
        std::vector<AGraphicNode*> nodes;
        for (int j = 0; j <= rows; ++j) {
            for (int i = 0; i <= columns; ++i) {
                const double jitter = step * 0.3;
                const double dx = i == 0 || i == columns ? 0.0 : jitter * (below(200) - 100) / 100.0;
                const double dy = j == 0 || j == rows ? 0.0 : jitter * (below(200) - 100) / 100.0;
                nodes.push_back(Node(1.0 + i * step + dx, 0.5 + j * step + dy, j * (columns + 1) + i + 1));
            }
        }
        const auto at = [&](int i, int j) { return nodes[static_cast<std::size_t>(j * (columns + 1) + i)]; };
        std::vector<std::int32_t> numbers(static_cast<std::size_t>(3 * columns * rows + 20));
        std::iota(numbers.begin(), numbers.end(), 1);
        std::shuffle(numbers.begin(), numbers.end(), random);
        std::size_t next = 0;
        std::vector<AGraphicElement*> added;
        const auto add = [&](AGraphicElement* handle, std::int32_t number = -1) {
            handle->GetElement()->SetNumber(number >= 0 ? number : numbers[next++]);
            mesh->AddElement(handle);
            added.push_back(handle);
        };
        for (int j = 0; j < rows; ++j) {
            for (int i = 0; i < columns; ++i) {
                switch (below(3)) {
                    case 0:
                        add(new AGraphicQuadElement(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)));
                        break;
                    case 1:
                        add(Tri(at(i, j), at(i + 1, j), at(i + 1, j + 1)));
                        add(Tri(at(i, j), at(i + 1, j + 1), at(i, j + 1)));
                        break;
                    default:
                        add(Tri(at(i, j), at(i + 1, j), at(i, j + 1)));
                        add(Tri(at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)));
                        break;
                }
            }
        }
        // Elements on edges that already have two, over a new node; the
        // first numbered below all others.
        std::vector<AGraphicElement*> bases;
        for (int k = 0; k < 3; ++k) {
            AGraphicElement* base = added[static_cast<std::size_t>(below(static_cast<int>(added.size())))];
            const std::int16_t n = base->GetElement()->NodeCount();
            const auto e = static_cast<std::int16_t>(below(n));
            AGraphicNode* a = base->GetGraphicNode(e);
            AGraphicNode* b = base->GetGraphicNode(static_cast<std::int16_t>((e + 1) % n));
            const ARealPoint pa = a->Position();
            const ARealPoint pb = b->Position();
            add(Tri(b, a, Node((pa.x + pb.x) / 2 + 0.1, (pa.y + pb.y) / 2 + 0.1)), k == 0 ? 0 : -1);
            bases.push_back(base);
        }
        // One element out of the mesh but on its nodes (if it can, the first
        // of three on an edge, which comes before the third in its nodes'
        // lists), one in the mesh but off its nodes.
        // (whose corners all stay in the mesh with other elements).
        const auto shared = [](AGraphicElement* handle) {
            for (std::int16_t i = 0; i < handle->GetElement()->NodeCount(); ++i) {
                if (handle->GetGraphicNode(i)->ElementCount() < 2) return false;
            }
            return true;
        };
        AGraphicElement* out = shared(bases.front()) ? bases.front() : nullptr;
        while (out == nullptr || !shared(out)) out = added[static_cast<std::size_t>(below(static_cast<int>(added.size())))];
        mesh->RemoveElement(out);
        AGraphicElement* off = nullptr;
        while (off == nullptr || off == out) off = added[static_cast<std::size_t>(below(static_cast<int>(added.size())))];
        off->GetElement()->DetachFromNodes();
        const double x0 = 1.0 + below(8);
        const double y0 = 0.5 + below(8);
        const ALocalPoint low = Pixel(x0, y0);
        const ALocalPoint high = Pixel(x0 + 1.5, y0 + 1.5);
        const ALocalRect part{std::min(low.x, high.x), std::min(low.y, high.y), std::abs(high.x - low.x),
                              std::abs(high.y - low.y)};
        for (const ALocalRect& area : {kEverything, part, kEverything}) {
            layer->Forget();
            mesh->DrawMesh(*layer, 0, area);
            std::vector<std::tuple<int, int, int, int>> drawn;
            for (const auto& [a, b] : layer->lines) drawn.emplace_back(a.x, a.y, b.x, b.y);
            std::sort(drawn.begin(), drawn.end());
            EXPECT_EQ(drawn, PlainEdges(*mesh, *layer, area));
        }
        off->GetElement()->AttachToNodes();
        out->DeleteElement();
        mesh->RemoveAll();
    }
}

// Where no node shows a number or an icon the nodes' part of a pass passes
// over the nodes that draw nothing: what it draws is what asking every node
// in turn draws, in each display setting.
TEST_F(MeshDrawingTest, NodesDrawWhatAskingEveryNodeDraws) {
    layer->draws = false;
    std::vector<AGraphicNode*> nodes = meshtest::Lattice(*mesh, 10, 8, 1, 1, 1);
    for (const std::size_t i : {3u, 25u, 40u, 41u, 60u, 90u}) nodes[i]->Select(layer);
    nodes[41]->SetVisible(0);
    nodes[25]->SetIconName("Well");
    nodes[33]->SetIconName("Spring");
    const ALocalPoint low = Pixel(3.5, 2.5);
    const ALocalPoint high = Pixel(8.5, 6.5);
    const ALocalRect part{std::min(low.x, high.x), std::min(low.y, high.y), std::abs(high.x - low.x),
                          std::abs(high.y - low.y)};
    const struct {
        bool circles, numbers, names, icons, iconSet;
    } settings[] = {
        {true, false, false, false, false}, {false, false, false, false, false}, {true, false, true, false, false},
        {false, false, true, false, false}, {true, false, false, true, false},  {true, false, false, true, true},
        {true, true, false, false, false},  {false, false, true, true, true},
    };
    for (const auto& setting : settings) {
        layer->SetSetting(AMeshLayer::kShowSelectedNodes, setting.circles);
        layer->SetSetting(AMeshLayer::kShowNodeNumbers, setting.numbers);
        layer->SetSetting(AMeshLayer::kShowNodeIconNames, setting.names);
        layer->SetSetting(AMeshLayer::kShowNodeIcons, setting.icons);
        mesh->SetNodeIcon(nodes[60], setting.iconSet ? 1 : 0);
        for (const int plain : {0, 1}) {
            for (const ALocalRect& area : {kEverything, part}) {
                SCOPED_TRACE(testing::Message() << setting.circles << setting.numbers << setting.names << setting.icons
                                                << setting.iconSet << " plain " << plain << " part " << (area == part));
                for (AGraphicNode* node : mesh->Nodes()) node->InvalidateGeometry();
                layer->Forget();
                for (AGraphicNode* node : mesh->Nodes()) node->DrawIfInRect(layer, plain, area, plain);
                const auto markers = layer->markers;
                const auto rects = layer->rects;
                // Twice: a first pass after the screen caches changed, and
                // one that finds them kept.
                for (int pass = 0; pass < 2; ++pass) {
                    layer->Forget();
                    mesh->DrawMesh(*layer, plain, area);
                    EXPECT_EQ(markers, layer->markers);
                    EXPECT_EQ(rects, layer->rects);
                }
            }
        }
    }
}

// A whole mesh selected, its nodes' circles many to a pixel, inside and
// boundary colours mixed in node order, one selected node hidden: the window
// shows what every node drawing its own circle in turn shows, though far
// fewer circles are drawn.
TEST_F(MeshDrawingTest, SelectedNodesManyToAPixelShowWhatEachNodeDrawingItsCircleShows) {
    // A fine lattice (several nodes a pixel), a coarser one over it (circles
    // a few pixels apart) and a few elements taken out, so that boundary
    // and inside nodes alternate in node order.
    meshtest::Lattice(*mesh, 40, 30, 2, 2, 0.02);
    meshtest::Lattice(*mesh, 12, 10, 1.9, 1.9, 0.1);
    std::vector<AGraphicElement*> out;
    for (AGraphicElement* handle : mesh->Elements()) {
        if (handle->GetElement()->GetNumber() % 23 == 5) out.push_back(handle);
    }
    for (AGraphicElement* handle : out) {
        bool shared = true;
        for (std::int16_t i = 0; i < 3; ++i) shared = shared && handle->GetGraphicNode(i)->ElementCount() > 1;
        if (!shared) continue;
        mesh->RemoveElement(handle);
        handle->DeleteElement();
    }
    mesh->SelectAll(layer);
    mesh->Nodes()[77]->SetVisible(0);
    std::int32_t boundary = 0;
    for (AGraphicNode* node : mesh->Nodes()) boundary += node->IsOnBoundary() ? 1 : 0;
    ASSERT_GT(boundary, 100);
    ASSERT_LT(boundary, static_cast<std::int32_t>(mesh->Nodes().size()) - 100);
    document->GetLayerManager()->SetCurrentLayer(layer);
    ALoomwrightWindow* window = document->GetMainWindow();
    window->Show();
    const auto shown = [&](bool oneByOne) {
        layer->nodesOneByOne = oneByOne;
        layer->Forget();
        document->GetLayerManager()->InvalidateDrawing();
        kit::testing::Drain();
        return kit::testing::CaptureWindow(window->GetKitWindow());
    };
    const kit::CairoSurface eachNode = shown(true);
    const std::size_t circlesOfEachNode = layer->markers.size();
    const kit::CairoSurface pass = shown(false);
    EXPECT_EQ(pass.CountDifferences(eachNode), 0);
    EXPECT_GT(circlesOfEachNode, mesh->Nodes().size() / 2);
    EXPECT_LT(layer->markers.size(), circlesOfEachNode / 2);
}

TEST_F(MeshDrawingTest, ABreakDuringAColouredDrawingLeavesTheRestUncoloured) {
    meshtest::Strip(*mesh, 300);
    const struct {
        const char* name;
        kit::Event event;
        bool breaks;
    } cases[] = {
        {"CtrlC", EventOf(kit::kEvKey, 16, 3, 0), true},
        {"ControlAndC", EventOf(kit::kEvKey, kit::kKeyChar, 'c', kit::kModControl), true},
        {"MousePress", EventOf(kit::kEvPress, 0, 0, 0), true},
        {"PlainKey", EventOf(kit::kEvKey, kit::kKeyChar, 'c', 0), false},
    };
    ColourByX();
    layer->draws = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        document->SetColorDrawingFlag(1);
        layer->Forget();
        layer->interruption = c.event;
        layer->interruption.window = document->GetMainWindow()->GetKitWindow();
        layer->postAt = 150;
        mesh->DrawMesh(*layer, 0, kEverything);
        ASSERT_GE(layer->answers.size(), 300u);
        // The check at element 200 sees the event posted while element 149
        // was bucketed.
        for (std::size_t i = 0; i < 300; ++i) EXPECT_EQ(layer->answers[i], !c.breaks || i < 200 ? 1 : 0) << i;
        EXPECT_EQ(document->ColorDrawingFlag(), c.breaks ? 0 : 1);
        kit::testing::Drain();
    }
}

// --- Pictures ---

class MeshPictureTest : public MeshDrawingTest {
protected:
    void Build() {
        meshtest::Lattice(*mesh, 3, 1, 2, 3, 3);
        meshtest::Lattice(*mesh, 3, 1, 2, 7, 3);
        layer->SetSetting(AMeshLayer::kShowNodeIcons, 0);
        layer->SetSetting(AMeshLayer::kShowSelectedNodes, 1);
    }
    void Expect(const std::string& name) {
        projecttest::ExpectWindowLikeStored(*document, layer, "meshlayers/snapshots/Mesh" + name + ".png");
    }
};

TEST_F(MeshPictureTest, OpaqueWithOutlines) {
    Build();
    Expect("Opaque");
}

TEST_F(MeshPictureTest, OpaqueWithoutOutlines) {
    Build();
    layer->SetSetting(AMeshLayer::kShowElementOutlines, 0);
    Expect("OpaqueNoOutlines");
}

TEST_F(MeshPictureTest, NotOpaque) {
    Build();
    layer->SetSetting(AMeshLayer::kOpaqueElements, 0);
    Expect("NotOpaque");
}

TEST_F(MeshPictureTest, Selected) {
    Build();
    mesh->GetElementHandle(1)->Select(layer);
    mesh->GetElementHandle(8)->Select(layer);
    Expect("Selected");
}

TEST_F(MeshPictureTest, ColouredByX) {
    Build();
    ColourByX();
    document->SetColorDrawingFlag(1);
    Expect("ColouredByX");
}

}  // namespace
