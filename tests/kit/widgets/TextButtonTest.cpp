// A text button activates (150) when a press is released over it; a check box
// toggles and a radio button becomes selected on that activation.
#include "../KitFixture.h"

#include "kit/core/keys.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/testing/Capture.h"
#include "kit/widgets/tbut.h"

namespace {

using kittest::At;
using kittest::Seen;

class TextButtonTest : public kittest::ShownDialogTest {
protected:
    kit::Widget* Child(const char* name) { return PANEL_FindChild(dlg, name); }
};

TEST_F(TextButtonTest, ReleaseOverTheButtonActivatesIt) {
    kit::Widget* ok = Child("Ok*TButton");
    ASSERT_NE(dynamic_cast<kit::TextButton*>(ok), nullptr);
    WGT_SetNfyProc(ok, &kittest::RecordingProc);
    kit::testing::Click(ok);
    kit::testing::Drain();
    EXPECT_EQ(Seen(), (std::vector<std::string>{"Ok*TButton:104", "Ok*TButton:150"}));
}

TEST_F(TextButtonTest, ReleaseAwayFromTheButtonDoesNothing) {
    kit::Widget* ok = Child("Ok*TButton");
    WGT_SetNfyProc(ok, &kittest::RecordingProc);
    kit::testing::Press(ok, At(5, 5));
    kit::testing::Move(ok, At(200, 5));
    kit::testing::Release(ok, At(200, 5));
    kit::testing::Drain();
    EXPECT_EQ(Seen(), (std::vector<std::string>{"Ok*TButton:104"}));
}

TEST_F(TextButtonTest, CheckBoxTogglesAndRadioButtonSelects) {
    kit::Widget* radio = Child("Check*TButton");  // style 2, selected
    TBUT_SetSelected(radio, 0);
    kit::testing::Click(radio);
    kit::testing::Click(radio);
    kit::testing::Drain();
    EXPECT_EQ(TBUT_IsSelected(radio), 1) << "a radio button stays selected";

    radio->style = 1;  // now a check box
    kit::testing::Click(radio);
    kit::testing::Drain();
    EXPECT_EQ(TBUT_IsSelected(radio), 0);
    kit::testing::Click(radio);
    kit::testing::Drain();
    EXPECT_EQ(TBUT_IsSelected(radio), 1);
}

TEST_F(TextButtonTest, AClickedCheckBoxOrRadioButtonShowsItsNewState) {
    const struct {
        int style;
        int before;
        int after;
    } cases[] = {{1, 1, 0}, {1, 0, 1}, {2, 0, 1}};
    kit::Widget* button = Child("Check*TButton");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style * 10 + c.before);
        button->style = static_cast<std::uint32_t>(c.style);
        TBUT_SetSelected(button, c.before);
        WGT_Inval(dlg, nullptr);
        const kit::CairoSurface before = kit::testing::CaptureWindow(dlg);
        kit::testing::Click(button);
        kit::testing::Drain();
        ASSERT_EQ(TBUT_IsSelected(button), c.after);
        // What the window shows is what a full drawing of it shows.
        const kit::CairoSurface shown = kit::testing::CaptureWindow(dlg);
        WGT_Inval(dlg, nullptr);
        const kit::CairoSurface full = kit::testing::CaptureWindow(dlg);
        EXPECT_EQ(shown.CountDifferences(full), 0);
        EXPECT_GT(shown.CountDifferences(before), 0);
    }
}

TEST_F(TextButtonTest, AnAmpersandMarksTheLetterThatAltPressesTheButtonByAndIsNotShown) {
    kit::Widget* ok = Child("Ok*TButton");
    WGT_SetNfyProc(ok, &kittest::RecordingProc);
    TBUT_SetLabel(ok, "Help");
    WGT_Inval(ok, nullptr);
    kit::testing::Drain();
    const kit::CairoSurface plain = kit::testing::CaptureWindow(dlg);
    TBUT_SetLabel(ok, "&Help");
    WGT_Inval(ok, nullptr);
    kit::testing::Drain();
    const kit::CairoSurface marked = kit::testing::CaptureWindow(dlg);
    // The same text, with only the H underlined: no "&" is drawn.
    const kit::Rect box = ok->box;  // the dialog's direct child
    int differing = 0, rows = 0, lastRow = -1;
    for (int y = box.y; y < box.y + box.h; ++y)
        for (int x = box.x; x < box.x + box.w; ++x)
            if (plain.Pixel(x, y) != marked.Pixel(x, y)) {
                ++differing;
                if (y != lastRow) ++rows;
                lastRow = y;
            }
    EXPECT_GT(differing, 3) << "the H is underlined";
    EXPECT_EQ(rows, 1) << "the underline is all that differs";

    // Alt and the letter press it; the letter alone and Alt with another do not.
    Seen().clear();
    kit::testing::Key(dlg, kit::kKeyChar, 'x', kit::kModAlt);
    kit::testing::Key(dlg, kit::kKeyChar, 'h');
    kit::testing::Drain();
    EXPECT_TRUE(Seen().empty());
    kit::testing::Key(dlg, kit::kKeyChar, 'h', kit::kModAlt);
    kit::testing::Drain();
    EXPECT_EQ(Seen(), (std::vector<std::string>{"Ok*TButton:150"}));

    // "&&" is an ampersand; so is a lone one at the end.
    EXPECT_EQ(kit::ParseMarkedLabel("Scale && Units").text, "Scale & Units");
    EXPECT_EQ(kit::ParseMarkedLabel("Scale && Units").mark, std::string::npos);
    EXPECT_EQ(kit::ParseMarkedLabel("&").text, "&");
    EXPECT_EQ(kit::ParseMarkedLabel("Save &As").Mnemonic(), 'A');
}

}  // namespace
