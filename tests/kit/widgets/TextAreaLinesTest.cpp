// A text area with room for several lines breaks a text wider than itself
// between words, so that none of it is cut off at the right; a one-line
// area shows what fits of it, as before.
#include "../KitFixture.h"

#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/testing/Capture.h"
#include "kit/widgets/tarea.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

const char* const kResources = R"(
module TextAreaLinesTest
window wText box 0 0 400 120 label "Text" {
  textarea Tall*TArea box 10 10 200 60 label ""
  textarea Flat*TArea box 10 90 200 18 label ""
}
)";

class TextAreaLinesTest : public kittest::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        kit::res::OpenLibraryText("TextAreaLinesTest", kResources, "textarealines.dat");
        window = WIN_Load("TextAreaLinesTest", "wText");
        tall = kit::testing::FindChild(window, "Tall*TArea");
        flat = kit::testing::FindChild(window, "Flat*TArea");
        ASSERT_NE(tall, nullptr);
        ASSERT_NE(flat, nullptr);
        WIN_Show(window);
        kit::testing::Drain();
    }
    // The rows of the window's picture within the area that hold ink.
    std::vector<int> InkedRows(kit::Widget* area) {
        WGT_Inval(area, nullptr);
        kit::testing::Drain();
        const kit::CairoSurface s = kit::testing::CaptureWindow(window);
        std::vector<int> rows;
        for (int y = area->box.y; y < area->box.y + area->box.h; ++y) {
            int darkest = 255;
            for (int x = area->box.x; x < area->box.x + area->box.w; ++x) {
                darkest = std::min(darkest, static_cast<int>((s.Pixel(x, y) >> 8) & 0xFF));
            }
            if (darkest < 128) rows.push_back(y);
        }
        return rows;
    }

    kit::Window* window = nullptr;
    kit::Widget* tall = nullptr;
    kit::Widget* flat = nullptr;
};

TEST_F(TextAreaLinesTest, ATextWiderThanATallAreaGoesOnAsLinesBelow) {
    TAREA_SetLabel(tall, "short");
    const std::vector<int> one = InkedRows(tall);
    ASSERT_FALSE(one.empty());
    const std::string longer =
        "The layer already holds a grid. Keep it and deactivate the blocks outside the domain again?";
    TAREA_SetLabel(tall, longer);
    const std::vector<int> several = InkedRows(tall);
    ASSERT_FALSE(several.empty());
    // Ink well below the first line: the text went on below it.
    EXPECT_GT(several.back(), one.back() + 8);
    // The program's text itself is as it was given.
    EXPECT_EQ(TAREA_GetLabel(tall), longer);
}

TEST_F(TextAreaLinesTest, AOneLineAreaKeepsToItsLine) {
    TAREA_SetLabel(flat, "short");
    const std::vector<int> one = InkedRows(flat);
    TAREA_SetLabel(flat, "The layer already holds a grid. Keep it and deactivate the blocks outside the domain.");
    const std::vector<int> longer = InkedRows(flat);
    ASSERT_FALSE(one.empty());
    ASSERT_FALSE(longer.empty());
    EXPECT_LE(longer.back(), one.back() + 4);
}

}  // namespace
