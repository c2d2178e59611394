// The element creation tools: triangles and quadrilaterals clicked corner by
// corner against an existing mesh, refused points, shared nodes, and undo
// and redo of the new element with its nodes.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/ACursorTool.h"
#include "kit/backend/dsply.h"
#include "meshlayers/ACreateElement.h"
#include "meshlayers/ACreateQuadElement.h"
#include "tests/meshlayers/MeshInLayerFixture.h"
#include "tests/support/ErrorFrame.h"

namespace {

using meshtest::Node;
using meshtest::Tri;

// A triangle tracker whose button the test works.
class ScriptedTriangle : public ACreateElement {
public:
    using ACreateElement::ACreateElement;
    // Answers from `down` instead of the display, so the test decides what button state the
    // tracker sees at each step.
    int IsButtonReleased() override { return down ? 0 : 1; }
    // Starts as pressed, since a tracker begins with the press that creates it.
    bool down = true;
};

// A quadrilateral tracker whose button the test works, click by click.
class ScriptedQuad : public ACreateQuadElement {
public:
    using ACreateQuadElement::ACreateQuadElement;
    int IsButtonReleased() override { return down ? 0 : 1; }
    int PressedButton() override { return down ? 1 : 0; }
    // Reports no key event and leaves the three arguments untouched, so the keyboard has no part
    // in these tests.
    int GetKeyEvent(int&, int&, int&) override { return 0; }
    bool down = true;
};

// Feeds the trackers phases and points directly, without a window or an event queue. DrawTriangle
// and DrawQuad build a new tracker and lead it through the corners, but do not change the mesh.
// The tracker is also the command, so a test then calls DoIt, UndoIt and RedoIt on the same
// object.
class ElementCreationTest : public meshtest::MeshInLayerTest {
protected:
    void SetUp() override {
        MeshInLayerTest::SetUp();
        // The count is shared by the whole process, and the quadrilateral tests expect exact
        // numbers of beeps.
        kit::ResetBeepCount();
    }
    // A tracker refers to its layer and may hold an undone element with its nodes, so both
    // trackers go before the base class takes down its part.
    void TearDown() override {
        triangle.reset();
        quad.reset();
        MeshInLayerTest::TearDown();
    }
    // The triangle (2, 2), (6, 2), (2, 6): nodes 1 to 3, element 1.
    void OneTriangle() { mesh->AddElement(Tri(Node(2, 2), Node(6, 2), Node(2, 6))); }

    // Presses at the first point, releases at the second, moves to the third
    // and presses there; the error the tracker raised, if any.
    std::optional<kit::ErrorRecord> DrawTriangle(ARealPoint a, ARealPoint b, ARealPoint c) {
        const ALocalPoint p1 = Pixel(a.x, a.y);
        // The new tracker is complete before the assignment destroys the former one. Its
        // construction stays outside RaisedBy, which covers only the steps.
        triangle = std::make_unique<ScriptedTriangle>(layer, p1);
        return testsupport::RaisedBy([&] {
            const auto step = [&](std::int32_t phase, ALocalPoint at, bool down) {
                // The button state is set before TrackStep, which may ask for it. The three points
                // are fresh copies, so a change TrackStep makes to them is not carried into the
                // next step.
                triangle->down = down;
                ALocalPoint anchor = p1, previous = at, current = at;
                triangle->TrackStep(phase, anchor, previous, current, 1);
            };
            // For (8, 2), (12, 2), (8, 6): the button goes down at (8, 2), is up at (12, 2) to fix
            // the second corner, stays up while the pointer moves to (8, 6), and goes down there
            // to fix the third.
            step(ATracker::kBegin, p1, true);
            step(ATracker::kContinue, Pixel(b.x, b.y), false);
            step(ATracker::kContinue, Pixel(c.x, c.y), false);
            step(ATracker::kContinue, Pixel(c.x, c.y), true);
        });
    }

    // Needs at least one point. The first is pressed by the begin step and then released; each
    // later point gets a press and a release. The loop ends early when the tracker reports that it
    // is done. The returned reference holds until `quad` is replaced or reset.
    ScriptedQuad& DrawQuad(AMeshLayer* on, const std::vector<ARealPoint>& points) {
        ALocalPoint start;
        on->RealToScreen(points[0], start);
        quad = std::make_unique<ScriptedQuad>(on, start);
        ALocalPoint anchor = start, previous = start, current = start;
        quad->TrackStep(ATracker::kBegin, anchor, previous, current, 1);
        QuadStep(start, false);
        for (std::size_t i = 1; i < points.size() && quad->IsTrackingDone() == 0; ++i) {
            ALocalPoint p;
            on->RealToScreen(points[i], p);
            QuadStep(p, true);
            QuadStep(p, false);
        }
        return *quad;
    }
    // Needs a tracker in `quad`. As in DrawTriangle, the button state is set first; the anchor is
    // read from the tracker each time.
    void QuadStep(ALocalPoint at, bool down) {
        quad->down = down;
        ALocalPoint anchor = quad->GetStartPoint(), previous = at, current = at;
        quad->TrackStep(ATracker::kContinue, anchor, previous, current, 1);
    }
    // The quadrilateral tests work in this added layer, so they count in its own mesh and not in
    // the fixture's `mesh`.
    AMeshLayer* QuadLayer() {
        auto* q = dynamic_cast<AMeshLayer*>(document->GetLayerManager()->AddLayer("Q", "QuadMesh", nullptr));
        EXPECT_NE(q, nullptr);
        return q;
    }
    // Keeps the order of the mesh, so a comparison checks the numbering as well as which nodes are
    // there.
    std::vector<std::int32_t> NodeNumbers(AGraphicMesh& m) {
        std::vector<std::int32_t> out;
        for (AGraphicNode* node : m.Nodes()) out.push_back(node->GetNumber());
        return out;
    }

    std::unique_ptr<ScriptedTriangle> triangle;
    std::unique_ptr<ScriptedQuad> quad;
};

TEST_F(ElementCreationTest, RefusedTrianglePointsRaiseTheirWarning) {
    // The existing triangle is bounded by x = 2, y = 2 and x + y = 8. So (3, 3) is inside it, and
    // the side from (1, 3) to (5, 3) cuts x = 2. The triangle (1, 1), (7, 1), (1, 7) covers it
    // without a side passing through its interior. In TooThin the corner at (8, 2) is atan(0.5 /
    // 4), about 7.1 degrees; the argument carries the fixed text with 22.5, not that angle.
    const struct {
        const char* name;
        ARealPoint a, b, c;
        int message;  // 0: accepted
        const char* argument;
    } cases[] = {
        {"StartInsideAnElement", {3, 3}, {8, 3}, {8, 6}, 2015, ""},
        {"SideAcrossAnElement", {1, 3}, {5, 3}, {1, 8}, 2015, ""},
        {"OverlapsAnElement", {1, 1}, {7, 1}, {1, 7}, 2015, ""},
        {"ThreePointsOnALine", {8, 2}, {10, 2}, {12, 2}, 2016, ""},
        {"SecondOnTheFirst", {8, 2}, {8, 2}, {12, 6}, 2016, ""},
        {"TooThin", {8, 2}, {12, 2}, {12, 2.5}, 2014, "  22.5"},
        {"BesideTheMesh", {8, 2}, {12, 2}, {8, 6}, 0, ""},
        {"StartingOnANode", {6, 2}, {10, 2}, {6, 6}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same single triangle with three nodes, which the counts at the
        // end of the loop rely on.
        mesh->RemoveAll();
        OneTriangle();
        const std::optional<kit::ErrorRecord> error = DrawTriangle(c.a, c.b, c.c);
        if (c.message == 0) {
            EXPECT_FALSE(error.has_value());
            EXPECT_EQ(triangle->IsTrackingDone(), 1);
            ASSERT_NE(triangle->GetElement(), nullptr);
            // An accepted triangle is not done here: it stays with the tracker, and the checks
            // below hold for refusals only.
            continue;
        }
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->severity, 2);
        EXPECT_EQ(error->code, 2003);
        // The severity and code are the same for the refusals; the message id tells the reason.
        EXPECT_EQ(error->messageId, c.message);
        EXPECT_EQ(error->args[0], c.argument);
        EXPECT_EQ(triangle->GetElement(), nullptr);
        // Nothing was added, and the refused command does nothing.
        triangle->DoIt();
        EXPECT_FALSE(triangle->CanUndo());
        EXPECT_EQ(mesh->ElementCount(), 1);
        EXPECT_EQ(mesh->NodeCount(), 3);
    }
}

TEST_F(ElementCreationTest, ATriangleTakesTheNodeItStartsOnAndUndoesWithItsOwnNodes) {
    OneTriangle();
    AGraphicNode* shared = mesh->FindNode(2);
    // Selected beforehand so that the test can see DoIt take the selection away and UndoIt give it
    // back.
    mesh->GetElementHandle(0)->Select(layer);
    ASSERT_FALSE(DrawTriangle({6, 2}, {10, 2}, {6, 6}).has_value());
    triangle->DoIt();
    triangle->SetDone(true);
    ASSERT_EQ(mesh->ElementCount(), 2);
    AGraphicElement* made = triangle->GetElement();
    EXPECT_EQ(made->GetElement()->GetNumber(), 2);
    // The corner at (6, 2) reuses node 2, so only (10, 2) and (6, 6) are new and become 4 and 5.
    // Without sharing there would be six nodes.
    EXPECT_EQ(NodeNumbers(*mesh), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(shared->ElementCount(), 2);
    // The new element alone is selected.
    EXPECT_EQ(made->IsSelected(), 1);
    EXPECT_EQ(mesh->GetElementHandle(0)->IsSelected(), 0);
    std::string name;
    triangle->GetName(name, true);
    EXPECT_EQ(name, "Element Creation");

    triangle->UndoIt();
    EXPECT_EQ(mesh->ElementCount(), 1);
    EXPECT_EQ(NodeNumbers(*mesh), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(shared->ElementCount(), 1);
    EXPECT_EQ(mesh->GetElementHandle(0)->IsSelected(), 1);
    // Redo puts back the same element, not a copy: `made` is still used afterwards, and the
    // element and its nodes get their former numbers.
    triangle->RedoIt();
    EXPECT_EQ(mesh->ElementCount(), 2);
    EXPECT_EQ(made->GetElement()->GetNumber(), 2);
    EXPECT_EQ(NodeNumbers(*mesh), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(shared->ElementCount(), 2);
    // Undone again and dropped: the tracker frees what only it held.
    triangle->UndoIt();
    triangle.reset();
    EXPECT_EQ(mesh->ElementCount(), 1);
}

// The node at (8, 2) was in the mesh before the triangle, without an element. Undo must take away
// only the two nodes the triangle brought, 3 - 2 = 1, and the node must survive the tracker's
// destruction as well.
TEST_F(ElementCreationTest, ALoneNodeTakenOverStaysInTheMeshAfterUndo) {
    AGraphicNode* lone = Node(8, 2, 1);
    mesh->AddNode(lone);
    ASSERT_FALSE(DrawTriangle({8, 2}, {12, 2}, {8, 6}).has_value());
    triangle->DoIt();
    EXPECT_EQ(mesh->NodeCount(), 3);
    EXPECT_EQ(lone->ElementCount(), 1);
    triangle->UndoIt();
    EXPECT_EQ(mesh->NodeCount(), 1);
    EXPECT_TRUE(lone->InMesh());
    EXPECT_EQ(lone->ElementCount(), 0);
    triangle.reset();
    EXPECT_EQ(mesh->GetGraphicNode(0), lone);
}

TEST_F(ElementCreationTest, QuadrilateralPointsAreRefusedOneByOneWithABeep) {
    AMeshLayer* q = QuadLayer();
    AGraphicMesh& quads = q->GetGraphicMesh();
    quads.AddElement(new AGraphicQuadElement(Node(2, 2), Node(6, 2), Node(6, 6), Node(2, 6)));
    // The angle at (12, 2) is atan(0.5 / 3.5), about 8 degrees, in the first case and about 173 in
    // the second. In ACrossedOutline the side from (12, 2) to (8, 6) and the closing side from
    // (12, 6) to (8, 2) meet at (10, 4). The last point is the refused one in each case but
    // BesideTheMesh.
    const struct {
        const char* name;
        std::vector<ARealPoint> points;
        int accepted;  // corners accepted
        int beeps;
    } cases[] = {
        {"SmallAngleAtTheSecondCorner", {{8, 2}, {12, 2}, {8.5, 2.5}}, 2, 1},
        {"LargeAngleAtTheSecondCorner", {{8, 2}, {12, 2}, {16, 2.5}}, 2, 1},
        {"SideAcrossAnElement", {{1, 4}, {7, 4}}, 1, 1},
        {"TheSameNodeTwice", {{6, 2}, {10, 2}, {10, 6}, {6, 2}}, 3, 1},
        {"ACrossedOutline", {{8, 2}, {12, 2}, {8, 6}, {12, 6}}, 3, 1},
        {"BesideTheMesh", {{6, 2}, {10, 2}, {10, 6}, {6, 6}}, 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kit::ResetBeepCount();
        DrawQuad(q, c.points);
        EXPECT_EQ(quad->GetPolygon().VertexCount(), c.accepted);
        EXPECT_EQ(kit::BeepCount(), c.beeps);
        EXPECT_EQ(quad->GetElement() != nullptr, c.accepted == 4);
        // A refused later corner only beeps: the corners accepted so far are kept and tracking
        // goes on until the fourth is accepted.
        EXPECT_EQ(quad->IsTrackingDone(), c.accepted == 4 ? 1 : 0);
        // The tracker is dropped without DoIt. Even BesideTheMesh, which has built an element on
        // the nodes at (6, 2) and (6, 6), must leave the mesh with its one element and four nodes.
        quad.reset();
        EXPECT_EQ(quads.ElementCount(), 1);
        EXPECT_EQ(quads.NodeCount(), 4);
    }
}

// Unlike a bad later corner, a bad first one ends the tracking. The command then has nothing to do
// or undo.
TEST_F(ElementCreationTest, AQuadrilateralStartedInsideAnElementIsRefusedAtOnce) {
    AMeshLayer* q = QuadLayer();
    q->GetGraphicMesh().AddElement(new AGraphicQuadElement(Node(2, 2), Node(6, 2), Node(6, 6), Node(2, 6)));
    DrawQuad(q, {{3, 3}, {8, 3}});
    EXPECT_TRUE(quad->IsRefusedAtStart());
    EXPECT_EQ(quad->IsTrackingDone(), 1);
    EXPECT_EQ(kit::BeepCount(), 1);
    quad->DoIt();
    EXPECT_FALSE(quad->CanUndo());
    EXPECT_EQ(q->GetGraphicMesh().ElementCount(), 1);
}

TEST_F(ElementCreationTest, QuadrilateralsSideBySideShareTheirNodesAndUndoTheirOwn) {
    AMeshLayer* q = QuadLayer();
    AGraphicMesh& quads = q->GetGraphicMesh();
    quads.AddElement(new AGraphicQuadElement(Node(2, 2), Node(6, 2), Node(6, 6), Node(2, 6)));
    // The corners (6, 2) and (6, 6) are nodes of the first quadrilateral; (10, 2) and (10, 6) are
    // new and become 5 and 6. That makes six nodes instead of eight, and undo removes just those
    // two.
    DrawQuad(q, {{6, 2}, {10, 2}, {10, 6}, {6, 6}});
    ASSERT_NE(quad->GetElement(), nullptr);
    quad->DoIt();
    EXPECT_EQ(quads.ElementCount(), 2);
    EXPECT_EQ(NodeNumbers(quads), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(quad->GetElement()->GetElement()->NodeCount(), 4);
    quad->UndoIt();
    EXPECT_EQ(NodeNumbers(quads), (std::vector<std::int32_t>{1, 2, 3, 4}));
    quad->RedoIt();
    EXPECT_EQ(NodeNumbers(quads), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(quad->GetElement()->GetElement()->GetNumber(), 2);
}

TEST_F(ElementCreationTest, TheToolsAreRegisteredForTheirLayerKindsWithTheirModifiers) {
    const struct {
        const char* tool;
        const char* button;
        const char* kind;
        std::vector<std::pair<int, int>> modifiers;
    } cases[] = {
        {"ElementCreateTool", "ElementCreateButton", "Mesh", {{0, 1}, {4, 1}, {0, 4}, {0, 255}}},
        {"QuadElementCreateTool", "QuadElementCreateButton", "QuadMesh", {{4, 1}, {0, 4}, {0, 255}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        const ACursorToolRecord* record = FindCursorToolRecord(c.tool);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->button.id, c.button);
        EXPECT_EQ(record->layerTypes, std::vector<std::string>{c.kind});
        EXPECT_EQ(record->sticky, 1);
        // The loop below indexes both tables with one counter, so a difference in length has to
        // stop the test here.
        ASSERT_EQ(record->modifierTable.size(), c.modifiers.size());
        for (std::size_t i = 0; i < c.modifiers.size(); ++i) {
            EXPECT_EQ(record->modifierTable[i].code, c.modifiers[i].first);
            EXPECT_EQ(record->modifierTable[i].kindMask, c.modifiers[i].second);
            // The last row has an empty tool name and the rows before it name ArrowTool. With the
            // triangle tool's four rows, indices 0 to 2 name it and index 3 does not.
            EXPECT_EQ(record->modifierTable[i].toolName, i + 1 < c.modifiers.size() ? "ArrowTool" : "");
        }
    }
}

}  // namespace
