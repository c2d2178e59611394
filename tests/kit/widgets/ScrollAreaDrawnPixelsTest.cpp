// A scroll moves what a scroll area has drawn and draws only what comes into
// view: the window's picture after any scroll is the one a full drawing at
// the new position gives, whatever was waiting to be drawn, with a ruler
// margin or a menu bar, and where another widget lies over the area.
#include "../KitFixture.h"
#include "../TempFolder.h"

#include "kit/draw/CairoSurface.h"
#include "kit/draw/Geometry.h"
#include "kit/draw/color.h"
#include "kit/draw/draw.h"
#include "kit/draw/pen.h"
#include "kit/objects/internal.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/testing/Capture.h"
#include "kit/widgets/sarea.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// What the content shows: a checkerboard of 37-pixel squares in colours
// that vary with the square, slanted lines (smoothed edges), a mark square
// shown while `marked` is set; the rulers show ticks every 10 content pixels.
struct Content {
    bool marked = false;
    std::int64_t drawnPixels = 0;  // part-1 pixels drawn since the last reset
    std::vector<kit::Color*> palette;
    kit::Color* mark = nullptr;
};

Content& Shown() {
    static Content content;
    return content;
}

kit::Color* Rgb(std::uint16_t r, std::uint16_t g, std::uint16_t b) {
    kit::Color* c = COLOR_Create();
    COLOR_SetRgb(c, r, g, b);
    return c;
}

constexpr int kSquare = 37;
constexpr kit::Rect kMark{180, 150, 25, 18};  // content coordinates, in view

std::int16_t S(int v) { return static_cast<std::int16_t>(v); }
std::uint16_t C(int v) { return static_cast<std::uint16_t>(v % 65536); }

void DrawContent(kit::Widget* area, const kit::Rect& part) {
    const kit::ScrollInfo info = SAREA_QueryInfo(area);
    const int ox = part.x - info.scrollX;  // port = content + (ox, oy)
    const int oy = part.y - info.scrollY;
    const kit::Rect clip = kit::Intersect(DRAW_QueryClipRgnBounds(area), part);
    Shown().drawnPixels += static_cast<std::int64_t>(clip.w) * clip.h;
    const int first = info.scrollX / kSquare;
    const int top = info.scrollY / kSquare;
    for (int j = top; j <= top + part.h / kSquare + 1; ++j) {
        for (int i = first; i <= first + part.w / kSquare + 1; ++i) {
            kit::Color* c = Shown().palette[static_cast<std::size_t>(((i * 7 + j * 3) % 16 + 16) % 16)];
            DRAW_SetColors(area, c, c);
            DRAW_FillRect(area, kit::Rect{S(i * kSquare + ox), S(j * kSquare + oy), S(kSquare), S(kSquare)});
        }
    }
    DRAW_SetColors(area, COLOR_Black, COLOR_Black);
    DRAW_SetPen(area, PEN_Solid2());
    for (int k = -10; k < 40; ++k) {
        const int x = k * 53;
        DRAW_Line(area, kit::Point{S(x + ox), S(oy)}, kit::Point{S(x + 700 + ox), S(900 + oy)});
    }
    if (Shown().marked) {
        DRAW_SetColors(area, Shown().mark, Shown().mark);
        DRAW_FillRect(area, kit::Rect{S(kMark.x + ox), S(kMark.y + oy), kMark.w, kMark.h});
    }
}

void DrawRuler(kit::Widget* area, const kit::Rect& part, bool horizontal) {
    const kit::ScrollInfo info = SAREA_QueryInfo(area);
    DRAW_SetColors(area, COLOR_Black, COLOR_Black);
    DRAW_SetPen(area, PEN_Solid());
    const int from = horizontal ? info.scrollX : info.scrollY;
    const int length = horizontal ? part.w : part.h;
    for (int v = from - from % 10; v < from + length; v += 10) {
        const int at = (horizontal ? part.x : part.y) + v - from;
        if (horizontal) {
            DRAW_Line(area, kit::Point{S(at), S(part.y + 4)}, kit::Point{S(at), S(part.y + part.h)});
        } else {
            DRAW_Line(area, kit::Point{S(part.x + 4), S(at)}, kit::Point{S(part.x + part.w), S(at)});
        }
    }
}

std::intptr_t DrawParts(kit::Object* object, int code) {
    if (code != kit::kNfyDrawPart) return object->DefaultNotify(code);
    auto* area = static_cast<kit::Widget*>(object);
    const int part = kit::CurrentNotify().part;
    const kit::Rect rect = SAREA_PartToRect(area, part);
    // A part draws inside itself only, as a program's views do.
    if (DRAW_ClipRect(area, rect)) {
        if (part == 1) DrawContent(area, rect);
        if (part == 2 || part == 3) DrawRuler(area, rect, part == 2);
    }
    DRAW_ClipEnd(area);
    return 0;
}

class ScrollAreaDrawnPixelsTest : public testing::Test {
protected:
    void SetUp() override {
        kit::testing::Reset();
        Shown() = Content{};
        for (int k = 0; k < 16; ++k) Shown().palette.push_back(Rgb(C(k * 9000), C(k * 13000 + 7000), C(k * 5000)));
        Shown().mark = Rgb(65535, 0, 65535);
        kit::res::OpenLibraryText("ScrollPixels", R"(
module ScrollPixelsMod
window wPlain box 10 10 260 200 label "Plain" mode modeless {
  scrollarea Plain*Scroller box 5 5 220 170
}
window wRuled box 10 10 260 200 label "Ruled" mode modeless menubar Bar {
  scrollarea Ruled*Scroller box 5 5 220 170 style 1
}
window wCovered box 10 10 260 200 label "Covered" mode modeless {
  scrollarea Covered*Scroller box 5 5 220 170
  button Over*TButton box 60 50 70 22 label "Over"
}
menubar Bar {
  menu "&File" {
    item "&New" id 1520
  }
}
)",
                                      folder / "Scroll.dat");
    }
    void TearDown() override {
        kit::testing::Reset();
        kit::res::CloseAllLibraries();
        ERR_Clear();
        for (kit::Color* c : Shown().palette) kit::Unref(c);
        kit::Unref(Shown().mark);
        Shown() = Content{};
    }
    // Opens the window, scrolled to (100, 100) of a 2000 x 1500 extent, drawn.
    kit::Widget* Open(const char* window, const char* area) {
        win = WIN_Load("ScrollPixelsMod", window);
        EXPECT_NE(win, nullptr);
        if (win == nullptr) return nullptr;
        WIN_Show(win);
        kit::Widget* a = PANEL_FindChild(win, area);
        WGT_SetNfyProc(a, &DrawParts);
        kit::ScrollInfo info;
        info.extentWidth = 2000;
        info.extentHeight = 1500;
        info.scrollX = 100;
        info.scrollY = 100;
        SAREA_SetInfo(a, info);
        WGT_Inval(win, nullptr);
        kit::testing::Drain();
        return a;
    }
    // The number of pixels that differ between the window as it is drawn now
    // and the window drawn whole again.
    long DifferenceFromFullDrawing() {
        const kit::CairoSurface now = kit::testing::CaptureWindow(win);
        WGT_Inval(win, nullptr);
        const kit::CairoSurface full = kit::testing::CaptureWindow(win);
        return now.CountDifferences(full);
    }

    kittest::TempFolder folder;
    kit::Window* win = nullptr;
};

struct ScrollCase {
    const char* window;
    const char* area;
    int dx, dy;
    bool strip;  // only a strip of the content is drawn again
};

void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.area << " by " << c.dx << ", " << c.dy; }

class ScrollDrawingTest : public ScrollAreaDrawnPixelsTest, public testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollDrawingTest, TheWindowIsAsAFullDrawingGivesIt) {
    const ScrollCase& c = GetParam();
    kit::Widget* area = Open(c.window, c.area);
    ASSERT_NE(area, nullptr);
    const kit::Rect content = SAREA_PartToRect(area, 1);
    // There and back again, each scroll drawn before the next.
    for (const int way : {1, -1, 1, -1}) {
        Shown().drawnPixels = 0;
        const kit::ScrollInfo info = SAREA_QueryInfo(area);
        SAREA_Scroll(area, info.scrollX + way * c.dx, info.scrollY + way * c.dy);
        kit::testing::Drain();
        const std::int64_t drawn = Shown().drawnPixels;
        const std::int64_t strip = static_cast<std::int64_t>(std::abs(c.dx)) * content.h +
                                   static_cast<std::int64_t>(std::abs(c.dy)) * content.w;
        if (c.strip) {
            EXPECT_LE(drawn, strip) << "way " << way;
        } else {
            EXPECT_EQ(drawn, static_cast<std::int64_t>(content.w) * content.h) << "way " << way;
        }
        EXPECT_EQ(DifferenceFromFullDrawing(), 0) << "way " << way;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScrollDrawingTest,
    testing::Values(ScrollCase{"wPlain", "Plain*Scroller", 20, 0, true},
                    ScrollCase{"wPlain", "Plain*Scroller", 0, 33, true},
                    ScrollCase{"wPlain", "Plain*Scroller", -17, 29, true},
                    ScrollCase{"wPlain", "Plain*Scroller", 1, 1, true},
                    // Nothing of the old picture stays in view.
                    ScrollCase{"wPlain", "Plain*Scroller", 450, 0, false},
                    ScrollCase{"wRuled", "Ruled*Scroller", 23, -11, true},
                    ScrollCase{"wRuled", "Ruled*Scroller", 0, 40, true},
                    // A widget drawn over the content: all drawn again.
                    ScrollCase{"wCovered", "Covered*Scroller", 20, 0, false}),
    [](const testing::TestParamInfo<ScrollCase>& info) {
        const ScrollCase& c = info.param;
        auto n = [](int v) { return (v < 0 ? "m" : "") + std::to_string(std::abs(v)); };
        return std::string(c.window + 1) + "_" + n(c.dx) + "_" + n(c.dy);
    });

// A change waiting to be drawn when the scroll comes is drawn where the
// scroll takes it.
TEST_F(ScrollAreaDrawnPixelsTest, WhatWaitedToBeDrawnIsDrawnWhereItMoved) {
    for (const auto& [dx, dy] : {std::pair{30, 12}, std::pair{-25, -9}, std::pair{0, -60}}) {
        kit::Widget* area = Open("wRuled", "Ruled*Scroller");
        ASSERT_NE(area, nullptr);
        const kit::ScrollInfo info = SAREA_QueryInfo(area);
        const kit::Rect content = SAREA_PartToRect(area, 1);
        Shown().marked = true;
        const kit::Rect mark{S(kMark.x - info.scrollX + content.x), S(kMark.y - info.scrollY + content.y), kMark.w,
                             kMark.h};
        WGT_Inval(area, &mark);
        SAREA_Scroll(area, info.scrollX + dx, info.scrollY + dy);
        kit::testing::Drain();
        EXPECT_EQ(DifferenceFromFullDrawing(), 0) << dx << ", " << dy;
        Shown().marked = false;
    }
}

// Several scrolls before the window is drawn come out as the last position.
TEST_F(ScrollAreaDrawnPixelsTest, ScrollsNotYetDrawnAddUp) {
    kit::Widget* area = Open("wPlain", "Plain*Scroller");
    ASSERT_NE(area, nullptr);
    for (const auto& [x, y] : {std::pair{130, 100}, std::pair{150, 120}, std::pair{90, 140}}) SAREA_Scroll(area, x, y);
    kit::testing::Drain();
    EXPECT_EQ(DifferenceFromFullDrawing(), 0);
}

// The parts of the invalid area are drawn one by one, and they merge where
// they overlap.
TEST_F(ScrollAreaDrawnPixelsTest, TheInvalidAreaKeepsFewSeparateParts) {
    using kit::detail::AddInvalid;
    using kit::detail::InvalidParts;
    kit::Window window;
    AddInvalid(&window, kit::Rect{0, 0, 10, 100});
    AddInvalid(&window, kit::Rect{200, 0, 10, 100});
    EXPECT_EQ(InvalidParts(&window).size(), 2u);
    EXPECT_EQ(window.invalid, (kit::Rect{0, 0, 210, 100}));
    AddInvalid(&window, kit::Rect{5, 50, 200, 10});  // meets both
    EXPECT_EQ(InvalidParts(&window), (std::vector<kit::Rect>{{0, 0, 210, 100}}));
    for (int i = 0; i < 10; ++i) AddInvalid(&window, kit::Rect{static_cast<std::int16_t>(300 + 20 * i), 0, 10, 10});
    EXPECT_LE(InvalidParts(&window).size(), kit::detail::kMaxInvalidParts);
    EXPECT_EQ(window.invalid, (kit::Rect{0, 0, 490, 100}));
    kit::detail::RemoveInvalid(&window, kit::Rect{0, 0, 490, 100});
    EXPECT_TRUE(window.invalid.Empty());
    EXPECT_TRUE(kit::detail::TakeInvalid(&window).empty());
    AddInvalid(&window, kit::Rect{0, 0, 10, 10});
    AddInvalid(&window, kit::Rect{50, 0, 10, 10});
    kit::detail::RemoveInvalid(&window, kit::Rect{0, 0, 20, 20});
    EXPECT_EQ(window.invalid, (kit::Rect{50, 0, 10, 10}));
    EXPECT_EQ(kit::detail::TakeInvalid(&window), (std::vector<kit::Rect>{{50, 0, 10, 10}}));
    EXPECT_TRUE(window.invalid.Empty());
    // A box set directly is the one part there is.
    window.invalid = kit::Rect{1, 2, 3, 4};
    EXPECT_EQ(InvalidParts(&window), (std::vector<kit::Rect>{{1, 2, 3, 4}}));
}

}  // namespace
