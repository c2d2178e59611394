// The pop-up palette and a separator on a real display: SDL windows under a
// private Xvfb server, driven by pointer events of the display.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "WindowsUnderXvfb.h"
#include "framework/AOISeparator.h"
#include "framework/APaletteWindow.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/widgets/palet.h"

namespace {

using windows_test::PushButton;
using windows_test::PushMotion;

class BarsUnderXvfb : public windows_test::WindowsUnderXvfb {
protected:
    void SetUp() override {
        WindowsUnderXvfb::SetUp();
        if (!Ready()) return;
        kit::res::OpenLibrary("BarsTest", windows_test::DataPath("Bars.dat"));
    }
};

// What the person does once the pop-up palette shows: the pointer comes
// over element 2; once the palette shows element 2 selected, it moves on to
// element 5 and clicks there.  Should the selection not follow, a timer
// clicks after a while, so that the run ends.  The palette's selection is
// noted at every element drawn.
struct PaletteRun {
    kit::SdlBackend* sdl = nullptr;
    APaletteWindow* window = nullptr;
    int step = 0;
    std::vector<int> seen;
};
PaletteRun gRun;

std::uint32_t PaletteId() { return gRun.sdl->WindowId(*gRun.window->GetKitWindow()); }

// Elements of 39 pixels, four a row, from (1, 1) of the palette at (1, 1).
void ClickElementFive(std::uint32_t id) {
    PushMotion(id, 60, 60);
    PushButton(id, SDL_MOUSEBUTTONDOWN, 60, 60);
    PushButton(id, SDL_MOUSEBUTTONUP, 60, 60);
}

Uint32 ClickAnyway(Uint32, void* id) {
    ClickElementFive(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(id)));
    return 0;
}

void DrawAndMove(AObject*, kit::Widget* palette, int index, const kit::Rect& rect) {
    gRun.window->DrawElementFrame(palette, index, rect);
    const int selected = PALET_GetSelected(palette);
    if (gRun.seen.empty() || gRun.seen.back() != selected) gRun.seen.push_back(selected);
    if (gRun.step == 0) {
        gRun.step = 1;
        PushMotion(PaletteId(), 99, 21);
        SDL_AddTimer(3000, &ClickAnyway, reinterpret_cast<void*>(static_cast<std::uintptr_t>(PaletteId())));
    } else if (gRun.step == 1 && selected == 2) {
        gRun.step = 2;
        ClickElementFive(PaletteId());
    }
}

TEST_F(BarsUnderXvfb, ThePopUpPaletteFollowsThePointerAndPicks) {
    auto* owner = new AWindow(nullptr, nullptr, 0, "BarsTestMod", "wColors");
    owner->OpenWindow();
    owner->Show();
    kit::testing::Drain();
    auto* window = new APaletteWindow(nullptr, nullptr, 0, "BarsTestMod", "wPopUpPalette");
    window->OpenPalette();
    SDL_InitSubSystem(SDL_INIT_TIMER);
    gRun = PaletteRun{sdl, window, 0, {}};
    window->SetDrawCallback(nullptr, &DrawAndMove);
    AOIWidget* button = owner->FindChild("Colors*Palet");
    EXPECT_EQ(window->RunForButton(button, 0), 5);
    EXPECT_EQ(gRun.step, 2) << "the selection followed the pointer to element 2";
    EXPECT_EQ(gRun.seen.empty() ? -1 : gRun.seen.front(), 0);
    // The palette opened at the button's right edge, level with its top.
    const kit::Point origin = button->GetKitWidget()->AbsOrigin();
    const kit::Rect frame = WIN_QueryAbsFrame(window->GetKitWindow());
    EXPECT_EQ(frame.x, origin.x + WGT_GetBox(button->GetKitWidget()).w);
    EXPECT_EQ(frame.y, origin.y);
    window->Close(0);
    owner->Close(0);
}

TEST_F(BarsUnderXvfb, ARealDragOfTheSeparatorResizesThePanels) {
    auto* window = new AWindow(nullptr, nullptr, 0, "BarsTestMod", "wSplit");
    window->OpenWindow();
    window->Show();
    kit::testing::Drain();
    const std::uint32_t id = sdl->WindowId(*window->GetKitWindow());
    ASSERT_NE(id, 0u);
    PushMotion(id, 102, 50);
    PushButton(id, SDL_MOUSEBUTTONDOWN, 102, 50);
    PushMotion(id, 108, 50);
    PushMotion(id, 122, 51);
    PushButton(id, SDL_MOUSEBUTTONUP, 122, 51);
    for (int i = 0; i < 20 && WGT_GetBox(window->FindChild("Split*Separator")->GetKitWidget()).x == 100; ++i)
        kit::testing::Drain();
    EXPECT_EQ(WGT_GetBox(window->FindChild("Split*Separator")->GetKitWidget()).x, 120);
    EXPECT_EQ(WGT_GetBox(window->FindChild("Left*Panel")->GetKitWidget()).w, 120);
    EXPECT_EQ(WGT_GetBox(window->FindChild("Right*Panel")->GetKitWidget()), (kit::Rect{124, 0, 176, 100}));
    window->Close(0);
}

}  // namespace
