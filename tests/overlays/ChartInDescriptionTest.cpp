// A colour-map chart in a "Maps" layer's picture description: the
// description reader hands the chart block to the overlay kinds, so a frame
// written out reads back as the same chart.
#include "overlays/AColorMapOverlay.h"
#include "overlays/AOverlayKindRegistry.h"
#include "picture/APictContainer.h"
#include "picture/APictDescParser.h"
#include "picture/APictLayer.h"
#include "picture/APictPostProc.h"
#include "tests/picture/PictLayerSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Writes a layer's picture description, removes the chart, reads the text back into the same layer
// and writes it once more. Equal texts before and after show that the chart survived, along with
// its frame and extra info.
class ChartInDescriptionTest : public picturetest::MapsProjectTest {
protected:
    std::string Description() {
        std::ostringstream out;
        layer->GetContainer().WriteDescription(out, layer, 0);
        return out.str();
    }
};

TEST_F(ChartInDescriptionTest, AColourMapFrameReadsBackAsTheSameChart) {
    AOverlay* overlay = NewOverlayOfKind(AColorMapOverlay::kKindName, layer);
    ASSERT_NE(overlay, nullptr);
    auto* colourMap = dynamic_cast<AColorMapOverlay*>(overlay);
    ASSERT_NE(colourMap, nullptr);
    colourMap->SetSourceLayerName("Mesh");
    colourMap->SetValueName("Head");
    colourMap->StoreBoundRect(ARealRect(2.0, 3.0, 20.0, 10.0));
    APictPostProc* frame = NewPictPostProcForOverlay(layer, overlay);
    frame->SetExtraInfo("heads in May");
    layer->GetContainer().AddObject(layer, frame);
    const std::string written = Description();
    ASSERT_NE(written.find("Color Map Chart"), std::string::npos) << written;

    // Removing does not delete the frame, so the test does it. The old chart must be gone before
    // reading, or the last description would hold two.
    layer->GetContainer().RemoveObject(layer, frame);
    delete frame;
    // A leading '*' is not part of what the reader is given. Looking at the first character is
    // fine because the search above found text.
    const std::vector<APictObject*> read =
        APictDescParser::ReadInto(*layer, written.substr(written[0] == '*' ? 1 : 0));
    ASSERT_EQ(read.size(), 1u) << written;
    auto* readFrame = dynamic_cast<APictPostProc*>(read[0]);
    ASSERT_NE(readFrame, nullptr);
    auto* readMap = dynamic_cast<AColorMapOverlay*>(readFrame->GetOverlay());
    ASSERT_NE(readMap, nullptr);
    EXPECT_EQ(readMap->GetValueName(), "Head");
    EXPECT_EQ(readMap->GetSourceLayerName(), "Mesh");
    // Holds only if reading also put the frame into the layer's container.
    EXPECT_EQ(Description(), written);
}

}  // namespace
