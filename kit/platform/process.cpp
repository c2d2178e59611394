#include "kit/platform/process.h"

#include "kit/files/fname.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kit {
namespace {

// A started program that has not been collected yet, or a watched one
// whose end is still to be reported.
struct Started {
    pid_t pid = 0;
    ProgramEndProc ended;
    bool exited = false;
    int status = 0;
    bool announced = false;  // CollectEndedPrograms has counted its end
};

std::vector<Started>& StartedPrograms() {
    static std::vector<Started> started;
    return started;
}

// Notes what waitpid answered for the program: its end, or that it is no
// child of this process (nothing to report then).
void NoteWait(Started& program, pid_t done, int status) {
    if (done == program.pid) {
        program.exited = true;
        // Only an exit is reported; a program killed by a signal is not.
        if (WIFEXITED(status)) {
            program.status = WEXITSTATUS(status);
        } else {
            program.ended = nullptr;
        }
    } else if (done < 0 && errno == ECHILD) {
        program.exited = true;
        program.ended = nullptr;
    }
}

// Collects the programs that have ended; those of no watch are forgotten.
void Collect() {
    std::vector<Started>& started = StartedPrograms();
    for (Started& program : started) {
        if (program.exited) continue;
        int status = 0;
        const pid_t done = ::waitpid(program.pid, &status, WNOHANG);
        NoteWait(program, done, status);
    }
    std::erase_if(started, [](const Started& program) { return program.exited && !program.ended; });
}

OpenActionHook& Hook() {
    static OpenActionHook hook;
    return hook;
}

// A scheme as in "http:" or "mailto:": a letter, then letters, digits, "+",
// "-" or ".", then ":".  Two characters at least, so that "C:" stays a drive.
bool HasScheme(std::string_view target) {
    std::size_t i = 0;
    auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (target.empty() || !isAlpha(target[0])) return false;
    for (i = 1; i < target.size(); ++i) {
        const char c = target[i];
        if (c == ':') return i >= 2;
        if (!isAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    }
    return false;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = '\0';
    for (const char c : line) {
        if (quote != '\0') {
            if (c == quote) {
                quote = '\0';
            } else {
                word += c;
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
            inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

int StartFailureReason(int err) {
    switch (err) {
        case ENOENT:
            return 2;
        case ENOTDIR:
            return 3;
        case EACCES:
        case EPERM:
            return 5;
        case ENOMEM:
        case EAGAIN:  // out of processes: the closest of the known reasons
            return 8;
        case ENOEXEC:
        case EISDIR:  // a folder where an executable was expected
            return 11;
        default:
            return err;
    }
}

namespace {

StartResult Start(const std::vector<std::string>& arguments, ProgramEndProc ended) {
    Collect();
    if (arguments.empty() || arguments[0].empty()) return {false, 2};
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The program starts with every signal at its default and none blocked,
    // whatever this process ignores or blocks.
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    ::sigemptyset(&none);
    ::sigfillset(&all);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int err = ::posix_spawnp(&pid, argv[0], nullptr, &attributes, argv.data(), environ);
    ::posix_spawnattr_destroy(&attributes);
    if (err != 0) return {false, StartFailureReason(err)};
    StartedPrograms().push_back(Started{pid, std::move(ended)});
    return {true, 0};
}

}  // namespace

StartResult StartProgram(const std::vector<std::string>& arguments) { return Start(arguments, nullptr); }

StartResult StartWatchedProgram(const std::vector<std::string>& arguments, ProgramEndProc ended) {
    return Start(arguments, std::move(ended));
}

StartResult RunCommandLine(std::string_view line) { return StartProgram(SplitCommandLine(line)); }

StartResult OpenWithSystem(std::string_view target) { return OpenWithSystem(target, nullptr); }

StartResult OpenWithSystem(std::string_view target, OpenFailedProc gaveUp) {
    std::string argument;
    const std::string native = files::NativePath(target);
    struct stat st {};
    if (!native.empty() && ::stat(native.c_str(), &st) == 0) {
        // Absolute, so that a name beginning with "-" is never an option.
        std::error_code ec;
        argument = std::filesystem::absolute(native, ec).string();
        if (ec) return {false, 2};
    } else if (HasScheme(target)) {
        argument = std::string(target);
    } else {
        return {false, 2};
    }
    if (Hook()) return Hook()(argument);
    // The first opener that starts; when none does, the first failure of a
    // program that is there, or 31 when none of them is.
    StartResult failed{false, 31};
    ProgramEndProc ended;
    if (gaveUp) {
        ended = [gaveUp = std::move(gaveUp)](int status) {
            if (status != 0) gaveUp();
        };
    }
    for (const std::vector<std::string>& opener : OpenerCommands(argument)) {
        const StartResult result = Start(opener, ended);
        if (result.started) return result;
        if (result.reason != 2 && failed.reason == 31) failed = result;
    }
    return failed;
}

std::vector<std::vector<std::string>> OpenerCommands(const std::string& target) {
    std::vector<std::vector<std::string>> openers;
    for (const char* program : {"xdg-open", "sensible-browser", "x-www-browser"}) openers.push_back({program, target});
    const char* browser = std::getenv("BROWSER");
    std::string entry;
    const std::string list = browser != nullptr ? std::string(browser) + ":" : std::string();
    for (const char c : list) {
        if (c != ':') {
            entry += c;
            continue;
        }
        std::vector<std::string> words = SplitCommandLine(entry);
        entry.clear();
        if (words.empty()) continue;
        bool placed = false;
        for (std::string& word : words) {
            std::string expanded;
            for (std::size_t i = 0; i < word.size(); ++i) {
                if (word[i] == '%' && i + 1 < word.size() && (word[i + 1] == 's' || word[i + 1] == '%')) {
                    if (word[i + 1] == 's') {
                        expanded += target;
                        placed = true;
                    } else {
                        expanded += '%';
                    }
                    ++i;
                } else {
                    expanded += word[i];
                }
            }
            word = std::move(expanded);
        }
        if (!placed) words.push_back(target);
        openers.push_back(std::move(words));
    }
    return openers;
}

void SetOpenActionHook(OpenActionHook hook) { Hook() = std::move(hook); }

int ReapFinishedPrograms() {
    Collect();
    const std::vector<Started>& started = StartedPrograms();
    return static_cast<int>(std::count_if(started.begin(), started.end(),
                                          [](const Started& program) { return !program.exited; }));
}

int CollectEndedPrograms() {
    Collect();
    int ends = 0;
    for (Started& program : StartedPrograms()) {
        if (!program.exited || program.announced) continue;
        program.announced = true;
        ++ends;
    }
    return ends;
}

int RunEndedProgramProcs() {
    Collect();
    // Taken out first: a procedure may start programs.
    std::vector<Started>& started = StartedPrograms();
    std::vector<Started> ended;
    for (auto it = started.begin(); it != started.end();) {
        if (it->exited) {
            ended.push_back(std::move(*it));
            it = started.erase(it);
        } else {
            ++it;
        }
    }
    for (Started& program : ended) program.ended(program.status);
    return static_cast<int>(ended.size());
}

void WaitForStartedPrograms() {
    for (Started& program : StartedPrograms()) {
        if (program.exited) continue;
        int status = 0;
        pid_t done = 0;
        while ((done = ::waitpid(program.pid, &status, 0)) < 0 && errno == EINTR) {
        }
        NoteWait(program, done, status);
    }
    std::erase_if(StartedPrograms(), [](const Started& program) { return program.exited && !program.ended; });
}

}  // namespace kit
