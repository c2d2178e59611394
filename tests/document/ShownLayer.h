// A project's layer shown for the tests that look at its pixels: current
// and visible over a drawing area of 14 x 12, in the project's window shown
// and drawn.
#pragma once

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/project/ALoomwrightWindow.h"
#include "document/project/AMeshDocument.h"
#include "kit/testing/testing.h"

namespace projecttest {

inline void ShowLayerOnDrawing(AMeshDocument& document, ALayer& layer) {
    ALayerManager* manager = document.GetLayerManager();
    manager->SetCurrentLayer(&layer);
    layer.SetVisible(1);
    static_cast<AScaleManager*>(document.GetScaleManager())->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));
    document.GetMainWindow()->Show();
    manager->InvalidateDrawing();
    kit::testing::Drain();
}

}  // namespace projecttest
