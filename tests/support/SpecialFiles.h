// What a person may pick in a file dialog that is no file: a named pipe
// that nobody writes, which would keep a reader waiting in its opening for
// ever, and a device that never ends (/dev/zero).  Each reader refuses them
// at once; the tests time it.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {

// A named pipe at the path, removed with the object.  Should a reader wait
// in its opening regardless (the fault the tests look for), a writer opens
// and closes the pipe after a few seconds, so that the reader sees an empty
// file and the test fails on its clock instead of hanging.
class NamedPipe {
public:
    explicit NamedPipe(std::filesystem::path path) : path_(std::move(path)) {
        std::filesystem::remove(path_);
        made_ = ::mkfifo(path_.c_str(), 0600) == 0;
        if (made_) watchdog_ = std::thread([this] { Release(); });
    }
    ~NamedPipe() {
        stop_ = true;
        if (watchdog_.joinable()) watchdog_.join();
        std::filesystem::remove(path_);
    }
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    bool Made() const { return made_; }
    const std::filesystem::path& Path() const { return path_; }

private:
    void Release() {
        const auto start = std::chrono::steady_clock::now();
        while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) continue;
            // Opens only while a reader waits.
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
        }
    }

    std::filesystem::path path_;
    bool made_ = false;
    std::atomic<bool> stop_{false};
    std::thread watchdog_;
};

// The two kinds of file that are no file, as a reader's test table: a
// named pipe made in the folder and /dev/zero, each under `name` in the
// folder (the device through a symbolic link, so that the name keeps the
// extension a reader looks for).
class SpecialFiles {
public:
    SpecialFiles(const std::filesystem::path& folder, const std::string& name)
        : pipe_(folder.lexically_normal() / ("pipe-" + name)), device_(folder.lexically_normal() / ("zero-" + name)) {
        std::filesystem::remove(device_);
        std::filesystem::create_symlink("/dev/zero", device_);
    }
    ~SpecialFiles() { std::filesystem::remove(device_); }

    struct Case {
        std::filesystem::path path;
        // The reason the system's words give.
        std::string reason;
    };
    std::vector<Case> Cases() const {
        return {{pipe_.Path(), "Is a named pipe, not a regular file"}, {device_, "Is a device, not a regular file"}};
    }
    bool Made() const { return pipe_.Made(); }

private:
    NamedPipe pipe_;
    std::filesystem::path device_;
};

// "At once": well below the watchdog's few seconds, on a loaded machine.
inline constexpr std::chrono::milliseconds kAtOnce{2000};

// Runs `refuse` (which looks at how the reader refused) on each special
// file under `name` in the folder and on the `more` cases, and checks that
// each returned at once.
template <class Refuse>
void EachRefusedAtOnce(const std::filesystem::path& folder, const std::string& name, Refuse refuse,
                       const std::vector<SpecialFiles::Case>& more = {}) {
    const SpecialFiles special(folder, name);
    ASSERT_TRUE(special.Made());
    std::vector<SpecialFiles::Case> cases = special.Cases();
    cases.insert(cases.end(), more.begin(), more.end());
    for (const SpecialFiles::Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto start = std::chrono::steady_clock::now();
        refuse(c);
        EXPECT_LT(std::chrono::steady_clock::now() - start, kAtOnce);
    }
}

}  // namespace testsupport
