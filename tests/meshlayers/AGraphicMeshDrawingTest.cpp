// How a mesh draws in its layer: fills by bucket in long paths, each shared
// edge once, nothing of an element outside the update rectangle, and a
// coloured drawing that the user cuts short; and pictures of a small mesh in
// each display setting.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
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
    // Batches are recorded as the single lines and polygons they stand for.
    void DrawLines(const std::vector<ALocalPoint>& ends) override {
        for (std::size_t i = 0; i + 1 < ends.size(); i += 2) lines.emplace_back(ends[i], ends[i + 1]);
        if (draws) AMeshLayer::DrawLines(ends);
    }
    void DrawPolygons(const std::vector<ALocalPoint>& points, const std::vector<int>& counts) override {
        std::size_t at = 0;
        for (const int count : counts) {
            const auto first = points.begin() + static_cast<std::ptrdiff_t>(at);
            polygons.emplace_back(first, first + count);
            at += static_cast<std::size_t>(count);
        }
        if (draws) AMeshLayer::DrawPolygons(points, counts);
    }
    void DrawMarker(const ALocalPoint& point, std::int32_t size, std::int32_t filled) override {
        markers.push_back(point);
        if (draws) AMeshLayer::DrawMarker(point, size, filled);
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
        lines.clear();
        markers.clear();
        answers.clear();
    }

    std::vector<std::vector<ALocalPoint>> polygons;
    std::vector<std::pair<ALocalPoint, ALocalPoint>> lines;
    std::vector<ALocalPoint> markers;
    std::vector<std::int32_t> answers;
    bool draws = true;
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
        // Six triangles of one bucket: one polygon.
        EXPECT_EQ(layer->polygons.size(), 1u);
    }
}

TEST_F(MeshDrawingTest, ABucketIsDrawnOnceItsPathPassesAThousandPoints) {
    layer->draws = false;
    // 275 apart triangles of one bucket: 1 099 counted points in all.
    for (int k = 0; k < 275; ++k) {
        const double x = 1 + (k % 25) * 0.4;
        const double y = 1 + (k / 25) * 0.9;
        mesh->AddElement(Tri(Node(x, y), Node(x + 0.3, y), Node(x, y + 0.3)));
    }
    mesh->DrawMesh(*layer, 0, kEverything);
    ASSERT_EQ(layer->polygons.size(), 2u);
    // The first path holds 251 triangles: 3 points, the first again and,
    // from the second on, the return to the origin.
    EXPECT_EQ(layer->polygons[0].size(), 4u + 250u * 5u);
    EXPECT_EQ(layer->polygons[1].size(), 4u + 23u * 5u);
    // The next element starts a new origin, to which the path returns
    // after the second element.
    const ALocalPoint origin = layer->polygons[1].front();
    EXPECT_EQ(layer->polygons[1][3], origin);
    EXPECT_NE(layer->polygons[1][4], origin);
    EXPECT_EQ(layer->polygons[1][8], origin);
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
// element itself) is in the part too and has the lower number.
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
                inPart(across)) {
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
