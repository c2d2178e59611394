// Files, folders and outside tools of the shapefile plug-in's tests.
#pragma once

#include "tests/support/NeededTools.h"
#include "tests/support/PythonModule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>
#include <filesystem>
#include <fstream>
#include <iterator>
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
