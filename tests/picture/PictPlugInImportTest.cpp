// The sample plug-in's import run on a "Maps" layer: its polygons come
// through the host's code 42 into the picture layer, selected, and go and
// come back with undo and redo.
#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "framework/Commands.h"
#include "picture/APictLayer.h"
#include "picture/APictPolygon.h"
#include "tests/picture/PictLayerSupport.h"
#include "tests/shell/SamplePlugInFixture.h"

#include <gtest/gtest.h>

namespace {

// The sample's "Sample Import" (version 3) in a layer's plug-in menu.
constexpr std::int32_t kSampleImport = 15155;

class PictPlugInImportTest : public picturetest::MapsProjectTest {
protected:
    void SetUp() override {
        MapsProjectTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NE(static_cast<AScaleManager*>(document->GetScaleManager())
                      ->SetDrawingArea(ARealRect(-10.0, -10.0, 100.0, 100.0)),
                  0);
        sample.State().contours = 2;
        sample.State().result = 1;
        sample.State().pictures = 1;
    }

    sampletest::SampleHost sample;
};

TEST_F(PictPlugInImportTest, ThePlugInsPolygonsComeThroughCode42WithUndo) {
    layer->DoMenuCommand(kSampleImport);
    Drain();
    EXPECT_EQ(sample.State().created, 2);
    APictContainer& container = layer->GetContainer();
    ASSERT_EQ(container.Count(), 2);
    for (std::int32_t i = 0; i < 2; ++i) {
        auto* polygon = dynamic_cast<APictPolygon*>(container.GetObject(i));
        ASSERT_NE(polygon, nullptr);
        EXPECT_EQ(polygon->IsSelected(), 1);
        ASSERT_EQ(polygon->VertexCount(), 3);
        EXPECT_EQ(polygon->VertexAt(0), ARealPoint(10.0 * i, 0.0));
        EXPECT_EQ(polygon->VertexAt(2), ARealPoint(10.0 * i, 5.0));
    }
    document->DoMenuCommand(cmd::kUndo);
    Drain();
    EXPECT_EQ(container.Count(), 0);
    document->DoMenuCommand(cmd::kUndo);
    Drain();
    EXPECT_EQ(container.Count(), 2);
}

TEST_F(PictPlugInImportTest, ARefusedImportLeavesTheLayerEmpty) {
    sample.State().result = 0;
    layer->DoMenuCommand(kSampleImport);
    Drain();
    EXPECT_EQ(sample.State().created, 2);
    EXPECT_EQ(layer->GetContainer().Count(), 0);
    EXPECT_EQ(document->GetLastCommand(), nullptr);
}

}  // namespace
