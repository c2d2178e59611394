// Drawing on widgets: ports in windows, the update pass and the kit's look.
#include <gtest/gtest.h>

#include <filesystem>

#include "kit/objects/Backend.h"
#include "kit/core/err.h"
#include "kit/draw/WindowSurface.h"
#include "kit/draw/draw.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/res/res.h"
#include "kit/testing/Capture.h"
#include "kit/testing/testing.h"

namespace {

constexpr std::uint32_t kRed = 0xFFFF0000;

const char* const kResources = R"(
module DrawWin
window wSample box 40 50 200 120 label "Sample" status 1 {
  panel Inner*Panel box 10 10 100 60 {
    widget Canvas*Wgt box 5 5 200 30
  }
  textfield Name*TField box 120 10 70 20 text "abc"
  button Ok*TButton box 120 40 70 22 label "OK"
  button Check*TButton box 120 66 70 16 label "On" style 1 value 1
  textarea Note*TArea box 10 75 100 16 text "Note"
}
)";

class WidgetDrawing : public testing::Test {
protected:
    void SetUp() override {
        kit::testing::Reset();
        kit::res::OpenLibraryText("DrawWinTest", kResources, "drawwin.dat");
        window = WIN_Load("DrawWin", "wSample");
        ASSERT_NE(window, nullptr);
        canvas = PANEL_FindChild(window, "Canvas*Wgt");
        ASSERT_NE(canvas, nullptr);
    }
    void TearDown() override {
        kit::testing::Reset();
        kit::res::CloseLibrary("DrawWinTest");
    }

    std::uint32_t At(int x, int y) { return kit::SurfaceOf(window)->Pixel(x, y); }

    kit::Window* window = nullptr;
    kit::Widget* canvas = nullptr;
};

// A user-drawn widget that paints all of itself red when told 109.
std::intptr_t PaintRed(kit::Object* o, int code) {
    if (code == kit::kNfyDraw) {
        auto* w = o->AsWidget();
        DRAW_SetColors(w, COLOR_LoadById(5), COLOR_White);
        DRAW_FillRect(w, kit::Rect{-100, -100, 1000, 1000});
    }
    return kit::DefaultNotifyProc(o, code);
}

TEST_F(WidgetDrawing, WidgetDrawsInItsCoordinatesClippedToItsParents) {
    WIN_Show(window);
    kit::testing::Drain();
    DRAW_SetColors(canvas, COLOR_LoadById(5), COLOR_White);
    DRAW_FillRect(canvas, kit::Rect{0, 0, 1, 1});
    EXPECT_EQ(At(15, 15), kRed);  // (10 + 5, 10 + 5) in the window
    // The canvas reaches past its panel: what lies outside the panel, or
    // outside the canvas, stays.
    DRAW_FillRect(canvas, kit::Rect{-50, -50, 500, 500});
    EXPECT_EQ(At(109, 44), kRed);
    EXPECT_NE(At(110, 40), kRed);
    EXPECT_NE(At(50, 45), kRed);
    EXPECT_NE(At(14, 14), kRed);
}

TEST_F(WidgetDrawing, ClipWgtAnswersWhetherTheWidgetCanBeDrawnNow) {
    EXPECT_FALSE(DRAW_ClipWgt(canvas));  // the window is not open
    DRAW_ClipEnd(canvas);
    WIN_Show(window);
    kit::testing::Drain();
    EXPECT_TRUE(DRAW_ClipWgt(canvas));
    DRAW_ClipEnd(canvas);
    WGT_SetInvisible(PANEL_FindChild(window, "Inner*Panel"));
    EXPECT_FALSE(DRAW_ClipWgt(canvas));
    DRAW_FillRect(canvas, kit::Rect{0, 0, 10, 10});
    DRAW_ClipEnd(canvas);
    EXPECT_NE(At(15, 15), kRed);
}

// Feedback drawn while a button is down: a dot at every step.
std::intptr_t DotsWhileDown(kit::Object* o, int code) {
    if (code != kit::kNfyPress) return o->DefaultNotify(code);
    kit::Widget* w = o->AsWidget();
    EVENT_TrackDownBegin(w);
    while (EVENT_TrackDown()) DRAW_FillRect(w, kit::Rect{0, 0, 2, 2});
    EVENT_TrackDownEnd();
    return 1;
}

// What the program draws outside an update (tracker feedback, a progress
// bar) reaches the display whenever the kit next looks at events.
TEST_F(WidgetDrawing, DrawingOutsideAnUpdateReachesTheDisplay) {
    auto headless = std::make_unique<kit::HeadlessBackend>();
    kit::HeadlessBackend* display = headless.get();
    kit::InstallBackend(std::move(headless));
    WIN_Show(window);
    kit::testing::Drain();
    const std::pair<const char*, void (*)()> looks[] = {
        {"EVENT_ProcessPending", [] { EVENT_ProcessPending(); }},
        {"EVENT_IsPending", [] { EVENT_IsPending(); }},
        {"EVENT_Update", [] { EVENT_Update(); }},
        {"EVENT_WaitDelay", [] { EVENT_WaitDelay(250); }},
    };
    for (const auto& [name, look] : looks) {
        const int before = display->presents;
        look();
        EXPECT_EQ(display->presents, before) << name << ": nothing drawn, nothing to show";
        DRAW_FillRect(canvas, kit::Rect{0, 0, 4, 4});
        look();
        EXPECT_EQ(display->presents, before + 1) << name;
    }

    WGT_SetNfyProc(canvas, &DotsWhileDown);
    const int before = display->presents;
    kit::testing::Pointer at;
    at.at = kit::Point{2, 2};
    kit::testing::Press(canvas, at);
    kit::testing::Move(canvas, at);
    kit::testing::Release(canvas, at);
    EVENT_ProcessNext();
    EXPECT_EQ(display->presents, before + 2) << "the dots of the move and of the release, each before the next step";
}

TEST_F(WidgetDrawing, UpdateDrawsOnlyTheInvalidArea) {
    WGT_SetNfyProc(canvas, PaintRed);
    WIN_Show(window);
    kit::testing::Drain();
    EXPECT_EQ(At(15, 15), kRed);
    // Paint the canvas white behind the kit's back, then invalidate a corner.
    DRAW_SetColors(canvas, COLOR_White, COLOR_White);
    DRAW_FillRect(canvas, kit::Rect{0, 0, 100, 100});
    EXPECT_EQ(At(15, 15), 0xFFFFFFFFu);
    DRAW_InvalRect(canvas, kit::Rect{0, 0, 4, 3});
    kit::testing::Drain();
    EXPECT_EQ(At(15, 15), kRed);
    EXPECT_EQ(At(18, 17), kRed);
    EXPECT_EQ(At(19, 17), 0xFFFFFFFFu);  // outside the invalid rectangle
    EXPECT_EQ(At(15, 18), 0xFFFFFFFFu);
}

TEST_F(WidgetDrawing, ValidatedAreaIsNotDrawnAgain) {
    WGT_SetNfyProc(canvas, PaintRed);
    WIN_Show(window);
    kit::testing::Drain();
    DRAW_SetColors(canvas, COLOR_White, COLOR_White);
    DRAW_FillRect(canvas, kit::Rect{0, 0, 100, 100});
    DRAW_InvalRect(canvas, kit::Rect{0, 0, 4, 3});
    DRAW_ValidRect(canvas, kit::Rect{-1, -1, 10, 10});  // covers it: nothing left
    kit::testing::Drain();
    EXPECT_EQ(At(15, 15), 0xFFFFFFFFu);
    DRAW_InvalRect(canvas, kit::Rect{0, 0, 4, 3});
    DRAW_ValidRect(canvas, kit::Rect{0, 0, 2, 2});  // covers a part only: all is drawn
    kit::testing::Drain();
    EXPECT_EQ(At(15, 15), kRed);
}

TEST_F(WidgetDrawing, TheKitDrawsItsOwnLook) {
    WIN_Show(window);
    WIN_SetStatusStr(window, "Ready");
    kit::testing::Drain();
    const kit::CairoSurface shot = kit::testing::CaptureWindow(window);
    EXPECT_EQ(shot.Pixel(1, 1), kit::kLookWindow);
    // The text field: a grey frame around a white box with dark text in it.
    EXPECT_NE(shot.Pixel(120, 10), kit::kLookWindow);
    EXPECT_EQ(shot.Pixel(188, 28), 0xFFFFFFFFu);
    auto darkIn = [&](int x0, int y0, int w, int h) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                if ((shot.Pixel(x, y) & 0xFF) < 0x60) return true;
        return false;
    };
    EXPECT_TRUE(darkIn(121, 11, 30, 18));      // "abc"
    EXPECT_FALSE(darkIn(160, 11, 29, 18));     // nothing right of it
    EXPECT_TRUE(darkIn(140, 42, 30, 18));      // "OK", centred
    EXPECT_FALSE(darkIn(121, 42, 15, 18));
    EXPECT_TRUE(darkIn(121, 68, 12, 12));      // the check mark
    EXPECT_TRUE(darkIn(10, 75, 40, 16));       // "Note"
    EXPECT_TRUE(darkIn(2, 103, 40, 16));       // "Ready" in the status line
    // A disabled button draws its label dimmed: no dark pixels.
    WGT_Disable(PANEL_FindChild(window, "Ok*TButton"));
    kit::testing::Drain();
    const kit::CairoSurface dimmed = kit::testing::CaptureWindow(window);
    bool dark = false;
    for (int y = 42; y < 60; ++y)
        for (int x = 122; x < 188; ++x) dark |= (dimmed.Pixel(x, y) & 0xFF) < 0x60;
    EXPECT_FALSE(dark);
}

TEST_F(WidgetDrawing, CaptureSavesWhatTheWindowShows) {
    WIN_Show(window);
    const std::string path = (std::filesystem::path(testing::TempDir()) / "kitdraw_capture.png").string();
    kit::testing::SaveWindowPng(window, path);  // draws the pending update first
    kit::Image* saved = IMAGE_FileLoad(path);
    EXPECT_TRUE(saved->pixels.SamePixels(*kit::SurfaceOf(window)));
    EXPECT_EQ(saved->Width(), 200);
    IMAGE_Dispose(saved);
    EXPECT_THROW(kit::testing::SaveWindowPng(window, "/no/such/folder/x.png"), kit::Failure);
    ERR_Clear();
}

bool quitAsked = false;
void AskQuit() { quitAsked = true; }

TEST_F(WidgetDrawing, ScriptSnapshotSavesTheWindowAsPng) {
    WIN_Show(window);
    const std::string path = (std::filesystem::path(testing::TempDir()) / "kitdraw_snapshot.png").string();
    std::filesystem::remove(path);
    quitAsked = false;
    EVENT_SetMainLoopExitProc(AskQuit);
    kit::testing::PlayScriptText("wait window wSample\nsnapshot wSample \"" + path + "\"\nquit\n", "snap");
    for (int i = 0; i < 100 && !quitAsked; ++i) EVENT_ProcessNext();
    ASSERT_TRUE(quitAsked);
    kit::Image* saved = IMAGE_FileLoad(path);
    EXPECT_TRUE(saved->pixels.SamePixels(*kit::SurfaceOf(window)));
    EXPECT_NE(saved->pixels.Pixel(150, 20), kit::kLookWindow);  // the look was drawn
    IMAGE_Dispose(saved);

    // A window that is not open, or a file that cannot be written, fails the
    // script at its line.
    for (const std::string& line : {std::string("snapshot wNone x.png\n"),
                                    std::string("snapshot wSample /no/such/folder/x.png\n")}) {
        SCOPED_TRACE(line);
        kit::testing::PlayScriptText(line, "bad");
        try {
            EVENT_ProcessNext();
            ADD_FAILURE() << "the script did not fail";
        } catch (const kit::NoInput& e) {
            EXPECT_NE(std::string(e.what()).find("bad:1"), std::string::npos) << e.what();
        }
    }
    EXPECT_FALSE(ERR_InError());
    EVENT_SetMainLoopExitProc(nullptr);
}

}  // namespace
