// A layer of a new project that draws with every primitive of the layer
// base, in a drawing area smaller than the view, as the project window
// shows it.
#include "document/ALayer.h"

#include <gtest/gtest.h>

#include <string>

#include "document/ALayerManager.h"
#include "document/ALoomwrightWindow.h"
#include "document/AMeshDocument.h"
#include "document/AScaleManager.h"
#include "document/LayerTypeRegistry.h"
#include "framework/AOIResource.h"
#include "kit/draw/color.h"
#include "kit/draw/draw.h"
#include "kit/draw/patt.h"
#include "kit/testing/Capture.h"
#include "kit/testing/testing.h"
#include "tests/framework/WindowsTestSupport.h"
#include "tests/support/StoredSnapshots.h"

namespace {

class SketchLayer : public ALayer {
public:
    using ALayer::ALayer;
    void DrawContents(const ALocalRect&) override {
        kit::Widget* port = GetPort();
        const AColor blue = AColor::AColorById(7);
        const AColor red = AColor::AColorById(5);
        const AColor green = AColor::AColorById(6);
        DRAW_SetPattern(port, PATT_Empty());
        DRAW_SetColors(port, blue.Get(), COLOR_Transparent);
        DrawArc(ALocalPoint{80, 80}, 80, 60, 350.0, 10.0);
        DrawArc(ALocalPoint{80, 80}, 80, 60, 30.0, 30.0);
        // A background colour fills the wedge.
        DRAW_SetColors(port, red.Get(), green.Get());
        DrawArc(ALocalPoint{220, 80}, 80, 80, 45.0, 135.0);
        DRAW_SetColors(port, blue.Get(), COLOR_Transparent);
        for (int size : {1, 6, 9, 14}) DrawMarker(ALocalPoint{40 + 20 * size, 180}, size, size % 2);
        DrawSmoothPolyline({{20, 240}, {80, 200}, {140, 280}, {200, 210}, {260, 250}}, 1);
        DrawSmoothPolyline({{20, 300}, {80, 260}, {140, 340}, {200, 270}, {260, 310}}, 0);
        DrawTriangle({300, 200}, {360, 300}, {280, 300});
    }
};

ALayer* MakeSketch(ACommandHandler* handler, ALayer* parent, const std::string& type, ALayerManager* manager) {
    return new SketchLayer(handler, parent, {}, type, manager);
}

class LayerSnapshotTest : public windows_test::WindowsTest {};

TEST_F(LayerSnapshotTest, TheBasePrimitivesDrawAsStored) {
    static ALayerTypeInfo sketchType{&MakeSketch, 0, 0, ALayerTypeInfo::kInformation, "Sketch", nullptr};
    RegisterLayerType("Sketch", &sketchType);
    auto document = std::make_unique<AMeshDocument>();
    document->InitDocument(application.get(), nullptr, nullptr);
    document->SetUpNewDocument(0);
    document->Rename("untitled");
    ALayerManager* manager = document->GetLayerManager();
    ALayer* sketch = manager->AddLayer("Sketch", "Sketch", nullptr);
    ASSERT_NE(dynamic_cast<SketchLayer*>(sketch), nullptr);
    manager->SetCurrentLayer(sketch);
    sketch->SetVisible(1);
    // A drawing area smaller than the view: the margins beyond it show.
    auto* scale = static_cast<AScaleManager*>(document->GetScaleManager());
    scale->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));
    ALoomwrightWindow* window = document->GetMainWindow();
    window->Show();
    manager->InvalidateDrawing();
    kit::testing::Drain();
    const std::string shot = testing::TempDir() + "LayerPrimitives.png";
    kit::testing::SaveWindowPng(window->GetKitWindow(), shot);
    testsupport::ExpectLikeStored(shot, "document/snapshots/LayerPrimitives.png");
    document.reset();
    while (!application->QueueIsEmpty()) delete application->NextEvent();
}

}  // namespace
