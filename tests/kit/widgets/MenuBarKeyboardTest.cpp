// The drawn menu bar walked by keyboard: F10 or Alt, the arrows, Return,
// Escape and the underlined letters; a script does it as a person would.
#include "MenuBarFixture.h"

#include "kit/core/keys.h"
#include "kit/events/event.h"
#include "kit/testing/Capture.h"

namespace {

using menubar_test::MenuBarTest;
using namespace menubar_test;

// Walks the bar of the window "wMenus" with made-up key presses and checks, step by step, which
// title the keyboard holds, which menus are open, which item is highlighted and what the fixture
// recorded. The presses in a test build on each other: each starts from the title, menu and item
// the one before it left, so inserting or dropping one shifts the steps after it. The recorded
// events live in one list shared by the tests, which SetUp empties and some tests clear halfway.
// The last test sends its keys from a script and runs the main loop itself.
class MenuBarKeyboardTest : public MenuBarTest {
public:
    // Drains after each key, so the checks that follow see its effects. `ch` matters for kKeyChar;
    // the named keys are pressed with 0.
    void Press(int keyCode, int ch = 0, int mods = 0) {
        kit::testing::Key(window, keyCode, ch, mods);
        kit::testing::Drain();
    }
    int Hot(kit::Menu* menu) { return kit::HotMenuItem(menu); }
};

TEST_F(MenuBarKeyboardTest, TheArrowsWalkTitlesAndItemsSkippingWhatCannotBeChosen) {
    Press(kit::kKeyF10);
    EXPECT_EQ(kit::KeyboardTitle(window), 0) << "F10 takes the bar";
    EXPECT_TRUE(kit::OpenMenus(window).empty()) << "without opening a menu";
    EXPECT_TRUE(Events().empty());

    // Down on a held title opens its menu with the first item that can be chosen already
    // highlighted, so the next two presses lead from index 0 to 2.
    Press(kit::kKeyDown);
    ASSERT_EQ(kit::OpenMenus(window), (std::vector<kit::Menu*>{Menu(0)}));
    EXPECT_EQ(Events(), (std::vector<std::string>{"158 File"})) << "refreshed before it opened";
    EXPECT_EQ(Hot(Menu(0)), kNew);
    Press(kit::kKeyDown);
    Press(kit::kKeyDown);
    EXPECT_EQ(Hot(Menu(0)), kSaveAs);
    // From "Save As..." at index 2 one press passes 3 (disabled), 4 (separator) and 5 (hidden) and
    // lands on 6.
    Press(kit::kKeyDown);
    EXPECT_EQ(Hot(Menu(0)), kExportHead) << "past the disabled item, the separator and the hidden item";

    Press(kit::kKeyRight);
    ASSERT_EQ(kit::OpenMenus(window).size(), 2u) << "Right opens the submenu";
    kit::Menu* exports = kit::OpenMenus(window).back();
    EXPECT_EQ(Hot(exports), 0);
    Press(kit::kKeyLeft);
    EXPECT_EQ(kit::OpenMenus(window).size(), 1u) << "Left closes it";

    // Upwards the same three entries are skipped: from 6 to 2, then to 1.
    Press(kit::kKeyUp);
    Press(kit::kKeyUp);
    EXPECT_EQ(Hot(Menu(0)), kSave);
    // From 1 the first press reaches 0 and the second wraps. "File" has ten entries, counting
    // separators and the hidden item, so the last index is 9, "Quit".
    Press(kit::kKeyUp);
    Press(kit::kKeyUp);
    EXPECT_EQ(Hot(Menu(0)), MENU_GetNumItems(Menu(0)) - 1) << "Up from the first item wraps to the last";

    Press(kit::kKeyRight);
    EXPECT_EQ(kit::OpenMenus(window), (std::vector<kit::Menu*>{Menu(1)})) << "Right on a plain item: the next menu";
    EXPECT_EQ(Hot(Menu(1)), 0);
    Press(kit::kKeyRight);
    EXPECT_EQ(kit::OpenMenus(window), (std::vector<kit::Menu*>{Menu(0)})) << "and round to the first";
    // "File" has just opened again with "New" highlighted, so one Down reaches "Save", whose
    // number is 1530. "158 File" stands twice in the list because the menu opened twice; the
    // submenu left no entry, as the fixture records openings for the bar's own menus and not for
    // those nested in them.
    Press(kit::kKeyDown);
    Press(kit::kKeyReturn);
    EXPECT_EQ(Events(), (std::vector<std::string>{"158 File", "158 View", "158 File", "194 1530"}));
    EXPECT_TRUE(kit::OpenMenus(window).empty());
    EXPECT_EQ(kit::KeyboardTitle(window), -1) << "choosing leaves the bar";
}

TEST_F(MenuBarKeyboardTest, EscapeClosesOneLevelAtATime) {
    Press(kit::kKeyAlt);
    Press(kit::kKeyRight);
    EXPECT_EQ(kit::KeyboardTitle(window), 1) << "Right walks the titles with no menu open";
    EXPECT_TRUE(kit::OpenMenus(window).empty());
    // Left returns to the title "File" and Return opens it at index 0. Three Downs then go 0, 1,
    // 2, 6, which is the submenu head.
    Press(kit::kKeyLeft);
    Press(kit::kKeyReturn);
    for (int i = 0; i < 3; ++i) Press(kit::kKeyDown);
    Press(kit::kKeyReturn);
    ASSERT_EQ(kit::OpenMenus(window).size(), 2u) << "Return on a submenu head opens it";

    // Three presses undo three levels: the submenu, the menu, then the hold on the bar.
    Press(kit::kKeyEscape);
    EXPECT_EQ(kit::OpenMenus(window), (std::vector<kit::Menu*>{Menu(0)}));
    Press(kit::kKeyEscape);
    EXPECT_TRUE(kit::OpenMenus(window).empty());
    EXPECT_EQ(kit::KeyboardTitle(window), 0) << "the bar is still held";
    Press(kit::kKeyEscape);
    EXPECT_EQ(kit::KeyboardTitle(window), -1);
    EXPECT_EQ(Events(), (std::vector<std::string>{"158 File"})) << "nothing chosen";

    // Alt again, or a click elsewhere, leaves the bar too; the click acts.
    Press(kit::kKeyAlt);
    Press(kit::kKeyAlt);
    EXPECT_EQ(kit::KeyboardTitle(window), -1);
    Press(kit::kKeyF10);
    // The bar is held when the field is clicked. The same click has to release the bar and give
    // the field the focus, not be used up by the release.
    kit::Widget* name = kit::testing::FindChild(window, "Name*TField");
    kit::testing::Click(name);
    kit::testing::Drain();
    EXPECT_EQ(kit::KeyboardTitle(window), -1);
    EXPECT_TRUE(WGT_HasFocus(name, 0));
}

TEST_F(MenuBarKeyboardTest, UnderlinedLettersOpenAndChoose) {
    // `events` is the whole list expected after the letters, including the "158 File" that Alt+F
    // itself causes.
    struct Case {
        const char* what;
        std::vector<int> letters;  // after Alt+F
        std::vector<std::string> events;
    };
    // The letters belong to the labels in the fixture: 'a' to "Save &As...", 'e' to "&Export", and
    // then 't' to "Export by &Template..." once that submenu is the innermost one. "Hidden" and
    // "Quit" have no underlined letter, so 'h' and 'q' test the fallback to the first letter, for
    // an item that is not shown and for one that is.
    const Case cases[] = {
        {"an item's letter chooses it", {'a'}, {"158 File", "194 1540"}},
        {"a head's letter opens its submenu, whose letter chooses", {'e', 't'}, {"158 File", "194 15352"}},
        {"the letter of a disabled item does nothing", {'r'}, {"158 File"}},
        {"nor that of a hidden one", {'h'}, {"158 File"}},
        {"without an underlined letter, the first letter of a label", {'q'}, {"158 File", "194 999"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Events().clear();
        Press(kit::kKeyChar, 'f', kit::kModAlt);
        ASSERT_EQ(kit::OpenMenus(window), (std::vector<kit::Menu*>{Menu(0)}));
        for (int letter : c.letters) Press(kit::kKeyChar, letter);
        EXPECT_EQ(Events(), c.events);
        // The cases that choose nothing leave the menu open. Where an item was chosen the bar is
        // already free, and F10 would take it again, hence the condition.
        if (kit::KeyboardTitle(window) >= 0) Press(kit::kKeyF10);  // leaves the bar whatever is open
        EXPECT_EQ(kit::KeyboardTitle(window), -1);
        EXPECT_TRUE(kit::OpenMenus(window).empty());
    }
    // The bar held by the keyboard: a title's letter opens its menu.
    Events().clear();
    Press(kit::kKeyF10);
    Press(kit::kKeyChar, 'v');
    EXPECT_EQ(kit::OpenMenus(window), (std::vector<kit::Menu*>{Menu(1)}));
    // The capital letter finds "Zoom &Out" just as the small ones found their items above: case
    // does not count.
    Press(kit::kKeyChar, 'O');
    EXPECT_EQ(Events(), (std::vector<std::string>{"158 View", "194 602"}));

    // Key equivalents win over a title's letter, and without the bar's
    // window a letter goes to the focus.
    Events().clear();
    // "File" is told to refresh although no menu opens, so a program can bring its items up to
    // date before the key equivalent chooses one.
    Press(kit::kKeyChar, 's', kit::kModControl);
    EXPECT_EQ(Events(), (std::vector<std::string>{"158 File", "194 1530"}));
    EXPECT_TRUE(kit::OpenMenus(window).empty());
}

TEST_F(MenuBarKeyboardTest, AScriptWalksToSaveAsAndThePictureShowsTheUnderlinesAndTheHighlight) {
    const std::string shot = testing::TempDir() + "/menubar-keyboard.png";
    // Alt takes the bar, the first Down opens "File" at "New" and two more reach "Save As...". The
    // snapshot has to come before Return, which closes the menu.
    kit::testing::PlayScriptText("key wMenus Alt\n"
                                 "key wMenus Down\n"
                                 "key wMenus Down\n"
                                 "key wMenus Down\n"
                                 "snapshot wMenus \"" + shot + "\"\n"
                                 "key wMenus Return\n"
                                 "quit\n",
                                 "keyboard.kit");
    // The program's main loop, until the script's quit.
    static bool running = true;
    // The flag is static so that the lambda can set it without a capture.
    EVENT_SetMainLoopExitProc([] { running = false; });
    while (running) EVENT_ProcessNext();
    // The picture is written while the loop runs, so it can be compared once the loop has ended.
    testsupport::ExpectLikeStored(shot, "kit/snapshots/MenuBarKeyboard.png");
    EXPECT_EQ(Events(), (std::vector<std::string>{"158 File", "194 1540"}));
}

}  // namespace
