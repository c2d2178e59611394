/*
 * Checks the services that stand between the program and the system: settings from the
 * environment, the program and home folders, temporary files, the clipboard, and the texts for
 * failed launches. Settings and folders are worked out at the first request and then remembered,
 * so a test that changes a variable calls ForgetSystemSettings before asking again. Other tests
 * leave that call out on purpose, to show that the first answer stays. The clipboard and the
 * current folder belong to the whole process, so the tests that change them put them back.
 */
#include "framework/SystemServices.h"

#include "kit/platform/clipboard.h"
#include "tests/framework/ScopedEnv.h"
#include "tests/kit/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

using fwtest::ScopedEnv;

// Forgets on both sides of a test: before it, so that its own variables are read, and after it, so
// that no later test sees what it left behind.
class SystemServicesTest : public testing::Test {
protected:
    void SetUp() override { ForgetSystemSettings(); }
    void TearDown() override { ForgetSystemSettings(); }
};

TEST_F(SystemServicesTest, HebrewSettingFollowsTheFirstCharacter) {
    struct Case {
        std::optional<std::string> value;
        bool on;
    };
    // Only the first character counts: 1, or t or y in either case, turns the setting on. " 1" is
    // off because its first character is a blank.
    const Case cases[] = {
        {"yes", true}, {"1", true}, {"T", true}, {"true", true}, {"Y", true},
        {"no", false}, {"0", false}, {"", false}, {"false", false}, {" 1", false},
        {std::nullopt, false},
    };
    for (const Case& c : cases) {
        ScopedEnv env("VELMO_HEBREW", c.value);
        // Must come after the variable is set and before the question, or the answer of the
        // previous case would be returned.
        ForgetSystemSettings();
        EXPECT_EQ(IsHebrewOn(), c.on) << c.value.value_or("(unset)");
    }
}

TEST_F(SystemServicesTest, HebrewSettingIsReadOnce) {
    ScopedEnv env("VELMO_HEBREW", "yes");
    EXPECT_TRUE(IsHebrewOn());
    ScopedEnv later("VELMO_HEBREW", "no");
    EXPECT_TRUE(IsHebrewOn());
}

TEST_F(SystemServicesTest, HighLetterBytesAreTheTopThirtyTwo) {
    EXPECT_FALSE(IsHighLetterByte(0));
    EXPECT_FALSE(IsHighLetterByte('z'));
    // The top thirty-two byte values are 224 to 255, so 223 is the last that does not count.
    EXPECT_FALSE(IsHighLetterByte(223));
    EXPECT_TRUE(IsHighLetterByte(224));
    EXPECT_TRUE(IsHighLetterByte(255));
}

TEST_F(SystemServicesTest, ProgramFolderHoldsTheRunningProgram) {
    const std::string& folder = GetProgramFolder();
    ASSERT_FALSE(folder.empty());
    // There is no closing slash, so code that joins a name to the folder must add one.
    EXPECT_NE(folder.back(), '/');
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
    // Joining the folder and the program's own name must give the very file that runs, with links
    // resolved.
    EXPECT_EQ(std::filesystem::path(folder) / self.filename(), self);
}

TEST_F(SystemServicesTest, HomeFolderComesFromTheEnvironmentElseTheProgramFolder) {
    // A value far longer than any fixed buffer is kept whole.
    const std::string longFolder = "/opt/" + std::string(3000, 'h');
    struct Case {
        std::optional<std::string> value;
        std::string expected;
    };
    const Case cases[] = {
        {"/srv/velmo", "/srv/velmo"},
        {longFolder, longFolder},
    };
    for (const Case& c : cases) {
        ScopedEnv env("VELMO_HOME_FOLDER", c.value);
        ForgetSystemSettings();
        // The label is cut to 40 characters, since the long case has 3005.
        EXPECT_EQ(GetHomeFolder(), c.expected) << c.value.value_or("(unset)").substr(0, 40);
    }
}

// Without a setting the help is looked for where the resources are: first
// the folders of ND_PATH, then beside the program and the installed data.
TEST_F(SystemServicesTest, WithoutASettingTheHomeFolderIsWhereTheHelpPagesAre) {
    // The process number keeps test programs that run at the same time out of each other's
    // folders.
    const std::filesystem::path base =
        std::filesystem::temp_directory_path() / ("velmo-home-" + std::to_string(::getpid()));
    const std::filesystem::path withHelp = base / "with", without = base / "without";
    // Empty folders are enough: this folder is accepted although it holds no page.
    std::filesystem::create_directories(withHelp / "VelmoHelp" / "VelmoHelp");
    std::filesystem::create_directories(without);
    // An empty value and an unset one both count as no setting. The null pointer stands for unset,
    // and the cast gives both entries of the list the same type.
    for (const char* value : {"", static_cast<const char*>(nullptr)}) {
        ScopedEnv home("VELMO_HOME_FOLDER", value ? std::optional<std::string>(value) : std::nullopt);
        {
            // Limited to this block, so that the second ND_PATH below is set on its own.
            ScopedEnv nd("ND_PATH", withHelp.string());
            ForgetSystemSettings();
            EXPECT_EQ(GetHomeFolder(), withHelp.string());
        }
        ScopedEnv nd("ND_PATH", without.string());
        ForgetSystemSettings();
        // A folder of ND_PATH without help is passed over and the search goes on to the shipped
        // pages, which must therefore be present where the tests run.
        EXPECT_TRUE(std::filesystem::is_regular_file(GetHomeFolder() + "/VelmoHelp/VelmoHelp/Intro.html"))
            << "the shipped pages are found: " << GetHomeFolder();
    }
    ForgetSystemSettings();
    std::filesystem::remove_all(base);
}

TEST_F(SystemServicesTest, HomeFolderIsFoundOnce) {
    ScopedEnv env("VELMO_HOME_FOLDER", "/first");
    EXPECT_EQ(GetHomeFolder(), "/first");
    // The variable changes but nothing is forgotten, so the first folder is still the answer.
    ScopedEnv later("VELMO_HOME_FOLDER", "/second");
    EXPECT_EQ(GetHomeFolder(), "/first");
}

TEST_F(SystemServicesTest, ChangeCurrentFolderAnswersTheSystemResult) {
    kittest::TempFolder dir;
    const std::filesystem::path before = std::filesystem::current_path();
    // Zero means success. A failed change must leave the current folder where it was.
    EXPECT_NE(ChangeCurrentFolder(dir / "missing"), 0);
    EXPECT_EQ(std::filesystem::current_path(), before);
    EXPECT_EQ(ChangeCurrentFolder(dir.Path().string()), 0);
    // The system reports the current folder with links resolved, so the expected path has to be
    // resolved as well.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir.Path()));
    // The current folder is shared by the whole process, so later tests depend on this return.
    ASSERT_EQ(ChangeCurrentFolder(before.string()), 0);
}

TEST_F(SystemServicesTest, TempFileNamesAreNewFilesInTheTempFolder) {
    kittest::TempFolder dir;
    // The temporary folder is taken from TMPDIR, so the files land where the test can check them.
    ScopedEnv env("TMPDIR", dir.Path().string());
    const std::string first = MakeTempFileName("Vlm");
    const std::string second = MakeTempFileName("Vlm");
    ASSERT_FALSE(first.empty());
    // The same prefix twice must give two names.
    EXPECT_NE(first, second);
    for (const std::string& name : {first, second}) {
        const std::filesystem::path path(name);
        EXPECT_EQ(path.parent_path(), dir.Path());
        // A result of 0 means that the name begins with the prefix.
        EXPECT_EQ(path.filename().string().rfind("Vlm", 0), 0u) << name;
        // The call creates the file and does not merely propose a name.
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << name;
    }
}

TEST_F(SystemServicesTest, ClipboardTextLosesCarriageReturnsOnlyWhenRead) {
    kit::clipboard::local::Clear();
    EXPECT_EQ(GetClipboardText(), "");
    ASSERT_TRUE(PutClipboardText("x\ty\r\n1\r\n\r\nend"));
    // The text is stored as given, carriage returns included. GetClipboardText drops them, so
    // "y\r\n1" reads as "y\n1", and the empty line before "end" is kept.
    EXPECT_EQ(kit::clipboard::local::GetText(), "x\ty\r\n1\r\n\r\nend");
    EXPECT_EQ(GetClipboardText(), "x\ty\n1\n\nend");
    kit::clipboard::local::Clear();
}

TEST_F(SystemServicesTest, PutClipboardTextReportsAClipboardThatRefused) {
    // A clipboard that takes nothing and gives nothing, as when the system's cannot be reached.
    struct Refusing : kit::clipboard::Provider {
        std::optional<std::string> GetText() override { return std::nullopt; }
        bool SetText(const std::string&) override { return false; }
    } refusing;
    kit::clipboard::SetProvider(&refusing);
    EXPECT_FALSE(PutClipboardText("lost"));
    // No text from the provider becomes an empty string, the same answer as for an empty
    // clipboard.
    EXPECT_EQ(GetClipboardText(), "");
    // The provider is a local object, so it must be taken out before the test ends. With null the
    // default clipboard is back and accepts text again.
    kit::clipboard::SetProvider(nullptr);
    EXPECT_TRUE(PutClipboardText("kept"));
    EXPECT_EQ(GetClipboardText(), "kept");
    kit::clipboard::local::Clear();
}

TEST(FailureTextTest, StartingAProgram) {
    struct Case {
        int reason;
        std::string expected;
    };
    const std::string head = "Error executing the command \"tool -x a.dat\" :";
    // Reasons with a text of their own come first. Any other number is shown in brackets, as the
    // last three cases check.
    const Case cases[] = {
        {2, head + "File was not found."},
        {3, head + "Path was not found."},
        {5, head + "Attempt was made to dynamically link to a task, or there was a sharing or "
                   "network-protection error."},
        {11, head + "Executable file was invalid. Either it was not a Windows application or there "
                    "was an error in the .EXE image."},
        {21, head + "Application requires Microsoft Windows 32-bit extensions."},
        {7, head + "Unknown Error (7)."},
        {1, head + "Unknown Error (1)."},
        {75, head + "Unknown Error (75)."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExternalProgramFailureText("tool -x a.dat", c.reason), c.expected) << c.reason;
    }
}

TEST(FailureTextTest, OpeningADocument) {
    struct Case {
        int reason;
        std::string expected;
    };
    const std::string head = "Error openning the document \"/h/VelmoHelp/Index.html\" :";
    // The texts are compared letter for letter, spelling included. The cases 1 and 33 lie on
    // either side of the listed reasons and fall back to a text with the bare number, here without
    // brackets.
    const Case cases[] = {
        {2, head + "File not found"},
        {26, head + "A sharing violation occcured"},
        {31, head + "There is no application associated with the given filename extension"},
        {32, head + "The specified dynamic-link lybrary was not found"},
        {1, head + "Unknow error 1"},
        {33, head + "Unknow error 33"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OpenDocumentFailureText("/h/VelmoHelp/Index.html", c.reason), c.expected) << c.reason;
    }
}

}  // namespace
