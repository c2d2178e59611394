// Documents over real files: saving, loading, failed saves, the close
// prompt, revert, names and menus, with the test project document.
#include "framework/AFileBasedDocument.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "TestApplication.h"
#include "TestProjectDocument.h"
#include "framework/AMenuManager.h"
#include "framework/AWindow.h"
#include "kit/dialogs/answers.h"
#include "kit/files/fmgr.h"
#include "kit/backend/dsply.h"
#include "kit/events/event.h"
#include "kit/objects/menu.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"
#include "kit/widgets/tarea.h"
#include "kit/widgets/tbut.h"
#include "tests/kit/TempFolder.h"

namespace {

using kittest::ReadText;
using kittest::WriteText;
using velmo_test::Faults;
using velmo_test::TakeAlertTexts;
using velmo_test::TestProjectApplication;
using velmo_test::TestProjectDocument;
using velmo_test::TestProjectFile;

// Button numbers handed to QueueAlertAnswer. The kWarning pair answers the alerts that ask before
// replacing a file or reverting, the other three the close prompt. Cancel is 3 in both, but 4 is
// OK only in the first kind and 2 is Yes only in the second, so the two sets must not be mixed.
constexpr int kWarningOk = 4;
constexpr int kWarningCancel = 3;
constexpr int kYes = 2;
constexpr int kNo = 1;
constexpr int kCancel = 3;

// The item ids are the command numbers that the tests give to Run, and names such as "Info*TArea"
// are what FindChild looks up. Only DocWin has a menu bar; Other goes without, so a test can have
// a window that brings no menus. The "@1 of @2 (@1)" label uses one placeholder twice, to show
// that each occurrence is replaced.
constexpr const char* kWindows = R"res(
module TestMod
menubar DocBar {
  menu "File" {
    item "Close" id 1550
    item "Save" id 1530
    item "Save As..." id 1540
    item "Save a Copy..." id 1560
    item "Revert" id 1570
  }
  menu "View" {
    item "First" id 622
    item "Second" id 1110
  }
}
window DocWin box 0 0 300 200 label "Doc" menubar DocBar {
  textarea Info*TArea box 10 10 200 20 label "@1 of @2 (@1)"
  button Go*TButton box 10 40 80 20 label "@3@4"
}
window Other box 0 0 100 100 label "Other"
)res";

// Names without their folder, in a set because a directory iterator gives no fixed order.
// Comparing the whole set with the expected names also catches a temporary file that a save left
// behind.
std::set<std::string> Listing(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Puts the path in place of the first PATH in the text. The text must contain PATH: otherwise find
// gives npos and replace throws std::out_of_range. The path itself is not searched, so it may hold
// any characters.
std::string Quoted(const std::string& text, const std::string& path) {
    std::string result = text;
    result.replace(result.find("PATH"), 4, path);
    return result;
}

// Fixture with a temporary folder and a test application. The tests queue the answers to coming
// dialogs, run a command with Run, and then look at app.lastError, the alert texts, the document
// and the files on disk.
class DocumentTest : public testing::Test {
protected:
    void SetUp() override {
        kit::testing::Reset();
        AErrorState::Clear();
        Faults() = {};
        // Loading a project moves the working folder, which belongs to the whole process, so it is
        // remembered here before a test can open anything.
        savedFolder_ = std::filesystem::current_path();
        app.OpenResources("Loomwright", "Velmo.dat");
        kit::res::OpenLibraryText("Test", kWindows, "docwindows.dat");
        // With the count back at 0 the first project a test makes is called "untitled" and the
        // next "untitled1", whatever ran before.
        ADocument::SetUntitledCount(0);
        // Keeps the document list from running empty, which would end the
        // program.
        keeper_ = new TestProjectDocument(&app, nullptr);
    }
    void TearDown() override {
        // The loop walks a copy of the list, as documents are deleted while it runs. Plain delete
        // goes past CloseAndDelete, so documents with changes are dropped without the close
        // prompt.
        for (ADocument* d : std::vector<ADocument*>(app.Documents().begin(), app.Documents().end())) {
            delete d;
        }
        kit::testing::Reset();
        kit::res::CloseAllLibraries();
        AErrorState::Clear();
        Faults() = {};
        // Done while dir still exists, since the fixture's members are destroyed after TearDown.
        // The next test then starts from the folder this one started from.
        std::filesystem::current_path(savedFolder_);
    }

    // A new project as the application makes it: untitled, must be saved.
    TestProjectDocument* NewProject() {
        app.NewDocumentOfKind(1520);
        // Relies on the application putting the newest document at the front of its list. The cast
        // is unchecked and holds because this application makes its documents of the test class.
        return static_cast<TestProjectDocument*>(app.Documents().front());
    }
    // Opens the file at the path as the open command does; answers the
    // document that has it.
    TestProjectDocument* OpenProject(const std::string& path) {
        auto* file = new TestProjectFile;
        file->SetName(path);
        app.OpenDocument(1510, file);
        // The document is looked up by its file instead of being taken from the front of the list,
        // because opening a file that is already open answers the document that has it. Callers
        // check the result for null before using it.
        return static_cast<TestProjectDocument*>(app.FindDocument(ProbeFor(path)));
    }
    AFile* ProbeFor(const std::string& path) {
        // One probe serves all calls, so the pointer stays valid for the fixture's life but names
        // a different file after the next call. Use it at once and do not keep it.
        probe_.SetName(path);
        return &probe_;
    }
    // A menu command of the document, run as the main loop runs it.
    void Run(ADocument* document, std::int32_t number) {
        document->DoMenuCommand(number);
        // Draining before returning means that the effects of the command, and the error it may
        // have left in app.lastError, are there for the caller's next line.
        app.Drain();
    }
    // Saves a new project with the texts under the path.
    TestProjectDocument* SavedProject(const std::string& path, std::vector<std::string> texts) {
        TestProjectDocument* doc = NewProject();
        // The texts are set directly instead of through Edit, so no change is counted. The save
        // still goes ahead because a new project must be saved. The 7 is what the revert test
        // expects to read back.
        doc->texts = std::move(texts);
        doc->number = 7;
        kit::dialogs::QueueFileAnswer({"Save as:", path});
        Run(doc, 1530);
        EXPECT_FALSE(app.lastError.has_value());
        // Empties the record of alerts, so that a test that goes on from here sees only those of
        // its own commands.
        TakeAlertTexts();
        return doc;
    }
    // A window of the document with the menu bar of its commands active.
    AWindow* DocumentWindow(ADocument* doc, const char* name = "DocWin") {
        auto* window = new AWindow(doc, nullptr, 0, "TestMod", name);
        doc->AddWindow(window);
        window->OpenWindow();
        window->Show();
        // A window without a menu bar, such as Other, leaves the menu manager as it was. For
        // DocWin the manager is told the document and window that the commands of the bar belong
        // to, which RefreshMenus needs to set the items up.
        if (kit::MenuBar* bar = WIN_GetMenuBar(window->GetKitWindow())) {
            app.MenuManager().SetMenuBar(bar, doc, window);
        }
        return window;
    }
    // Compares addresses and does not follow the pointer, as tests ask this about documents that
    // may already be deleted.
    bool Has(ADocument* doc) const {
        return std::find(app.Documents().begin(), app.Documents().end(), doc) != app.Documents().end();
    }

    // Declared before app, so that it is destroyed after it: the folder outlasts the application
    // and its files.
    kittest::TempFolder dir;
    TestProjectApplication app;

private:
    std::filesystem::path savedFolder_;
    // Not deleted by name: TearDown deletes it with the other documents in the application's list.
    TestProjectDocument* keeper_ = nullptr;
    AFile probe_;
};

// A save and a load must give back the same texts, number and name. The lastWrite and lastRead
// records show what the progress display was told, including that neither transfer may be broken
// off.
TEST_F(DocumentTest, SaveThenLoadRoundTripsWithoutBreakingAllowed) {
    TestProjectDocument* doc = NewProject();
    EXPECT_EQ(doc->GetName(), "untitled");
    // The length 8 (3 letters, the nul, 4 letters) is needed because a string made from the bare
    // literal would stop at the nul. With the 3000 characters of the next text, this shows that
    // texts are stored by length and may be long.
    doc->texts = {"alpha", std::string("nul\0byte", 8), std::string(3000, 'x')};
    doc->number = -42;
    doc->Edit("gamma");

    // An untitled document asks for a name; the typed name gets the
    // extension of project files.
    kit::dialogs::QueueFileAnswer({"Save as:", dir / "proj"});
    Run(doc, 1530);
    ASSERT_FALSE(app.lastError.has_value());
    EXPECT_EQ(doc->GetName(), "proj.lwb");
    EXPECT_EQ(doc->GetChangeCount(), 0);
    EXPECT_EQ(doc->MustSave(), 0);
    EXPECT_EQ(doc->lastWrite.title, "Saving proj.lwb");
    EXPECT_EQ(doc->lastWrite.breakAllowed, 0);
    EXPECT_EQ(doc->lastWrite.abortAfterCtrlC, 0);
    EXPECT_EQ(std::filesystem::file_size(dir / "proj.lwb"), static_cast<std::uintmax_t>(doc->ExpectedSize()));

    // Saving again writes to the same file without asking.
    doc->Edit("delta");
    Run(doc, 1530);
    ASSERT_FALSE(app.lastError.has_value());
    // Still one dialog after two saves: the second save found the name that the first had given
    // the document.
    EXPECT_EQ(kit::dialogs::FileDialogs().size(), 1u);
    EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"proj.lwb"});
    // Copied because the next call deletes the document, and the loaded one is compared with these
    // texts.
    const std::vector<std::string> saved = doc->texts;
    doc->CloseAndDelete(nullptr, 0);  // no changes: no question
    EXPECT_TRUE(TakeAlertTexts().empty());

    TestProjectDocument* loaded = OpenProject(dir / "proj.lwb");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->texts, saved);
    EXPECT_EQ(loaded->number, -42);
    EXPECT_EQ(loaded->GetName(), "proj.lwb");
    EXPECT_EQ(loaded->GetChangeCount(), 0);
    EXPECT_EQ(loaded->lastRead.title, "Loading proj.lwb");
    EXPECT_EQ(loaded->lastRead.breakAllowed, 0);
    EXPECT_EQ(loaded->lastRead.abortAfterCtrlC, 0);
    // The project's folder is the working folder after loading.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir.Path()));
}

// A save that fails at any point leaves the previous file as it was, removes
// its temporary file, keeps the document's changes and reports the message
// of its kind.
TEST_F(DocumentTest, SavingOverAFileKeepsItsPermissions) {
    TestProjectDocument* doc = NewProject();
    kit::dialogs::QueueFileAnswer({"Save as:", dir / "private.lwb"});
    // The umask decides the permissions of a new file, so it is fixed for the first save: 0666
    // without 022 leaves 0644, which is read and write for the owner and read for the others. It
    // is put back straight after the save because it holds for the whole process.
    const mode_t umask = ::umask(022);
    Run(doc, 1530);
    ::umask(umask);
    ASSERT_FALSE(app.lastError.has_value());
    namespace fs = std::filesystem;
    const fs::path path = dir / "private.lwb";
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                                  fs::perms::group_read | fs::perms::others_read)
        << "a new project is an ordinary file";
    // A save puts a new file in the place of the old one, so the old permissions have to be
    // carried over. Two different modes are tried, because a save that gave its files one fixed
    // mode would pass with one of them.
    for (fs::perms mode : {fs::perms::owner_read | fs::perms::owner_write,
                           fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                               fs::perms::others_read}) {
        fs::permissions(path, mode);
        doc->Edit("again");
        Run(doc, 1530);
        ASSERT_FALSE(app.lastError.has_value());
        EXPECT_EQ(fs::status(path).permissions(), mode);
    }
    doc->CloseAndDelete(nullptr, 0);
}

// Each case breaks the save at a different point and checks that the target still holds its old
// bytes, that nothing lies beside it and that the change count stays. The same command is then run
// without the fault, to show that the failure left the document able to save.
TEST_F(DocumentTest, AFailedSaveLeavesThePreviousFileWhole) {
    const std::string noSpace = "There is not enough free disk space to save \"PATH\".";
    const std::string notSaved = "The project could not be saved to \"PATH\". ";
    struct Case {
        std::string name;
        std::function<void(TestProjectDocument*)> fault;
        std::int32_t command;
        std::string message;
    };
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Writing past the file size limit raises SIGXFSZ, which by default ends the process. Ignored,
    // it lets the write fail with "File too large", an error that the save can report. The earlier
    // handler comes back at the end of the test.
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<Case> cases = {
        {"no space",
         [](TestProjectDocument* d) {
             // The 500 bytes on top of the file's own size are less than the spare room a save
             // asks for; with 2000 it goes through, as ExactlyTheSpareBytesFreeIsEnough shows. The
             // size is worked out when the save asks, so it covers the edits made by then.
             Faults().freeSpace = [d] { return d->ExpectedSize() + 500; };
         },
         1530, noSpace},
        {"write fails in the header", [](TestProjectDocument*) { Faults().failAfterBytes = 0; }, 1530,
         notSaved + "No space left on device"},
        {"write fails with the last bytes",
         [](TestProjectDocument* d) {
             // With one byte less than the full size allowed, the write gets as far as it can
             // before failing, so nearly the whole temporary file exists when it has to be
             // removed.
             std::int32_t size = 0;
             d->CountSize(nullptr, size);
             Faults().failAfterBytes = size - 1;
         },
         1530, notSaved + "No space left on device"},
        {"sync fails", [](TestProjectDocument*) { Faults().failSync = true; }, 1530,
         notSaved + "Input/output error"},
        {"rename fails", [](TestProjectDocument*) { Faults().failRename = true; }, 1530,
         notSaved + "(the file might be locked)"},
        {"the file grows past the system's limit",
         [&limit](TestProjectDocument*) {
             // Only the soft limit is lowered, because a process may raise that again up to the
             // hard limit. The texts alone hold over 7000 bytes by then, so 3000 is passed in the
             // middle of the file.
             rlimit small = limit;
             small.rlim_cur = 3000;
             ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
         },
         1530, notSaved + "File too large"},
        {"save as fails", [](TestProjectDocument*) { Faults().failAfterBytes = 100; }, 1540,
         "The project could not be saved under the new name \"PATH\". No space left on device"},
        {"copy fails", [](TestProjectDocument*) { Faults().failRename = true; }, 1560,
         "A copy of the project could not be saved to \"PATH\". (the file might be locked)"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, so that the listing shows just what this case left.
        const std::filesystem::path folder = dir.Path() / std::to_string(index++);
        std::filesystem::create_directory(folder);
        const std::string target = (folder / "proj.lwb").string();
        TestProjectDocument* doc = SavedProject(target, {"first", std::string(2000, 'a')});
        const std::string before = ReadText(target);
        doc->Edit("second");
        // Added behind the document's back: Edit counted one change and this counts none, hence
        // the change count of 1 below. It makes the new file clearly larger than the old one.
        doc->texts.push_back(std::string(5000, 'b'));

        c.fault(doc);
        // Save As and Save a Copy ask for a name. The one given is the existing target, so the
        // question about replacing it has to be answered as well. Plain Save asks neither.
        if (c.command != 1530) {
            kit::dialogs::QueueFileAnswer({"Save as:", target});
            kit::dialogs::QueueAlertAnswer({kWarningOk, ""});  // replace it
        }
        Run(doc, c.command);
        // The faults and the size limit are lifted before anything is checked. The limit holds for
        // the whole process, and a failed ASSERT would leave the test with it still in force.
        Faults() = {};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);

        ASSERT_TRUE(app.lastError.has_value());
        // Severity 3 with code -999 marks a failure that is reported to the user. A cancelled
        // dialog gives severity 0 with -998 instead, and shows no alert.
        EXPECT_EQ(app.lastError->severity, 3);
        EXPECT_EQ(app.lastError->code, -999);
        app.lastError.reset();
        const std::vector<std::string> alerts = TakeAlertTexts();
        ASSERT_FALSE(alerts.empty());
        // The failure comes last: for Save As and Save a Copy the question about replacing the
        // file stands before it in the list.
        EXPECT_EQ(alerts.back(), Quoted(c.message, target));
        EXPECT_EQ(ReadText(target), before);
        EXPECT_EQ(Listing(folder), std::set<std::string>{"proj.lwb"});
        EXPECT_EQ(doc->GetChangeCount(), 1);
        EXPECT_EQ(doc->GetName(), "proj.lwb");

        // With the fault gone the same save goes through.
        if (c.command != 1530) {
            kit::dialogs::QueueFileAnswer({"Save as:", target});
            kit::dialogs::QueueAlertAnswer({kWarningOk, ""});
        }
        Run(doc, c.command);
        EXPECT_FALSE(app.lastError.has_value());
        EXPECT_NE(ReadText(target), before);
        EXPECT_EQ(Listing(folder), std::set<std::string>{"proj.lwb"});
        TakeAlertTexts();
        delete doc;
    }
    std::signal(SIGXFSZ, previousSignal);
}

// A rename that the system refuses is named by the system's cause: here
// the project's name comes to name a folder while the save writes.
TEST_F(DocumentTest, ARefusedRenameNamesItsCause) {
    const std::string target = dir / "proj.lwb";
    TestProjectDocument* doc = SavedProject(target, {"first"});
    doc->Edit("second");
    // Runs after the temporary file is written and just before it is renamed. A file cannot be
    // renamed onto a directory, so the system itself refuses with "Is a directory". The file
    // inside lets the test see that the folder was left alone.
    Faults().beforeRename = [&target] {
        std::filesystem::remove(target);
        std::filesystem::create_directory(target);
        WriteText(target + "/inside", "kept");
    };
    Run(doc, 1530);
    Faults() = {};
    ASSERT_TRUE(app.lastError.has_value());
    app.lastError.reset();
    EXPECT_EQ(TakeAlertTexts(),
              std::vector<std::string>{Quoted("The project could not be saved to \"PATH\". Is a directory", target)});
    EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"proj.lwb"}) << "the temporary file went";
    EXPECT_EQ(ReadText(target + "/inside"), "kept");
    EXPECT_EQ(doc->GetChangeCount(), 1);
    delete doc;
}

// Saving onto a symbolic link writes the file that it links to, Save As as
// Save does: the link stays, the new file takes the target's place in the
// target's folder (a link in another folder, with a relative target, and a
// link to a file not made yet), and nothing is left beside either.  Links
// that loop are refused with their cause.
TEST_F(DocumentTest, SavingOntoASymbolicLinkWritesTheFileItLinksTo) {
    namespace fs = std::filesystem;
    const fs::path projects = dir / "projects";
    const fs::path links = dir / "links";
    fs::create_directories(projects);
    fs::create_directories(links);
    delete SavedProject(projects / "real.lwb", {"first"});
    // A relative target counts from the folder of the link, not from the working folder, so this
    // one leads to projects only if the save resolves it from links.
    fs::create_symlink("../projects/real.lwb", links / "link.lwb");
    fs::create_symlink(projects / "new.lwb", links / "ahead.lwb");
    // Two links that name each other, so following either never reaches a file.
    fs::create_symlink(links / "loop2.lwb", links / "loop1.lwb");
    fs::create_symlink(links / "loop1.lwb", links / "loop2.lwb");
    const struct Case {
        fs::path link;
        fs::path target;
    } cases[] = {{links / "link.lwb", projects / "real.lwb"}, {links / "ahead.lwb", projects / "new.lwb"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.string());
        TestProjectDocument* doc = NewProject();
        doc->texts = {"second"};
        kit::dialogs::QueueFileAnswer({"Save as:", c.link});
        // fs::exists follows the link, so it is false for ahead.lwb, whose target is not made yet,
        // and no question comes. An answer queued all the same would wait for some later alert.
        if (fs::exists(c.link)) kit::dialogs::QueueAlertAnswer({kWarningOk, ""});  // replace it
        Run(doc, 1540);
        ASSERT_FALSE(app.lastError.has_value()) << TakeAlertTexts().back();
        EXPECT_TRUE(fs::is_symlink(c.link));
        // Saved again, through the document's own file.
        doc->texts = {"third"};
        doc->Edit("fourth");
        Run(doc, 1530);
        ASSERT_FALSE(app.lastError.has_value());
        EXPECT_TRUE(fs::is_symlink(c.link));
        delete doc;
        TestProjectDocument* opened = OpenProject(c.target);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->texts, (std::vector<std::string>{"third", "fourth"}));
        delete opened;
    }
    EXPECT_EQ(Listing(projects), (std::set<std::string>{"real.lwb", "new.lwb"}));
    EXPECT_EQ(Listing(links), (std::set<std::string>{"link.lwb", "ahead.lwb", "loop1.lwb", "loop2.lwb"}));

    TestProjectDocument* doc = NewProject();
    kit::dialogs::QueueFileAnswer({"Save as:", links / "loop1.lwb"});
    Run(doc, 1540);
    ASSERT_TRUE(app.lastError.has_value());
    app.lastError.reset();
    EXPECT_EQ(TakeAlertTexts().back(),
              Quoted("The project could not be saved under the new name \"PATH\". Too many levels of symbolic links",
                     links / "loop1.lwb"));
    EXPECT_TRUE(fs::is_symlink(links / "loop1.lwb"));
    delete doc;
}

// A save killed before its rename leaves its temporary file beside the
// project; opening the project clears it, but not the file of a save that
// is still writing.
TEST_F(DocumentTest, OpeningAProjectClearsWhatUnfinishedSavesLeft) {
    const std::string target = dir / "proj.lwb";
    delete SavedProject(target, {"first"});
    // Stays in scope until the test ends, so its temporary file is that of a save still under way
    // when the project is opened. It must survive, while the file of the same project with no
    // writer goes.
    AFile writing;
    writing.CreateTemporary(target);
    const std::string held = std::filesystem::path(writing.GetPath()).filename().string();
    WriteText(dir / "Velmo-proj.lwb-k1ll3d", "half");
    // Named for another project, so opening proj.lwb has to leave it.
    WriteText(dir / "Velmo-other.lwb-k1ll3d", "another project's");

    TestProjectDocument* doc = OpenProject(target);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->texts, std::vector<std::string>{"first"});
    EXPECT_EQ(Listing(dir.Path()), (std::set<std::string>{"proj.lwb", "Velmo-other.lwb-k1ll3d", held}));
}

// The lower edge of the free space check: exactly the file's size and 2000 bytes more is accepted,
// so the comparison must not refuse equality.
TEST_F(DocumentTest, ExactlyTheSpareBytesFreeIsEnough) {
    TestProjectDocument* doc = SavedProject(dir / "proj.lwb", {"a"});
    doc->Edit("b");
    Faults().freeSpace = [doc] { return doc->ExpectedSize() + 2000; };
    Run(doc, 1530);
    EXPECT_FALSE(app.lastError.has_value());
    EXPECT_EQ(doc->GetChangeCount(), 0);
}

// Folders where no file can be made, even by root: nothing is left behind.
TEST_F(DocumentTest, SavingWhereNoFileCanBeMadeFailsCleanly) {
    WriteText(dir / "plain", "plain");
    struct Case {
        std::string typed;
        std::string message;
    };
    // In the first case a plain file stands where the path needs a folder, which the system
    // refuses for root too. The second is stopped by the free space check, before a file is made.
    for (const Case& c : std::vector<Case>{
             {dir / "plain/proj.lwb", "The project could not be saved to \"PATH\". Not a directory"},
             // The process file system has no free space to offer.
             {"/proc/velmo-proj.lwb", "There is not enough free disk space to save \"PATH\"."},
         }) {
        SCOPED_TRACE(c.typed);
        TestProjectDocument* doc = NewProject();
        // Taken from the document because untitled names are numbered, so it need not be the same
        // in both cases.
        const std::string name = doc->GetName();
        doc->Edit("a");
        kit::dialogs::QueueFileAnswer({"Save as:", c.typed});
        Run(doc, 1530);
        ASSERT_TRUE(app.lastError.has_value());
        app.lastError.reset();
        EXPECT_EQ(TakeAlertTexts(), std::vector<std::string>{Quoted(c.message, c.typed)});
        EXPECT_EQ(doc->GetName(), name);
        EXPECT_EQ(doc->GetChangeCount(), 1);
        EXPECT_FALSE(FMGR_Exists(c.typed));
        delete doc;
    }
    EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"plain"});
    EXPECT_EQ(ReadText(dir / "plain"), "plain");
}

// No answer from the file dialog counts as cancel. The command still ends with an error, so
// whatever called it knows that nothing was saved, but severity 0 keeps it from being shown as an
// alert.
TEST_F(DocumentTest, CancellingTheSaveDialogIsSilentAndChangesNothing) {
    TestProjectDocument* doc = NewProject();
    doc->Edit("a");
    kit::dialogs::QueueFileAnswer({"Save as:", std::nullopt});
    Run(doc, 1530);
    ASSERT_TRUE(app.lastError.has_value());
    EXPECT_EQ(app.lastError->severity, 0);
    EXPECT_EQ(app.lastError->code, -998);
    EXPECT_TRUE(TakeAlertTexts().empty());
    EXPECT_EQ(doc->GetChangeCount(), 1);
    EXPECT_TRUE(Listing(dir.Path()).empty());
}

TEST_F(DocumentTest, ACopyAlwaysAsksAndLeavesTheDocumentAsItWas) {
    TestProjectDocument* doc = SavedProject(dir / "proj.lwb", {"a"});
    const std::string before = ReadText(dir / "proj.lwb");
    doc->Edit("b");
    kit::dialogs::QueueFileAnswer({"Save as:", dir / "copy"});
    Run(doc, 1560);
    ASSERT_FALSE(app.lastError.has_value());
    // This counts the copy's own dialog only; the one from SavedProject is no longer in the
    // record. It proposes the document's current name.
    EXPECT_EQ(kit::dialogs::FileDialogs().size(), 1u);
    EXPECT_EQ(kit::dialogs::FileDialogs()[0].initialName, "proj.lwb");
    // Name, file and change count stay with proj.lwb: "b" is now in the copy, but the document's
    // own file still lacks it.
    EXPECT_EQ(doc->GetName(), "proj.lwb");
    EXPECT_EQ(doc->GetChangeCount(), 1);
    EXPECT_EQ(doc->GetFile()->GetFileName(), "proj.lwb");

    TestProjectDocument* copy = OpenProject(dir / "copy.lwb");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->texts, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ReadText(dir / "proj.lwb"), before);
}

// Follows one project from new to saved and past it, to show that the need to save and the change
// count are two things: Save can be enabled while the count is 0.
TEST_F(DocumentTest, UntitledNamesMustSaveAndChangeCounts) {
    TestProjectDocument* first = NewProject();
    TestProjectDocument* second = NewProject();
    EXPECT_EQ(first->GetName(), "untitled");
    EXPECT_EQ(second->GetName(), "untitled1");
    DocumentWindow(second);

    // As the main loop's idle turn sets the menus up.
    auto enabled = [&](std::int32_t number) {
        // The enabled state is worked out by the refresh, so asking without it would give the
        // answer from before the last command.
        app.MenuManager().RefreshMenus();
        return IsMenuCommandEnabled(number);
    };
    // A new document must be saved even without changes; it has nothing to
    // revert to.
    EXPECT_EQ(second->GetChangeCount(), 0);
    EXPECT_TRUE(enabled(1530));
    EXPECT_FALSE(enabled(1570));
    EXPECT_TRUE(enabled(1540));

    second->Edit("a");
    EXPECT_EQ(second->GetChangeCount(), 1);
    // Takes back one change, from 1 to 0. The project has never been saved, so Save stays enabled.
    second->Changed(100);  // undo
    EXPECT_EQ(second->GetChangeCount(), 0);
    EXPECT_TRUE(enabled(1530));

    kit::dialogs::QueueFileAnswer({"Save as:", dir / "named"});
    Run(second, 1530);
    EXPECT_EQ(second->GetName(), "named.lwb");
    EXPECT_FALSE(enabled(1530));
    EXPECT_TRUE(enabled(1570));
    // An undo after the save makes the document differ from its file.
    second->Changed(100);
    EXPECT_EQ(second->GetChangeCount(), 1);
    EXPECT_TRUE(enabled(1530));
    // Changed(15) after this leaves the count at 0 and yet enables Save, so the count alone does
    // not tell whether a document needs saving.
    second->SetChangeCount(0);
    second->Changed(15);
    EXPECT_EQ(second->GetChangeCount(), 0);
    EXPECT_TRUE(enabled(1530));
    // The window took the document's name.
    EXPECT_EQ(WIN_GetLabel(second->GetWindowAt(0)->GetKitWindow()), "named.lwb");
}

TEST_F(DocumentTest, TheClosePromptSavesDropsOrKeepsTheDocument) {
    struct Case {
        int answer;
        bool quitting;
        bool closed;
        bool saved;
    };
    // Cancel keeps the document open, No closes it and leaves the file as it was, Yes saves and
    // then closes. The Yes case also runs as if the program were ending, which changes the last
    // words of the question.
    for (const Case& c : std::vector<Case>{{kCancel, false, false, false},
                                           {kNo, false, true, false},
                                           {kYes, true, true, true}}) {
        SCOPED_TRACE(c.answer);
        const std::string path = dir / ("proj" + std::to_string(c.answer) + ".lwb");
        TestProjectDocument* doc = SavedProject(path, {"a"});
        const std::string before = ReadText(path);
        AWindow* window = DocumentWindow(doc);
        // Makes closing this window a request to close the document, which is what brings up the
        // prompt.
        window->SetClosesDocument(true);
        doc->Edit("b");
        app.SetQuitting(c.quitting);

        kit::dialogs::QueueAlertAnswer({c.answer, ""});
        app.PostCommand(new ACloseWindowCommand(1550, window));
        app.Drain();
        // Set back before the checks, as the application is shared with the cases that follow.
        app.SetQuitting(false);

        EXPECT_EQ(TakeAlertTexts(), std::vector<std::string>{"Do you want to save proj" + std::to_string(c.answer) + ".lwb before " +
                                                             (c.quitting ? "quiting" : "closing") + "?"});
        // From here on doc may point to a deleted document. Only the branch for a document that is
        // still open uses it again.
        EXPECT_EQ(!Has(doc), c.closed);
        EXPECT_EQ(ReadText(path) != before, c.saved);
        if (!c.closed) {
            // Cancel is a silent refusal: nothing reported, all kept.
            ASSERT_TRUE(app.lastError.has_value());
            EXPECT_EQ(app.lastError->severity, 0);
            EXPECT_EQ(app.lastError->code, -998);
            EXPECT_EQ(doc->GetChangeCount(), 1);
            EXPECT_EQ(doc->CountWindows(), 1);
            EXPECT_TRUE(WIN_IsOpen(window->GetKitWindow()));
            delete doc;
        } else {
            EXPECT_FALSE(app.lastError.has_value());
        }
        app.lastError.reset();
    }
}

TEST_F(DocumentTest, ClosingWindowsAndUnchangedDocuments) {
    TestProjectDocument* doc = NewProject();
    AWindow* main = DocumentWindow(doc);
    AWindow* other = DocumentWindow(doc, "Other");
    // Another window is still open, so closing this one leaves the document alone.
    doc->CloseWindow(other, 0);
    EXPECT_TRUE(Has(doc));
    EXPECT_EQ(doc->CountWindows(), 1);
    // The last window takes the unchanged document with it, unasked.
    doc->CloseWindow(main, 0);
    EXPECT_FALSE(Has(doc));
    EXPECT_TRUE(TakeAlertTexts().empty());
}

// Linux file names are case-sensitive; one file reached by two names is one
// document.
TEST_F(DocumentTest, DocumentsFollowFilesNotTheCaseOfTheirNames) {
    delete SavedProject(dir / "Model.lwb", {"upper"});
    delete SavedProject(dir / "model.lwb", {"lower"});
    // Set to 0 after the two files are made, so that it counts only the documents that opening
    // makes.
    app.documentsMade = 0;
    TestProjectDocument* upper = OpenProject(dir / "Model.lwb");
    TestProjectDocument* lower = OpenProject(dir / "model.lwb");
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    EXPECT_NE(upper, lower);
    EXPECT_EQ(upper->texts, std::vector<std::string>{"upper"});
    EXPECT_EQ(lower->texts, std::vector<std::string>{"lower"});
    EXPECT_EQ(app.documentsMade, 2);

    AWindow* lowerWindow = DocumentWindow(lower);
    DocumentWindow(upper);  // now on top
    // The system can follow sub/.. only if sub exists. The path then leads to the same file by
    // another spelling, so no third document is made and the window of the one that has it comes
    // to the front.
    std::filesystem::create_directory(dir.Path() / "sub");
    EXPECT_EQ(OpenProject(dir / "sub/../model.lwb"), lower);
    EXPECT_EQ(app.documentsMade, 2);
    EXPECT_EQ(WIN_GetNthOpen(WIN_GetNumOpen() - 1), lowerWindow->GetKitWindow());
}

TEST_F(DocumentTest, PlaceholdersAreReplacedOnceFromTheFirstText) {
    TestProjectDocument* doc = NewProject();
    AWindow* window = DocumentWindow(doc);
    kit::Widget* area = window->FindChild("Info*TArea")->GetKitWidget();
    kit::Widget* button = window->FindChild("Go*TButton")->GetKitWidget();
    ASSERT_EQ(doc->FindNamedWindow("Info*TArea"), window->FindChild("Info*TArea"));

    // Values holding placeholders are inserted as they are.
    doc->ReplaceTextArguments("@2", "@1", "x@3", "@4@4");
    EXPECT_EQ(TAREA_GetLabel(area), "@2 of @1 (@2)");
    EXPECT_EQ(TBUT_GetLabel(button), "x@3@4@4");
    // Every call starts again from the first text.
    doc->ReplaceTextArguments("3", "8", "go", "");
    EXPECT_EQ(TAREA_GetLabel(area), "3 of 8 (3)");
    EXPECT_EQ(TBUT_GetLabel(button), "go");
}

TEST_F(DocumentTest, RevertAsksThenReadsTheFileAgain) {
    const std::string question = "Revert will destory the current context of the document";
    TestProjectDocument* doc = SavedProject(dir / "proj.lwb", {"a"});
    doc->Edit("b");

    kit::dialogs::QueueAlertAnswer({kWarningCancel, ""});
    Run(doc, 1570);
    EXPECT_EQ(TakeAlertTexts(), std::vector<std::string>{question});
    EXPECT_EQ(doc->texts, (std::vector<std::string>{"a", "b"}));

    kit::dialogs::QueueAlertAnswer({kWarningOk, ""});
    Run(doc, 1570);
    EXPECT_FALSE(app.lastError.has_value());
    EXPECT_EQ(TakeAlertTexts(), std::vector<std::string>{question});
    EXPECT_EQ(doc->texts, std::vector<std::string>{"a"});
    EXPECT_EQ(doc->number, 7);
    EXPECT_EQ(doc->GetChangeCount(), 0);

    // A file that no longer reads: the document keeps what it held.
    doc->Edit("c");
    // Cutting 3 bytes off the end makes reading fail near the end of the file, when most of it has
    // been read, so a load that wrote straight into the document would show here.
    std::filesystem::resize_file(dir / "proj.lwb", std::filesystem::file_size(dir / "proj.lwb") - 3);
    kit::dialogs::QueueAlertAnswer({kWarningOk, ""});
    Run(doc, 1570);
    ASSERT_TRUE(app.lastError.has_value());
    EXPECT_EQ(app.lastError->code, -996);
    const std::vector<std::string> alerts = TakeAlertTexts();
    // The question about reverting comes first, then the failure, which names the file by its full
    // path.
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[1], "\"" + std::filesystem::canonical(dir.Path() / "proj.lwb").string() +
                             "\" cannot be opened. Bad file format.");
    EXPECT_EQ(doc->texts, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(doc->GetChangeCount(), 1);
}

// A project opened by a name relative to the working folder, which loading
// then changes: saving and reverting must keep to that file, never to one of
// the same name in whatever folder is current later.
TEST_F(DocumentTest, AProjectOpenedByARelativeNameKeepsToItsFile) {
    for (const char* folder : {"a", "b"}) std::filesystem::create_directory(dir.Path() / folder);
    delete SavedProject(dir / "a/proj.lwb", {"a"});
    delete SavedProject(dir / "b/proj.lwb", {"b"});
    // The file that a save would hit if it took the name "proj.lwb" from the folder current at the
    // time. Its bytes are compared after the saves and again after the revert.
    const std::string otherBefore = ReadText(dir / "b/proj.lwb");

    std::filesystem::current_path(dir.Path() / "a");
    TestProjectDocument* doc = OpenProject("proj.lwb");
    ASSERT_NE(doc, nullptr);
    // Opening the other project makes its folder the working folder.
    ASSERT_NE(OpenProject(dir / "b/proj.lwb"), nullptr);
    ASSERT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir.Path() / "b"));

    // A save that fails at its last step, then succeeds.
    doc->Edit("a2");
    // A failed rename comes after the temporary file is made, so this checks that the document
    // still knows its own file when the save is tried again.
    Faults().failRename = true;
    Run(doc, 1530);
    Faults() = {};
    ASSERT_TRUE(app.lastError.has_value());
    app.lastError.reset();
    TakeAlertTexts();
    Run(doc, 1530);
    EXPECT_FALSE(app.lastError.has_value());
    EXPECT_EQ(ReadText(dir / "b/proj.lwb"), otherBefore);
    EXPECT_EQ(doc->GetChangeCount(), 0);

    // Revert reads its own file again.
    doc->Edit("a3");
    std::filesystem::current_path(dir.Path() / "b");
    kit::dialogs::QueueAlertAnswer({kWarningOk, ""});
    Run(doc, 1570);
    EXPECT_FALSE(app.lastError.has_value());
    // "a3" was never saved and is gone, while "a2" comes from the second save. Reading the other
    // project would have given "b".
    EXPECT_EQ(doc->texts, (std::vector<std::string>{"a", "a2"}));
    EXPECT_EQ(ReadText(dir / "b/proj.lwb"), otherBefore);
}

TEST_F(DocumentTest, DisplayTogglesAndTheirMenuItems) {
    TestProjectDocument* doc = NewProject();
    AWindow* window = DocumentWindow(doc);
    kit::MenuBar* bar = WIN_GetMenuBar(window->GetKitWindow());
    struct Item {
        bool visible, enabled, checked;
        bool operator==(const Item&) const = default;
    };
    // Refreshes first, since the item states are set then. The lookup gives both the menu and the
    // position of the item, and MENU_GoIndex makes it the current one, which the MENU_Cur calls
    // read.
    auto item = [&](int id) {
        app.MenuManager().RefreshMenus();
        int index = -1;
        kit::Menu* menu = MBAR_FindMenuOfId(bar, id, &index);
        MENU_GoIndex(menu, index);
        return Item{MENU_CurIsVisible(menu), MENU_CurIsEnabled(menu), MENU_CurIsChecked(menu)};
    };
    // Item 622 starts unchecked and stays hidden, yet its command works; 1110 starts checked.
    // Running each once turns the first on and the second off, and the check marks follow the
    // flags.
    EXPECT_EQ(item(622), (Item{false, true, false}));
    EXPECT_EQ(item(1110), (Item{true, true, true}));
    Run(doc, 622);
    Run(doc, 1110);
    EXPECT_EQ(doc->GetFirstDisplayFlag(), 1);
    EXPECT_EQ(doc->GetSecondDisplayFlag(), 0);
    EXPECT_EQ(item(622), (Item{false, true, true}));
    EXPECT_EQ(item(1110), (Item{true, true, false}));
    EXPECT_EQ(doc->GetChangeCount(), 0);  // a display toggle is no change
}

TEST_F(DocumentTest, ControlKeysChooseALookOrRedraw) {
    TestProjectDocument* doc = NewProject();
    struct Case {
        int key;
        int modifiers;
        int handled;
        int look;  // -1: unchanged
    };
    // With modifier value 16 the keys 0 to 5 choose a look and the minus key is handled without
    // changing it. Key 6, and the same keys with other modifiers, answer 0 so that they remain
    // free for others.
    for (const Case& c : std::vector<Case>{{'0', 16, 1, 3},
                                           {'1', 16, 1, 1},
                                           {'2', 16, 1, 0},
                                           {'3', 16, 1, 4},
                                           {'4', 16, 1, 2},
                                           {'5', 16, 1, 5},
                                           {'6', 16, 0, -1},
                                           {'1', 0, 0, -1},
                                           {'1', 8, 0, -1},
                                           {'-', 16, 1, -1},
                                           {'-', 0, 0, -1}}) {
        SCOPED_TRACE(std::string(1, static_cast<char>(c.key)) + " " + std::to_string(c.modifiers));
        // Starts from a look other than the expected one, so that a key that did nothing cannot
        // pass. For '0', which chooses look 3, that is 0; for the others it is 3.
        const int before = c.look == 3 ? 0 : 3;
        DSPLY_SetLook(before);
        EXPECT_EQ(doc->DoKeyCommand(c.key, 0, c.modifiers), c.handled);
        EXPECT_EQ(DSPLY_GetLook(), c.look < 0 ? before : c.look);
    }
}

TEST_F(DocumentTest, ShowingAndMinimisingTheDocumentsWindows) {
    TestProjectDocument* doc = NewProject();
    AWindow* shown = DocumentWindow(doc);
    // Opened but not shown, unlike the windows from DocumentWindow. This sets it apart from a
    // window that was shown and then minimised.
    auto* never = new AWindow(doc, nullptr, 0, "TestMod", "Other");
    doc->AddWindow(never);
    never->OpenWindow();
    auto everShown = [](AWindow* w) { return (WGT_GetFlags(w->GetKitWindow()) & kit::kFlagShown) != 0; };
    ASSERT_FALSE(everShown(never));

    doc->MinimizeOtherWindows(never);
    EXPECT_TRUE(WIN_IsMinimized(shown->GetKitWindow()));
    // The value comes back unchanged, and only 0 brings the minimised window back.
    EXPECT_EQ(doc->ShowWindowsUnless(5), 5);  // a value other than 0 shows nothing
    EXPECT_TRUE(WIN_IsMinimized(shown->GetKitWindow()));
    EXPECT_EQ(doc->ShowWindowsUnless(0), 0);  // only what was shown before
    EXPECT_FALSE(WIN_IsMinimized(shown->GetKitWindow()));
    EXPECT_FALSE(everShown(never));
    // With 1 the windows that have never been shown appear too, which ShowWindowsUnless left out.
    doc->ShowWindows(1);
    EXPECT_TRUE(everShown(never));
    // Last to first: the first window ends on top.
    EXPECT_EQ(WIN_GetNthOpen(WIN_GetNumOpen() - 1), shown->GetKitWindow());
}

// The close box clicked while the project is being written or read: the kit
// hands the click over while the progress dialog processes events.  The
// document lives on until that work is done, and then closes unasked, as
// nothing is left unsaved.
TEST_F(DocumentTest, ClosingTheWindowDuringASaveOrRevertWaitsForIt) {
    struct Case {
        std::int32_t command;
        std::vector<std::string> onDisk;
    };
    for (const Case& c : std::vector<Case>{{1530, {"a", "b"}}, {1570, {"a"}}}) {
        SCOPED_TRACE(c.command);
        const std::string path = dir / ("proj" + std::to_string(c.command) + ".lwb");
        TestProjectDocument* doc = SavedProject(path, {"a"});
        AWindow* window = DocumentWindow(doc);
        window->SetClosesDocument(true);
        doc->Edit("b");

        kit::Event close;
        close.type = kit::kEvClose;
        close.window = window->GetKitWindow();
        // Posted before the command runs, so the click is already waiting when the transfer first
        // processes events.
        kit::PostEvent(close);
        if (c.command == 1570) kit::dialogs::QueueAlertAnswer({kWarningOk, ""});  // revert
        // The order matters, as answers are used in the order queued: the revert question takes
        // the first. This one should stay unused; if the prompt came after all, it would end the
        // wait for an answer and the number of alerts would show it.
        kit::dialogs::QueueAlertAnswer({kNo, ""});  // were the close prompt shown
        Run(doc, c.command);

        EXPECT_FALSE(app.lastError.has_value());
        app.lastError.reset();
        const std::vector<std::string> alerts = TakeAlertTexts();
        EXPECT_EQ(alerts.size(), c.command == 1570 ? 1u : 0u);
        EXPECT_FALSE(Has(doc));
        // The window went with the document, so neither may be used from here on. The project is
        // opened afresh to see what is on disk.
        EXPECT_EQ(WIN_GetNumOpen(), 0);
        TestProjectDocument* saved = OpenProject(path);
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->texts, c.onDisk);
        delete saved;
        // Drops the unused answer, which would otherwise be taken by an alert of the next case.
        kit::testing::Reset();
    }
}

// Without a window to close later, closing during a transfer is refused.
TEST_F(DocumentTest, ClosingADocumentWithoutWindowDuringATransferIsRefused) {
    TestProjectDocument* doc = SavedProject(dir / "proj.lwb", {"a"});
    bool refused = false;
    doc->duringTransfer = [&] {
        // The refusal comes as a raised error, caught here so that it does not reach the save that
        // is running. The second function notes whether it was the silent kind and clears it, and
        // the save then finishes with no error and a change count of 0.
        kit::CatchFrame([&] { doc->CloseAndDelete(nullptr, 0); },
                        [&] {
                            refused = AErrorState::IsSilentCancel();
                            AErrorState::Clear();
                        });
    };
    doc->Edit("b");
    Run(doc, 1530);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(Has(doc));
    EXPECT_FALSE(app.lastError.has_value());
    EXPECT_EQ(doc->GetChangeCount(), 0);
}

// The menu disables Revert for a project without a file, but the command can still be run
// directly. It must then leave the texts alone and ask nothing.
TEST_F(DocumentTest, RevertWithoutAFileAsksNothingAndDoesNothing) {
    TestProjectDocument* doc = NewProject();
    doc->Edit("a");
    Run(doc, 1570);
    EXPECT_TRUE(TakeAlertTexts().empty());
    EXPECT_EQ(doc->texts, std::vector<std::string>{"a"});
}

}  // namespace
