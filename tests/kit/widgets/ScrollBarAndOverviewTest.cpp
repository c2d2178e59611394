// The scroll bars of a scroll area worked by the pointer (arrows, trough,
// thumb, a held arrow) and the wheel, the patterns aligned with the scrolled content, and
// the overview linked to an area: its reduction, its frame and the drag of
// the frame.
#include "../KitFixture.h"
#include "../TempFolder.h"

#include "kit/core/time.h"
#include "kit/draw/CairoSurface.h"
#include "kit/draw/color.h"
#include "kit/draw/draw.h"
#include "kit/draw/patt.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/testing/Capture.h"
#include "kit/widgets/sarea.h"
#include "kit/widgets/sover.h"

#include <vector>

namespace {

using kittest::At;

// Gives a track pass idle steps (the button held) and then the release.
class HoldThenRelease : public kit::InputSupplier {
public:
    // Registers itself, so it must exist before the Drain that tracks the press. idleSteps counts
    // the held steps given before the release is sent.
    HoldThenRelease(kit::Widget* target, int idleSteps, kit::Point at) : target_(target), idle_(idleSteps), at_(at) {
        kit::SetInputSupplier(this);
    }
    // Clears the registration, so the kit does not keep a pointer to a supplier that has gone out
    // of scope.
    ~HoldThenRelease() override { kit::SetInputSupplier(nullptr); }
    bool Supply(kit::Need need) override {
        // Once the release is sent, later calls supply nothing, so it is sent only once.
        if (need != kit::Need::Input || released_) return false;
        // The counter is compared before it is decremented: with 2 idle steps, the first two calls
        // only advance the clock and the third, finding 0, sends the release.
        if (idle_-- <= 0) {
            kit::testing::Pointer p;
            p.at = at_;
            kit::testing::Release(target_, p);
            released_ = true;
        }
        // Makes the next repeat of a held arrow due without the test really waiting.
        kit::clock::Advance(kit::kDefaultTrackDelayMs);
        return true;
    }

private:
    kit::Widget* target_;
    int idle_;
    kit::Point at_;
    bool released_ = false;
};

// The area and its overview share one window and are linked, so a test can work either and read
// the area's position. Starting at (100, 100) leaves room to scroll both ways.
class ScrollBarAndOverviewTest : public testing::Test {
protected:
    void SetUp() override {
        kit::testing::Reset();
        kit::res::OpenLibraryText("ScrollTest", R"(
module ScrollMod
window wScroll box 10 10 360 220 label "Scroll" mode modeless {
  scrollarea Plain*Scroller box 0 0 200 150
  overview Plain*SOver box 220 0 100 80
}
)",
                                  folder / "Scroll.dat");
        window = WIN_Load("ScrollMod", "wScroll");
        ASSERT_NE(window, nullptr);
        WIN_Show(window);
        area = PANEL_FindChild(window, "Plain*Scroller");
        overview = PANEL_FindChild(window, "Plain*SOver");
        SOVER_LinkSArea(overview, area);
        kit::ScrollInfo info;
        info.extentWidth = 1000;
        info.extentHeight = 800;
        info.scrollX = 100;
        info.scrollY = 100;
        SAREA_SetInfo(area, info);
        kit::testing::Drain();
    }
    void TearDown() override {
        kit::testing::Reset();
        kit::res::CloseAllLibraries();
        ERR_Clear();
    }
    // Presses at the first point, moves through the later ones and releases at the last, which
    // gets both a move and the release. A single point is a plain click. The list must not be
    // empty, because front() would then be undefined.
    void Gesture(kit::Widget* w, std::vector<kit::Point> points) {
        kit::testing::Press(w, At(points.front().x, points.front().y));
        for (std::size_t i = 1; i < points.size(); ++i) kit::testing::Move(w, At(points[i].x, points[i].y));
        kit::testing::Release(w, At(points.back().x, points.back().y));
        kit::testing::Drain();
    }
    kit::Point Scroll() const {
        const kit::ScrollInfo info = SAREA_QueryInfo(area);
        return {static_cast<std::int16_t>(info.scrollX), static_cast<std::int16_t>(info.scrollY)};
    }

    kittest::TempFolder folder;
    kit::Window* window = nullptr;
    kit::Widget* area = nullptr;
    kit::Widget* overview = nullptr;
};

// The area is 200 x 150: part 1 is 186 x 136, the horizontal bar lies at
// y 136..149 with its arrows 14 wide, the vertical one at x 186..199.  With
// 1000 in 186 the thumb is 29 of the 158 of the trough, at 30 for x = 100.
struct BarCase {
    const char* name;
    std::vector<kit::Point> gesture;
    kit::Point scroll;
};

void PrintTo(const BarCase& c, std::ostream* os) { *os << c.name; }

class ScrollBarTest : public ScrollBarAndOverviewTest, public testing::WithParamInterface<BarCase> {};

TEST_P(ScrollBarTest, TheGestureScrollsTheArea) {
    Gesture(area, GetParam().gesture);
    EXPECT_EQ(Scroll(), GetParam().scroll);
}

// An arrow step is 16, and a page is the visible 186 less one step: 100 + 170 = 270. Going back a
// page would give -70, which is held at 0. The far end is 1000 - 186 = 814. The thumb covers x 30
// to 58, so a press at 40 grabs it. Its drag ends at y 150, just below the area, and still counts:
// only the movement along the bar matters.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScrollBarTest,
    testing::Values(BarCase{"RightArrowScrollsOneStep", {{180, 143}}, {116, 100}},
                    BarCase{"LeftArrowScrollsBackOneStep", {{5, 143}}, {84, 100}},
                    BarCase{"TroughAfterTheThumbScrollsAPage", {{120, 143}}, {270, 100}},
                    BarCase{"TroughBeforeTheThumbStopsAtTheStart", {{20, 143}}, {0, 100}},
                    BarCase{"DownArrowOfTheVerticalBar", {{193, 130}}, {100, 116}},
                    // 20 pixels of the 129 the thumb can travel: 20 x 814 / 129.
                    BarCase{"ThumbFollowsThePointer", {{40, 143}, {50, 143}, {60, 150}}, {226, 100}},
                    BarCase{"ThumbStopsAtTheEndOfTheExtent", {{40, 143}, {190, 143}}, {814, 100}}),
    [](const testing::TestParamInfo<BarCase>& info) { return std::string(info.param.name); });

// The press scrolls one step and each of the two idle steps one more: 100 + 3 x 16 = 148. The pass
// that sends the release adds none.
TEST_F(ScrollBarAndOverviewTest, AHeldArrowRepeatsUntilTheRelease) {
    kit::testing::Press(area, At(180, 143));
    HoldThenRelease hold(area, 2, kit::Point{180, 143});
    kit::testing::Drain();
    EXPECT_EQ(Scroll(), (kit::Point{148, 100}));
}

// A notch is three steps of 16, so 48 either way from 100. Shift turns the downward wheel into a
// scroll to the right.
TEST_F(ScrollBarAndOverviewTest, TheWheelScrollsThreeLinesANotch) {
    struct Case {
        int way, mods;
        kit::Point scroll;
    };
    for (const Case& c : {Case{kit::kWheelDown, 0, {100, 148}}, Case{kit::kWheelUp, 0, {100, 52}},
                          Case{kit::kWheelRight, 0, {148, 100}}, Case{kit::kWheelDown, kit::kModShift, {148, 100}},
                          Case{kit::kWheelLeft, 0, {52, 100}}}) {
        // Back to the start, so that each case is measured from 100 and not from the one before.
        SAREA_Scroll(area, 100, 100);
        kit::testing::Pointer p = At(50, 50);
        p.mods = c.mods;
        kit::testing::Wheel(area, c.way, p);
        kit::testing::Drain();
        EXPECT_EQ(Scroll(), c.scroll) << c.way << " " << c.mods;
    }
}

TEST_F(ScrollBarAndOverviewTest, AWheelOverAnotherWidgetScrollsNothing) {
    kit::testing::Wheel(overview, kit::kWheelDown);
    kit::testing::Drain();
    EXPECT_EQ(Scroll(), (kit::Point{100, 100}));
}

TEST_F(ScrollBarAndOverviewTest, APressInTheContentIsLeftToTheProgram) {
    kit::testing::Press(area, At(50, 50));
    kit::testing::Release(area, At(50, 50));
    kit::testing::Drain();
    EXPECT_EQ(Scroll(), (kit::Point{100, 100}));
}

TEST_F(ScrollBarAndOverviewTest, PatternsFollowTheScrolledContent) {
    // The 50 % checker filled over part 1: scrolled by one pixel, the
    // aligned pattern shows every pixel the other way.
    const auto fillAndCapture = [&](int scrollX) {
        kit::ScrollInfo info = SAREA_QueryInfo(area);
        info.scrollX = scrollX;
        SAREA_SetInfo(area, info);
        // Pending drawing is done before the fill, or it could paint over the pattern when the
        // window is captured.
        kit::testing::Drain();
        SAREA_PattAlign(area);
        kit::Pattern* checker = PATT_LoadById(4);
        DRAW_SetColors(area, COLOR_Black, COLOR_White);
        DRAW_SetPattern(area, checker);
        kit::Unref(checker);
        DRAW_Rect(area, kit::Rect{20, 20, 8, 8}, true);
        return kit::testing::CaptureWindow(window);
    };
    const kit::CairoSurface even = fillAndCapture(100);
    const kit::CairoSurface odd = fillAndCapture(101);
    const kit::Point at{area->box.x, area->box.y};
    for (int x = 22; x < 26; ++x) EXPECT_NE(even.Pixel(at.x + x, at.y + 22), odd.Pixel(at.x + x, at.y + 22)) << x;
    // The pattern moves with the content: x 22 at scroll 100 is content column 122, and x 23 at
    // scroll 101 is column 124. Both are even, so the checker shows the same colour.
    EXPECT_EQ(even.Pixel(at.x + 22, at.y + 22), odd.Pixel(at.x + 23, at.y + 22));
}

// The overview is 100 x 80: 98 x 78 inside its frame for an extent of
// 1000 x 800, so 0.0975 overview pixels per content pixel.
TEST_F(ScrollBarAndOverviewTest, TheOverviewReducesTheExtentAndFramesTheVisiblePart) {
    EXPECT_EQ(SOVER_GetSArea(overview), area);
    EXPECT_EQ(SAREA_GetCompanion(area), overview);
    EXPECT_EQ(SOVER_Point32ToPoint(overview, 0, 0), (kit::Point{1, 1}));
    EXPECT_EQ(SOVER_Point32ToPoint(overview, 1000, 800), (kit::Point{98, 79}));
    EXPECT_EQ(dynamic_cast<kit::Overview*>(overview)->VisibleFrame(), (kit::Rect{10, 10, 18, 13}));
}

// The press at (15, 15) is inside the frame, so the frame keeps its offset from the pointer and
// does not jump to be centred on it.
TEST_F(ScrollBarAndOverviewTest, DraggingTheFrameScrollsTheArea) {
    Gesture(overview, {{15, 15}, {25, 15}, {35, 25}});
    // 20 and 10 overview pixels: 205 and 103 content pixels.
    EXPECT_EQ(Scroll(), (kit::Point{305, 203}));
}

TEST_F(ScrollBarAndOverviewTest, APressBesideTheFrameCentresItThere) {
    Gesture(overview, {{60, 40}});
    // (59, 39) / 0.0975 = (605, 400), less half the visible part (93, 68).
    EXPECT_EQ(Scroll(), (kit::Point{512, 332}));
}

// An area has one companion at a time, so the new link must clear the old overview's side too.
// Without an area, an overview maps a point to (0, 0).
TEST_F(ScrollBarAndOverviewTest, LinkingAnotherOverviewUnlinksTheFirst) {
    kit::Widget* second = kit::MakeWidget("overview").release();
    PANEL_AddWgt(window, second);
    SOVER_LinkSArea(second, area);
    EXPECT_EQ(SOVER_GetSArea(overview), nullptr);
    EXPECT_EQ(SAREA_GetCompanion(area), second);
    EXPECT_EQ(SOVER_Point32ToPoint(overview, 10, 10), (kit::Point{}));
}

}  // namespace
