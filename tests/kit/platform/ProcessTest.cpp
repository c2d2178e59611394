/*
 * Checks how command lines are split, how programs are started, reaped and watched, and how files
 * are handed to the desktop's opener. Small shell scripts act as the started programs and write
 * what they received into a file, which the test reads after kit::WaitForStartedPrograms. Watching
 * works in stages: an exit is reaped, then collected, and its procedure runs only when
 * RunEndedProgramProcs or the event loop gets to it. PATH, BROWSER, signal settings and the open
 * hook belong to the whole process, so tests that change them put them back.
 */
#include "kit/platform/process.h"

#include "kit/events/event.h"
#include "kit/testing/testing.h"
#include "tests/kit/TempFolder.h"
#include "tests/support/Polling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <cstdlib>
#include <pthread.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using kittest::ReadText;
using kittest::WriteText;

TEST(SplitCommandLineTest, BlanksSeparateAndQuotesGroup) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    };
    // Quotes group without ending a word, so a"b c"d becomes "ab cd", and an empty pair still
    // makes an empty word. One kind of quote is plain text inside the other, a backslash is an
    // ordinary character, and an unclosed quote runs to the end of the line.
    const Case cases[] = {
        {"  modflow   run.nam\t-v ", {"modflow", "run.nam", "-v"}},
        {"\"C:\\Program Files\\m.exe\" \"a b\"", {"C:\\Program Files\\m.exe", "a b"}},
        {"a\"b c\"d 'x \"y\"' \"\"", {"ab cd", "x \"y\"", ""}},
        {"prog \"unclosed arg", {"prog", "unclosed arg"}},
        {"", {}},
        {"   ", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(kit::SplitCommandLine(c.line), c.words) << c.line;
}

// Runs a command line whose program writes each argument it was given, one
// per line, into a file, and answers that file's text.
class RunTest : public testing::Test {
protected:
    std::string Recorded(const std::string& arguments) {
        const std::string out = dir_ / "args.txt";
        // The single quotes keep the script together as one word. The "sh" after it becomes $0, so
        // the given arguments start at $1 and "for a" visits exactly those.
        const std::string line =
            "/bin/sh -c 'for a; do printf \"[%s]\\n\" \"$a\"; done > " + out + "' sh " + arguments;
        const kit::StartResult result = kit::RunCommandLine(line);
        EXPECT_TRUE(result.started) << result.reason;
        // The output file is complete only once the program has ended, so reading it has to wait.
        kit::WaitForStartedPrograms();
        return ReadText(out);
    }

    kittest::TempFolder dir_;
};

TEST_F(RunTest, ArgumentsReachTheProgramAsTheyWereSplit) {
    EXPECT_EQ(Recorded("model.nam \"two words\" C:\\dat\\x.txt"),
              "[model.nam]\n[two words]\n[C:\\dat\\x.txt]\n");
}

TEST_F(RunTest, ShellSyntaxInTheLineRunsNothing) {
    fs::create_directory(dir_.Path() / "keep");
    const std::string marker = dir_ / "marker";
    // Each operator here would act in a shell: remove the folder or create the marker. Started
    // directly, they are plain words, so "a;" arrives as one argument and both checks on the file
    // system hold.
    const std::string recorded =
        Recorded("a; rm -rf " + (dir_ / "keep") + " && touch " + marker + " $(touch " + marker +
                 ") `touch " + marker + "` | x > y");
    EXPECT_TRUE(fs::exists(dir_.Path() / "keep"));
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_NE(recorded.find("[a;]\n[rm]\n[-rf]\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("[$(touch"), std::string::npos) << recorded;
}

TEST_F(RunTest, StartFailuresAnswerTheReasonNumbers) {
    const std::string plain = dir_ / "plain.txt";
    WriteText(plain, "just text\n");
    chmod(plain.c_str(), 0644);
    const std::string garbage = dir_ / "garbage.exe";
    // The length is given because the text contains a zero byte: 1 + 11 + 3 = 15. The literal is
    // split after \x7f since the E that follows would otherwise be read as another hex digit.
    WriteText(garbage, std::string("\x7f" "ELF garbage\0\1\2", 15));
    chmod(garbage.c_str(), 0755);
    const std::string marker = dir_ / "ran";
    const std::string script = dir_ / "noshebang";
    WriteText(script, "touch " + marker + "\n");  // no "#!": must not go to a shell
    chmod(script.c_str(), 0755);

    struct Case {
        std::string line;
        int reason;
    };
    // The reasons follow the cause: 2 for nothing found, including an empty line or empty program
    // name, 3 for a path through a plain file, 5 for a file without execute permission or a
    // folder, and 11 for an executable file of no known format.
    const Case cases[] = {
        {"kit-no-such-program-4711 arg", 2},
        {dir_ / "missing/prog", 2},
        {plain + "/prog", 3},
        {plain, 5},
        {dir_.Path().string(), 5},
        {garbage, 11},
        {script, 11},
        {"", 2},
        {"\"\"", 2},
    };
    for (const Case& c : cases) {
        const kit::StartResult result = kit::RunCommandLine(c.line);
        EXPECT_FALSE(result.started) << c.line;
        EXPECT_EQ(result.reason, c.reason) << c.line;
    }
    // Anything started by mistake is given time to finish, so that a marker written late is not
    // missed.
    kit::WaitForStartedPrograms();
    EXPECT_FALSE(fs::exists(marker));
}

TEST_F(RunTest, ProgramsStartWithDefaultSignalsWhateverThisProcessDoes) {
    const std::string out = dir_ / "status.txt";
    sigset_t usr2;
    sigset_t old;
    sigemptyset(&usr2);
    sigaddset(&usr2, SIGUSR2);
    // Ignored signals and the blocked mask are both inherited through exec, so one signal is used
    // for each: SIGUSR1 ignored, SIGUSR2 blocked. Both are put back before the first assertion,
    // which could otherwise leave the test process changed.
    auto* previous = signal(SIGUSR1, SIG_IGN);
    pthread_sigmask(SIG_BLOCK, &usr2, &old);
    const kit::StartResult result =
        kit::RunCommandLine("/bin/sh -c 'grep -E \"^Sig(Ign|Blk)\" /proc/self/status > " + out + "'");
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    signal(SIGUSR1, previous);
    ASSERT_TRUE(result.started);
    kit::WaitForStartedPrograms();
    const std::string status = ReadText(out);
    // The status file gives each mask as a hexadecimal number. If the line is missing, all bits
    // are set, so the checks below fail rather than pass on no data.
    auto mask = [&](const std::string& key) {
        const std::size_t at = status.find(key + ":");
        return at == std::string::npos ? ~0ull
                                       : std::stoull(status.substr(at + key.size() + 1), nullptr, 16);
    };
    EXPECT_EQ(mask("SigBlk"), 0u) << status;
    // Signal n is bit n - 1 of the mask. Only SIGUSR1 is looked at here, while the blocked mask
    // above must be empty altogether.
    EXPECT_EQ(mask("SigIgn") & (1ull << (SIGUSR1 - 1)), 0u) << status;
}

TEST(StartFailureReasonTest, MapsErrnoToReasonNumbers) {
    EXPECT_EQ(kit::StartFailureReason(ENOENT), 2);
    EXPECT_EQ(kit::StartFailureReason(ENOTDIR), 3);
    EXPECT_EQ(kit::StartFailureReason(EACCES), 5);
    EXPECT_EQ(kit::StartFailureReason(EPERM), 5);
    EXPECT_EQ(kit::StartFailureReason(ENOMEM), 8);
    EXPECT_EQ(kit::StartFailureReason(ENOEXEC), 11);
    EXPECT_EQ(kit::StartFailureReason(E2BIG), E2BIG);  // shown as an unknown error
    EXPECT_EQ(kit::StartFailureReason(ELOOP), ELOOP);
}

TEST(ReapTest, FinishedProgramsDoNotLinger) {
    ASSERT_TRUE(kit::RunCommandLine("/bin/true").started);
    // The program ends at its own pace, so the test polls until ReapFinishedPrograms answers 0,
    // meaning none is left.
    EXPECT_TRUE(::testsupport::PollUntil([] { return kit::ReapFinishedPrograms() == 0; }));
}

// A watched program's exit is announced once to the event loop's wait and
// reported once, with its status; one killed by a signal is not reported.
TEST(WatchTest, AWatchedProgramsExitIsReportedOnceWithItsStatus) {
    std::vector<int> ends;
    for (const char* script : {"exit 0", "exit 3", "kill -9 $$"}) {
        // The procedure refers to the local list, so it has to run before the test returns;
        // RunEndedProgramProcs below sees to that.
        ASSERT_TRUE(kit::StartWatchedProgram({"/bin/sh", "-c", script}, [&](int status) { ends.push_back(status); })
                        .started);
    }
    ASSERT_TRUE(::testsupport::PollUntil([] { return kit::ReapFinishedPrograms() == 0; }));
    EXPECT_TRUE(ends.empty()) << "nothing is reported outside the event loop";
    // Three programs ended, but the killed one is not counted. The second call answers 0 because
    // each end is collected once.
    EXPECT_EQ(kit::CollectEndedPrograms(), 2);
    EXPECT_EQ(kit::CollectEndedPrograms(), 0);
    EXPECT_EQ(kit::RunEndedProgramProcs(), 2);
    // The programs run side by side and may end in any order, so the statuses are sorted before
    // they are compared.
    std::sort(ends.begin(), ends.end());
    EXPECT_EQ(ends, (std::vector<int>{0, 3}));
    EXPECT_EQ(kit::RunEndedProgramProcs(), 0);
}

// The event loop reports a watched program's end as it dispatches an
// event: headless, with nothing queued, it does so rather than fail for
// want of input, once.
TEST(WatchTest, TheEventLoopReportsAWatchedProgramsEnd) {
    kit::testing::Reset();
    int ends = 0;
    ASSERT_TRUE(kit::StartWatchedProgram({"/bin/true"}, [&](int) { ++ends; }).started);
    // The program must have ended before the loop is entered; otherwise there would be neither an
    // event nor an end to report, and the call would raise NoInput.
    kit::WaitForStartedPrograms();
    EXPECT_NO_THROW(EVENT_ProcessNext());
    EXPECT_EQ(ends, 1);
    EXPECT_THROW(EVENT_ProcessNext(), kit::NoInput);
    EXPECT_EQ(ends, 1);
    kit::testing::Reset();
}

class OpenActionTest : public testing::Test {
protected:
    void SetUp() override {
        // The hook takes the place of the real opener: it notes the target and claims success, so
        // nothing opens on the desktop. It holds this fixture's address, and TearDown must
        // therefore remove it.
        kit::SetOpenActionHook([this](const std::string& target) {
            requests_.push_back(target);
            return kit::StartResult{true, 0};
        });
    }
    void TearDown() override {
        kit::SetOpenActionHook(nullptr);
        if (oldPath_) setenv("PATH", oldPath_->c_str(), 1);
    }
    void UsePath(const std::string& path) {
        // Only the first call saves PATH. A second one would otherwise save the test's own value
        // and TearDown would restore that.
        if (!oldPath_) oldPath_ = std::getenv("PATH");
        setenv("PATH", path.c_str(), 1);
    }

    kittest::TempFolder dir_;
    std::vector<std::string> requests_;
    std::optional<std::string> oldPath_;
};

TEST_F(OpenActionTest, FilesGoAsOneAbsolutePathAddressesAsTheyAre) {
    const std::string odd = dir_ / "a b; rm -rf x $(touch y).html";
    WriteText(odd, "<html/>");
    fs::create_directory(dir_.Path() / "VelmoHelp");
    WriteText(dir_ / "VelmoHelp/Intro.html", "<html/>");

    EXPECT_TRUE(kit::OpenWithSystem(odd).started);
    // Backslashes are turned into "/" before the file is looked up, so the recorded request is the
    // real path.
    EXPECT_TRUE(kit::OpenWithSystem(dir_.Path().string() + "\\VelmoHelp\\Intro.html").started);
    EXPECT_TRUE(kit::OpenWithSystem("https://example.org/CheckForUpdate.html#?4.2.0w").started);
    EXPECT_EQ(requests_, (std::vector<std::string>{
                             odd, dir_ / "VelmoHelp/Intro.html",
                             "https://example.org/CheckForUpdate.html#?4.2.0w"}));

    const kit::StartResult missing = kit::OpenWithSystem(dir_ / "missing.apr");
    EXPECT_FALSE(missing.started);
    EXPECT_EQ(missing.reason, 2);
    EXPECT_EQ(kit::OpenWithSystem("").reason, 2);
    EXPECT_EQ(kit::OpenWithSystem("C:\\missing.html").reason, 2);  // a drive, not a scheme
    EXPECT_EQ(requests_.size(), 3u);  // no request for a missing file
}

TEST_F(OpenActionTest, RealActionRunsXdgOpenWithThePathAsItsOnlyArgument) {
    kit::SetOpenActionHook(nullptr);
    const fs::path bin = dir_.Path() / "bin";
    fs::create_directory(bin);
    const std::string record = dir_ / "opened.txt";
    // The script writes its argument count and first argument, so "1|" and the path show that the
    // spaces and the semicolon did not split the name.
    WriteText((bin / "xdg-open").string(),
              "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > " + record + "\n");
    chmod((bin / "xdg-open").c_str(), 0755);
    const std::string file = dir_ / "out; touch pwned.aep";
    WriteText(file, "project");

    // PATH now holds nothing but this folder, so an xdg-open installed on the machine cannot be
    // picked up, and removing the script later leaves no opener to find.
    UsePath(bin.string());
    const kit::StartResult result = kit::OpenWithSystem(file);
    ASSERT_TRUE(result.started) << result.reason;
    kit::WaitForStartedPrograms();
    EXPECT_EQ(ReadText(record), "1|" + file);
    EXPECT_FALSE(fs::exists("pwned.aep"));

    fs::remove(bin / "xdg-open");  // no handler at all
    const kit::StartResult none = kit::OpenWithSystem(file);
    EXPECT_FALSE(none.started);
    EXPECT_EQ(none.reason, 31);
}

// xdg-open answers 3 when nothing on the desktop can open the file, 4 when
// the action failed; only then is the watcher told.
TEST_F(OpenActionTest, AnOpenerThatGivesUpIsReportedAndOneThatOpenedIsNot) {
    kit::SetOpenActionHook(nullptr);
    const fs::path bin = dir_.Path() / "bin";
    fs::create_directory(bin);
    const std::string file = dir_ / "preview.pdf";
    WriteText(file, "%PDF-1.5");
    UsePath(bin.string());
    for (const int status : {0, 3, 4}) {
        WriteText((bin / "xdg-open").string(), "#!/bin/sh\nexit " + std::to_string(status) + "\n");
        chmod((bin / "xdg-open").c_str(), 0755);
        int failures = 0;
        // The procedure counts in a variable local to this round, so the wait and
        // RunEndedProgramProcs must both happen before the round ends.
        ASSERT_TRUE(kit::OpenWithSystem(file, [&] { ++failures; }).started);
        EXPECT_EQ(failures, 0) << "the opener is not waited for";
        kit::WaitForStartedPrograms();
        kit::RunEndedProgramProcs();
        EXPECT_EQ(failures, status != 0 ? 1 : 0) << status;
    }
}

// Where xdg-open is missing the desktop's other openers are tried in turn,
// $BROWSER last; each gets the page as one argument, never through a shell.
TEST_F(OpenActionTest, WithoutXdgOpenTheOtherOpenersAreTriedInTurn) {
    kit::SetOpenActionHook(nullptr);
    const fs::path bin = dir_.Path() / "bin";
    fs::create_directory(bin);
    const std::string record = dir_ / "opened.txt";
    // Makes an opener that records its own name and its arguments joined by blanks, which tells
    // the test both who was chosen and what it was given.
    const auto opener = [&](const std::string& name) {
        WriteText((bin / name).string(), "#!/bin/sh\nprintf '" + name + "|%s' \"$*\" > " + record + "\n");
        chmod((bin / name).c_str(), 0755);
    };
    const std::string page = dir_ / "help page; $(touch pwned).html";
    WriteText(page, "<html/>");
    UsePath(bin.string());
    const char* browserWas = std::getenv("BROWSER");
    // Kept as an optional copy, because the value is overwritten below and an unset variable must
    // be told apart from an empty one when it is restored.
    const std::optional<std::string> browser = browserWas ? std::optional<std::string>(browserWas) : std::nullopt;
    unsetenv("BROWSER");
    const auto opened = [&] {
        // Without this, a call that starts nothing useful could be judged by the record of the
        // call before it.
        fs::remove(record);
        const kit::StartResult result = kit::OpenWithSystem(page);
        kit::WaitForStartedPrograms();
        return result.started ? ReadText(record) : "reason " + std::to_string(result.reason);
    };

    opener("x-www-browser");
    EXPECT_EQ(opened(), "x-www-browser|" + page);
    // Both openers are present now, so the changed answer shows the order of preference and not
    // just what is there.
    opener("sensible-browser");
    EXPECT_EQ(opened(), "sensible-browser|" + page) << "before x-www-browser";
    fs::remove(bin / "sensible-browser");
    fs::remove(bin / "x-www-browser");
    EXPECT_EQ(opened(), "reason 31") << "none of them is there";
    // $BROWSER: a list of commands, the page where "%s" stands or last.
    opener("my-browser");
    // The list is separated by colons, and its first command does not exist, so the second is
    // used. "%s" is replaced inside its word, "%%" becomes a single "%", and the page is not added
    // a second time at the end.
    setenv("BROWSER", ("no-such-browser:my-browser --tab=%s '--title=50%%'"), 1);
    EXPECT_EQ(opened(), "my-browser|--tab=" + page + " --title=50%");
    setenv("BROWSER", "my-browser --new-window", 1);
    EXPECT_EQ(opened(), "my-browser|--new-window " + page);
    EXPECT_FALSE(fs::exists("pwned"));
    if (browser) {
        setenv("BROWSER", browser->c_str(), 1);
    } else {
        unsetenv("BROWSER");
    }
}

}  // namespace
