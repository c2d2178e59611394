// A window that changes size: its children keep their distances to the
// edges they are anchored to, in panels as deep as the file nests them.
#include "../KitFixture.h"

#include "kit/objects/internal.h"
#include "kit/objects/object.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/res/res.h"

namespace {

using kittest::KitTest;

// Boxes are left, top, width and height, relative to the parent. The anchor letters stand for the
// left, top, right and bottom edges; a widget without any, like Fixed, stays at the left and top.
// The two numbers after "resizable" are the smallest width and height.
constexpr const char* kResources = R"(module Anchors
window wGrow box 10 20 400 300 resizable 300 200 {
  widget Fixed box 10 10 50 20
  widget Stretch box 10 40 380 200 anchor ltrb
  widget Right box 340 10 50 20 anchor tr
  widget Bottom box 10 270 100 20 anchor lb
  widget Wide box 120 270 270 20 anchor lrb
  panel Side box 300 40 90 200 anchor trb {
    widget Inner box 0 0 90 20 anchor ltr
    widget Foot box 0 180 90 20 anchor lb
  }
}
window wFixed box 10 20 400 300 {
  widget Stretch box 10 40 380 200 anchor ltrb
}
)";

class AnchorTest : public KitTest {
protected:
    // The base class sets up first and tears down last, so the library is opened and closed while
    // the kit is ready.
    void SetUp() override {
        KitTest::SetUp();
        kit::res::OpenLibraryText("Anchors", kResources, "/anchors/anchors.dat");
    }
    void TearDown() override {
        kit::res::CloseLibrary("Anchors");
        KitTest::TearDown();
    }
};

struct Expected {
    const char* name;
    kit::Rect box;
};

TEST_F(AnchorTest, ChildrenFollowTheEdgesTheyAreAnchoredTo) {
    kit::Window* window = WIN_Load("Anchors", "wGrow");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->resizable);
    EXPECT_EQ(window->minSize, (kit::Point{300, 200}));
    // 200 wider and 100 higher.
    WIN_ConfigureAbsFrame(window, 10, 20, 600, 400);
    // A child tied to both opposite edges grows, and one tied only to the far edge moves. Stretch
    // goes from 380 by 200 to 580 by 300, Right moves from 340 to 540, and Wide does both: its
    // width becomes 470 and its top 370.
    const Expected table[] = {
        {"Fixed", {10, 10, 50, 20}},    {"Stretch", {10, 40, 580, 300}}, {"Right", {540, 10, 50, 20}},
        {"Bottom", {10, 370, 100, 20}}, {"Wide", {120, 370, 470, 20}},   {"Side", {500, 40, 90, 300}},
        // The panel grew only in height: its children see that alone.
        {"Inner", {0, 0, 90, 20}},      {"Foot", {0, 280, 90, 20}},
    };
    for (const Expected& e : table) {
        kit::Widget* w = window->FindDescendant(e.name);
        ASSERT_NE(w, nullptr) << e.name;
        EXPECT_EQ(WGT_GetBox(w), e.box) << e.name;
    }
    // Back to the first size, every child is where the file put it.
    WIN_ConfigureAbsFrame(window, 10, 20, 400, 300);
    // Growing and shrinking must cancel out exactly, in the nested panel as well, with no drift.
    for (const Expected& e : {Expected{"Stretch", {10, 40, 380, 200}}, Expected{"Side", {300, 40, 90, 200}},
                              Expected{"Foot", {0, 180, 90, 20}}, Expected{"Wide", {120, 270, 270, 20}}}) {
        EXPECT_EQ(WGT_GetBox(window->FindDescendant(e.name)), e.box) << e.name;
    }
    WIN_SelfTerminate(window);
}

TEST_F(AnchorTest, AResizableWindowKeepsItsMinimumAndAFixedOneTakesAnySize) {
    kit::Window* grow = WIN_Load("Anchors", "wGrow");
    ASSERT_NE(grow, nullptr);
    WIN_ConfigureAbsFrame(grow, 0, 0, 100, 50);
    // The 100 by 50 asked for is raised to the minimum of 300 by 200. Stretch then follows the
    // size really taken: 100 less each way, so 280 by 100.
    EXPECT_EQ(WIN_QueryAbsFrame(grow), (kit::Rect{0, 0, 300, 200}));
    EXPECT_EQ(WGT_GetBox(grow->FindDescendant("Stretch")), (kit::Rect{10, 40, 280, 100}));

    kit::Window* fixed = WIN_Load("Anchors", "wFixed");
    ASSERT_NE(fixed, nullptr);
    EXPECT_FALSE(fixed->resizable);
    // Here the window is 300 narrower and 250 lower. Stretch keeps 380 - 300 = 80 in width, while
    // 200 - 250 would be -50 in height and stops at 0.
    WIN_ConfigureAbsFrame(fixed, 0, 0, 100, 50);
    EXPECT_EQ(WIN_QueryAbsFrame(fixed), (kit::Rect{0, 0, 100, 50}));
    // Shrunk past its margins a stretched child is empty, never negative.
    EXPECT_EQ(WGT_GetBox(fixed->FindDescendant("Stretch")), (kit::Rect{10, 40, 80, 0}));
    WIN_SelfTerminate(grow);
    WIN_SelfTerminate(fixed);
}

TEST_F(AnchorTest, AResizeOnTheDisplayRedrawsTheWholeWindowAtItsNewSize) {
    kit::Window* window = WIN_Load("Anchors", "wGrow");
    ASSERT_NE(window, nullptr);
    WIN_Show(window);
    // Only a new size is passed in, so the window keeps its place at 10, 20. It is 100 wider and
    // 60 higher, which Stretch takes over.
    kit::detail::ResizedByDisplay(window, 500, 360);
    EXPECT_EQ(WIN_QueryAbsFrame(window), (kit::Rect{10, 20, 500, 360}));
    EXPECT_EQ(WGT_GetBox(window->FindDescendant("Stretch")), (kit::Rect{10, 40, 480, 260}));
    // The area to redraw is in the window's own coordinates, so it starts at 0, 0 and covers the
    // new size, not just the strips gained.
    EXPECT_EQ(window->invalid, (kit::Rect{0, 0, 500, 360}));
    WIN_SelfTerminate(window);
}

}  // namespace
