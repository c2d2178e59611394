// A text button activates (150) when a press is released over it; a check box
// toggles and a radio button becomes selected on that activation.
#include "../KitFixture.h"

#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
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

}  // namespace
