// A text field edits by itself: keys of the focused field change its text and
// selection, a press places the insertion point, and the keys it does not use
// go on to the window.
#include "../KitFixture.h"

#include "kit/core/time.h"
#include "kit/draw/Look.h"
#include "kit/draw/Port.h"
#include "kit/draw/font.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/platform/clipboard.h"
#include "kit/widgets/ted.h"

#include <algorithm>
#include <optional>

namespace {

using kittest::KitTest;
using kittest::Seen;

// One key press as kit::testing::Key takes it. Character and modifiers default to 0, so
// {kit::kKeyLeft} alone is a whole key, while Shift-Left has to be written {kit::kKeyLeft, 0,
// kShift}.
struct Key {
    int code;
    int ch = 0;
    int mods = 0;
};

constexpr int kShift = kit::kModShift;
constexpr int kCtrl = kit::kModControl;

Key Char(int ch, int mods = 0) { return {kit::kKeyChar, ch, mods}; }

class TextFieldEditingTest : public KitTest {
protected:
    // Each test starts from "initial" with the insertion point after its last character, position
    // 7, because setting a text moves the insertion point to its end. The expected selections in
    // the tables count from there.
    void SetUp() override {
        KitTest::SetUp();
        // The clipboard does not belong to the dialog and would outlive the test, so it is emptied
        // here and again in TearDown; otherwise a case could paste what an earlier one had copied.
        kit::clipboard::local::Clear();
        dlg = WIN_Load("TestMod", "dTest");
        WIN_SetMode(dlg, 0);
        WIN_Show(dlg);
        field = PANEL_FindChild(dlg, "Name*TField");  // "initial", 200 wide
        TED_SetStr(field, "initial");
        WGT_StealFocus(field);
        WGT_SetNfyProc(field, &kittest::RecordingProc);
        WGT_SetNfyProc(dlg, &kittest::RecordingProc);
        kit::testing::Drain();
        // Showing the window and moving the focus may send notifications of their own. They are
        // drained and forgotten here, so that the counts hold only what the test's keys and
        // presses cause.
        Seen().clear();
    }
    void TearDown() override {
        kit::clipboard::local::Clear();
        KitTest::TearDown();
    }

    // Gives "start..end"; two equal numbers mean a bare insertion point. The -1 values would show
    // up in the result if the query left them untouched.
    std::string Selection() {
        std::int32_t start = -1, end = -1;
        TED_QuerySelRange(field, start, end);
        return std::to_string(start) + ".." + std::to_string(end);
    }
    // Counts whole entries of the form "widget:code", as the recording procedure writes them.
    long Count(const std::string& seen) { return std::count(Seen().begin(), Seen().end(), seen); }
    // The x of the position between characters (field coordinates).
    int XAt(std::size_t position) {
        // The inset plus the width of the characters before the position, measured in the default
        // font. It reads the field's present text, so it must be called after the text is set,
        // with a position no greater than the text's length.
        return kit::kFieldTextInset + FONT_QueryTextWidth(kit::DefaultFont(), TED_GetStr(field).substr(0, position));
    }
    // The height is fixed at 11 within the field, since only x decides the position in a single
    // line. The double click is a flag the caller sets, not something worked out from two presses.
    kit::testing::Pointer At(int x, int mods = 0, bool doubleClick = false) {
        kit::testing::Pointer p;
        p.at = kit::Point{static_cast<std::int16_t>(x), 11};
        p.mods = mods;
        p.doubleClick = doubleClick;
        return p;
    }

    kit::Window* dlg = nullptr;
    kit::Widget* field = nullptr;
};

// One row of the editing table: the keys pressed on "initial" and what the field must hold
// afterwards.
struct EditCase {
    const char* name;
    std::vector<Key> keys;
    const char* text;
    const char* selection;
    int edits;                  // changes of the text told as 210
    // Null means that the clipboard is not checked.
    const char* clipboard = nullptr;
    // Null leaves the clipboard empty, as SetUp made it.
    const char* clipboardBefore = nullptr;
};

class EditKeys : public TextFieldEditingTest, public testing::WithParamInterface<EditCase> {};

TEST_P(EditKeys, KeysOfTheFocusedFieldEditIt) {
    const EditCase& c = GetParam();
    if (c.clipboardBefore) kit::clipboard::local::SetText(c.clipboardBefore);
    // The keys go to the dialog, not to the field, so the case also covers the way from the window
    // to its focused widget.
    for (const Key& k : c.keys) kit::testing::Key(dlg, k.code, k.ch, k.mods);  // the focus takes them
    kit::testing::Drain();
    EXPECT_EQ(TED_GetStr(field), c.text);
    EXPECT_EQ(Selection(), c.selection);
    EXPECT_EQ(Count("Name*TField:210"), c.edits);
    // A key that the field leaves comes out as the dialog's 108, as KeysForTheWindow shows; a sum
    // of zero therefore means that none slipped through.
    EXPECT_EQ(Count("dTest:108") + Count("dTest:106"), 0) << "every key was the field's";
    if (c.clipboard) {
        EXPECT_EQ(kit::clipboard::local::GetText(), std::optional<std::string>(c.clipboard));
    }
}

const Key kLeft{kit::kKeyLeft}, kRight{kit::kKeyRight}, kHome{kit::kKeyHome}, kEnd{kit::kKeyEnd};
const Key kBack{kit::kKeyBackspace}, kDelete{kit::kKeyDelete};

// Positions lie between characters. In TypingReplacesTheSelection two Lefts go from 7 to 5 and
// Shift-Left selects 4..5, the third "i"; Z takes its place, which gives "initZal" with the
// insertion point at 5. In ShiftMovesTheFreeEndOfTheSelection the fixed end stays at 5 while the
// free one goes 4, 3, 4. CutThenPasteTwice tells three edits, one for the cut and one for each
// paste, and ends at 7 + 7 = 14. The case's name becomes the test's name, so it must be unique and
// a valid identifier.
INSTANTIATE_TEST_SUITE_P(
    Table, EditKeys,
    testing::Values(
        EditCase{"TypingInsertsAtTheInsertionPoint", {kHome, Char('X')}, "Xinitial", "1..1", 1},
        EditCase{"TypingReplacesTheSelection", {kLeft, kLeft, {kit::kKeyLeft, 0, kShift}, Char('Z')},
                 "initZal", "5..5", 1},
        EditCase{"BackspaceAndDeleteRemoveOneCharacter", {kBack, kHome, kDelete}, "nitia", "0..0", 2},
        EditCase{"NothingBeforeTheStartToRemove", {kHome, kBack}, "initial", "0..0", 0},
        EditCase{"ShiftMovesTheFreeEndOfTheSelection",
                 {kLeft, kLeft, {kit::kKeyLeft, 0, kShift}, {kit::kKeyLeft, 0, kShift},
                  {kit::kKeyRight, 0, kShift}},
                 "initial", "4..5", 0},
        EditCase{"ArrowsCollapseTheSelection", {Char('a', kCtrl), kLeft, Char('a', kCtrl), kRight}, "initial",
                 "7..7", 0},
        EditCase{"ShiftHomeSelectsToTheStart", {kLeft, kLeft, kLeft, {kit::kKeyHome, 0, kShift}, kDelete}, "ial",
                 "0..0", 1},
        EditCase{"CutThenPasteTwice", {Char('a', kCtrl), Char('x', kCtrl), Char('v', kCtrl), Char('v', kCtrl)},
                 "initialinitial", "14..14", 3, "initial"},
        // The display brings Control-letters as control characters (Ctrl-A = 1, Ctrl-C = 3).
        EditCase{"CopyLeavesTheText", {Char(1, kCtrl), Char(3, kCtrl)}, "initial", "0..7", 0, "initial"},
        EditCase{"PasteTakesTheFirstLineOnly", {Char('a', kCtrl), Char('v', kCtrl)}, "12.5", "4..4", 1, nullptr,
                 "12.5\r\nrest"}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

struct PassCase {
    const char* name;
    Key key;
};

class KeysForTheWindow : public TextFieldEditingTest, public testing::WithParamInterface<PassCase> {};

TEST_P(KeysForTheWindow, KeysTheFieldDoesNotUseReachTheWindow) {
    // Places the insertion point inside the text with nothing selected: Control-C then has nothing
    // to copy, and a key that edited by mistake would change the text on either side.
    TED_SetInsertPos(field, 3);
    kit::testing::Key(dlg, GetParam().key.code, GetParam().key.ch, GetParam().key.mods);
    kit::testing::Drain();
    EXPECT_EQ(TED_GetStr(field), "initial");
    // Exactly one: the key must reach the window, and must not be told twice.
    EXPECT_EQ(Count("dTest:108"), 1);
    EXPECT_EQ(Count("Name*TField:210"), 0);
}

// Control-C comes here as the control character 3, Control-O and Alt-F as plain letters with a
// modifier; the field has to pass on both forms.
INSTANTIATE_TEST_SUITE_P(
    Table, KeysForTheWindow,
    testing::Values(PassCase{"Return", {kit::kKeyReturn}}, PassCase{"Enter", {kit::kKeyEnter}},
                    PassCase{"Tab", {kit::kKeyTab}}, PassCase{"Escape", {kit::kKeyEscape}},
                    PassCase{"Down", {kit::kKeyDown}},
                    PassCase{"ControlCWithoutSelectionStopsCommands", Char(3, kCtrl)},
                    PassCase{"ControlLetterOfAMenu", Char('o', kCtrl)},
                    PassCase{"AltLetter", Char('f', kit::kModAlt)}),
    [](const testing::TestParamInfo<PassCase>& info) { return std::string(info.param.name); });

TEST_F(TextFieldEditingTest, PressTakesTheFocusAndPlacesTheInsertionPoint) {
    // The focus is moved away first, so that only the press can bring it back to the field.
    WGT_StealFocus(PANEL_FindChild(dlg, "Title*TArea"));
    // One pixel past the boundary after "in" is still nearest to position 2.
    kit::testing::Click(field, At(XAt(2) + 1));
    kit::testing::Drain();
    EXPECT_EQ(WGT_GetFocus(dlg), field);
    EXPECT_EQ(Selection(), "2..2");
    kit::testing::Type(dlg, "--");
    kit::testing::Drain();
    EXPECT_EQ(TED_GetStr(field), "in--itial");

    kit::testing::Click(field, At(190));  // beyond the text: its end
    kit::testing::Drain();
    EXPECT_EQ(Selection(), "9..9");
    // Shift keeps the end at 9 fixed and moves only the other one, so the selection becomes 0..9
    // and not a new insertion point at 0.
    kit::testing::Click(field, At(1, kShift));  // extends from there to the start
    kit::testing::Drain();
    EXPECT_EQ(Selection(), "0..9");
}

TEST_F(TextFieldEditingTest, DraggingSelectsAndADoubleClickSelectsAWord) {
    TED_SetStr(field, "alpha beta");
    // From the boundary after "a" to the one after "alph": positions 1 to 4 enclose "lph".
    kit::testing::Press(field, At(XAt(1)));
    kit::testing::Move(field, At(XAt(4)));
    kit::testing::Release(field, At(XAt(4)));
    kit::testing::Drain();
    EXPECT_EQ(TED_GetSelStr(field), "lph");

    kit::clock::Advance(2000);  // no double click with the drag's press
    kit::testing::Click(field, At(XAt(7)));
    // Position 7 lies inside "beta", which runs from 6 to 10; the second click carries the double
    // click flag and widens the selection to the whole word.
    kit::testing::Click(field, At(XAt(7), 0, true));
    kit::testing::Drain();
    EXPECT_EQ(TED_GetSelStr(field), "beta");
}

}  // namespace
