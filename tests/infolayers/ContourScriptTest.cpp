// A person's session on a project window, played by the script player
// through the whole mouse path: a rubber band around two contours of the
// information layer, a drag of the two, and Undo from the menu.  The
// snapshots taken on the way are compared with stored pictures.
#include <gtest/gtest.h>

#include <string>

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "framework/ProgramEntry.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "kit/testing/testing.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/infolayers/ContourLayerFixture.h"
#include "tests/infolayers/ContourTestSupport.h"
#include "tests/support/StoredSnapshots.h"

using contourtest::Square;
using contourtest::Vertices;

namespace {

class ContourScriptTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        NewProjectTest::SetUp();
        // Drawing resources that an earlier test looked up before the
        // resource file was open come again, as at the program's start.
        RunStartupFunctions();
    }
};

std::string At(ALocalPoint p) { return " at " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n"; }

TEST_F(ContourScriptTest, ARubberBandADragAndUndoFromTheMenu) {
    ALayerManager* manager = document->GetLayerManager();
    auto* layer = dynamic_cast<AContourLayer*>(manager->FindLayerByName("Density"));
    ASSERT_NE(layer, nullptr);
    manager->SetCurrentLayer(layer);
    layer->SetVisible(1);
    static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));
    AGraphicContour* a = layer->NewContour(Square(2, 6, 2));
    AGraphicContour* b = layer->NewContour(Square(6, 6, 2));
    AGraphicContour* far = layer->NewContour(Square(10, 2, 2));
    for (AGraphicContour* c : {a, b, far}) layer->AddContour(c, true);
    const auto aBefore = Vertices(*a);
    const auto bBefore = Vertices(*b);
    document->GetMainWindow()->Show();
    manager->InvalidateDrawing();
    kit::testing::Drain();
    auto pixel = [&](double x, double y) { return projecttest::PortPointOf(*layer, x, y); };
    const std::string folder = testing::TempDir();
    const std::string banded = folder + "/contours_band.png";
    const std::string moved = folder + "/contours_moved.png";
    const std::string undone = folder + "/contours_undone.png";
    const std::string area = "MainWin/A*Scroller";
    // The band runs from above left of the two squares to below right of
    // them; the drag takes the second square's lower left corner.
    const std::string script = "click " + area + At(pixel(13, 11)) + "press " + area + At(pixel(1, 9)) + "move " +
                               area + At(pixel(5, 7)) + "move " + area + At(pixel(9, 5)) + "release " + area +
                               At(pixel(9, 5)) + "snapshot MainWin " + banded + "\n" + "press " + area +
                               At(pixel(7, 7)) + "move " + area + At(pixel(7.5, 6)) + "move " + area +
                               At(pixel(8, 5)) + "release " + area + At(pixel(8, 5)) + "snapshot MainWin " + moved +
                               "\n" + "menu MainWin 100\n" + "snapshot MainWin " + undone + "\n" + "quit\n";
    kit::testing::PlayScriptText(script, "contours.script");
    application->MainLoop();
    kit::testing::StopScript();

    EXPECT_EQ(a->IsSelected(), 1);
    EXPECT_EQ(b->IsSelected(), 1);
    EXPECT_EQ(far->IsSelected(), 0);
    ASSERT_EQ(a->VertexCount(), 5);
    for (std::size_t i = 0; i < aBefore.size(); ++i) {
        EXPECT_NEAR(Vertices(*a)[i].x, aBefore[i].x, 1e-9);
        EXPECT_NEAR(Vertices(*a)[i].y, aBefore[i].y, 1e-9);
        EXPECT_NEAR(Vertices(*b)[i].x, bBefore[i].x, 1e-9);
        EXPECT_NEAR(Vertices(*b)[i].y, bBefore[i].y, 1e-9);
    }
    testsupport::ExpectLikeStored(banded, "infolayers/snapshots/ContoursBanded.png");
    testsupport::ExpectLikeStored(moved, "infolayers/snapshots/ContoursMoved.png");
    testsupport::ExpectLikeStored(undone, "infolayers/snapshots/ContoursUndone.png");
}

// Drawing with the palette's tools: a closed contour click by click (its
// values accepted), a vertex added in the middle of its top side, its right
// side cut out, then Undo and Redo from the menu.
TEST_F(ContourScriptTest, DrawAddAVertexCutASideUndoAndRedo) {
    AContourLayer* layer = contourtest::ShowDensityLayer(*document);
    ASSERT_NE(layer, nullptr);
    auto pixel = [&](double x, double y) { return projecttest::PortPointOf(*layer, x, y); };
    const std::string folder = testing::TempDir();
    const std::string drawn = folder + "/tools_drawn.png";
    const std::string added = folder + "/tools_added.png";
    const std::string cut = folder + "/tools_cut.png";
    const std::string undone = folder + "/tools_undone.png";
    const std::string area = "MainWin/A*Scroller";
    std::string script = "click MainWin/CreateContour*ToolButton\n";
    for (const ARealPoint& p : {ARealPoint(3, 3), ARealPoint(9, 3), ARealPoint(9, 9), ARealPoint(3, 9)}) {
        script += "click " + area + At(pixel(p.x, p.y));
    }
    // Back on the first vertex: the contour closes and its values come.
    script += "click " + area + At(pixel(3, 3)) + "click dGetValuesDBox1/Ok*TButton\n" + "wait 20\nsnapshot MainWin " +
              drawn + "\n";
    script += "click MainWin/AddVertex*ToolButton\n" + std::string("move ") + area + At(pixel(6, 9.2)) + "click " +
              area + At(pixel(6, 9)) + "wait 20\nsnapshot MainWin " + added + "\n";
    script += "click MainWin/RemoveSegment*ToolButton\n" + std::string("move ") + area + At(pixel(9.2, 6)) +
              "click " + area + At(pixel(9, 6)) + "wait 20\nsnapshot MainWin " + cut + "\n";
    script += "menu MainWin 100\nwait 20\nsnapshot MainWin " + undone + "\nmenu MainWin 100\nquit\n";
    kit::testing::PlayScriptText(script, "tools.script");
    application->MainLoop();
    kit::testing::StopScript();

    AGraphicContourFamily* family = layer->GetContourFamily();
    ASSERT_EQ(family->ContourCount(), 1);
    AGraphicContour* contour = family->GraphicContourAt(0);
    // Redone: open, from the cut side's end round to its start, with the
    // added vertex.
    EXPECT_FALSE(contour->IsClosed());
    EXPECT_EQ(contour->VertexCount(), 5);
    testsupport::ExpectLikeStored(drawn, "infolayers/snapshots/ToolsDrawn.png");
    testsupport::ExpectLikeStored(added, "infolayers/snapshots/ToolsVertexAdded.png");
    testsupport::ExpectLikeStored(cut, "infolayers/snapshots/ToolsSideCut.png");
    testsupport::ExpectLikeStored(undone, "infolayers/snapshots/ToolsCutUndone.png");
}

}  // namespace
