// When a layer of a project's window is drawn again: showing or hiding its
// selection redraws the view only when that changes and the window shows,
// and UpdateDisplay paints what waits at once, without the event loop.
#include "document/layers/ALayer.h"

#include "document/layers/ALayerManager.h"
#include "document/layers/LayerTypeRegistry.h"
#include "kit/objects/wgt.h"
#include "kit/testing/testing.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/support/ScopedLayerTypes.h"

#include <gtest/gtest.h>

namespace {

// Counts the calls of DrawContents and paints nothing, so a test sets draws to 0, acts, and then
// reads whether a redraw reached the layer.
class CountingLayer : public ALayer {
public:
    using ALayer::ALayer;
    void DrawContents(const ALocalRect&) override { ++draws; }
    int draws = 0;
};

ALayer* MakeCounting(ACommandHandler* handler, ALayer* parent, const std::string& type, ALayerManager* manager) {
    return new CountingLayer(handler, parent, {}, type, manager);
}

class LayerDisplayTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        NewProjectTest::SetUp();
        // RegisterLayerType is handed the address of info, so it is static and stays valid after
        // SetUp returns.
        static ALayerTypeInfo info{.factory = &MakeCounting, .displayName = "Counting"};
        RegisterLayerType("Counting", &info);
        while (!application->QueueIsEmpty()) delete application->NextEvent();
        // The cast gives null if the manager made anything but a CountingLayer for this type, and
        // the assertion below then ends the set-up.
        layer = dynamic_cast<CountingLayer*>(document->GetLayerManager()->AddLayer("Counted", "Counting", nullptr));
        ASSERT_NE(layer, nullptr);
        document->GetLayerManager()->SetCurrentLayer(layer);
        layer->SetVisible(1);
    }
    void ShowWindow() {
        document->GetMainWindow()->Show();
        kit::testing::Drain();
        ASSERT_GT(layer->draws, 0) << "the shown window draws the layer";
    }

    ScopedLayerTypes types;
    CountingLayer* layer = nullptr;
};

TEST_F(LayerDisplayTest, ShowingTheSelectionRedrawsAShownViewOnlyOnAChange) {
    ShowWindow();
    // The cases share one layer, so each starts from the state the one before left. The first 0
    // hides the selection and redraws, the second changes nothing, 5 counts as shown and redraws,
    // and 1 finds it shown already.
    const struct {
        std::int32_t shown;
        bool redrawn;
    } cases[] = {{0, true}, {0, false}, {5, true}, {1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        layer->draws = 0;
        layer->SetSelectionShown(c.shown);
        kit::testing::Drain();
        EXPECT_EQ(layer->IsSelectionShown(), c.shown != 0 ? 1 : 0);
        EXPECT_EQ(layer->draws > 0, c.redrawn);
    }
}

TEST_F(LayerDisplayTest, AHiddenWindowIsNotDrawnForTheSelection) {
    ASSERT_FALSE(WGT_IsShown(document->GetMainWindow()->GetKitWindow()));
    // The same call redraws a shown window, so the count of 0 is due to the hidden one; the state
    // changes all the same.
    layer->SetSelectionShown(0);
    kit::testing::Drain();
    EXPECT_EQ(layer->draws, 0);
    EXPECT_EQ(layer->IsSelectionShown(), 0);
}

TEST_F(LayerDisplayTest, UpdateDisplayPaintsWhatWaitsAtOnce) {
    ShowWindow();
    layer->draws = 0;
    layer->InvalidateIfShown();
    EXPECT_EQ(layer->draws, 0) << "an invalidation alone draws nothing";
    layer->UpdateDisplay();
    EXPECT_GT(layer->draws, 0);
    const int drawn = layer->draws;
    // The first call used up the waiting redraw, so the count must stay as it was.
    layer->UpdateDisplay();
    EXPECT_EQ(layer->draws, drawn) << "nothing waits any more";
}

}  // namespace
