// A contour layer (or a domain layer) of a new project, headless, for the
// tests that need the layer's pixels.
#pragma once

#include <string>

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/project/ALoomwrightWindow.h"
#include "kit/testing/testing.h"
#include "framework/ProgramEntry.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGeographicFamily.h"
#include "infolayers/AGeographicLayer.h"
#include "infolayers/AGraphicContourFamily.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/document/ShownLayer.h"
#include "tests/infolayers/ContourTestSupport.h"

namespace contourtest {

// The default project's "Density" layer, current and visible over a drawing
// area of 14 x 12, in the project's window shown and drawn; null when the
// project has no such layer.
inline AContourLayer* ShowDensityLayer(AMeshDocument& document) {
    ALayerManager* manager = document.GetLayerManager();
    auto* layer = dynamic_cast<AContourLayer*>(manager->FindLayerByName("Density"));
    if (layer != nullptr) projecttest::ShowLayerOnDrawing(document, *layer);
    return layer;
}

class ContourInLayerTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        NewProjectTest::SetUp();
        // Drawing resources that an earlier test looked up before the
        // resource file was open come again, as at the program's start.
        RunStartupFunctions();
        layer = dynamic_cast<AContourLayer*>(
            document->GetLayerManager()->AddLayer("Contours", Domain() ? "Domain" : "Information", nullptr));
        ASSERT_NE(layer, nullptr);
        family = &layer->EnsureContourFamily();
    }

    // Whether the layer is a domain layer.
    virtual bool Domain() const { return false; }

    AGraphicContour* Add(const APolygon& polygon) {
        AGraphicContour* contour = family->NewContour(polygon);
        family->AddLayerContour(layer, contour, true);
        return contour;
    }
    ALocalPoint Pixel(double x, double y) {
        ALocalPoint p;
        layer->RealToScreen(ARealPoint(x, y), p);
        return p;
    }
    // The real offset of a pixel offset.
    ARealPoint Real(ALocalPoint offset) {
        ARealPoint r;
        layer->GetScaleManager()->PixelDeltaToReal(offset, r);
        return r;
    }

    AContourLayer* layer = nullptr;
    AGraphicContourFamily* family = nullptr;
};

}  // namespace contourtest
