// The file and folder dialogs worked as a person works them: clicks and keys
// at the dialog's window, one step each time the dialog waits for input.
#include "../KitFixture.h"
#include "DialogTree.h"

#include "kit/core/keys.h"
#include "kit/dialogs/FolderListing.h"
#include "kit/dialogs/alrtw.h"
#include "kit/dialogs/filew.h"
#include "kit/objects/Backend.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/widgets/cbox.h"
#include "kit/widgets/sbar.h"
#include "kit/widgets/lbox.h"
#include "kit/widgets/tarea.h"
#include "kit/widgets/ted.h"

#include <filesystem>
#include <functional>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// A display whose person takes one step each time the program waits.
class StepBackend : public kit::HeadlessBackend {
public:
    // The steps run inside the dialog's own wait for input, so they can look at and work the open
    // window while the call that opened it is still blocked.
    explicit StepBackend(std::vector<std::function<void()>> steps) : steps_(std::move(steps)) {}
    bool Interactive() const override { return true; }
    bool PollInput(int) override {
        // A dialog that still waits after the last step would wait for ever; throwing breaks out
        // of the blocked call and fails the test instead.
        if (next_ >= steps_.size()) throw std::runtime_error("the dialog waits after the last step");
        // next_ moves on before the step runs, so if a step itself makes the program wait, the
        // following step is taken and not the same one again.
        steps_[next_++]();
        return true;
    }

private:
    std::vector<std::function<void()>> steps_;
    std::size_t next_ = 0;
};

// The tests have one of the two dialogs open at a time, so the helpers below work for both without
// being told which.
kit::Window* Dialog() {
    kit::Window* w = kit::testing::FindWindow("FileDialog");
    return w ? w : kit::testing::FindWindow("FolderDialog");
}
// Looked up again on each call, so no pointer is kept from one dialog to the next.
kit::Widget* Child(const std::string& name) { return kit::testing::FindChild(Dialog(), name); }

// The rows of the list as shown ("name/" for a folder).
Strings Rows() {
    kit::Widget* list = Child("Files*LBox");
    Strings rows;
    for (int r = 1; r <= LBOX_GetUsedRows(list); ++r) {
        // Rows count from 1. This moves the list's current cell, which the LBOX_Cur calls then
        // read; the current cell is not the selection, so looking through the rows does not select
        // them.
        LBOX_GoColRow(list, 1, r);
        // The client data comes back untyped, so the cast has to match the entry type that the
        // dialog stores with its rows.
        const auto* e = static_cast<const kit::dialogs::FolderEntry*>(LBOX_CurGetClientData(list));
        rows.push_back(e->folder ? e->name + "/" : e->name);
    }
    return rows;
}

// The selected row's name ("" when none is).
std::string Selected() {
    kit::Widget* list = Child("Files*LBox");
    for (int r = 1; r <= LBOX_GetUsedRows(list); ++r) {
        LBOX_GoColRow(list, 1, r);
        // Gives the bare name, without the slash that Rows adds to a folder.
        if (LBOX_IsCurSelected(list)) return static_cast<const kit::dialogs::FolderEntry*>(LBOX_CurGetClientData(list))->name;
    }
    return "";
}

std::string Message() { return TAREA_GetLabel(Child("Message*TArea")); }
std::string Folder() { return TED_GetStr(Child("Folder*TField")); }

// Aims at a point inside the given row, 9 below its upper edge: row 1 is y 9 and row 3 is 2 *
// kListRowHeight + 9. The point is counted from the top of the list's view, so the number matches
// the list's row only while nothing is scrolled.
kit::testing::Pointer Row(int row, bool doubleClick = false) {
    kit::testing::Pointer p;
    p.at = kit::Point{40, static_cast<std::int16_t>(kit::kListRowHeight * (row - 1) + 9)};
    p.doubleClick = doubleClick;
    return p;
}
void DoubleClickRow(int row) {
    // A double click reaches the list as two clicks, of which the second is marked as double.
    kit::testing::Click(Child("Files*LBox"), Row(row));
    kit::testing::Click(Child("Files*LBox"), Row(row, true));
}
// Replaces the text of a field as a person does: click, select all, type, Return.
void TypeInto(const std::string& field, const std::string& text) {
    // The click gives the field the focus. What follows goes to the window, which hands keys to
    // its focus, so without this step the text could land in another field.
    kit::testing::Click(Child(field));
    kit::testing::Key(Dialog(), kit::kKeyChar, 1, kit::kModControl);  // Ctrl+A
    kit::testing::Type(Dialog(), text);
    kit::testing::Key(Dialog(), kit::kKeyReturn);
}

class FileDialogTest : public kittest::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        kittest::MakeDialogTree(dir.Path());
        // The order matters: the dialog starts with the first filter that suits, so without a
        // proposed name the list shows only *.lwb files and folders.
        FILEW_SearchPatternAddFilter(&pattern, "Velmo Projects (*.lwb)", "*.lwb", "LWkd");
        FILEW_SearchPatternAddFilter(&pattern, "All Files (*.*)", "*.*", "LWkd");
        FILEW_SetCurrentDir(dir.Path().string());
    }
    // Installs a new backend whose steps count from the start, so a test can call this again
    // before it opens another dialog.
    void Person(std::vector<std::function<void()>> steps) {
        kit::InstallBackend(std::make_unique<StepBackend>(std::move(steps)));
    }
    std::string Root() const { return dir.Path().string(); }
    kittest::TempFolder dir;
    FILEW_SearchPattern pattern;
};

TEST_F(FileDialogTest, OpenNavigatesFiltersRefusesAMissingNameAndChooses) {
    // The steps capture these by reference and fill them in while the dialog runs; they are
    // compared after it has closed.
    Strings seenAlpha, seenAll, offered;
    std::string refusal;
    Person({
        [&] {
            // Folders come first, then files. The entries that begin with a dot are left out and
            // c.exp does not fit the filter, while a.LWB does, because case does not count.
            EXPECT_EQ(Rows(), (Strings{"Alpha/", "beta/", "-dash.lwb", "a.LWB", "b project.lwb", "Žluť.lwb"}));
            EXPECT_EQ(Folder(), Root());
            kit::Widget* filter = Child("Filter*CBox");
            for (int i = 0; i < CBOX_GetMaxElts(filter); ++i) {
                // Indexes count from 0 here, unlike list rows. Going to an element makes it
                // current without choosing it, so the filter in use stays the same.
                CBOX_GoIndex(filter, i);
                offered.push_back(CBOX_CurGetLabel(filter));
            }
            DoubleClickRow(1);
        },
        [&] {
            seenAlpha = Rows();
            EXPECT_EQ(Folder(), Root() + "/Alpha");
            kit::testing::Click(Child("Up*TButton"));
        },
        [&] {
            EXPECT_EQ(Folder(), Root());
            // Queued before the click, because the click opens the pop-up and the pop-up takes its
            // choice straight away.
            kit::testing::ChoosePopUp("All Files (*.*)");
            kit::testing::Click(Child("Filter*CBox"));
        },
        [&] {
            seenAll = Rows();
            TypeInto("Name*TField", "missing.lwb");
        },
        [&] {
            // The name that does not exist left the dialog open with a message, so this step still
            // finds the window and can type another name over it.
            refusal = Message();
            TypeInto("Name*TField", "b project.lwb");
        },
    });
    EXPECT_EQ(FILEW_GetFileName("Choose file to open:", "", &pattern, FILEW_Open), Root() + "/b project.lwb");
    EXPECT_EQ(offered, (Strings{"Velmo Projects (*.lwb)", "All Files (*.*)"}));
    // Alpha holds one file, and the list has no row for the parent folder; the Up button leads
    // back.
    EXPECT_EQ(seenAlpha, Strings{"in.lwb"});
    EXPECT_EQ(seenAll, (Strings{"Alpha/", "beta/", "-dash.lwb", "a.LWB", "b project.lwb", "c.exp", "Žluť.lwb"}));
    EXPECT_EQ(refusal, "There is no file \"missing.lwb\".");
    EXPECT_EQ(FILEW_GetCurrentDir(), Root());
    EXPECT_TRUE(kit::testing::FileDialogs().at(0).answered);
    EXPECT_EQ(WIN_GetNumOpen(), 0);
}

TEST_F(FileDialogTest, ReturnOnAFileRowChoosesItAndTheFolderIsRemembered) {
    Person({
        [&] { DoubleClickRow(1); },                                     // into Alpha
        [&] { kit::testing::Click(Child("Files*LBox"), Row(1)); },      // in.lwb: its name goes to the field
        [&] {
            EXPECT_EQ(TED_GetStr(Child("Name*TField")), "in.lwb");
            // The key goes to the list itself and not to the window's focus, so it is the selected
            // row that Return chooses.
            kit::testing::Key(Child("Files*LBox"), kit::kKeyReturn);
        },
    });
    EXPECT_EQ(FILEW_GetFileName("Choose file to open:", "", &pattern), Root() + "/Alpha/in.lwb");
    // The folder of the chosen file is kept for the next dialog, although this one began in the
    // root.
    EXPECT_EQ(FILEW_GetCurrentDir(), Root() + "/Alpha");
    // The next dialog starts there.
    Person({[&] {
        EXPECT_EQ(Folder(), Root() + "/Alpha");
        kit::testing::Key(Dialog(), kit::kKeyEscape);
    }});
    EXPECT_EQ(FILEW_GetFileName("Choose file to open:", "", &pattern), std::nullopt);
    EXPECT_EQ(FILEW_GetCurrentDir(), Root() + "/Alpha");  // a cancel changes nothing
}

TEST_F(FileDialogTest, SaveAsksBeforeReplacingAndRefusesAMissingFolder) {
    std::string noFolder;
    // -1 cannot be a count, so the later check for 1 also proves that the third step has run.
    int alertsBefore = -1;
    Person({
        [&] {
            EXPECT_EQ(TED_GetStr(Child("Name*TField")), "Layer.exp");  // proposed, all selected
            EXPECT_EQ(Selected(), "");
            kit::testing::Type(Dialog(), "nowhere/x.exp");
            kit::testing::Key(Dialog(), kit::kKeyReturn);
        },
        [&] {
            // The typed path is relative to the folder shown, so the refusal names the root with
            // "nowhere" added.
            noFolder = Message();
            // The question comes up while the Return in TypeInto is being handled, so its answer
            // must already be queued. Cancel leads back to the dialog; the OK queued in the next
            // step lets it end.
            kit::testing::AnswerAlert(3);  // Cancel: keep the old file
            TypeInto("Name*TField", "c.exp");
        },
        [&] {
            EXPECT_EQ(Selected(), "");  // a typed name selects nothing
            // Counted before the second question is asked: 1 means that the refused replacement
            // has asked exactly once.
            alertsBefore = static_cast<int>(kit::testing::Alerts().size());
            kit::testing::AnswerAlert(4);  // OK: replace it
            kit::testing::Click(Child("Ok*TButton"));
        },
    });
    EXPECT_EQ(FILEW_GetFileName("Enter export file name:", "Layer.exp", &pattern, FILEW_Save), Root() + "/c.exp");
    EXPECT_EQ(noFolder, "There is no folder \"" + Root() + "/nowhere\".");
    EXPECT_EQ(alertsBefore, 1);
    ASSERT_EQ(kit::testing::Alerts().size(), 2u);
    EXPECT_EQ(kit::testing::Alerts()[0].text, "\"c.exp\" already exists.\nDo you want to replace it?");

    // A proposed name that exists is selected in the list, under the first
    // filter that shows it.
    Person({[&] {
        // *.lwb comes first but would hide c.exp, so the dialog goes on to the next filter, under
        // which the row exists and can be selected.
        EXPECT_EQ(CBOX_ChosenGetLabel(Child("Filter*CBox")), "All Files (*.*)");
        EXPECT_EQ(Selected(), "c.exp");
        kit::testing::Key(Dialog(), kit::kKeyEscape);
    }});
    EXPECT_EQ(FILEW_GetFileName("Enter export file name:", "c.exp", &pattern, FILEW_Save), std::nullopt);
}

TEST_F(FileDialogTest, SaveTakesNewNamesWithBlanksLettersAndADash) {
    for (const std::string name : {"-new.exp", "new file.exp", "Ünïcode ß.exp"}) {
        // None of these names is in the tree, so no replace question comes up and a single step
        // ends the dialog.
        Person({[&] { TypeInto("Name*TField", name); }});
        EXPECT_EQ(FILEW_GetFileName("Enter export file name:", "", &pattern, FILEW_Save), Root() + "/" + name);
    }
}

TEST_F(FileDialogTest, SaveAddsTheChosenFiltersExtensionToANameTypedWithoutOne) {
    struct Case {
        const char* typed;
        const char* filter;  // chosen before typing
        const char* saved;
    };
    // An extension is added only where the name has none and the filter gives one: model becomes
    // model.lwb, model.txt keeps its own, and *.* has nothing to add.
    const Case cases[] = {
        {"model", "Velmo Projects (*.lwb)", "model.lwb"},
        {"model.txt", "Velmo Projects (*.lwb)", "model.txt"},
        {"model", "All Files (*.*)", "model"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Person({[&] {
            kit::Widget* filter = Child("Filter*CBox");
            for (int i = 0; i < CBOX_GetMaxElts(filter); ++i) {
                // Sets the filter directly, without opening its pop-up. This comes before the name
                // is typed, since the Return in TypeInto ends the dialog.
                CBOX_GoIndex(filter, i);
                if (CBOX_CurGetLabel(filter) == c.filter) CBOX_CurSelect(filter);
            }
            TypeInto("Name*TField", c.typed);
        }});
        EXPECT_EQ(FILEW_GetFileName("Save project as:", "", &pattern, FILEW_Save), Root() + "/" + c.saved);
    }
}

TEST_F(FileDialogTest, TheFolderFieldAndTheFolderDialog) {
    std::string refusal;
    Strings rows;
    Person({
        [&] {
            rows = Rows();
            TypeInto("Folder*TField", "nowhere");
        },
        [&] {
            refusal = Message();
            // Return in the folder field changes the folder and keeps the dialog open. The refused
            // name changed nothing, so "Alpha" is again looked up in the root.
            TypeInto("Folder*TField", "Alpha");
        },
        [&] {
            EXPECT_EQ(Folder(), Root() + "/Alpha");
            EXPECT_EQ(Rows(), Strings{});  // folders only
            kit::testing::Click(Child("Ok*TButton"));  // no name: this folder
        },
    });
    EXPECT_EQ(FILEW_GetDirectoryName("Choose a folder:", 0), Root() + "/Alpha");
    EXPECT_EQ(rows, (Strings{"Alpha/", "beta/"}));
    EXPECT_EQ(refusal, "There is no folder \"" + Root() + "/nowhere\".");
    EXPECT_EQ(FILEW_GetCurrentDir(), Root() + "/Alpha");

    // The first dialog left Alpha as the current folder, so the root has to be set again for beta
    // to be listed.
    FILEW_SetCurrentDir(Root());
    Person({
        [&] { kit::testing::Click(Child("Files*LBox"), Row(2)); },
        [&] { kit::testing::Click(Child("Ok*TButton")); },  // the selected folder
    });
    // With a row selected, Ok answers that folder, here beta in row 2; with none selected, as
    // above, it answers the folder shown.
    EXPECT_EQ(FILEW_GetDirectoryName("Choose a folder:", 0), Root() + "/beta");
}

TEST_F(FileDialogTest, TabMovesTheFocusAroundTheDialog) {
    Strings order;
    const auto focused = [] {
        kit::Widget* f = WGT_GetFocus(Dialog());
        // The focus may be null; "none" then shows up in the comparison instead of a crash.
        return f ? f->resName : std::string("none");
    };
    Person({
        [&] {
            order.push_back(focused());
            // Four Tabs end at the name field, where they began, and one Shift+Tab from there goes
            // back to the file list.
            for (int i = 0; i < 4; ++i) kit::testing::Key(Dialog(), kit::kKeyTab);
        },
        [&] {
            order.push_back(focused());
            kit::testing::Key(Dialog(), kit::kKeyTab, 0, kit::kModShift);
        },
        [&] {
            order.push_back(focused());
            kit::testing::Key(Dialog(), kit::kKeyEscape);
        },
    });
    EXPECT_EQ(FILEW_GetFileName("Choose file to open:", "", &pattern), std::nullopt);
    EXPECT_EQ(order, (Strings{"Name*TField", "Name*TField", "Files*LBox"}));
}

TEST_F(FileDialogTest, QueuedAnswersAreTakenAsGivenWithoutChecks) {
    // No person is installed here. missing.lwb does not exist and yet is not refused, and c.exp
    // exists and yet raises no replace question: a queued answer skips the checks that typed input
    // goes through.
    kit::testing::AnswerFile("missing.lwb");
    EXPECT_EQ(FILEW_GetFileName("Choose file to open:", "", &pattern), Root() + "/missing.lwb");
    kit::testing::AnswerFile("c.exp");
    EXPECT_EQ(FILEW_GetFileName("Save as:", "", &pattern, FILEW_Save), Root() + "/c.exp");
    EXPECT_TRUE(kit::testing::Alerts().empty());
}

}  // namespace

namespace {

TEST_F(FileDialogTest, KeysWalkALongListAndScrollIt) {
    // Adds 40 files to the 6 rows that the tree shows under the first filter: 46 rows, more than
    // fit into the view.
    for (int i = 10; i < 50; ++i) kittest::WriteText(dir / ("f" + std::to_string(i) + ".lwb"), "x");
    Strings names;
    int firstShown = 0;
    const auto step = [&](int key) {
        // key is copied because the returned step outlives this call. The name field is read
        // before the key is sent, so an entry in names shows what the step before has done.
        return [&, key] {
            names.push_back(TED_GetStr(Child("Name*TField")));
            kit::testing::Key(Child("Files*LBox"), key);
        };
    };
    Person({
        [&] { kit::testing::Click(Child("Files*LBox"), Row(3)); },  // -dash.lwb
        step(kit::kKeyEnd),
        [&] {
            int col = 0, rows = 0, cols = 0;
            // Fills in the first column and row in view and then how many of each are shown; only
            // the first row is kept for the test.
            LBOX_QueryViewRange(Child("Files*LBox"), col, firstShown, cols, rows);
            names.push_back(TED_GetStr(Child("Name*TField")));
            kit::testing::Key(Child("Files*LBox"), kit::kKeyPageUp);
        },
        step(kit::kKeyHome),
        step(kit::kKeyDown),
        step(kit::kKeyDown),
        step(kit::kKeyEscape),
    });
    EXPECT_EQ(FILEW_GetFileName("Choose file to open:", "", &pattern), std::nullopt);
    // End: the last of 46 rows; Page Up: a page (12 of 13 shown rows) back,
    // row 34; Home: the first row, a folder, leaves the name; Down twice:
    // beta/, then -dash.lwb.
    EXPECT_EQ(names, (Strings{"-dash.lwb", "Žluť.lwb", "f38.lwb", "f38.lwb", "f38.lwb", "-dash.lwb"}));
    // The view must have followed the End key: with 13 rows shown, the last of 46 is visible when
    // the view starts at row 34.
    EXPECT_GT(firstShown, 30);
}

}  // namespace

namespace {

TEST_F(FileDialogTest, TheScrollBarPagesAndDragsTheList) {
    for (int i = 10; i < 50; ++i) kittest::WriteText(dir / ("f" + std::to_string(i) + ".lwb"), "x");
    std::vector<int> firstRows;
    // The first row in view tells how far the list is scrolled, whatever is selected.
    const auto first = [] {
        int col = 0, row = 0, cols = 0, rows = 0;
        LBOX_QueryViewRange(Child("Files*LBox"), col, row, cols, rows);
        return row;
    };
    // The list's own bar, along its right edge below an arrow box.
    const auto at = [](int y) {
        kit::Widget* list = Child("Files*LBox");
        // Half the bar's width in from the right edge is the middle of the bar; y counts from the
        // top of the list.
        return kittest::At(list->box.w - kit::kScrollBarWidth / 2, y);
    };
    Person({
        [&] {
            firstRows.push_back(first());
            // A page is one row less than the view, so a row of the old view stays visible: from
            // row 1 to row 13.
            kit::testing::Click(Child("Files*LBox"), at(200));  // below the thumb: a page down
        },
        [&] {
            firstRows.push_back(first());
            kit::testing::Click(Child("Files*LBox"), at(16));  // above it: a page up
        },
        [&] {
            firstRows.push_back(first());
            // The drag is sent as a press, two moves and a release. However far the pointer goes,
            // the view must stop at its last start, 46 - 13 + 1 = 34.
            kit::testing::Press(Child("Files*LBox"), at(20));  // on the thumb, dragged to the end
            kit::testing::Move(Child("Files*LBox"), at(120));
            kit::testing::Move(Child("Files*LBox"), at(400));
            kit::testing::Release(Child("Files*LBox"), at(400));
        },
        [&] {
            firstRows.push_back(first());
            kit::testing::Key(Dialog(), kit::kKeyEscape);
        },
    });
    EXPECT_EQ(FILEW_GetFileName("Choose file to open:", "", &pattern), std::nullopt);
    // 46 rows, 13 in view: pages of 12 rows; the last view begins at row 34.
    EXPECT_EQ(firstRows, (std::vector<int>{1, 13, 1, 34}));
}

TEST_F(FileDialogTest, TheWheelScrollsTheListThreeRowsANotchWithinItsRows) {
    for (int i = 10; i < 50; ++i) kittest::WriteText(dir / ("f" + std::to_string(i) + ".lwb"), "x");
    std::vector<int> firstRows;
    const auto notch = [&](int way) {
        return [&, way] {
            int col = 0, row = 0, cols = 0, rows = 0;
            LBOX_QueryViewRange(Child("Files*LBox"), col, row, cols, rows);
            // Noted before the wheel turns, so entry 0 is the untouched list and entry n is the
            // view after n notches.
            firstRows.push_back(row);
            kit::testing::Wheel(Child("Files*LBox"), way);
        };
    };
    std::vector<std::function<void()>> steps = {notch(kit::kWheelUp), notch(kit::kWheelDown),
                                                notch(kit::kWheelDown)};
    // With the two above this makes 14 notches down. Eleven are enough, 1 + 11 * 3 = 34, so the
    // last three try to scroll past the end.
    for (int i = 0; i < 12; ++i) steps.push_back(notch(kit::kWheelDown));
    steps.push_back([&] {
        int col = 0, row = 0, cols = 0, rows = 0;
        LBOX_QueryViewRange(Child("Files*LBox"), col, row, cols, rows);
        firstRows.push_back(row);
        kit::testing::Key(Dialog(), kit::kKeyEscape);
    });
    Person(steps);
    EXPECT_EQ(FILEW_GetFileName("Choose file to open:", "", &pattern), std::nullopt);
    // Up at the top stays; then three rows a notch until the last view, at row 34.
    ASSERT_GE(firstRows.size(), 4u);
    // Entry 1 follows the notch up at the top, which must change nothing; the next two follow one
    // and two notches down.
    EXPECT_EQ((std::vector<int>(firstRows.begin(), firstRows.begin() + 4)), (std::vector<int>{1, 1, 4, 7}));
    EXPECT_EQ(firstRows.back(), 34);
}

}  // namespace

namespace {

TEST_F(FileDialogTest, TypingInTheListSelectsTheFirstNameBeginningSo) {
    for (int i = 10; i < 50; ++i) kittest::WriteText(dir / ("f" + std::to_string(i) + ".lwb"), "x");
    Strings selected;
    const auto type = [&](const std::string& text, int pause) {
        return [&, text, pause] {
            // Notes what the typing before has selected, so the last step has to note once more
            // for the final letter.
            selected.push_back(Selected());
            // Steps the clock by hand, so the pause between letters is exact and does not depend
            // on how fast the test runs: 1500 starts a new search and 200 goes on with the old
            // one.
            kit::testing::StepClock(pause);
            kit::testing::Type(Child("Files*LBox"), text);
        };
    };
    Person({
        [&] { kit::testing::Click(Child("Files*LBox"), Row(3)); },
        type("F3", 0),
        type("b", 1500),  // after a pause, a new search: the folder beta first
        type(" ", 200),   // "b "
        type("x", 200),   // "b x" begins no name: the selection stays
        [&] {
            selected.push_back(Selected());
            kit::testing::Key(Dialog(), kit::kKeyEscape);
        },
    });
    EXPECT_EQ(FILEW_GetFileName("Choose file to open:", "", &pattern), std::nullopt);
    // "F3" finds f30.lwb, so case does not count. "b" stops at beta in row 2, ahead of b
    // project.lwb; with the blank added beta no longer fits, and the search moves on to the
    // project.
    EXPECT_EQ(selected, (Strings{"-dash.lwb", "f30.lwb", "beta", "b project.lwb", "b project.lwb"}));
}

}  // namespace
