// Files, folders and outside tools of the shapefile plug-in's tests.
#pragma once

#include "tests/support/NeededTools.h"
#include "tests/support/PythonModule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace polyporttest {

// An empty folder of the test's own under the test temp folder.
inline std::filesystem::path FreshFolder(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / ("polyport-" + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

inline std::vector<std::uint8_t> Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
}

inline std::int32_t BigEndian32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::int32_t>((std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
                                     (std::uint32_t{b[at + 2]} << 8) | b[at + 3]);
}
inline std::int32_t LittleEndian32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::int32_t>((std::uint32_t{b[at + 3]} << 24) | (std::uint32_t{b[at + 2]} << 16) |
                                     (std::uint32_t{b[at + 1]} << 8) | b[at]);
}
inline double LittleEndianDouble(const std::vector<std::uint8_t>& b, std::size_t at) {
    double d = 0.0;
    std::memcpy(&d, b.data() + at, 8);
    return d;
}

// What a folder holds, hidden files and inner folders too, read without
// opening anything but regular files: each regular file's permissions and
// bytes (a large one's size, inode and time of change instead), a folder as
// its name followed by "/", a link as "-> " and its target, anything else
// as what it is.
inline std::map<std::string, std::string> FolderState(const std::filesystem::path& folder) {
    constexpr std::uintmax_t kLargeFile = 1 << 20;
    std::map<std::string, std::string> state;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) != 0) continue;
        char mode[16];
        std::snprintf(mode, sizeof mode, "%04o ", static_cast<unsigned>(info.st_mode & 07777));
        if (S_ISLNK(info.st_mode)) {
            state[name] = "-> " + std::filesystem::read_symlink(entry.path()).string();
        } else if (S_ISDIR(info.st_mode)) {
            state[name + "/"] = mode;
            for (const auto& [inner, what] : FolderState(entry.path())) state[name + "/" + inner] = what;
        } else if (!S_ISREG(info.st_mode)) {
            state[name] = std::string(mode) + (S_ISFIFO(info.st_mode) ? "named pipe" : "special file");
        } else if (static_cast<std::uintmax_t>(info.st_size) > kLargeFile) {
            state[name] = std::string(mode) + std::to_string(info.st_size) + " bytes, inode " +
                          std::to_string(info.st_ino) + ", changed " + std::to_string(info.st_ctim.tv_sec) + "." +
                          std::to_string(info.st_ctim.tv_nsec);
        } else {
            const std::vector<std::uint8_t> bytes = Bytes(entry.path());
            state[name] = std::string(mode) + std::string(bytes.begin(), bytes.end());
        }
    }
    return state;
}

// Sets or clears a file's immutable flag (no link followed); false where
// the file system or the user cannot.
inline bool SetImmutable(const std::filesystem::path& file, bool on) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

// Runs a shell command; its standard output and error, and its status.
inline std::string RunCommand(const std::string& command, int* status = nullptr) {
    std::string output;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return output;
    char chunk[4096];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, n);
    const int result = ::pclose(pipe);
    if (status != nullptr) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

inline bool HaveCommand(const std::string& name) {
    int status = 0;
    RunCommand("command -v " + name + " >/dev/null", &status);
    return status == 0;
}

inline std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

}  // namespace polyporttest
