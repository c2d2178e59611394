// Text fields keep a selection that edits act on; text areas show the
// program's text in place of their resource label.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kit/objects/object.h"
#include "kit/widgets/tarea.h"
#include "kit/widgets/tbut.h"
#include "kit/widgets/ted.h"

namespace {

// Gives "start..end" for a field that stands alone, without a window or focus.
std::string Selection(kit::Widget* field) {
    std::int32_t start = -1, end = -1;
    TED_QuerySelRange(field, start, end);
    return std::to_string(start) + ".." + std::to_string(end);
}

TEST(TextField, EditsActOnTheSelection) {
    std::unique_ptr<kit::Widget> field = kit::MakeWidget("textfield");
    ASSERT_NE(dynamic_cast<kit::TextField*>(field.get()), nullptr);
    TED_SetStr(field.get(), "alpha beta");
    EXPECT_EQ(Selection(field.get()), "10..10") << "the insertion point follows a new text";

    // Both ends are brought into the text 0..10. A start of -3 becomes 0 before the count is
    // applied, so a count of 2 still selects two characters, "al". A count of 50 from 8 stops at
    // 10, a start of 40 becomes 10, and a negative count selects nothing.
    const struct {
        std::int32_t first, count;
        const char* selection;
        const char* selected;
    } ranges[] = {
        {6, 4, "6..10", "beta"},
        {-3, 2, "0..2", "al"},
        {8, 50, "8..10", "ta"},
        {40, 1, "10..10", ""},
        {2, -1, "2..2", ""},
    };
    for (const auto& r : ranges) {
        TED_SelectRange(field.get(), r.first, r.count);
        EXPECT_EQ(Selection(field.get()), r.selection) << r.first << "+" << r.count;
        EXPECT_EQ(TED_GetSelStr(field.get()), r.selected) << r.first << "+" << r.count;
    }

    TED_SelectRange(field.get(), 0, 5);
    // The six characters replace the selected "alpha", and the insertion point ends up after them,
    // at 6.
    TED_InsertStr(field.get(), "gamma!");
    EXPECT_EQ(TED_GetStr(field.get()), "gamma! beta");
    EXPECT_EQ(TED_GetInsertPos(field.get()), 6);
    // Setting the insertion point drops the selection, so the next insertion replaces nothing.
    TED_SetInsertPos(field.get(), 0);
    TED_InsertStr(field.get(), ">");
    EXPECT_EQ(TED_GetStr(field.get()), ">gamma! beta");
    TED_SelectAll(field.get());
    EXPECT_EQ(TED_GetSelStr(field.get()), ">gamma! beta");
    EXPECT_EQ(TED_GetStrLen(field.get()), 12);

    // A text shortened behind the field's back leaves no selection outside it.
    TED_SetInitialText(field.get(), "ab");
    TED_SelectRange(field.get(), 0, 2);
    // Writing the member directly bypasses TED_SetStr, so the selection still says 0..2; reading
    // it has to cut the end back to 1.
    field->text = "a";
    EXPECT_EQ(TED_GetSelStr(field.get()), "a");
}

TEST(TextArea, ShowsTheProgramsTextInPlaceOfItsLabel) {
    std::unique_ptr<kit::Widget> area = kit::MakeWidget("textarea");
    area->label = "from the resource";
    EXPECT_EQ(TAREA_GetLabel(area.get()), "from the resource");
    // Once there is a text, it wins over the label, even when it was written straight into the
    // member.
    area->text = "the kit's own text";
    EXPECT_EQ(TAREA_GetLabel(area.get()), "the kit's own text");
    TAREA_SetLabel(area.get(), "new");
    EXPECT_EQ(TAREA_GetLabel(area.get()), "new");
    // An empty text that was set is still a text: the area shows nothing and does not fall back to
    // "from the resource".
    TAREA_SetLabel(area.get(), "");
    EXPECT_EQ(TAREA_GetLabel(area.get()), "");
}

TEST(TextButton, SelectionIsTheValue) {
    std::unique_ptr<kit::Widget> button = kit::MakeWidget("button");
    EXPECT_EQ(TBUT_IsSelected(button.get()), 0);
    // Any value other than 0 is stored as 1, so that value can be compared directly.
    TBUT_SetSelected(button.get(), 5);
    EXPECT_EQ(TBUT_IsSelected(button.get()), 1);
    EXPECT_EQ(button->value, 1);
}

}  // namespace
