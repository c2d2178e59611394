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
#include "meshlayers/MeshLayerCommands.h"
#include "tests/document/ProjectUnderXvfb.h"
#include "tests/meshlayers/MeshInLayerFixture.h"

namespace {

// Pointer steps on the drawing area, then, once they are used up, whatever
// the dialog step does when its window is up.
class PointerSupplier : public kit::InputSupplier {
public:
    struct Step {
        enum Kind { Move, Press, Release, Idle } kind;
        ALocalPoint at;
    };
    PointerSupplier(kit::Widget* area, std::vector<Step> steps) : area_(area), steps_(std::move(steps)) {
        kit::SetInputSupplier(this);
    }
    ~PointerSupplier() override { kit::SetInputSupplier(nullptr); }
    bool Supply(kit::Need need) override {
        if (need != kit::Need::Input) return false;
        if (next_ < steps_.size()) {
            // Later steps wait for the tracker, as a person's would.
            if (next_ >= gateFrom && gate && !gate()) return false;
            const Step s = steps_[next_++];
            kit::testing::Pointer p;
            p.at = kit::Point{static_cast<std::int16_t>(s.at.x), static_cast<std::int16_t>(s.at.y)};
            if (s.kind == Step::Move) kit::testing::Move(area_, p);
            if (s.kind == Step::Press) kit::testing::Press(area_, p);
            if (s.kind == Step::Release) kit::testing::Release(area_, p);
            kit::clock::Advance(kit::kDefaultTrackDelayMs);
            return true;
        }
        if (dialogStep && !dialogDone) {
            if (kit::Window* window = kit::testing::FindWindow(dialogName)) {
                dialogDone = true;
                dialogStep(window);
                return true;
            }
        }
        return false;
    }
    std::size_t gateFrom = 0;
    std::function<bool()> gate;
    std::string dialogName;
    std::function<void(kit::Window*)> dialogStep;
    bool dialogDone = false;

private:
    kit::Widget* area_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
};

using S = PointerSupplier::Step;

class ElementCreateUnderXvfb : public projecttest::ProjectUnderXvfb {
protected:
    const char* WhatIsTried() const override { return "creating mesh elements with the mouse"; }
    AMeshLayer* ShowMeshLayer(const char* type) {
        ALayerManager* manager = document->GetLayerManager();
        auto* layer = dynamic_cast<AMeshLayer*>(manager->AddLayer(type, type, nullptr));
        EXPECT_NE(layer, nullptr);
        if (layer == nullptr) return nullptr;
        manager->SetCurrentLayer(layer);
        layer->SetVisible(1);
        static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));
        document->GetMainWindow()->Show();
        manager->InvalidateDrawing();
        kit::testing::Drain();
        return layer;
    }
    // Presses at the point and lets the program run the supplied input.
    void PressAndRun(kit::Widget* area, ALocalPoint at) {
        kit::testing::Pointer press;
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
    kit::testing::Drain();
    auto port = [&](double x, double y) { return projecttest::PortPointOf(*layer, x, y); };
    kit::Widget* area = layer->GetPort();
    const ALocalPoint a = port(3, 3), b = port(9, 3), c = port(9, 8), d = port(3, 8);
    const kit::CairoSurface before = Screen();
    {
        PointerSupplier input(area, {{S::Release, a}, {S::Move, b}, {S::Press, b}, {S::Release, b}, {S::Move, c},
                                     {S::Press, c}, {S::Release, c}, {S::Move, d}, {S::Press, d}, {S::Release, d},
                                     {S::Idle, d}});
        PressAndRun(area, a);
    }
    const kit::CairoSurface after = Screen();
    AGraphicMesh& mesh = layer->GetGraphicMesh();
    ASSERT_EQ(mesh.ElementCount(), 1);
    EXPECT_EQ(mesh.NodeCount(), 4);
    EXPECT_EQ(mesh.GetElementHandle(0)->IsSelected(), 1);
    const ALocalPoint bottomSide{(a.x + b.x) / 2, a.y};
    EXPECT_TRUE(DiffersAround(after, before, area, bottomSide, 1));
    std::string undo;
    document->GetLastCommand()->GetName(undo, true);
    EXPECT_EQ(undo, "Element Creation");
    document->GetLastCommand()->UndoIt();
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
    const ALocalPoint past{a.x + 12, a.y};
    {
        // The release at b and the press at c are each followed by a tick
        // of the pointer resting there.
        PointerSupplier input(area, {{S::Move, past}, {S::Move, b}, {S::Release, b}, {S::Idle, b}, {S::Move, c},
                                     {S::Press, c}, {S::Idle, c}, {S::Release, c}, {S::Idle, c}});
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
    meshtest::Lattice(mesh, 2, 2, 2, 2, 3);
    AGraphicNode* centre = mesh.FindNode(5);
    auto port = [&](double x, double y) { return projecttest::PortPointOf(*layer, x, y); };
    kit::Widget* area = layer->GetPort();
    const ALocalPoint at = port(5, 5);
    // A click selects the node; Node Information opens its dialog, where
    // the typed x moves it.
    {
        PointerSupplier input(area, {{S::Release, at}, {S::Idle, at}});
        PressAndRun(area, at);
    }
    ASSERT_EQ(centre->IsSelected(), 1);
    PointerSupplier input(area, {});
    input.dialogName = "dNodeInfoDBox2";
    input.dialogStep = [](kit::Window* dialog) {
        kit::Widget* x = kit::testing::FindChild(dialog, "XPosValue*TField");
        kit::testing::Key(x, kit::kKeyChar, 'a', kit::kModControl);
        kit::testing::Type(x, "5.5");
        kit::testing::Click(kit::testing::FindChild(dialog, "Ok*TButton"));
    };
    layer->DoMenuCommand(cmd::kNodeInformation);
    EXPECT_TRUE(input.dialogDone);
    EXPECT_DOUBLE_EQ(centre->Position().x, 5.5);
    EXPECT_DOUBLE_EQ(centre->Position().y, 5.0);
}

}  // namespace
