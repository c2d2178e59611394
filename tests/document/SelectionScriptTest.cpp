// A person's session on a layer of three rectangles, played by the script
// player through the whole mouse path (window, drawing area, layer, tool
// manager, arrow, trackers, main loop): a rubber band around two of them, a
// drag of the two, and Undo from the menu.  The snapshots taken on the way
// are compared with stored pictures.
#include <gtest/gtest.h>

#include <string>

#include "SelectionTestSupport.h"
#include "tests/support/StoredSnapshots.h"
#include "tests/support/TestData.h"

namespace selection_test {
namespace {

// The stored pictures of the session's snapshots.
void ExpectLikeStored(const std::string& shot, const std::string& name) {
    testsupport::ExpectLikeStored(shot, "document/snapshots/" + name);
}

class SelectionScriptTest : public windows_test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        kit::res::OpenLibrary("SelectionTest", testsupport::DataPath("document/Selection.dat"));
        Log().clear();
        document = new tools_test::ToolsDocument;
        window = new AWindow(document, nullptr, 0, "SelectionTestMod", "wSelection");
        window->OpenWindow();
        window->Show();
        scroller = dynamic_cast<AScroller*>(window->FindChild("Drawing*Scroller"));
        ASSERT_NE(scroller, nullptr);
        document->scroller = scroller;
        layer = new SelectionLayer;
        layer->InitView(document, scroller, ALocalPoint{});
        manager = std::make_unique<AToolManager>(document);
        layer->manager = manager.get();
        manager->SetEnabledTools("Mesh", layer);
        a = layer->container.Add(ALocalRect{10, 10, 20, 20}, "a");
        b = layer->container.Add(ALocalRect{50, 10, 20, 20}, "b");
        c = layer->container.Add(ALocalRect{90, 10, 20, 20}, "c");
        kit::testing::Drain();
    }
    void TearDown() override {
        layer->manager = nullptr;
        manager.reset();
        delete window;
        delete document;
        WindowsTest::TearDown();
    }

    tools_test::ToolsDocument* document = nullptr;
    AWindow* window = nullptr;
    AScroller* scroller = nullptr;
    SelectionLayer* layer = nullptr;
    std::unique_ptr<AToolManager> manager;
    RectObject* a = nullptr;
    RectObject* b = nullptr;
    RectObject* c = nullptr;
};

TEST_F(SelectionScriptTest, ARubberBandADragAndUndoFromTheMenu) {
    const std::string folder = testing::TempDir();
    const std::string selected = folder + "/selection_band.png";
    const std::string moved = folder + "/selection_moved.png";
    const std::string undone = folder + "/selection_undone.png";
    const std::string area = "wSelection/Drawing*Scroller";
    // The first click only gives the drawing area the focus.
    const std::string script =
        "click " + area + " at 250 180\n"
        "press " + area + " at 5 5\n"
        "move " + area + " at 40 20\n"
        "move " + area + " at 75 35\n"
        "release " + area + " at 75 35\n"
        "snapshot wSelection " + selected + "\n"
        "press " + area + " at 60 20\n"
        "move " + area + " at 70 30\n"
        "move " + area + " at 90 50\n"
        "release " + area + " at 90 50\n"
        "snapshot wSelection " + moved + "\n"
        "menu wSelection 100\n"
        "snapshot wSelection " + undone + "\n"
        "quit\n";
    kit::testing::PlayScriptText(script, "selection.script");
    application->MainLoop();
    kit::testing::StopScript();

    EXPECT_EQ(layer->container.Selected(), "ab");
    EXPECT_EQ(a->rect, (ALocalRect{10, 10, 20, 20}));
    EXPECT_EQ(b->rect, (ALocalRect{50, 10, 20, 20}));
    EXPECT_EQ(c->rect, (ALocalRect{90, 10, 20, 20}));
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "move 30,30 real 15.000000,15.000000"), 1)
        << testing::PrintToString(Log());
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "move -30,-30 real -15.000000,-15.000000 undoing"), 1);
    ExpectLikeStored(selected, "SelectionBand.png");
    ExpectLikeStored(moved, "SelectionMoved.png");
    ExpectLikeStored(undone, "SelectionUndone.png");
}

}  // namespace
}  // namespace selection_test
