// Help mode: clicks show the help texts of controls instead of acting, no
// command runs meanwhile, and Escape ends the mode.
#include "../KitFixture.h"

#include "kit/core/keys.h"
#include "kit/draw/curs.h"
#include "kit/events/help.h"
#include "kit/objects/menu.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"

namespace {

using kittest::Seen;

// In a label, the text after <NDSEP> is the help text. Plain has none of its own, which makes it
// the case where the help of the enclosing panel is shown. The menu item has a key, so a command
// can be tried from the keyboard.
const char* const kResources = R"(
module HelpTest
window wHelp box 40 60 400 200 label "Help" status 1 menubar HelpBar {
  button Ok*TButton box 10 10 80 22 label "OK<NDSEP>Keeps the changes."
  textfield Name*TField box 10 40 120 22 label "<NDSEP>The layer's name."
  panel Box*Panel box 150 10 200 100 label "<NDSEP>The layer's colours." {
    button Plain*TButton box 10 10 80 22 label "Plain"
  }
}
menubar HelpBar {
  menu "File" {
    item "Save" id 1530 key Ctrl+S
  }
}
)";

class HelpModeTest : public kittest::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        kit::res::OpenLibraryText("HelpTest", kResources, "helptest.dat");
        Seen().clear();
        window = WIN_Load("HelpTest", "wHelp");
        ASSERT_NE(window, nullptr);
        // Both recorders pass every code on to the default, so the window and the buttons behave
        // as usual while they are watched.
        WGT_SetNfyProc(window, [](kit::Object* o, int code) -> std::intptr_t {
            if (code == kit::kNfyMenuChosen) Seen().push_back("menu");
            return o->DefaultNotify(code);
        });
        for (const char* name : {"Ok*TButton", "Plain*TButton"})
            WGT_SetNfyProc(Child(name), [](kit::Object* o, int code) -> std::intptr_t {
                if (code == kit::kNfyPress) Seen().push_back(o->resName);
                return o->DefaultNotify(code);
            });
        WIN_Show(window);
        kit::testing::Drain();
    }
    kit::Widget* Child(const std::string& name) { return kit::testing::FindChild(window, name); }
    // Drains the queue, so the click has had its full effect when the caller reads the status line
    // or Seen().
    void Click(const std::string& name) {
        kit::testing::Click(Child(name));
        kit::testing::Drain();
    }

    kit::Window* window = nullptr;
};

TEST_F(HelpModeTest, ClicksShowHelpTextsInsteadOfActingAndEscapeEnds) {
    // Activated on the window, the mode also covers the controls in it, as the query on the button
    // shows.
    WGT_DefActivateHelp(window);
    EXPECT_TRUE(WGT_IsHelpActive(Child("Ok*TButton")));
    EXPECT_EQ(WGT_GetCursor(window), CURS_Help());

    const std::pair<const char*, const char*> cases[] = {
        {"Ok*TButton", "Keeps the changes."},
        {"Name*TField", "The layer's name."},
        {"Plain*TButton", "The layer's colours."},  // from the panel around it
    };
    for (const auto& [control, help] : cases) {
        Click(control);
        EXPECT_EQ(WIN_GetStatusStr(window), help) << control;
    }
    // Ctrl+S is the key of the Save item and would record "menu" if commands still ran.
    kit::testing::Key(window, kit::kKeyChar, 's', kit::kModControl);
    kit::testing::Drain();
    EXPECT_TRUE(Seen().empty()) << "no control acted and no command ran";
    // The field was clicked above to show its help; that click must not have given it the focus
    // either.
    EXPECT_FALSE(WGT_HasFocus(Child("Name*TField"), 0));

    kit::testing::Key(window, kit::kKeyEscape);
    kit::testing::Drain();
    EXPECT_FALSE(WGT_IsHelpActive(window));
    EXPECT_EQ(WGT_GetCursor(window), nullptr) << "the cursor from before";
    // The same click and key as before now act. This also proves that the recorders work, so the
    // empty list above means something.
    Click("Ok*TButton");
    kit::testing::Key(window, kit::kKeyChar, 's', kit::kModControl);
    kit::testing::Drain();
    EXPECT_EQ(Seen(), (std::vector<std::string>{"Ok*TButton", "menu"}));
}

// The mode is switched on through one control and off through another, so it does not belong to
// the widget that was named.
TEST_F(HelpModeTest, TheProgramEndsTheModeAndAClosedWindowIsForgotten) {
    WGT_DefActivateHelp(Child("Name*TField"));
    WGT_DefDeactivateHelp(Child("Ok*TButton"));
    EXPECT_FALSE(WGT_IsHelpActive(window));
    Click("Ok*TButton");
    EXPECT_EQ(Seen(), (std::vector<std::string>{"Ok*TButton"}));

    WGT_DefActivateHelp(window);
    WIN_SelfTerminate(window);
    kit::testing::Drain();
    // Loaded from the same resource as the closed window, whose mode was still on; the new one
    // must not inherit it.
    kit::Window* other = WIN_Load("HelpTest", "wHelp");
    WIN_Show(other);
    EXPECT_FALSE(WGT_IsHelpActive(other));
}

}  // namespace
