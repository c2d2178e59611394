// The list window driven by a played script, as a person uses it.
#include "framework/AListWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowsTestSupport.h"
#include "kit/objects/win.h"
#include "kit/widgets/lbox.h"
#include "kit/widgets/tarea.h"

namespace {

// The middle of row r of the list (rows of 18 pixels).
std::string Row(int r) { return "dListWindowDBox/List*ListBox at 60 " + std::to_string((r - 1) * 18 + 9); }

// One run of the window. The script writes ROW1 to ROW4 where a row is to be clicked. text and
// index are compared only when multiple is 0, and selection only otherwise, so the "" and -1 of a
// multiple case are never looked at.
struct ListWindowCase {
    const char* name;
    int multiple;
    const char* script;
    int result;
    const char* text;
    int index;
    std::vector<int> selection;
};

const std::vector<std::string> kItems = {"alpha", "  beta", "    gamma", "delta"};

// Script rows count from 1 and answered indexes from 0: ROW3 is "    gamma", answered as "gamma"
// with index 2. Cancelling changes the result to 0 but still gives the row clicked last.
const ListWindowCase kCases[] = {
    {"CancelKeepsTheLastClick", 0, "click ROW3\nclick ROW2\nclick dListWindowDBox/Cancel*TButton\n", 0, "beta", 1, {}},
    {"CancelWithoutAClickAnswersNothing", 0, "click dListWindowDBox/Cancel*TButton\n", 0, "", -1, {}},
    {"DoubleClickEndsAsOkWithoutLeadingBlanks", 0, "doubleclick ROW3\n", 1, "gamma", 2, {}},
    {"OkTakesTheCurrentRow", 0, "click ROW4\nclick dListWindowDBox/Ok*TButton\n", 1, "delta", 3, {}},
    {"MultipleAnswersTheSelectedIndexesAscending", 1,
     "click ROW4\nclick ROW2 ctrl\nclick dListWindowDBox/Ok*TButton\n", 1, "", -1, {1, 3}},
    {"ShiftSelectsTheRowsFromTheAnchor", 1,
     "click ROW2\nclick ROW4 shift\nclick dListWindowDBox/Ok*TButton\n", 1, "", -1, {1, 2, 3}},
};

// Puts Row(r) in place of each ROWr, so ROW2 ends in "at 60 27", from (2 - 1) * 18 + 9. Each
// search starts again from the front, which comes to an end because the text put in never contains
// a capital ROW.
std::string Expand(std::string script) {
    for (int r = 1; r <= 4; ++r) {
        const std::string key = "ROW" + std::to_string(r);
        for (std::size_t at = script.find(key); at != std::string::npos; at = script.find(key))
            script.replace(at, key.size(), Row(r));
    }
    return script;
}

class ListWindowTable : public windows_test::WindowsTest, public testing::WithParamInterface<ListWindowCase> {};

TEST_P(ListWindowTable, AnswersWhatThePersonChose) {
    const ListWindowCase& c = GetParam();
    auto* window = new AListWindow(kItems, "Pick one", "Which layer?", c.multiple);
    // The script has to be in place before the run starts, because the run returns only once it
    // has an answer.
    kit::testing::PlayScriptText(Expand(c.script), "list-window.script");
    // Starting values that no case expects, so an answer the run fails to write shows up as a
    // mismatch.
    std::string text = "untouched";
    std::int32_t index = -7;
    std::vector<std::int32_t> selection;
    const int result = c.multiple != 0 ? window->RunForSelection(selection) : window->RunForChoice(text, index);
    kit::testing::StopScript();
    EXPECT_EQ(result, c.result);
    if (c.multiple != 0) {
        EXPECT_EQ(selection, std::vector<std::int32_t>(c.selection.begin(), c.selection.end()));
    } else {
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(index, c.index);
    }
    EXPECT_EQ(kit::testing::FindWindow("dListWindowDBox"), nullptr) << "the run closes the window";
}

INSTANTIATE_TEST_SUITE_P(ListWindow, ListWindowTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ListWindowCase>& info) { return info.param.name; });

class ListWindowTest : public windows_test::WindowsTest {};

// The title and the prompt show while the window runs.
TEST_F(ListWindowTest, ShowsItsTitlePromptAndFirstRowSelected) {
    auto* window = new AListWindow(kItems, "Pick one", "Which layer?", 0);
    window->OpenWindow();
    kit::Window* kitWindow = window->GetKitWindow();
    EXPECT_EQ(WIN_GetLabel(kitWindow), "Pick one");
    EXPECT_EQ(TAREA_GetLabel(kit::testing::FindChild(kitWindow, "Prompt*TArea")), "Which layer?");
    kit::Widget* list = kit::testing::FindChild(kitWindow, "List*ListBox");
    // The list counts columns and rows from 1, and the selection is asked of the current cell, so
    // the first row is made current beforehand.
    LBOX_GoColRow(list, 1, 1);
    EXPECT_TRUE(LBOX_IsCurSelected(list));
    EXPECT_EQ(LBOX_GetUsedRows(list), 4);
    window->Close(0);
}

}  // namespace
