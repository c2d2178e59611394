// Icon buttons: their icons from the resource file, their value and the
// enabled state of each icon; scroll areas: their parts, information
// record, scroll-bar steps and hand scrolling.
#include "../KitFixture.h"
#include "../TempFolder.h"

#include "kit/core/array.h"
#include "kit/draw/CairoSurface.h"
#include "kit/draw/icon.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/testing/Capture.h"
#include "kit/widgets/ibut.h"
#include "kit/widgets/sarea.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

namespace {

using kittest::At;
using kittest::Seen;

class IconButtonAndScrollAreaTest : public testing::Test {
protected:
    void SetUp() override {
        kit::testing::Reset();
        std::filesystem::create_directories(folder.Path() / "icons");
        kit::CairoSurface icon(4, 3);
        icon.Fill(0xFF802010);
        ASSERT_TRUE(icon.WritePng(folder / "icons/a.png"));
        kit::res::OpenLibraryText("WidgetTest", R"(
module WidgetMod
icon iA file a.png
icon iB*PIcon file a.png
icon "pColor Map*PPIcon" file a.png
window wPalette box 10 10 300 220 label "Palette" mode modeless {
  iconbutton Pick*IButton box 4 4 24 24 text "iA iB*PIcon iMissing"
  iconbutton Kinds*IButton box 4 40 24 24 text "\"pColor Map*PPIcon\" iA  \"p3D Mesh*PPIcon\""
  scrollarea Plain*Scroller box 40 4 200 150
  scrollarea Ruled*Scroller box 40 4 200 150 style 1 visible 0
}
)",
                                  folder / "Widget.dat");
        window = WIN_Load("WidgetMod", "wPalette");
        ASSERT_NE(window, nullptr);
        WIN_Show(window);
        kit::testing::Drain();
        button = PANEL_FindChild(window, "Pick*IButton");
        plain = PANEL_FindChild(window, "Plain*Scroller");
        ruled = PANEL_FindChild(window, "Ruled*Scroller");
        Seen().clear();
    }
    void TearDown() override {
        kit::testing::Reset();
        kit::res::CloseAllLibraries();
        ERR_Clear();
    }

    kittest::TempFolder folder;
    kit::Window* window = nullptr;
    kit::Widget* button = nullptr;
    kit::Widget* plain = nullptr;
    kit::Widget* ruled = nullptr;
};

TEST_F(IconButtonAndScrollAreaTest, TheButtonHoldsTheIconsItsTextNames) {
    kit::Array* icons = IBUT_GetIcons(button);
    ASSERT_NE(icons, nullptr);
    ASSERT_EQ(icons->count, 3);
    auto** first = static_cast<kit::Icon**>(ARRAY_GenGetI(icons, 0));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(*first, nullptr);
    std::int16_t w = 0, h = 0;
    ICON_QuerySize(*first, &w, &h);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(*static_cast<kit::Icon**>(ARRAY_GenGetI(icons, 2)), nullptr);  // no such icon
    EXPECT_EQ(ARRAY_GenGetI(icons, 3), nullptr);
    EXPECT_EQ(ARRAY_GenGetI(icons, -1), nullptr);
    EXPECT_EQ(IBUT_GetIconName(button, 1), "iB*PIcon");
    EXPECT_EQ(IBUT_GetIcons(plain), nullptr);
}

// Names with blanks are quoted inside the text; plain names still stand
// beside them.
TEST_F(IconButtonAndScrollAreaTest, QuotedNamesMayHoldBlanks) {
    kit::Widget* kinds = PANEL_FindChild(window, "Kinds*IButton");
    kit::Array* icons = IBUT_GetIcons(kinds);
    ASSERT_NE(icons, nullptr);
    ASSERT_EQ(icons->count, 3);
    EXPECT_EQ(IBUT_GetIconName(kinds, 0), "pColor Map*PPIcon");
    EXPECT_EQ(IBUT_GetIconName(kinds, 1), "iA");
    EXPECT_EQ(IBUT_GetIconName(kinds, 2), "p3D Mesh*PPIcon");
    EXPECT_NE(*static_cast<kit::Icon**>(ARRAY_GenGetI(icons, 0)), nullptr);
    EXPECT_NE(*static_cast<kit::Icon**>(ARRAY_GenGetI(icons, 1)), nullptr);
    EXPECT_EQ(*static_cast<kit::Icon**>(ARRAY_GenGetI(icons, 2)), nullptr);  // not in the module
}

TEST_F(IconButtonAndScrollAreaTest, ValueSelectionAndIconStatesAreKept) {
    IBUT_SetValue(button, 1);
    EXPECT_EQ(IBUT_GetValue(button), 1);
    IBUT_Select(button);
    EXPECT_TRUE(IBUT_IsSelected(button));
    IBUT_Unselect(button);
    EXPECT_FALSE(IBUT_IsSelected(button));
    EXPECT_TRUE(IBUT_IsIconEnabled(button, 1));
    IBUT_SetIconEnabled(button, 1, false);
    EXPECT_FALSE(IBUT_IsIconEnabled(button, 1));
    EXPECT_TRUE(IBUT_IsIconEnabled(button, 0));
    EXPECT_FALSE(IBUT_IsIconEnabled(button, 7));
}

// A disabled button shows its icon faded, not only its frame: the icon's
// dark red (blue 0x10) is gone from inside the button.
TEST_F(IconButtonAndScrollAreaTest, ADisabledButtonFadesItsIcon) {
    const auto darkestBlueInside = [&] {
        const kit::CairoSurface shot = kit::testing::CaptureWindow(window);
        std::uint32_t darkest = 0xFF;
        for (int y = 6; y < 26; ++y)
            for (int x = 6; x < 26; ++x) darkest = std::min(darkest, shot.Pixel(x, y) & 0xFFu);
        return darkest;
    };
    EXPECT_EQ(darkestBlueInside(), 0x10u);
    WGT_Disable(button);
    kit::testing::Drain();
    EXPECT_GE(darkestBlueInside(), 0x80u);
    WGT_Enable(button);
    kit::testing::Drain();
    EXPECT_EQ(darkestBlueInside(), 0x10u);
}

// A button that holds variants carries a dark triangle in its bottom right
// corner (the button at 4,4 of 24 x 24 in the window); dimmed with the
// button, gone without the mark.
TEST_F(IconButtonAndScrollAreaTest, AButtonWithVariantsShowsItsCornerMark) {
    const auto darkInCorner = [&] {
        const kit::CairoSurface shot = kit::testing::CaptureWindow(window);
        int dark = 0;
        for (int y = 4 + 16; y < 4 + 23; ++y)
            for (int x = 4 + 16; x < 4 + 23; ++x) dark += (shot.Pixel(x, y) & 0xFFu) < 0x60u ? 1 : 0;
        return dark;
    };
    EXPECT_FALSE(IBUT_HasVariantMark(button));
    EXPECT_EQ(darkInCorner(), 0);
    IBUT_SetVariantMark(button, true);
    kit::testing::Drain();
    EXPECT_TRUE(IBUT_HasVariantMark(button));
    // A triangle of sides 5: from 15 pixels on, as anti-aliasing draws it.
    EXPECT_GE(darkInCorner(), 10);
    WGT_Disable(button);
    kit::testing::Drain();
    EXPECT_EQ(darkInCorner(), 0) << "dimmed, not black";
    WGT_Enable(button);
    IBUT_SetVariantMark(button, false);
    kit::testing::Drain();
    EXPECT_EQ(darkInCorner(), 0);
}

TEST_F(IconButtonAndScrollAreaTest, AReleaseOverTheButtonActivatesItOnce) {
    WGT_SetNfyProc(button, &kittest::RecordingProc);
    kit::testing::Click(button);
    kit::testing::Press(button, At(5, 5));
    kit::testing::Move(button, At(100, 5));
    kit::testing::Release(button, At(100, 5));
    kit::testing::Drain();
    EXPECT_EQ(Seen(), (std::vector<std::string>{"Pick*IButton:104", "Pick*IButton:150", "Pick*IButton:104"}));
}

TEST_F(IconButtonAndScrollAreaTest, PartsLieInsideTheArea) {
    EXPECT_EQ(SAREA_PartToRect(plain, 1), (kit::Rect{0, 0, 186, 136}));
    EXPECT_TRUE(SAREA_PartToRect(plain, 2).Empty());
    EXPECT_EQ(SAREA_PartToRect(ruled, 1), (kit::Rect{16, 16, 170, 120}));
    EXPECT_EQ(SAREA_PartToRect(ruled, 2), (kit::Rect{16, 0, 170, 16}));
    EXPECT_EQ(SAREA_PartToRect(ruled, 3), (kit::Rect{0, 16, 16, 120}));
    EXPECT_EQ(SAREA_Locate(ruled, kit::Point{20, 20}), 1);
    EXPECT_EQ(SAREA_Locate(ruled, kit::Point{20, 5}), 2);
    EXPECT_EQ(SAREA_Locate(ruled, kit::Point{5, 20}), 3);
    EXPECT_EQ(SAREA_Locate(ruled, kit::Point{5, 5}), 0);
    EXPECT_EQ(SB_GetStep(SAREA_GetHorizontalBar(plain)), 16);
    EXPECT_EQ(SB_GetStep(SAREA_GetVerticalBar(plain)), 16);
    EXPECT_EQ(SB_GetStep(button), 0);
}

TEST_F(IconButtonAndScrollAreaTest, TheRecordKeepsWhatIsSetAndAnswersTheVisibleSize) {
    kit::ScrollInfo info;
    info.extentWidth = 600;
    info.extentHeight = 400;
    info.contentWidth = 580;
    info.scrollX = 30;
    info.visibleWidth = 1;  // read only
    SAREA_SetInfo(plain, info);
    const kit::ScrollInfo back = SAREA_QueryInfo(plain);
    EXPECT_EQ(back.extentWidth, 600);
    EXPECT_EQ(back.contentWidth, 580);
    EXPECT_EQ(back.scrollX, 30);
    EXPECT_EQ(back.visibleWidth, 186);
    EXPECT_EQ(back.visibleHeight, 136);
}

// The content follows the pointer from where the button went down, within
// the extent.  A caller that spends the first steps of a press telling a
// drag from a click starts the hand late: the content still moves from the
// press, so the point taken hold of ends under the pointer.
TEST_F(IconButtonAndScrollAreaTest, HandScrollFollowsThePointerFromThePressWithinTheExtent) {
    const struct {
        const char* name;
        bool stepBeforeTheHand;
        std::int32_t scrollY, expectedY;
    } cases[] = {
        {"HeldAtOnce", false, 10, 0},
        {"HeldAfterAStep", true, 100, 70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kit::ScrollInfo info;
        info.extentWidth = 600;
        info.extentHeight = 400;
        info.scrollX = 100;
        info.scrollY = c.scrollY;
        SAREA_SetInfo(plain, info);
        kit::testing::Press(plain, At(100, 100));
        if (c.stepBeforeTheHand) kit::testing::Move(plain, At(94, 104));
        kit::testing::Drain();  // the plain area's press does nothing
        kit::testing::Move(plain, At(60, 130));
        kit::testing::Release(plain, At(60, 130));
        SAREA_HandScroll(plain);
        EXPECT_EQ(SAREA_QueryInfo(plain).scrollX, 140);
        EXPECT_EQ(SAREA_QueryInfo(plain).scrollY, c.expectedY);
    }
}

}  // namespace
