// Starting external programs and the desktop's "open" action, with the alerts
// that report their failures.
#include "framework/Alerts.h"
#include "framework/SystemServices.h"

#include "kit/events/event.h"
#include "kit/platform/process.h"
#include "kit/testing/testing.h"
#include "tests/kit/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Starts small shell scripts, or a hook in place of the desktop's opener, and checks two things:
// the text given arrives unread by any shell, and a failure returns 0 or shows up as an alert. The
// results are read from files the programs leave in the test's folder, from the targets the hook
// collects and from the kit's recorded alerts. Started programs run beside the test, so it has to
// call WaitForStartedPrograms before it looks at what they did. The hook and the alerts belong to
// the kit, not to the fixture, so they are cleared around each test.
class ExternalProgramTest : public testing::Test {
protected:
    void SetUp() override { kit::testing::Reset(); }
    void TearDown() override {
        // The hook goes first, because a test's lambda may hold references to locals that ended
        // with the test body.
        kit::SetOpenActionHook({});
        // A program still running could write into dir, which is destroyed with the fixture right
        // after this.
        kit::WaitForStartedPrograms();
        kit::testing::Reset();
    }

    // A program that writes each of its arguments on a line of the file
    // "args" beside itself.
    std::string MakeRecorder() {
        const std::string path = dir / "record";
        // The loop's output is redirected once as a whole, so a new run replaces "args" instead of
        // adding to it. printf with %s writes backslashes and percent signs in an argument
        // unchanged.
        kittest::WriteText(path,
                           "#!/bin/sh\n"
                           "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args\"\n");
        // This sets the mode to exactly read, write and execute for the owner; without the execute
        // bit the script could not be started.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }

    std::vector<std::string> AlertTexts() const {
        std::vector<std::string> texts;
        for (const auto& alert : kit::testing::Alerts()) texts.push_back(alert.text);
        return texts;
    }

    kittest::TempFolder dir;
};

TEST_F(ExternalProgramTest, ShellSyntaxInTheCommandLineReachesTheProgramAsWords) {
    const std::string recorder = MakeRecorder();
    // Each piece of shell syntax in the line would leave its own trace if a shell read it:
    // "victim" deleted, "pwned" created or "out" created.
    kittest::WriteText(dir / "victim", "keep me");
    const std::string pwned = dir / "pwned";
    const std::string line = recorder + " one ; rm -rf " + (dir / "victim") + " $(touch " + pwned +
                             ") `touch " + pwned + "` && touch " + pwned + " | x > " + (dir / "out");

    ASSERT_EQ(RunExternalProgram(line), 1);
    // "args" is written by the started program, so it is complete only once that program has
    // ended.
    kit::WaitForStartedPrograms();

    // The line is cut at blanks and nowhere else, so "$(touch" is one word and the path with its
    // closing bracket is the next. This holds only while the folder's own path has no blank in it.
    const std::vector<std::string> words = {
        "one", ";", "rm", "-rf", dir / "victim", "$(touch", pwned + ")", "`touch", pwned + "`",
        "&&", "touch", pwned, "|", "x", ">", dir / "out"};
    std::string expected;
    for (const std::string& word : words) expected += word + "\n";
    EXPECT_EQ(kittest::ReadText(dir / "args"), expected);
    EXPECT_EQ(kittest::ReadText(dir / "victim"), "keep me");
    EXPECT_FALSE(std::filesystem::exists(pwned));
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
    EXPECT_TRUE(AlertTexts().empty());
}

TEST_F(ExternalProgramTest, AFailedStartIsExplainedInAnErrorAlert) {
    kittest::WriteText(dir / "plain.txt", "not a program");
    struct Case {
        std::string line;
        std::string reason;
    };
    // Four ways to fail: no such file, a plain file used as a folder, a file that is there but was
    // not made executable, and no command at all. In the first, "-x" is an argument, yet the alert
    // quotes the whole line.
    const Case cases[] = {
        {dir / "missing -x", "File was not found."},
        {dir / "plain.txt/tool", "Path was not found."},
        {dir / "plain.txt", "Attempt was made to dynamically link to a task, or there was a sharing "
                            "or network-protection error."},
        {"", "File was not found."},
    };
    for (const Case& c : cases) {
        // Without this the alerts of earlier cases would add up, and the count of one below would
        // fail from the second case on.
        kit::testing::Reset();
        EXPECT_EQ(RunExternalProgram(c.line), 0) << c.line;
        // This has to stop the test, since the next line takes element 0.
        ASSERT_EQ(kit::testing::Alerts().size(), 1u) << c.line;
        const auto& alert = kit::testing::Alerts()[0];
        EXPECT_EQ(alert.text, "Error executing the command \"" + c.line + "\" :" + c.reason);
        EXPECT_EQ(alert.icon, 3);
        EXPECT_EQ(alert.title, "Error");
    }
}

TEST_F(ExternalProgramTest, OpenActionGetsTheFileAsOneArgument) {
    // The name holds blanks, a semicolon, a command substitution and backticks, so splitting or
    // expanding it anywhere would change what the hook receives.
    const std::string name = dir / "a;b $(touch x) `y`.html";
    kittest::WriteText(name, "<html/>");
    std::vector<std::string> targets;
    kit::SetOpenActionHook([&](const std::string& target) {
        targets.push_back(target);
        return kit::StartResult{true, 0};
    });
    EXPECT_EQ(OpenDocumentWithShell(name), 1);
    EXPECT_EQ(OpenDocumentWithShell("https://example.org/velmo?a=1;b=$(x)"), 1);
    EXPECT_EQ(targets, (std::vector<std::string>{name, "https://example.org/velmo?a=1;b=$(x)"}));
    EXPECT_TRUE(AlertTexts().empty());
}

TEST_F(ExternalProgramTest, AFailedOpenIsExplainedInAnErrorAlert) {
    const std::string page = dir / "Index.html";
    kittest::WriteText(page, "<html/>");
    // The hook reports a start that failed with code 31, which comes out below as the alert that
    // no program to open the page was found.
    kit::SetOpenActionHook([](const std::string&) { return kit::StartResult{false, 31}; });
    EXPECT_EQ(OpenDocumentWithShell(page), 0);
    // The hook would answer 31 here too, yet the alert expected is "File not found": a missing
    // document is told apart from a missing opener.
    const std::string missing = dir / "VelmoHelp/Missing.html";
    EXPECT_EQ(OpenDocumentWithShell(missing), 0);
    EXPECT_EQ(AlertTexts(),
              (std::vector<std::string>{
                  "No program to open \"" + page +
                      "\" was found: xdg-open, sensible-browser and x-www-browser are not installed and BROWSER "
                      "names no program. Open it in a web browser, or install one of them.",
                  "Error openning the document \"" + missing + "\" :File not found"}));
}

// The opener starts and then finds nothing to open the page with (as
// xdg-open and sensible-browser do on a desktop without a browser): the
// event loop tells the user.
TEST_F(ExternalProgramTest, AnOpenerThatGivesUpAfterStartingIsReported) {
    const std::string page = dir / "Index.html";
    kittest::WriteText(page, "<html/>");
    const std::filesystem::path bin = dir / "bin";
    std::filesystem::create_directory(bin);
    // The value is copied into a string at once, because the setenv below may invalidate the
    // pointer that getenv returned.
    const char* pathWas = std::getenv("PATH");
    const std::string oldPath = pathWas != nullptr ? pathWas : "";
    ::setenv("PATH", bin.c_str(), 1);
    struct Case {
        int status;
        std::vector<std::string> alerts;
    };
    // The number is the exit status of the fake xdg-open: 0 means the page was opened and gives no
    // alert, 3 gives one.
    const Case cases[] = {
        {0, {}},
        {3, {"Error openning the document \"" + page +
             "\" :There is no application associated with the given filename extension"}},
    };
    for (const Case& c : cases) {
        kit::testing::Reset();
        kittest::WriteText(bin / "xdg-open", "#!/bin/sh\nexit " + std::to_string(c.status) + "\n");
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        // Both cases return 1, since the opener does start; its exit status comes too late for the
        // return value.
        EXPECT_EQ(OpenDocumentWithShell(page), 1);
        // Waiting ends the program but raises no alert by itself. The alert appears only when
        // EVENT_ProcessNext runs, which is why the list is checked both before and after it.
        kit::WaitForStartedPrograms();
        EXPECT_TRUE(AlertTexts().empty()) << "told from the event loop";
        EVENT_ProcessNext();
        EXPECT_EQ(AlertTexts(), c.alerts) << c.status;
    }
    ::setenv("PATH", oldPath.c_str(), 1);
}

}  // namespace
