// The element creation tools and the node information dialog on a real
// display: an SDL project window under a private Xvfb server, worked with
// real presses and clicks, captured from the screen.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "framework/AToolManager.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "kit/testing/testing.h"
#include "meshlayers/AMeshLayer.h"
#include "meshlayers/Commands.h"
#include "tests/document/ProjectUnderXvfb.h"
#include "tests/document/ShownLayer.h"
#include "tests/meshlayers/MeshInLayerFixture.h"

namespace {

using A = tools_test::StepSupplier::Action;

// Works the element tools and the node dialog through a window that is really drawn, and checks
// both the mesh and, for the quadrilateral, the pixels. Each test adds a layer, shows it on the
// drawing and turns layer coordinates into widget points. It then builds a StepSupplier with the
// pointer steps that are to follow the first press. The supplier has to exist before PressAndRun,
// because that call delivers the press and works through the queue. The mesh is read only after it
// returns.
class ElementCreateUnderXvfb : public projecttest::ProjectUnderXvfb {
protected:
    const char* WhatIsTried() const override { return "creating mesh elements with the mouse"; }
    // The type string doubles as the layer's name. A failed cast is recorded with EXPECT, since
    // ASSERT cannot be used in a function that returns a value; callers therefore check for null
    // themselves before going on.
    AMeshLayer* ShowMeshLayer(const char* type) {
        ALayerManager* manager = document->GetLayerManager();
        auto* layer = dynamic_cast<AMeshLayer*>(manager->AddLayer(type, type, nullptr));
        EXPECT_NE(layer, nullptr);
        if (layer != nullptr) projecttest::ShowLayerOnDrawing(*document, *layer);
        return layer;
    }
    // Presses at the point and lets the program run the supplied input.
    void PressAndRun(kit::Widget* area, ALocalPoint at) {
        kit::testing::Pointer press;
        // Brace initialisation rejects implicit narrowing, hence the casts. Widget coordinates
        // must fit a signed 16-bit value.
        press.at = kit::Point{static_cast<std::int16_t>(at.x), static_cast<std::int16_t>(at.y)};
        kit::testing::Press(area, press);
        ProcessQueue();
    }
};

TEST_F(ElementCreateUnderXvfb, FourClicksMakeAQuadrilateralThatUndoTakesAway) {
    AMeshLayer* layer = ShowMeshLayer("QuadMesh");
    ASSERT_NE(layer, nullptr);
    document->GetToolManager()->SelectToolButton("QuadElementCreateButton");
    ASSERT_EQ(document->GetToolManager()->GetCurrentTool(), "QuadElementCreateTool");
    // Pending events are worked off first, so that the `before` picture shows a settled window
    // with the tool already chosen.
    kit::testing::Drain();
    auto port = [&](double x, double y) { return projecttest::PortPointOf(*layer, x, y); };
    kit::Widget* area = layer->GetPort();
    // A rectangle 6 wide and 5 high, its corners in order round the outline. Swapping c and d
    // would make two sides cross.
    const ALocalPoint a = port(3, 3), b = port(9, 3), c = port(9, 8), d = port(3, 8);
    const kit::CairoSurface before = Screen();
    {
        // The list starts with a release because PressAndRun supplies the press at a. Each further
        // corner is a move, a press and a release. The block ends the supplier's life before the
        // screen is captured again.
        tools_test::StepSupplier input(area, {{A::Release, a.x, a.y},
                                              {A::Move, b.x, b.y},
                                              {A::Press, b.x, b.y},
                                              {A::Release, b.x, b.y},
                                              {A::Move, c.x, c.y},
                                              {A::Press, c.x, c.y},
                                              {A::Release, c.x, c.y},
                                              {A::Move, d.x, d.y},
                                              {A::Press, d.x, d.y},
                                              {A::Release, d.x, d.y},
                                              {A::Idle}});
        PressAndRun(area, a);
    }
    const kit::CairoSurface after = Screen();
    AGraphicMesh& mesh = layer->GetGraphicMesh();
    ASSERT_EQ(mesh.ElementCount(), 1);
    EXPECT_EQ(mesh.NodeCount(), 4);
    EXPECT_EQ(mesh.GetElementHandle(0)->IsSelected(), 1);
    // The middle of the side from a to b, layer point (6, 3). It lies away from the corners, so a
    // difference there comes from the drawn side and not from a node.
    const ALocalPoint bottomSide{(a.x + b.x) / 2, a.y};
    EXPECT_TRUE(DiffersAround(after, before, area, bottomSide, 1));
    std::string undo;
    document->GetLastCommand()->GetName(undo, true);
    EXPECT_EQ(undo, "Element Creation");
    document->GetLastCommand()->UndoIt();
    // UndoIt is called on the command directly, so the test asks for the redraw itself and drains
    // the queue before the next capture. The side's pixels must then match the picture taken
    // before the element existed.
    document->GetLayerManager()->InvalidateDrawing();
    kit::testing::Drain();
    EXPECT_EQ(mesh.ElementCount(), 0);
    EXPECT_EQ(mesh.NodeCount(), 0);
    EXPECT_FALSE(DiffersAround(Screen(), before, area, bottomSide, 1));
}

TEST_F(ElementCreateUnderXvfb, APressDragAndAClickMakeATriangle) {
    AMeshLayer* layer = ShowMeshLayer("Mesh");
    ASSERT_NE(layer, nullptr);
    document->GetToolManager()->SelectToolButton("ElementCreateButton");
    ASSERT_EQ(document->GetToolManager()->GetCurrentTool(), "ElementCreateTool");
    kit::testing::Drain();
    auto port = [&](double x, double y) { return projecttest::PortPointOf(*layer, x, y); };
    kit::Widget* area = layer->GetPort();
    const ALocalPoint a = port(3, 3), b = port(9, 3), c = port(5, 8);
    // A point 12 pixels to the right of the press, on the way to b, so that the pointer is dragged
    // before it reaches the second corner.
    const ALocalPoint past{a.x + 12, a.y};
    {
        // The release at b and the press at c are each followed by a tick
        // of the pointer resting there.
        tools_test::StepSupplier input(area, {{A::Move, past.x, past.y},
                                              {A::Move, b.x, b.y},
                                              {A::Release, b.x, b.y},
                                              {A::Idle},
                                              {A::Move, c.x, c.y},
                                              {A::Press, c.x, c.y},
                                              {A::Idle},
                                              {A::Release, c.x, c.y},
                                              {A::Idle}});
        // The gate opens once the layer has a current tracker. Starting it at index 1 leaves the
        // move to `past` ahead of it, while the move to b and the release there wait for the
        // tracker that is to receive them.
        input.gateFrom = 1;
        input.gate = [layer] { return layer->GetCurrentTracker() != nullptr; };
        PressAndRun(area, a);
    }
    AGraphicMesh& mesh = layer->GetGraphicMesh();
    ASSERT_EQ(mesh.ElementCount(), 1);
    EXPECT_EQ(mesh.NodeCount(), 3);
}

TEST_F(ElementCreateUnderXvfb, TypedCoordinatesInTheNodeDialogMoveTheNode) {
    AMeshLayer* layer = ShowMeshLayer("Mesh");
    ASSERT_NE(layer, nullptr);
    AGraphicMesh& mesh = layer->GetGraphicMesh();
    // Two by two cells of size 3 starting at (2, 2) give nine nodes. Node 5 is the middle one, at
    // (2 + 3, 2 + 3) = (5, 5), which is where the click goes.
    meshtest::Lattice(mesh, 2, 2, 2, 2, 3);
    AGraphicNode* centre = mesh.FindNode(5);
    auto port = [&](double x, double y) { return projecttest::PortPointOf(*layer, x, y); };
    kit::Widget* area = layer->GetPort();
    const ALocalPoint at = port(5, 5);
    // A click selects the node; Node Information opens its dialog, where
    // the typed x moves it.
    {
        tools_test::StepSupplier input(area, {{A::Release, at.x, at.y}, {A::Idle}});
        PressAndRun(area, at);
    }
    ASSERT_EQ(centre->IsSelected(), 1);
    // This supplier has no pointer steps and only answers the dialog. Its name and step must be
    // set before the menu command, and it must outlive that call so that DialogAnswered can be
    // asked.
    tools_test::StepSupplier input(area, {});
    input.dialogName = "dNodeInfoDBox2";
    input.dialogStep = [](kit::Window* dialog) {
        kit::Widget* x = kit::testing::FindChild(dialog, "XPosValue*TField");
        // Control-A comes before the typing so that 5.5 replaces the old text of the field. Digits
        // left over would give another number.
        kit::testing::Key(x, kit::kKeyChar, 'a', kit::kModControl);
        kit::testing::Type(x, "5.5");
        kit::testing::Click(kit::testing::FindChild(dialog, "Ok*TButton"));
    };
    layer->DoMenuCommand(cmd::kNodeInformation);
    // Tells a dialog that never came up from one that was answered without effect. The y value was
    // not typed, so it must stay 5.
    EXPECT_TRUE(input.DialogAnswered());
    EXPECT_DOUBLE_EQ(centre->Position().x, 5.5);
    EXPECT_DOUBLE_EQ(centre->Position().y, 5.0);
}

}  // namespace
