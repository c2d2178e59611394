// Where the layers window of a new project opens: beside the main window
// where the screen has room, the main window then in front (and active); on
// a screen with no room beside it, over the main window's side, which stays
// in front while part of the layers window shows; where the main window
// would hide it whole (a small screen, a large scale), in front of it.  Whole
// on the screen in every case.
#include "dialogs/ADialogServices.h"
#include "document/project/ALoomwrightWindow.h"
#include "document/project/AMeshDocument.h"
#include "framework/AApplication.h"
#include "kit/objects/win.h"
#include "kit/testing/testing.h"
#include "tests/document/ProjectTestSupport.h"
#include "tests/framework/WindowsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct Screen {
    const char* name;
    int width;
    bool beside;
    bool layersInFront;
};

class LayersWindowPlace : public projecttest::ProjectTest, public testing::WithParamInterface<Screen> {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        ADialogServices::InstallOnce();
    }
};

TEST_P(LayersWindowPlace, BesideTheMainWindowOrInFrontOfIt) {
    const Screen& screen = GetParam();
    const int width = screen.width;
    kit::InstallBackend(std::make_unique<windows_test::SizedScreen>(width, 768));
    AMeshDocument* document = NewProject();
    // The new project's layers window opens through a command.
    while (AEvent* event = application->NextEvent()) application->ProcessEvent(event);
    kit::testing::Drain();
    AWindow* layers = document->GetLayersWindow();
    ASSERT_NE(layers, nullptr);
    const kit::Rect main = WIN_QueryAbsFrame(document->GetMainWindow()->GetKitWindow());
    const kit::Rect beside = WIN_QueryAbsFrame(layers->GetKitWindow());
    SCOPED_TRACE(testing::Message() << "main " << main.x << "," << main.y << " " << main.w << "x" << main.h
                                    << ", layers " << beside.x << "," << beside.y << " " << beside.w << "x"
                                    << beside.h);
    EXPECT_GE(beside.x, 0);
    EXPECT_LE(beside.x + beside.w, width) << "whole on the screen";
    EXPECT_EQ(beside.x >= main.x + main.w, screen.beside);
    kit::Window* front = screen.layersInFront ? layers->GetKitWindow() : document->GetMainWindow()->GetKitWindow();
    EXPECT_EQ(WIN_GetActiveWin(), front);
}

INSTANTIATE_TEST_SUITE_P(Screens, LayersWindowPlace,
                         testing::Values(Screen{"Wide", 1600, true, false}, Screen{"NoRoomBeside", 1024, false, false},
                                         Screen{"NarrowerThanTheMainWindow", 900, false, true}),
                         [](const testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });

}  // namespace
