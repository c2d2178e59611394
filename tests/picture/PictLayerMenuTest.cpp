// The menus of a current "Maps" layer: its own items shown, those of other
// kinds hidden or disabled, the information item enabled for exactly one
// object with a dialog, and Bring Forward posted as an undoable command.
#include "document/layers/ALayerManager.h"
#include "document/layers/LayerCommands.h"
#include "document/project/ALoomwrightWindow.h"
#include "framework/Commands.h"
#include "kit/testing/testing.h"
#include "picture/APictLayer.h"
#include "picture/APictPostProc.h"
#include "tests/document/MenuItemRecord.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/picture/PictLayerSupport.h"

#include <gtest/gtest.h>

namespace {

// Works on the "Maps" layer of a new project, current and still empty, with the main window shown.
// Item refreshes the menu at each call, so an expectation written after a Select sees the state
// that selection leads to.
class PictLayerMenuTest : public picturetest::MapsProjectTest {
protected:
    void SetUp() override {
        MapsProjectTest::SetUp();
        if (HasFatalFailure()) return;
        document->GetMainWindow()->Show();
        kit::testing::Drain();
    }
    const AMenuItemRecord& Item(std::int32_t number) {
        return projecttest::RefreshedMenuItem(*application, number);
    }
};

TEST_F(PictLayerMenuTest, TheLayerShowsItsOwnItemsAndHidesOthers) {
    EXPECT_EQ(Item(cmd::kPlaceImage).visible, 1);
    EXPECT_EQ(Item(cmd::kPlaceImage).enabled, 1);
    EXPECT_EQ(Item(cmd::kImportDXF).visible, 1);
    // Item 713 is the information item: shown on this layer, but disabled while nothing is
    // selected.
    EXPECT_EQ(Item(713).visible, 1);
    EXPECT_EQ(Item(713).enabled, 0);
    for (std::int32_t hidden : {130, 540, 541, 551, 617, 710, 730}) EXPECT_EQ(Item(hidden).visible, 0) << hidden;
    for (std::int32_t disabled : {510, 610, 612}) EXPECT_EQ(Item(disabled).enabled, 0) << disabled;

    // One selected frame has an information dialog; two do not enable it.
    auto* frame = new APictPostProc(layer, nullptr, ARealRect(1.0, 1.0, 2.0, 2.0));
    layer->AddToContainer(frame);
    frame->Select(layer);
    // The same item is read with none, one and two frames selected and must give 0, 1 and 0, so
    // "at least one selected" would not be enough.
    EXPECT_EQ(Item(713).enabled, 1);
    auto* second = new APictPostProc(layer, nullptr, ARealRect(4.0, 1.0, 2.0, 2.0));
    layer->AddToContainer(second);
    second->Select(layer);
    EXPECT_EQ(Item(713).enabled, 0);
}

TEST_F(PictLayerMenuTest, BringForwardIsPostedAndUndone) {
    APictPolygon* a = picturetest::NewSquare(0.0, 0.0);
    APictPolygon* b = picturetest::NewSquare(3.0, 0.0);
    layer->AddToContainer(a);
    layer->AddToContainer(b);
    a->Select(layer);
    // The square a starts at index 0 and b at 1; bringing a forward swaps them. The command is
    // posted, so the order may be checked only after Drain has run the queue, and the same goes
    // for the undo.
    layer->DoMenuCommand(590);
    Drain();
    EXPECT_EQ(layer->GetContainer().GetObject(1), a);
    document->DoMenuCommand(cmd::kUndo);
    Drain();
    EXPECT_EQ(layer->GetContainer().GetObject(0), a);
}

TEST_F(PictLayerMenuTest, ThePaletteRecoloursTheSelectionUndoably) {
    APictPolygon* a = picturetest::NewSquare(0.0, 0.0);
    a->SetColorIndex(4);
    layer->AddToContainer(a);
    a->Select(layer);
    // The palette's number is one above the colour index it sets: 3 gives index 2. Starting from 4
    // keeps the old and new colours apart, so both the change and its undo show.
    layer->ApplyPaletteColor(3);
    Drain();
    EXPECT_EQ(a->GetColorIndex(), 2);
    document->DoMenuCommand(cmd::kUndo);
    Drain();
    EXPECT_EQ(a->GetColorIndex(), 4);
}

}  // namespace
