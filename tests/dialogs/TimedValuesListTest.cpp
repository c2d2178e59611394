// The timed-values dialog's list: its cells, the entries it inserts and
// deletes, the interpolation kind's pop-up menu, and the whole value as
// timed-values text through the clipboard and files.
#include "dialogs/ATimedValuesList.h"
#include "document/layers/ATimedDataHandler.h"
#include "document/layers/ATimedValue.h"
#include "expression/ExpressionValues.h"
#include "framework/ADialogBox.h"
#include "framework/SystemServices.h"
#include "framework/base/ADataHandlerManager.h"
#include "kit/objects/wgt.h"
#include "kit/testing/testing.h"
#include "kit/widgets/lbox.h"
#include "tests/dialogs/ListCellTyping.h"
#include "tests/framework/WindowsTestSupport.h"
#include "tests/support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using dialogstest::ClickCell;
using dialogstest::TypeIntoCell;

// Edits timed values in the list of a dialog that is shown but not run, and checks them through
// the entries read back from the list. Table and Entry build the value, Open attaches it to a new
// dialog, and the tests then type, click buttons or pass text, clipboard and files through the
// list. The current dialog and list are shared by the helpers, so Open must come before them. A
// test that opens several dialogs closes each and clears the pointer before the next. Answers for
// pop-up menus and file dialogs are set before the click that asks for them.
ATimedDataHandler* TimedReal() {
    return static_cast<ATimedDataHandler*>(ADataHandlerManager::FindByCode(valuetype::kTimedReal));
}

// MakeDefault gives a timed value without entries, and -1 appends, so the entries stand in the
// order given and are not sorted by time. An empty list of entries gives an empty table, not a
// plain value.
GeneralValue Table(std::initializer_list<ATimedValue> entries) {
    GeneralValue value;
    TimedReal()->MakeDefault(value);
    for (const ATimedValue& entry : entries) TimedValuesOf(value)->InsertAt(entry, -1);
    return value;
}

ATimedValue Entry(double time, double value, std::int32_t kind, double parameter = 0.0) {
    return ATimedValue{ATimeRecord(time), GeneralValue::Real(value), kind, parameter};
}

// Holds one open dialog at a time. A non-null dialog pointer means that the dialog is still to be
// closed.
class TimedValuesListTest : public windows_test::WindowsTest {
protected:
    void TearDown() override {
        // Closed before the base class takes down what the windows stand on. Tests that closed
        // their dialog have set the pointer to null, so it is not closed twice.
        if (dialog != nullptr) dialog->Close(0);
        WindowsTest::TearDown();
    }

    // The dialog shown (not run) on the value.
    ATimedValuesList& Open(const GeneralValue& value) {
        dialog = new ADialogBox(nullptr, 0, "DialogMod", ATimedValuesList::kDialog);
        dialog->OpenWindow();
        dialog->Show();
        list = dynamic_cast<ATimedValuesList*>(dialog->FindChild(ATimedValuesList::kList));
        EXPECT_NE(list, nullptr);
        // The list is attached once the window exists, with the handler for the type of each
        // entry's value, here a real number. The value passed in is what Entries() reads back
        // until something edits it.
        list->Attach(nullptr, expr::RealHandler(), value, dialog, nullptr);
        kit::testing::Drain();
        return *list;
    }
    // The entries of the edited value.
    std::vector<ATimedValue> Entries() {
        GeneralValue value;
        // Reads what the list would hand back now, without closing the dialog. A value with no
        // timed block gives an empty vector, just as a block without entries does.
        list->GetTimedValue(value);
        std::vector<ATimedValue> entries;
        if (const ATimedValueBlock* block = TimedValuesOf(value)) {
            for (std::int32_t i = 0; i < block->Count(); ++i) entries.push_back((*block)[i]);
        }
        return entries;
    }
    bool DeleteEnabled() { return WGT_IsEnabled(Kit(dialog, ATimedValuesList::kDeleteButton)); }
    // Moves the current cell without a mouse click. Rows count from 1, and the row after the last
    // entry is a valid target.
    void GoRow(int row) { LBOX_GoColRow(list->GetKitWidget(), ATimedValuesList::kTimeColumn, row); }

    ADialogBox* dialog = nullptr;
    ATimedValuesList* list = nullptr;
};

TEST_F(TimedValuesListTest, TheTextOfAValueReadsBackAsTheSameEntries) {
    const struct {
        const char* name;
        GeneralValue value;
        // An entry reads as value, @, time, then the kind in angle brackets, with a parameter for
        // E and G. A step has no brackets, and time 0 is written as no date at all, which leaves
        // two blanks after the @.
        const char* text;
    } cases[] = {
        {"linear then step", Table({Entry(0, 5, ATimedValue::kLinear), Entry(10, 7, ATimedValue::kStep)}),
         "[ 5 @  < L >; 7 @ 1/10/1600 ;  ] "},
        {"exponential and logarithmic",
         Table({Entry(1, 1.25, ATimedValue::kExponential, 2), Entry(2, -3, ATimedValue::kLogarithmic, 0.5)}),
         // The parameter as the stream writes a double: in 25 characters.
         "[ 1.25 @ 1/1/1600  < E                         2 >; -3 @ 1/2/1600  < G                       0.5 >;  ] "},
        {"no entries", Table({}), "[  ] "},
        {"a date with a time of day", Table({Entry(146097.5, 2, ATimedValue::kStep)}),
         "[ 2 @ 1/1/2000 12:00:00;  ] "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ATimedValuesList& shown = Open(c.value);
        const std::vector<ATimedValue> before = Entries();
        EXPECT_EQ(shown.ValueText(), c.text);
        // Puts other content in the list first. Without it a reading that did nothing would leave
        // the old entries in place and pass the comparison.
        shown.ReadValueText(std::string("9"));
        shown.ReadValueText(c.text);
        const std::vector<ATimedValue> after = Entries();
        // Fatal, because the loop below indexes both vectors by the size of one.
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            EXPECT_DOUBLE_EQ(after[i].time.GetValue(), before[i].time.GetValue()) << i;
            EXPECT_EQ(after[i].value.RealValue(), before[i].value.RealValue()) << i;
            EXPECT_EQ(after[i].kind, before[i].kind) << i;
            EXPECT_EQ(after[i].parameter, before[i].parameter) << i;
        }
        dialog->Close(0);
        // Cleared so that TearDown does not close the same dialog again.
        dialog = nullptr;
    }
}

TEST_F(TimedValuesListTest, APlainValueIsEditedAsOneEntryAtTimeZero) {
    for (const char* text : {"3.5", "[ 3.5 @ 1/1/2000 < E 2 > ]"}) {
        SCOPED_TRACE(text);
        // The value is a plain real number, not a table, and the list still shows it as one entry.
        ATimedValuesList& shown = Open(GeneralValue::Real(3.5));
        ASSERT_EQ(Entries().size(), 1u);
        shown.ReadValueText(text);
        const std::vector<ATimedValue> entries = Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].value.RealValue(), 3.5);
        dialog->Close(0);
        dialog = nullptr;
    }
    // "< E 2 >" is the exponential kind with the parameter 2.
    Open(Table({}));
    // Blanks inside the brackets are optional, and the last entry needs no semicolon, although the
    // list's own text writes both.
    list->ReadValueText("[ 1 @ 1/1/2000 < E 2 >; 4 @ 1/2/2000 <L> ]");
    const std::vector<ATimedValue> entries = Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].kind, ATimedValue::kExponential);
    EXPECT_EQ(entries[0].parameter, 2.0);
    EXPECT_EQ(entries[1].kind, ATimedValue::kLinear);
}

TEST_F(TimedValuesListTest, TheParameterIsTypedOnlyForExponentialAndLogarithmicRows) {
    Open(Table({Entry(0, 1, ATimedValue::kExponential, 1), Entry(1, 1, ATimedValue::kStep),
                Entry(2, 1, ATimedValue::kLogarithmic, 1), Entry(3, 1, ATimedValue::kLinear)}));
    // One answer per row: the four entries in order, then the empty row after them, which has no
    // kind that takes a parameter.
    const bool editable[] = {true, false, true, false, false};
    for (int row = 1; row <= 5; ++row) {
        SCOPED_TRACE(row);
        const kit::Cell parameter{ATimedValuesList::kParameterColumn, static_cast<std::int16_t>(row)};
        EXPECT_EQ(list->IsCellEditable(parameter) != 0, editable[row - 1]);
        // The time can be typed in all five rows, the empty one included, since typing there is a
        // way to add an entry. The kind is closed to typing everywhere because it comes from a
        // menu.
        EXPECT_EQ(list->IsCellEditable(kit::Cell{ATimedValuesList::kTimeColumn, static_cast<std::int16_t>(row)}), 1);
        EXPECT_EQ(list->IsCellEditable(kit::Cell{ATimedValuesList::kKindColumn, static_cast<std::int16_t>(row)}), 0);
    }
    // Row 3 is the logarithmic entry, found at index 2 when the entries are read back.
    ASSERT_TRUE(TypeIntoCell(list->GetKitWidget(), ATimedValuesList::kParameterColumn, 3, "0.25", kit::kKeyReturn));
    EXPECT_EQ(Entries()[2].parameter, 0.25);
}

TEST_F(TimedValuesListTest, DeleteIsDisabledOnTheEmptyRowAfterTheEntries) {
    Open(Table({Entry(0, 1, ATimedValue::kStep), Entry(5, 2, ATimedValue::kStep)}));
    EXPECT_TRUE(DeleteEnabled());
    // Two entries fill rows 1 and 2, so row 3 is the empty one. The button follows the current row
    // at each click.
    ClickCell(list->GetKitWidget(), ATimedValuesList::kTimeColumn, 3, 4, false);
    EXPECT_FALSE(DeleteEnabled());
    ClickCell(list->GetKitWidget(), ATimedValuesList::kValueColumn, 2, 4, false);
    EXPECT_TRUE(DeleteEnabled());
    Click(dialog, ATimedValuesList::kDeleteButton);
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_EQ(Entries()[0].value.RealValue(), 1.0);
    // Deleting the last entry moves the current row up to the one that remains, so a second Delete
    // works without another click.
    EXPECT_EQ(LBOX_CurQueryCell(list->GetKitWidget()).row, 1);
    Click(dialog, ATimedValuesList::kDeleteButton);
    EXPECT_TRUE(Entries().empty());
    // With no entries left the current row is the empty one, and the button is disabled again.
    EXPECT_FALSE(DeleteEnabled());
}

TEST_F(TimedValuesListTest, NewEntriesTakeTheTimeAndKindOfTheirNeighbour) {
    const struct {
        const char* name;
        std::vector<ATimedValue> entries;
        // The row made current before New is clicked. From row 1 of two entries the new one goes
        // in front but copies the time and kind of row 2, giving times 10, 0, 10: the list is left
        // unsorted. From the last row there is nothing below, so that row itself is copied.
        int currentRow;
        std::vector<double> times;
        std::vector<std::int32_t> kinds;
    } cases[] = {
        // No entries: one at time 0, a step, of the type's default value.
        {"no entries", {}, 1, {0}, {ATimedValue::kStep}},
        {"before the current row, like the row below",
         {Entry(0, 1, ATimedValue::kLinear), Entry(10, 2, ATimedValue::kExponential, 2)},
         1,
         {10, 0, 10},
         {ATimedValue::kExponential, ATimedValue::kLinear, ATimedValue::kExponential}},
        {"on the last entry, like it",
         {Entry(0, 1, ATimedValue::kLinear), Entry(10, 2, ATimedValue::kStep)},
         2,
         {0, 10, 10},
         {ATimedValue::kLinear, ATimedValue::kStep, ATimedValue::kStep}},
        // On the empty row after the entries the new one is appended.
        {"on the empty row", {Entry(4, 1, ATimedValue::kLinear)}, 2, {4, 4}, {ATimedValue::kLinear, ATimedValue::kLinear}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GeneralValue value;
        TimedReal()->MakeDefault(value);
        // Filled by hand because Table takes an initializer list, which cannot be made from the
        // vector of a case.
        for (const ATimedValue& entry : c.entries) TimedValuesOf(value)->InsertAt(entry, -1);
        Open(value);
        GoRow(c.currentRow);
        Click(dialog, "New*TButton");
        const std::vector<ATimedValue> entries = Entries();
        std::vector<double> times;
        std::vector<std::int32_t> kinds;
        int defaults = 0;
        for (const ATimedValue& entry : entries) {
            times.push_back(entry.time.GetValue());
            kinds.push_back(entry.kind);
            // The entries of the cases have the values 1 and 2, so a value of 0 can only be the
            // new one. Given entries must therefore avoid 0, or the count of one below no longer
            // holds.
            if (entry.value.RealValue() == 0.0) ++defaults;
        }
        EXPECT_EQ(times, c.times);
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(defaults, 1);
        // Holds even where New was clicked on the empty row, so the current row afterwards is an
        // entry.
        EXPECT_TRUE(DeleteEnabled());
        dialog->Close(0);
        dialog = nullptr;
    }
}

TEST_F(TimedValuesListTest, TypingIntoTheEmptyRowAppendsAnEntry) {
    Open(Table({Entry(0, 1, ATimedValue::kStep)}));
    // The value typed in row 2 makes that row an entry. The time typed next goes to the same row
    // and changes this entry, and does not add a third.
    ASSERT_TRUE(TypeIntoCell(list->GetKitWidget(), ATimedValuesList::kValueColumn, 2, "8", kit::kKeyReturn));
    ASSERT_TRUE(TypeIntoCell(list->GetKitWidget(), ATimedValuesList::kTimeColumn, 2, "1/1/2000 06:00:00",
                             kit::kKeyReturn));
    const std::vector<ATimedValue> entries = Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].value.RealValue(), 8.0);
    // Six hours are a quarter of a day, hence the .25.
    EXPECT_DOUBLE_EQ(entries[1].time.GetValue(), 146097.25);
    EXPECT_EQ(list->CellText(ATimedValuesList::kTimeColumn, 2), "1/1/2000 06:00:00");
    // Two entries and a new empty row after them, ready for the next one.
    EXPECT_EQ(LBOX_GetUsedRows(list->GetKitWidget()), 3);
}

TEST_F(TimedValuesListTest, TheKindComesFromItsPopUpMenu) {
    Open(Table({Entry(0, 1, ATimedValue::kStep)}));
    // The answer to the menu is set before the click that opens it. Dismissing the menu first
    // shows that opening it alone changes nothing.
    kit::testing::DismissPopUp();
    ClickCell(list->GetKitWidget(), ATimedValuesList::kKindColumn, 1, 6, false);
    EXPECT_EQ(Entries()[0].kind, ATimedValue::kStep);
    kit::testing::ChoosePopUp("Logarithmic");
    ClickCell(list->GetKitWidget(), ATimedValuesList::kKindColumn, 1, 6, false);
    EXPECT_EQ(Entries()[0].kind, ATimedValue::kLogarithmic);
    EXPECT_EQ(list->CellText(ATimedValuesList::kKindColumn, 1), "Logarithmic");
    // The parameter cell was closed while the entry was a step; the new kind opens it.
    EXPECT_EQ(list->IsCellEditable(kit::Cell{ATimedValuesList::kParameterColumn, 1}), 1);
}

TEST_F(TimedValuesListTest, CopyPasteImportAndExportCarryTheWholeValue) {
    const GeneralValue original = Table({Entry(146097, 5, ATimedValue::kLinear), Entry(146107, 7, ATimedValue::kStep)});
    Open(original);
    const std::string text = list->ValueText();
    Click(dialog, "Copy*TButton");
    EXPECT_EQ(GetClipboardText(), text);

    // A different value with a single entry, so that the paste is seen to replace the two entries,
    // and the import below to bring them back.
    PutClipboardText("[ 1 @ 1/1/2000 ; ]");
    Click(dialog, "Paste*TButton");
    ASSERT_EQ(Entries().size(), 1u);

    // The process number keeps the folders of test runs going on at the same time apart.
    const std::string folder = ::testing::TempDir() + "/timed-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    {
        // The inner block closes the stream, so the text is completely in the file before Import
        // reads it.
        std::ofstream out(folder + "/In.txt", std::ios::binary);
        out << text;
    }
    kit::testing::AnswerFile(folder + "/In.txt");
    Click(dialog, "Import*TButton");
    ASSERT_EQ(Entries().size(), 2u);
    EXPECT_EQ(Entries()[1].value.RealValue(), 7.0);

    kit::testing::AnswerFile(folder + "/Out.txt");
    Click(dialog, "Export*TButton");
    std::ifstream in(folder + "/Out.txt", std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Both the file written and the file read are opened in binary mode, so this compares the
    // exact bytes, line ends and trailing blank included.
    EXPECT_EQ(written, text);
    const auto& prompts = kit::testing::FileDialogs();
    // One prompt for the import and one for the export at the least; the list may hold prompts
    // from earlier.
    ASSERT_GE(prompts.size(), 2u);

    // A file that is not there changes nothing.
    kit::testing::AnswerFile(folder + "/Missing.txt");
    Click(dialog, "Import*TButton");
    EXPECT_EQ(Entries().size(), 2u);
    std::filesystem::remove_all(folder);
}

// Files that other programs wrote, and files that cannot be read or
// written: each is read whole or told of, never taken in silence.
TEST_F(TimedValuesListTest, FilesOfOtherEditorsReadAndFailuresAreTold) {
    const GeneralValue original = Table({Entry(146097, 5, ATimedValue::kLinear), Entry(146107, 7, ATimedValue::kStep)});
    Open(original);
    const std::string text = list->ValueText();
    const std::string folder = ::testing::TempDir() + "/timed-files-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    // Leaves one entry in the list, so that the two checked after the import must come from the
    // file.
    list->ReadValueText("[ 1 @ 1/1/2000 ; ]");

    // A byte order mark, as a spreadsheet or an editor writes it.
    {
        std::ofstream out(folder + "/Marked.txt", std::ios::binary);
        // The three bytes are the UTF-8 byte order mark. The reader has to pass over them to find
        // the opening bracket.
        out << "\xEF\xBB\xBF" << text;
    }
    kit::testing::AnswerFile(folder + "/Marked.txt");
    Click(dialog, "Import*TButton");
    ASSERT_EQ(Entries().size(), 2u);
    EXPECT_EQ(Entries()[0].value.RealValue(), 5.0);
    EXPECT_EQ(Entries()[1].kind, ATimedValue::kStep);

    // Later checks count from here: one alert more after the import, two after the export.
    const std::size_t before = kit::testing::Alerts().size();
    kit::testing::AnswerFile(folder + "/Missing.txt");
    Click(dialog, "Import*TButton");
    EXPECT_EQ(Entries().size(), 2u);
    ASSERT_EQ(kit::testing::Alerts().size(), before + 1);
    // The message must name the file, not just say that something failed.
    EXPECT_NE(kit::testing::Alerts().back().text.find("Missing.txt\" could not be opened"), std::string::npos);

    // The folder does not exist, and opening a file for writing does not create folders, so the
    // export fails without any change to permissions.
    kit::testing::AnswerFile(folder + "/no-such-folder/Out.txt");
    Click(dialog, "Export*TButton");
    ASSERT_EQ(kit::testing::Alerts().size(), before + 2);
    EXPECT_NE(kit::testing::Alerts().back().text.find("could not be written to the file"), std::string::npos);
    EXPECT_NE(kit::testing::Alerts().back().text.find("no-such-folder/Out.txt"), std::string::npos);

    // A named pipe that nobody writes and /dev/zero are refused at once,
    // saying what they are.
    testsupport::EachRefusedAtOnce(folder, "Timed.txt", [&](const testsupport::SpecialFiles::Case& c) {
        // Counted anew for each file, as every refusal adds one alert to the list.
        const std::size_t alerts = kit::testing::Alerts().size();
        kit::testing::AnswerFile(c.path.string());
        Click(dialog, "Import*TButton");
        // The two entries from the marked file are still there: a refused import leaves the value
        // alone.
        EXPECT_EQ(Entries().size(), 2u);
        ASSERT_EQ(kit::testing::Alerts().size(), alerts + 1);
        // The whole text is compared, so the reason given has to fit the kind of file and not be a
        // general failure message.
        EXPECT_EQ(kit::testing::Alerts().back().text,
                  "The timed values file \"" + c.path.string() + "\" could not be opened. " + c.reason + ".");
    });
    std::filesystem::remove_all(folder);
}

}  // namespace
