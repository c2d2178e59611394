// A project whose "Maps" layer holds a square and a triangle, an arc, a
// circle and a placed image, shown over a drawing area of 14 x 12.
#pragma once

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/project/ALoomwrightWindow.h"
#include "document/project/AMeshDocument.h"
#include "framework/AFile.h"
#include "kit/draw/image.h"
#include "kit/testing/testing.h"
#include "picture/APictImage.h"
#include "picture/APictLayer.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/document/ShownLayer.h"
#include "tests/picture/PictShapesSupport.h"
#include "tests/support/TestData.h"

namespace picturetest {

struct MapsObjects {
    APictPolygon* square = nullptr;
    APictPolygon* triangle = nullptr;
    APictArc* arc = nullptr;
    APictCircle* circle = nullptr;
    APictImage* image = nullptr;
};

// An icon of a transparent image of the size.
inline AIcon BlankIcon(int width, int height) {
    kit::Image* image = IMAGE_NewSized(width, height, nullptr);
    const std::vector<std::uint8_t> bytes = IMAGE_BufWrite(image);
    IMAGE_Dispose(image);
    AIcon icon;
    icon.LoadFromBuffer(bytes.data(), bytes.size());
    icon.fWord1 = 2;
    icon.fWord2 = 1;
    return icon;
}

// The icon of the tests' picture of four coloured quadrants (8 x 8: red,
// green above; blue, yellow below), placed with x growing to the right and
// y upwards.
inline AIcon QuadrantsIcon() {
    AFile file;
    file.SetName(testsupport::DataPath("picture/quadrants.png"));
    AIcon icon;
    icon.LoadFromFile(file);
    icon.fWord1 = 2;
    icon.fWord2 = 1;
    return icon;
}

// Fills the project's "Maps" layer and shows it current.
inline APictLayer* ShowMapsLayer(AMeshDocument& document, MapsObjects& objects) {
    ALayerManager* manager = document.GetLayerManager();
    auto* layer = dynamic_cast<APictLayer*>(manager->FindLayerByName("Maps"));
    if (layer == nullptr) return nullptr;
    objects.square = NewSquare(2.0, 2.0);
    objects.triangle = NewPolygon({{8.0, 2.0}, {12.0, 2.0}, {10.0, 5.0}, {8.0, 2.0}});
    objects.triangle->SetColorIndex(1);
    objects.arc = new APictArc(ARealPoint(4.0, 8.0), 1.5, 350.0, 120.0);
    objects.circle = new APictCircle(ARealPoint(10.0, 9.0), 1.5);
    objects.circle->SetColorIndex(-6);
    objects.image = new APictImage(QuadrantsIcon(), ARealRect(5.0, 5.0, 2.0, 2.0));
    for (APictObject* object : std::initializer_list<APictObject*>{objects.image, objects.square, objects.triangle,
                                                                   objects.arc, objects.circle}) {
        layer->AddToContainer(object);
    }
    projecttest::ShowLayerOnDrawing(document, *layer);
    return layer;
}

// A new project whose "Maps" layer is current, and the program's queue run
// until it is empty.
class MapsProjectTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        NewProjectTest::SetUp();
        ALayerManager* manager = document->GetLayerManager();
        layer = dynamic_cast<APictLayer*>(manager->FindLayerByName("Maps"));
        ASSERT_NE(layer, nullptr);
        manager->SetCurrentLayer(layer);
    }
    void Drain() {
        while (!application->QueueIsEmpty()) application->RunNextEvent();
    }

    APictLayer* layer = nullptr;
};

}  // namespace picturetest
