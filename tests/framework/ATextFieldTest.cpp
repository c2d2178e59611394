/*
 * Works the controls of a test dialog, found by their names, through both their own methods and
 * simulated keys and clicks. What the controls report is collected in the dialog's notices, which
 * the tests compare as a whole, so an unexpected report fails them as well.
 */
#include "framework/ATextField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ListsTestSupport.h"
#include "framework/AIconsListBox.h"
#include "framework/ASlider.h"
#include "framework/ATextArea.h"
#include "kit/core/keys.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/lbox.h"
#include "kit/widgets/ted.h"

namespace {

using Strings = std::vector<std::string>;

class FieldsTest : public lists_test::ListsTest {
protected:
    void SetUp() override {
        ListsTest::SetUp();
        field = Child<ATextField>("Value*TField");
        ASSERT_NE(field, nullptr);
    }
    ATextField* field = nullptr;
};

TEST_F(FieldsTest, RealsShowTheirShortestText) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{2.5, "2.5"}, {3.0, "3"}, {1.5e20, "1.5e+20"}, {0.25, "0.25"}, {100.0, "100"}, {-0.5, "-0.5"}};
    for (const auto& c : cases) {
        field->SetReal(c.value);
        EXPECT_EQ(field->GetText(), c.text) << c.value;
        // The short text must also read back as the same number.
        EXPECT_DOUBLE_EQ(field->GetReal(), c.value);
    }
    field->SetText("");
    // An empty field reads as zero, and in the text below the number ends at the first character
    // that does not belong to it.
    EXPECT_EQ(field->GetReal(), 0.0);
    field->SetText("12abc");
    EXPECT_EQ(field->GetInteger(), 12);
    field->SetInteger(-42);
    EXPECT_EQ(field->GetText(), "-42");
}

TEST_F(FieldsTest, ReturnReachesTheDialogAndNotTheEditor) {
    WGT_GainFocus(field->GetKitWidget());
    kit::testing::Type(dialog->GetKitWindow(), "ab");
    kit::testing::Drain();
    EXPECT_EQ(field->GetText(), "ab");
    // One notice for each character typed.
    EXPECT_EQ(dialog->notices, (Strings{"Value*TField 108", "Value*TField 108"}));
    dialog->notices.clear();
    kit::testing::Key(dialog->GetKitWindow(), kit::kKeyTab);
    kit::testing::Key(dialog->GetKitWindow(), kit::kKeyReturn);
    // The two keys have not been drained, so they are still waiting when the dialog starts to run
    // and it handles them itself.
    EXPECT_EQ(dialog->RunModal(), 1) << "Return confirms the dialog";
    EXPECT_EQ(field->GetText(), "ab");
    // Tab leaves the field's text alone and takes the focus to the next
    // field, where Return comes.
    EXPECT_EQ(dialog->notices, (Strings{"Value*TField 108", "Other*TField 108"}));
}

TEST_F(FieldsTest, ADoubleClickSelectsTheWordAtTheInsertionPoint) {
    // Positions count the gaps between characters from 0: in the first text 5 is just after
    // "alpha" and 6 just before "beta_2". Digits and the underscore belong to a word. At the very
    // end of a text nothing is selected, although a word stands right before it.
    const struct {
        const char* text;
        int position;
        const char* selected;
    } cases[] = {
        {"alpha beta_2 gamma", 8, "beta_2"},  // inside a word
        {"alpha beta_2 gamma", 6, "beta_2"},  // at a word's start: the word after
        {"alpha beta_2 gamma", 5, "alpha"},   // after a word: the word before
        {"alpha  gamma", 6, ""},              // a blank between blanks
        {"alpha", 5, ""},                     // the end of the text
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        field->SetText(c.text);
        field->SetInsertPosition(c.position);
        field->SelectWordAtInsertion();
        EXPECT_EQ(field->GetSelectedText(), c.selected) << c.text << " at " << c.position;
    }
    // A real double click: the first press places the insertion point.
    field->SetText("one two");
    kit::testing::Click(field->GetKitWidget(), {.at = kit::Point{30, 10}});
    // The second click carries the double click mark and selects the word around the insertion
    // point that the first one placed.
    kit::testing::Click(field->GetKitWidget(), {.at = kit::Point{30, 10}, .doubleClick = true});
    kit::testing::Drain();
    EXPECT_EQ(field->GetSelectedText(), "two");
}

TEST_F(FieldsTest, SlidersKeepTheirValue) {
    auto* slider = Child<ASlider>("Level*Slider");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetValue(), 5);
    // The dialog takes the name without the part after the star and must reach the same slider.
    dialog->SetSliderValue("Level", 9);
    EXPECT_EQ(slider->GetValue(), 9);
    EXPECT_EQ(dialog->GetSliderValue("Level"), 9);
}

TEST_F(FieldsTest, AnAreaKeepsItsFirstTextAndReportsAPress) {
    auto* area = Child<ATextArea>("Note*TArea");
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->GetFirstText(), "first text");
    area->SetText("second");
    EXPECT_EQ(area->GetText(), "second");
    // The first text is kept apart from the current one, so that setting a new text does not
    // change it.
    EXPECT_EQ(area->GetFirstText(), "first text");
    kit::testing::Click(area->GetKitWidget());
    kit::testing::Drain();
    // Only the click is reported; setting the text by program adds no notice.
    EXPECT_EQ(dialog->notices, Strings{"Note*TArea 104"});
}

TEST_F(FieldsTest, AnIconListShowsTheModulesMatchingIcons) {
    auto* none = Child<AIconsListBox>("Pics*IconsList");
    auto* marks = Child<AIconsListBox>("Marks*IconsList");
    ASSERT_NE(none, nullptr);
    ASSERT_NE(marks, nullptr);
    EXPECT_EQ(none->GetIconCount(), 0) << "no icon is named *PicsIcon";
    // An empty list still has one row, with the current cell on it.
    EXPECT_EQ(none->GetLastRow(), 1);
    EXPECT_EQ(LBOX_CurQueryCell(none->GetKitWidget()), (kit::Cell{1, 1}));
    ASSERT_EQ(marks->GetIconCount(), 2);
    EXPECT_EQ(marks->GetIconName(0), "pRed");
    EXPECT_EQ(marks->GetIconName(1), "pBlue");
    // An index past the last icon gives an empty name.
    EXPECT_EQ(marks->GetIconName(2), "");
    LBOX_GoColRow(marks->GetKitWidget(), 1, 1);
    EXPECT_TRUE(LBOX_IsCurSelected(marks->GetKitWidget()));
    // The cell holds an icon, so it can be selected without having any text.
    EXPECT_FALSE(marks->HasCurrentText({1, 1}));
}

}  // namespace
