// A contour layer of a new project, headless, for the tests that need the
// layer's pixels: the layer's selection handler delegates to its family.
#pragma once

#include <string>

#include "document/ALayerManager.h"
#include "document/LayerTypeRegistry.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGeographicFamily.h"
#include "infolayers/AGraphicContourFamily.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/infolayers/ContourTestSupport.h"

namespace contourtest {

inline ALayer* MakeTestContourLayer(ACommandHandler* handler, ALayer* parent, const std::string& type,
                                    ALayerManager* manager) {
    return new AContourLayer(handler, parent, {}, type, manager);
}

// A contour layer whose family is a domain family.
class TestDomainLayer : public AContourLayer {
public:
    using AContourLayer::AContourLayer;
    AGraphicContourFamily* CreateContourFamily() override { return new AGeographicFamily(this, 0); }
};

inline ALayer* MakeTestDomainLayer(ACommandHandler* handler, ALayer* parent, const std::string& type,
                                   ALayerManager* manager) {
    return new TestDomainLayer(handler, parent, {}, type, manager);
}

class ContourInLayerTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        NewProjectTest::SetUp();
        static ALayerTypeInfo type{&MakeTestContourLayer, 1, 1, ALayerTypeInfo::kInformation, "ContourTest", nullptr};
        static ALayerTypeInfo domainType{&MakeTestDomainLayer, 1, 1, ALayerTypeInfo::kInformation, "DomainTest",
                                         nullptr};
        RegisterLayerType("ContourTest", &type);
        RegisterLayerType("DomainTest", &domainType);
        layer = dynamic_cast<AContourLayer*>(
            document->GetLayerManager()->AddLayer("Contours", Domain() ? "DomainTest" : "ContourTest", nullptr));
        ASSERT_NE(layer, nullptr);
        family = &layer->EnsureContourFamily();
        layer->SetDelegate(family);
    }

    // Whether the layer holds a domain family.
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
