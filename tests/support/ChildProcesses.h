// Runs the tests' child programs (tests/children) side by side and gathers
// how each ended and what it wrote on standard output.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

struct ChildEnd {
    // The exit status, or -1 when the child did not end by itself (a
    // signal: `signal` says which).
    int status = -1;
    int signal = 0;
    std::string output;
};

// Runs `program` once for each argument list, at most `together` at a time,
// and answers how each ended, in the order of the lists.
inline std::vector<ChildEnd> RunChildren(const std::string& program, const std::vector<std::vector<std::string>>& runs,
                                         std::size_t together) {
    std::vector<ChildEnd> ends(runs.size());
    std::size_t next = 0;
    while (next < runs.size()) {
        struct Running {
            pid_t pid = -1;
            int out = -1;
            std::size_t run = 0;
        };
        std::vector<Running> running;
        for (; next < runs.size() && running.size() < together; ++next) {
            int pipeEnds[2];
            if (pipe(pipeEnds) != 0) break;
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
            posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
            std::vector<std::string> words{program};
            words.insert(words.end(), runs[next].begin(), runs[next].end());
            std::vector<char*> argv;
            for (std::string& word : words) argv.push_back(word.data());
            argv.push_back(nullptr);
            pid_t pid = -1;
            const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
            posix_spawn_file_actions_destroy(&actions);
            close(pipeEnds[1]);
            if (spawned != 0) {
                close(pipeEnds[0]);
                continue;
            }
            running.push_back({pid, pipeEnds[0], next});
        }
        for (const Running& child : running) {
            ChildEnd& end = ends[child.run];
            char buffer[4096];
            for (ssize_t got; (got = read(child.out, buffer, sizeof buffer)) > 0;) end.output.append(buffer, got);
            close(child.out);
            int status = 0;
            if (waitpid(child.pid, &status, 0) != child.pid) continue;
            if (WIFEXITED(status)) end.status = WEXITSTATUS(status);
            if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
        }
    }
    return ends;
}

}  // namespace testsupport
