#include "framework/AFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "TestApplication.h"
#include "framework/base/AErrorState.h"
#include "kit/core/err.h"
#include "kit/dialogs/answers.h"
#include "kit/files/fmgr.h"
#include "tests/kit/TempFolder.h"
#include "tests/support/ErrorFrame.h"
#include "tests/support/SpecialFiles.h"

namespace {

using kittest::ReadText;
using kittest::WriteText;
using velmo_test::TakeAlertTexts;

constexpr int kWarningOk = 4;
constexpr int kWarningCancel = 3;

class AFileTest : public testing::Test {
protected:
    void SetUp() override {
        AErrorState::Clear();
        kit::dialogs::ClearRecords();
    }
    void TearDown() override {
        kit::dialogs::ClearRecords();
        AErrorState::Clear();
    }

    kittest::TempFolder dir_;
};

TEST_F(AFileTest, SaveDialogAppendsTheDefaultExtensionOnlyToANameWithoutOne) {
    std::filesystem::create_directory(dir_.Path() / "my.folder");
    struct Case {
        std::string typed;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {dir_ / "model", dir_ / "model.lwb"},
        {dir_ / "model.bak", dir_ / "model.bak"},
        // A dot in a folder's name is no extension.
        {dir_ / "my.folder/model", dir_ / "my.folder/model.lwb"},
    };
    for (const Case& c : cases) {
        AFile file;
        file.SetDefaultExtension("lwb");
        kit::dialogs::QueueFileAnswer({"Save as:", c.typed});
        EXPECT_EQ(file.ChooseNewFile("Save as:", "my project"), 1) << c.typed;
        EXPECT_EQ(file.GetPath(), c.expected);
        EXPECT_EQ(file.GetDialogKind(), 1);
        EXPECT_EQ(file.HasFile(), 0);  // only named, nothing made yet
    }
    // The dialog started from the document's name made valid.
    ASSERT_EQ(kit::dialogs::FileDialogs().size(), cases.size());
    EXPECT_EQ(kit::dialogs::FileDialogs()[0].initialName, "my_project");
    EXPECT_EQ(kit::dialogs::FileDialogs()[0].mode, FILEW_Save);
    EXPECT_TRUE(TakeAlertTexts().empty());  // nothing existed
}

TEST_F(AFileTest, ReplacingAnExistingFileAsksFirstAndCancelLeavesTheNameAlone) {
    WriteText(dir_ / "model.lwb", "old");
    const std::string question =
        "File '" + (dir_ / "model.lwb") + "' already exists.  Do you want to replace it?";
    AFile file;
    file.SetDefaultExtension("lwb");
    file.SetName("before");

    kit::dialogs::QueueFileAnswer({"", dir_ / "model"});
    kit::dialogs::QueueAlertAnswer({kWarningCancel, ""});
    EXPECT_EQ(file.ChooseNewFile("Save as:", "model"), 0);
    EXPECT_EQ(file.GetPath(), "before");
    EXPECT_EQ(TakeAlertTexts(), std::vector<std::string>{question});

    kit::dialogs::QueueFileAnswer({"", dir_ / "model"});
    kit::dialogs::QueueAlertAnswer({kWarningOk, ""});
    EXPECT_EQ(file.ChooseNewFile("Save as:", "model"), 1);
    EXPECT_EQ(file.GetPath(), dir_ / "model.lwb");
    EXPECT_EQ(TakeAlertTexts(), std::vector<std::string>{question});
    EXPECT_EQ(ReadText(dir_ / "model.lwb"), "old");  // choosing writes nothing

    // Cancelling the dialog itself answers 0 without a question.
    kit::dialogs::QueueFileAnswer({"", std::nullopt});
    EXPECT_EQ(file.ChooseNewFile("Save as:", "model"), 0);
    EXPECT_EQ(file.GetPath(), dir_ / "model.lwb");
    EXPECT_TRUE(TakeAlertTexts().empty());
}

TEST_F(AFileTest, OpenDialogSetsTheNameOrEmptiesItOnCancel) {
    AFile file;
    file.AddFilter("*.lwb", "Velmo Projects (*.lwb)", AFourCharCode("LWkd"), 1);
    kit::dialogs::QueueFileAnswer({"Open:", dir_ / "a.lwb"});
    EXPECT_EQ(file.ChooseExistingFile("Open:", ""), 1);
    EXPECT_EQ(file.GetPath(), dir_ / "a.lwb");
    EXPECT_EQ(file.GetDialogKind(), 0);
    kit::dialogs::QueueFileAnswer({"Open:", std::nullopt});
    EXPECT_EQ(file.ChooseExistingFile("Open:", ""), 0);
    EXPECT_EQ(file.GetPath(), "");

    const std::vector<FILEW_Filter> expected = {{"Velmo Projects (*.lwb)", "*.lwb", "LWkd"},
                                                {"All Files (*.*)", "*.*", "****"}};
    ASSERT_EQ(kit::dialogs::FileDialogs().size(), 2u);
    EXPECT_EQ(kit::dialogs::FileDialogs()[0].filters, expected);
    EXPECT_EQ(kit::dialogs::FileDialogs()[0].mode, FILEW_Open);
}

TEST_F(AFileTest, MakeValidFileName) {
    struct Case {
        std::string name;
        std::string expected;
    };
    for (const Case& c : std::vector<Case>{
             {"my project.bak", "my_project.bak"},
             {".bak", "_bak"},  // a leading dot is no extension
             {"a.b.c", "a_b.c"},
             {"untitled", "untitled"},
             {"dir\\x y", "dir_x_y"},
             {"a/b.lwb", "a_b.lwb"},  // no folder can be smuggled in
         }) {
        EXPECT_EQ(MakeValidFileName(c.name), c.expected) << c.name;
    }
}

TEST_F(AFileTest, WrittenBytesReadBackWithPositionsSizeAndAShortReadAtTheEnd) {
    AFile file;
    file.SetName(dir_ / "data.bin");
    ASSERT_EQ(file.CreateOrOpen(), 1);
    EXPECT_EQ(file.HasFile(), 1);
    EXPECT_EQ(file.Write("0123456789", 10), 1);
    EXPECT_EQ(file.GetPosition(), 10);
    EXPECT_EQ(file.Close(), 1);
    EXPECT_EQ(file.Close(), 0);  // not open any more
    EXPECT_EQ(file.GetSize(), 10);
    struct stat st {};
    ASSERT_EQ(::stat((dir_ / "data.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0002, 0u);  // never writable by others
    EXPECT_NE(st.st_mode & 0200, 0u);

    ASSERT_EQ(file.OpenForReading(), 1);
    file.SetPosition(4);
    char buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, 4), 1);
    EXPECT_EQ(std::string(buffer, 4), "4567");
    EXPECT_EQ(file.Read(buffer, 4), 0);  // two bytes are left
    EXPECT_EQ(file.Close(), 1);

    // Opening for writing again empties the existing file.
    ASSERT_EQ(file.CreateOrOpen(), 1);
    EXPECT_EQ(file.Close(), 1);
    EXPECT_EQ(ReadText(dir_ / "data.bin"), "");
}

// The alert names the file and the system's reason; a named pipe that
// nobody writes and a device that never ends (a project, a picture or an
// import chosen by mistake) are refused at once, and so is every text file
// read whole.
TEST_F(AFileTest, OpeningAFileThatCannotBeReadAlertsItsCauseAndAnswersZero) {
    std::filesystem::create_directory(dir_ / "folder.lwb");
    const auto refused = [](const testsupport::SpecialFiles::Case& c) {
        AFile file;
        file.SetName(c.path.string());
        EXPECT_EQ(file.OpenForReading(), 0);
        EXPECT_EQ(file.HasFile(), 0);
        EXPECT_FALSE(ERR_InError());
        EXPECT_EQ(TakeAlertTexts(),
                  std::vector<std::string>{"\"" + c.path.string() + "\" cannot be opened. " + c.reason + "."});
        std::string text = "kept";
        std::string reason;
        EXPECT_FALSE(ReadTextFile(c.path.string(), text, &reason));
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(text, "kept");
    };
    testsupport::EachRefusedAtOnce(dir_.Path(), "project.lwb", refused,
                                   {{dir_ / "missing.lwb", "No such file or directory"},
                                    {dir_ / "folder.lwb", "Is a directory"}});
}

// File names on this system are case-sensitive; one file reached through
// two forms of its name is the same file.
TEST_F(AFileTest, SameFileTellsFilesApartByCaseAndKnowsOneFileUnderTwoNames) {
    WriteText(dir_ / "model.lwb", "a");
    WriteText(dir_ / "Model.lwb", "b");
    std::filesystem::create_directory(dir_.Path() / "sub");
    AFile open;
    open.SetName(dir_ / "model.lwb");
    ASSERT_EQ(open.OpenForReading(), 1);

    struct Case {
        std::string path;
        int same;
    };
    for (const Case& c : std::vector<Case>{{dir_ / "model.lwb", 1},
                                           {dir_ / "sub/../model.lwb", 1},
                                           {dir_ / "Model.lwb", 0},
                                           {dir_ / "MODEL.LWB", 0}}) {
        AFile other;
        other.SetName(c.path);
        EXPECT_EQ(open.SameFile(&other), c.same) << c.path;
    }
    // Without a file of its own nothing is the same file.
    AFile unnamed;
    unnamed.SetName(dir_ / "model.lwb");
    EXPECT_EQ(unnamed.SameName(&open), 1);
    EXPECT_EQ(unnamed.SameFile(&open), 0);
}

TEST_F(AFileTest, CopySpecClosesAndTakesTheOthersNameAndFlag) {
    WriteText(dir_ / "a", "a");
    AFile a;
    a.SetName(dir_ / "a");
    ASSERT_EQ(a.OpenForReading(), 1);
    AFile b;
    b.SetName(dir_ / "b");
    ASSERT_EQ(b.CreateOrOpen(), 1);
    EXPECT_EQ(b.CopySpec(&a), 1);
    EXPECT_EQ(b.IsOpen(), 0);
    EXPECT_EQ(b.GetPath(), a.GetPath());
    ASSERT_EQ(b.OpenForReading(), 1);  // the kit file is free to open again
    AFile none;
    EXPECT_EQ(a.CopySpec(&none), 0);
    EXPECT_EQ(a.HasFile(), 0);
}

TEST_F(AFileTest, MoveToReplacesTheTargetInOneStepOrChangesNothing) {
    WriteText(dir_ / "new", "new");
    WriteText(dir_ / "target", "old");
    AFile file;
    file.SetName(dir_ / "new");
    EXPECT_EQ(file.MoveTo(dir_ / "target"), 1);
    EXPECT_EQ(file.GetPath(), dir_ / "target");
    EXPECT_EQ(file.HasFile(), 1);
    EXPECT_EQ(ReadText(dir_ / "target"), "new");
    EXPECT_FALSE(FMGR_Exists(dir_ / "new"));

    // A target that cannot be written: the file stays where and as it was.
    EXPECT_EQ(file.MoveTo("/proc/velmo-target"), 0);
    EXPECT_EQ(file.GetPath(), dir_ / "target");
    EXPECT_EQ(ReadText(dir_ / "target"), "new");

    EXPECT_EQ(file.Delete(), 1);
    EXPECT_FALSE(FMGR_Exists(dir_ / "target"));
    AFile never;
    never.SetName(dir_ / "new");
    EXPECT_EQ(never.Delete(), 0);  // no file of its own: nothing removed
}

TEST_F(AFileTest, TemporaryFilesLieBesideTheTargetUnderNewNames) {
    WriteText(dir_ / "model.lwb", "old");
    AFile first;
    first.CreateTemporary(dir_ / "model.lwb");
    AFile second;
    second.CreateTemporary(dir_ / "model.lwb");
    EXPECT_NE(first.GetPath(), second.GetPath());
    for (AFile* f : {&first, &second}) {
        EXPECT_EQ(f->IsOpen(), 1);
        EXPECT_EQ(std::filesystem::path(f->GetPath()).parent_path(),
                  std::filesystem::canonical(dir_.Path()));
        EXPECT_EQ(f->GetFileName().rfind("Velmo-model.lwb-", 0), 0u) << f->GetFileName();
    }
    first.Write("x", 1);
    first.Sync();
    EXPECT_EQ(ReadText(first.GetPath()), "x");
    EXPECT_EQ(ReadText(dir_ / "model.lwb"), "old");

    // No folder to put it in: raised, and the name stays.
    WriteText(dir_ / "plain", "");
    AFile third;
    third.SetName("kept");
    auto error = testsupport::RaisedBy([&] { third.CreateTemporary(dir_ / "plain/model.lwb"); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, -999);
    EXPECT_EQ(third.GetPath(), "kept");
    EXPECT_EQ(third.IsOpen(), 0);
}

TEST_F(AFileTest, ASaveRemovesTheLeftoversOfItsFileThatNoSaveHolds) {
    WriteText(dir_ / "model.lwb", "old");
    // A save still writing holds its temporary file.
    AFile writing;
    writing.CreateTemporary(dir_ / "model.lwb");
    // Left by saves that ended before their rename, and files that only
    // look alike.
    const std::vector<std::string> leftovers = {"Velmo-model.lwb-abc123", "Velmo-model.lwb-ZZZZZZ"};
    const std::vector<std::string> others = {"Velmo-model.lwb-abc12", "Velmo-model.lwb-abc1234", "Velmo-other.lwb-abc123",
                                             "Velmo-model.lwb-abc_12", "model.lwb"};
    for (const std::string& name : leftovers) WriteText(dir_ / name, "half");
    for (const std::string& name : others) WriteText(dir_ / name, "other");
    std::filesystem::create_directory(dir_.Path() / "Velmo-model.lwb-folder");

    AFile next;
    next.CreateTemporary(dir_ / "model.lwb");
    for (const std::string& name : leftovers) EXPECT_FALSE(std::filesystem::exists(dir_.Path() / name)) << name;
    for (const std::string& name : others) EXPECT_TRUE(std::filesystem::exists(dir_.Path() / name)) << name;
    EXPECT_TRUE(std::filesystem::exists(dir_.Path() / "Velmo-model.lwb-folder"));
    EXPECT_TRUE(std::filesystem::exists(writing.GetPath()));
    EXPECT_TRUE(std::filesystem::exists(next.GetPath()));
    // Once closed, a temporary file that was not put in place is a leftover.
    const std::string closed = writing.GetPath();
    writing.Close();
    AFile third;
    third.CreateTemporary(dir_ / "model.lwb");
    EXPECT_FALSE(std::filesystem::exists(closed));
    EXPECT_TRUE(std::filesystem::exists(next.GetPath()));
}

// A write that the disk refuses raises from Close; destroying a file with
// such data does not raise and leaves the pending error alone.
TEST_F(AFileTest, WriteFailuresRaiseAndTheDestructorNeverDoes) {
    {
        AFile file;
        file.SetName("/dev/full");
        ASSERT_EQ(file.CreateOrOpen(), 1);
        EXPECT_EQ(file.Write("abc", 3), 1);  // buffered: the failure comes later
        auto error = testsupport::RaisedBy([&] { file.Close(); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->code, -999);
        EXPECT_EQ(file.IsOpen(), 0);
    }
    AErrorState::Clear();
    AErrorState::Set(2, 5, 6, "kept");
    {
        AFile file;
        file.SetName("/dev/full");
        ASSERT_EQ(file.CreateOrOpen(), 1);
        file.Write("abc", 3);
    }
    EXPECT_EQ(AErrorState::Severity(), 2);
    EXPECT_EQ(AErrorState::Argument(1), "kept");
}

}  // namespace
