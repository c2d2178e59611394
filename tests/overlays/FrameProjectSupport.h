// A project with a picture layer of the tests ("Maps" drawn as a list of
// picture objects) and a post-processing frame of the test kind on it, for
// the drawing tests, headless and on a display.
#pragma once

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/layers/LayerKinds.h"
#include "document/project/ALoomwrightWindow.h"
#include "document/project/AMeshDocument.h"
#include "kit/objects/wgt.h"
#include "kit/testing/testing.h"
#include "overlays/AOverlayKindRegistry.h"
#include "picture/APictPostProc.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/overlays/TestOverlayKind.h"
#include "tests/support/ScopedLayerTypes.h"

#include <memory>
#include <vector>

namespace frametest {

// A "Maps" layer that owns picture objects and draws them in order.
class ObjectsLayer : public ALayer {
public:
    ObjectsLayer(ACommandHandler* next, ALayer* parent, const std::string& type, ALayerManager* manager)
        : ALayer(next, parent, ALocalPoint{}, type, manager) {}
    ~ObjectsLayer() override {
        for (APictObject* object : objects) delete object;
    }
    void DrawContents(const ALocalRect& area) override {
        for (APictObject* object : objects) object->DrawIfInRect(this, 0, area, 0);
    }
    std::vector<APictObject*> objects;
};

inline ALayer* MakeObjectsLayer(ACommandHandler* next, ALayer* parent, const std::string& type,
                                ALayerManager* manager) {
    return new ObjectsLayer(next, parent, type, manager);
}

// Registers the layer above as "Maps" while it lives.
class ObjectsLayerKind {
public:
    ObjectsLayerKind() {
        static ALayerTypeInfo record = layerkind::WithClass(layerkind::Maps(), &MakeObjectsLayer);
        RegisterLayerType("Maps", &record);
    }

private:
    ScopedLayerTypes scope_;
};

// Puts a frame of the test kind over the real rectangle on a new picture
// layer of the document, with the value range 0..100, and shows the
// window over a drawing area of 14 x 12.
inline ObjectsLayer* AddFramedOverlay(AMeshDocument& document, const ARealRect& rect, APictPostProc*& frame) {
    ALayerManager* layers = document.GetLayerManager();
    auto* layer = dynamic_cast<ObjectsLayer*>(layers->AddLayer("Charts", "Maps", nullptr));
    if (layer == nullptr) return nullptr;
    AOverlay* overlay = NewOverlayOfKind(overlaytest::kTestKindName, layer);
    overlay->StoreBoundRect(rect);
    overlay->SetExtent(ARealRect(0.0, 0.0, 10.0, 5.0));
    overlay->SetValueRange(0.0, 100.0);
    frame = NewPictPostProcForOverlay(layer, overlay);
    layer->objects.push_back(frame);
    layers->SetCurrentLayer(layer);
    layer->SetVisible(1);
    static_cast<AScaleManager*>(document.GetScaleManager())->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));
    document.GetMainWindow()->Show();
    layers->InvalidateDrawing();
    kit::testing::Drain();
    return layer;
}

// The window pixel of a real point of the layer.
inline kit::Point WindowPixel(AMeshDocument& document, ALayer& layer, double x, double y) {
    const ALocalPoint port = projecttest::PortPointOf(layer, x, y);
    kit::Point at{static_cast<std::int16_t>(port.x), static_cast<std::int16_t>(port.y)};
    WGT_ConvertWgtToAbs(layer.GetPort(), at);
    kit::Point window{};
    WGT_ConvertWgtToAbs(document.GetMainWindow()->GetKitWindow(), window);
    return kit::Point{static_cast<std::int16_t>(at.x - window.x), static_cast<std::int16_t>(at.y - window.y)};
}

}  // namespace frametest
