// A slider: its steps spread over the track, a press puts the thumb on the
// step under the pointer, Left and Right step it, and a change (only a
// change) tells 150.
#include "../KitFixture.h"

#include "kit/core/keys.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/widgets/slidr.h"

#include <algorithm>
#include <memory>

namespace {

using kittest::At;
using kittest::Seen;

// Uses a slider 108 wide whose style, 10, is its number of steps. The recording procedure logs its
// notifications in Seen().
class SliderTest : public kittest::ShownDialogTest {
protected:
    void SetUp() override {
        ShownDialogTest::SetUp();
        auto made = std::make_unique<kit::Slider>();
        made->resName = "Growth*Slider";
        made->box = kit::Rect{10, 10, 108, 24};
        made->style = 10;
        slider = made.get();
        // The panel receives the released pointer; the fixture keeps only a plain one for the
        // tests to use.
        PANEL_AddWgt(dlg, made.release());
        WGT_SetNfyProc(slider, &kittest::RecordingProc);
        Seen().clear();
    }
    kit::Slider* slider = nullptr;
};

// The thumb's centre runs from 4 to 104, 10 pixels a step. A position goes to the nearest step,
// halves upward: 8 is 0.4 of a step and gives 0, 9 is 0.5 and gives 1. Values and positions beyond
// the ends are held there. A style of 0 means 100 steps.
TEST_F(SliderTest, AStepLiesEveryTenthOfTheTrack) {
    EXPECT_EQ(slider->Maximum(), 10);
    EXPECT_DOUBLE_EQ(slider->ThumbCentre(0), 4.0);
    EXPECT_DOUBLE_EQ(slider->ThumbCentre(10), 104.0);
    EXPECT_DOUBLE_EQ(slider->ThumbCentre(12), 104.0);
    const struct {
        int x;
        std::int32_t value;
    } cases[] = {{-20, 0}, {4, 0}, {8, 0}, {9, 1}, {54, 5}, {104, 10}, {300, 10}};
    for (const auto& c : cases) EXPECT_EQ(slider->ValueAt(c.x), c.value) << c.x;
    slider->style = 0;
    EXPECT_EQ(slider->Maximum(), 100);
}

// (74 - 4) / 10 is step 7; 75 gives 7.1, the same step, so the second click must not notify.
TEST_F(SliderTest, APressPutsTheThumbUnderThePointer) {
    kit::testing::Click(slider, At(74, 12));
    kit::testing::Drain();
    EXPECT_EQ(SLIDR_GetThumbPos(slider), 7);
    EXPECT_EQ(std::count(Seen().begin(), Seen().end(), "Growth*Slider:150"), 1);
    // On the step it shows already: no news.
    Seen().clear();
    kit::testing::Click(slider, At(75, 12));
    kit::testing::Drain();
    EXPECT_EQ(std::count(Seen().begin(), Seen().end(), "Growth*Slider:150"), 0);
}

// The cases build on one another, so their order matters. The second Right shows that the value
// stays at 10.
TEST_F(SliderTest, ArrowKeysStepWithinTheRange) {
    SLIDR_SetThumbPos(slider, 9);
    WGT_GainFocus(slider);
    const struct {
        int key;
        std::int32_t value;
    } cases[] = {{kit::kKeyRight, 10}, {kit::kKeyRight, 10}, {kit::kKeyLeft, 9}, {kit::kKeyDown, 8}, {kit::kKeyUp, 9}};
    for (const auto& c : cases) {
        kit::testing::Key(slider, c.key);
        kit::testing::Drain();
        EXPECT_EQ(SLIDR_GetThumbPos(slider), c.value) << c.key;
    }
}

}  // namespace
