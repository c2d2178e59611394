// The program itself on a real display (a private Xvfb server, and Openbox
// when the run asks for one): a session played by a script ends cleanly and
// says nothing on standard error, an X protocol error included.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/kit/backend/Xvfb.h"
#include "tests/support/StoredSnapshots.h"
#include "tests/support/NeededTools.h"

extern char** environ;

namespace {

// Runs the program with the settings added to the environment and the
// variables named in `unset` removed; its exit status (-1 when it did not
// end by itself) and what it wrote on standard error.
int RunProgram(const std::vector<std::string>& settings, const std::vector<std::string>& unset,
               std::string* standardError) {
    auto named = [](const std::string& entry, const std::string& name) {
        return entry.compare(0, name.size() + 1, name + "=") == 0;
    };
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        bool drop = false;
        for (const std::string& s : settings) drop = drop || named(text, s.substr(0, s.find('=')));
        for (const std::string& name : unset) drop = drop || named(text, name);
        if (!drop) environment.push_back(text);
    }
    environment.insert(environment.end(), settings.begin(), settings.end());
    std::vector<char*> envp;
    for (std::string& text : environment) envp.push_back(text.data());
    envp.push_back(nullptr);

    const std::string errorFile = testing::TempDir() + "velmo-under-xvfb.err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string program = VELMO_PROGRAM;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    std::ifstream in(errorFile);
    standardError->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ProgramUnderXvfb : public testing::Test {
protected:
    kit::testsupport::XvfbServer server;
};

// The program played by a script on the server (a file of
// tests/data/program, or one named by its whole path), with the settings
// added; its exit status.
int RunScript(const std::string& display, const std::string& script, std::string* said,
              const std::vector<std::string>& more = {}) {
    std::vector<std::string> settings = {
        "DISPLAY=" + display, "SDL_VIDEODRIVER=x11",
        "KIT_SCRIPT=" + (script.front() == '/' ? script : VELMO_SOURCE_DIR "/tests/data/program/" + script),
        "ND_PATH=" VELMO_SOURCE_DIR "/resources", "VELMO_PIE_FOLDER=" VELMO_BINARY_DIR "/no-plug-ins",
        "LSAN_OPTIONS=suppressions=" VELMO_SOURCE_DIR "/tests/program/lsan.supp:print_suppressions=0"};
    settings.insert(settings.end(), more.begin(), more.end());
    return RunProgram(settings, {"KIT_BACKEND", "VELMO_FILE_NAME", "WAYLAND_DISPLAY", "VELMO_HOME_FOLDER"}, said);
}

// A session of the program on a real display ends with status 0 and says
// nothing on standard error: one of clicks and typing, and one whose menus
// and dialogs open and close before File > Quit (the windows they leave
// behind can leave the server owing an error when SDL closes its
// connection).
TEST_F(ProgramUnderXvfb, ASessionEndsWithoutAnythingOnStandardError) {
    if (!kit::testsupport::HaveProgram("Xvfb")) VELMO_SKIP_WITHOUT_TOOL() << "Xvfb is not installed";
    const struct {
        const char* script;
        int width;
        int height;
    } sessions[] = {{"realdisplay.kit", 1024, 768}, {"dialogsquit.kit", 1280, 900}};
    for (const auto& session : sessions) {
        SCOPED_TRACE(session.script);
        std::string why;
        if (!server.StartDesktop(session.width, session.height, &why)) VELMO_SKIP_WITHOUT_TOOL() << why;
        std::string said;
        const int status = RunScript(server.Display(), session.script, &said);
        EXPECT_EQ(status, 0) << said;
        EXPECT_EQ(said.find("X protocol error"), std::string::npos) << said;
        EXPECT_EQ(said, "");
        server.Stop();
    }
}

// A help page on a desktop where nothing can show it: the opener starts
// and gives up (xdg-open's status 3: no program for the page), and the
// program says so; the script fails when no alert opens.
TEST_F(ProgramUnderXvfb, AHelpPageNothingCanShowIsTold) {
    if (!kit::testsupport::HaveProgram("Xvfb")) VELMO_SKIP_WITHOUT_TOOL() << "Xvfb is not installed";
    const std::filesystem::path bin = std::filesystem::path(testing::TempDir()) / "velmo-no-viewer";
    std::filesystem::create_directories(bin);
    {
        std::ofstream opener(bin / "xdg-open");
        opener << "#!/bin/sh\nexit 3\n";
    }
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    std::string why;
    if (!server.StartDesktop(1280, 900, &why)) VELMO_SKIP_WITHOUT_TOOL() << why;
    std::string said;
    const int status = RunScript(server.Display(), "helpwithoutviewer.kit", &said, {"PATH=" + bin.string()});
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(said, "");
    server.Stop();
    std::filesystem::remove_all(bin);
}

// A project named at the start (VELMO_FILE_NAME) that is a named pipe or a
// folder: its alert comes up, and once it is answered the program goes on
// with a new project, its window as a start without a project shows it.
TEST_F(ProgramUnderXvfb, AStartProjectThatIsAPipeOrAFolderIsToldAndANewProjectFollows) {
    if (!kit::testsupport::HaveProgram("Xvfb")) VELMO_SKIP_WITHOUT_TOOL() << "Xvfb is not installed";
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "velmo-start-project";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "folder.lwb");
    ASSERT_EQ(mkfifo((dir / "pipe.lwb").c_str(), 0600), 0);
    std::string why;
    if (!server.StartDesktop(1024, 768, &why)) VELMO_SKIP_WITHOUT_TOOL() << why;
    // The script: the alert when one is named, then the window's picture
    // and File > Quit.
    const auto play = [&](const std::string& named, const std::string& picture) {
        const std::filesystem::path script = dir / (picture + ".kit");
        std::ofstream(script) << (named.empty() ? "" : "wait window Alert 15000\nkey Alert Return\n")
                              << "wait window MainWin 15000\nwait 500\nsnapshot MainWin \""
                              << (dir / (picture + ".png")).string() << "\"\nmenu MainWin 999\n";
        std::string said;
        std::vector<std::string> settings;
        if (!named.empty()) settings.push_back("VELMO_FILE_NAME=" + named);
        EXPECT_EQ(RunScript(server.Display(), script.string(), &said, settings), 0) << said;
        EXPECT_EQ(said, "");
        return testsupport::ReadPng((dir / (picture + ".png")).string());
    };
    const kit::CairoSurface fresh = play("", "fresh");
    ASSERT_FALSE(fresh.IsNull());
    for (const char* named : {"pipe.lwb", "folder.lwb"}) {
        SCOPED_TRACE(named);
        const kit::CairoSurface after = play((dir / named).string(), std::string("after-") + named);
        ASSERT_FALSE(after.IsNull());
        EXPECT_EQ(after.CountDifferences(fresh), 0);
    }
    server.Stop();
    std::filesystem::remove_all(dir);
}

}  // namespace
