// A person's session on a project window in small, played by the script
// player: the zoom tool zooms in around a point of the drawing, the zoom
// field zooms out to 50 %.  The snapshots at both scales (rulers with their
// ticks, digits and print-area markers, the drawing, the overview and its
// frame) are compared with stored pictures.
#include <gtest/gtest.h>

#include <string>

#include "ScrollTestSupport.h"
#include "framework/AToolManager.h"
#include "tests/framework/SnapshotSupport.h"

namespace scroll_test {
namespace {

class ZoomScriptTest : public ScrollTest {
protected:
    void SetUp() override {
        ScrollTest::SetUp();
        tools = std::make_unique<AToolManager>(document);
        layer->toolManager = tools.get();
        tools->SetEnabledTools("Information", layer);
    }
    void TearDown() override {
        layer->toolManager = nullptr;
        tools.reset();
        ScrollTest::TearDown();
    }
    std::unique_ptr<AToolManager> tools;
};

TEST_F(ZoomScriptTest, TheToolAndTheFieldZoomTheDrawingItsRulersAndItsOverview) {
    const std::string folder = testing::TempDir();
    const std::string in = folder + "/zoomed_in.png";
    const std::string out = folder + "/zoomed_out.png";
    // The click at port (116, 116) is the drawing's point (100, 100).
    const std::string script =
        "click wZoom/Zoom*ToolButton\n"
        "click wZoom/A*Scroller at 116 116\n"
        "snapshot wZoom " + in + "\n"
        "click wZoom/Zoom*ZoomField at 50 10\n"
        "key wZoom/Zoom*ZoomField End\n"
        "key wZoom/Zoom*ZoomField Backspace\n"
        "key wZoom/Zoom*ZoomField Backspace\n"
        "key wZoom/Zoom*ZoomField Backspace\n"
        "type wZoom/Zoom*ZoomField 50\n"
        "key wZoom/Zoom*ZoomField Return\n"
        "snapshot wZoom " + out + "\n"
        "quit\n";
    kit::testing::PlayScriptText(script, "zoom.script");
    application->MainLoop();
    kit::testing::StopScript();
    EXPECT_DOUBLE_EQ(manager.zoom, 0.5);
    windows_test::ExpectLikeStored(in, "ZoomedIn.png");
    windows_test::ExpectLikeStored(out, "ZoomedOut.png");
}

}  // namespace
}  // namespace scroll_test
