// A layer of a new project that draws with every primitive of the layer
// base, in a drawing area smaller than the view, as the project window
// shows it.
#include "document/layers/ALayer.h"

#include <gtest/gtest.h>

#include <string>

#include "document/layers/ALayerManager.h"
#include "document/project/ALoomwrightWindow.h"
#include "document/project/AMeshDocument.h"
#include "document/layers/AScaleManager.h"
#include "document/layers/LayerTypeRegistry.h"
#include "framework/AIcon.h"
#include "framework/AOIResource.h"
#include "kit/draw/Port.h"
#include "kit/draw/icon.h"
#include "kit/draw/color.h"
#include "kit/draw/draw.h"
#include "kit/draw/patt.h"
#include "kit/testing/Capture.h"
#include "kit/testing/testing.h"
#include "tests/document/DefaultPageFixture.h"
#include "tests/document/NewProjectFixture.h"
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

// Icons plain and highlighted, a resource image and text in a box whose
// size the layer measured.
class IconSketchLayer : public ALayer {
public:
    using ALayer::ALayer;
    static constexpr int kImageNumber = 4711;
    void DrawContents(const ALocalRect&) override {
        kit::Widget* port = GetPort();
        const AIcon well("IconsMod", "iWellIcon1");
        const AColor blue = AColor::AColorById(7);
        const AColor red = AColor::AColorById(5);
        DRAW_SetPattern(port, PATT_Empty());
        DRAW_SetColors(port, blue.Get(), COLOR_Transparent);
        DrawIcon(well, ALocalPoint{40, 40}, AIcon::kAlignLeft | AIcon::kAlignTop, 0);
        DRAW_SetColors(port, red.Get(), COLOR_Transparent);
        DrawIcon(well, ALocalPoint{120, 40}, AIcon::kAlignCentre | AIcon::kAlignMiddle, 1);
        DrawIconCentred(well, ALocalRect{160, 20, 60, 40}, 1);
        DrawResourceImage(kImageNumber, ALocalRect{240, 20, 40, 40});
        // A missing image draws nothing.
        DrawResourceImage(kImageNumber + 1, ALocalRect{300, 20, 40, 40});
        DRAW_SetColors(port, blue.Get(), COLOR_Transparent);
        const std::string text = "Wells\nand sinks";
        kit::TextExtent extent;
        MeasureText(extent, text, nullptr);
        const ALocalRect box{40, 120, extent.w, extent.h};
        DrawText(text, box, kit::kTextLeft | kit::kTextTop);
        DrawRect(ALocalRect{box.x - 1, box.y - 1, box.width + 1, box.height + 1});
    }
};

template <class Layer>
ALayer* MakeLayer(ACommandHandler* handler, ALayer* parent, const std::string& type, ALayerManager* manager) {
    return new Layer(handler, parent, {}, type, manager);
}

class LayerSnapshotTest : public windows_test::WindowsTest {
protected:
    // A new project with one layer of the kind, current and visible, in a
    // drawing area smaller than the view, so that the margins beyond it
    // show; its window's picture against the stored one.
    template <class Layer>
    void ExpectDrawnAsStored(const std::string& type, int pageBreaks, const std::string& name) {
        static ALayerTypeInfo info{&MakeLayer<Layer>, 0, 0, ALayerTypeInfo::kInformation, "Sketch", nullptr};
        RegisterLayerType(type, &info);
        auto document = std::make_unique<AMeshDocument>();
        document->InitDocument(application.get(), nullptr, nullptr);
        document->SetUpNewDocument(0);
        document->Rename("untitled");
        document->SetFirstDisplayFlag(pageBreaks);
        ALayerManager* manager = document->GetLayerManager();
        ALayer* sketch = manager->AddLayer(type, type, nullptr);
        ASSERT_NE(dynamic_cast<Layer*>(sketch), nullptr);
        projecttest::ExpectWindowLikeStored(*document, sketch, "document/snapshots/" + name);
        document.reset();
        while (!application->QueueIsEmpty()) delete application->NextEvent();
    }
};

TEST_F(LayerSnapshotTest, TheBasePrimitivesDrawAsStored) {
    ExpectDrawnAsStored<SketchLayer>("Sketch", 0, "LayerPrimitives.png");
}

TEST_F(LayerSnapshotTest, IconsTextAndPageBreaksDrawAsStored) {
    // A page of 150 x 120 points with margins of 10: page breaks every
    // 130 x 100 points at zoom 1.
    const defaultpage::DefaultPage page(150.0, 120.0, 10.0);
    const AIcon well("IconsMod", "iWellIcon1");
    const kit::Image* image = ICON_GetVolImage(well.Get());
    ASSERT_NE(image, nullptr);
    kit::RegisterResourceImage(IconSketchLayer::kImageNumber, *image);
    ExpectDrawnAsStored<IconSketchLayer>("IconSketch", 1, "LayerIconsAndPageBreaks.png");
    kit::ForgetResourceImages();
}

}  // namespace
