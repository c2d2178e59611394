// Main function of every test binary: the kit always runs headless under test,
// and each test process gets a temporary folder of its own, so that tests run
// side by side (ctest -j) never share a file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
    setenv("KIT_BACKEND", "headless", 1);
    // --velmo-window-manager=NAME: the real-display tests run under that
    // window manager (VELMO_TEST_WINDOW_MANAGER).
    const std::string managerFlag = "--velmo-window-manager=";
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.compare(0, managerFlag.size(), managerFlag) == 0) {
            setenv("VELMO_TEST_WINDOW_MANAGER", argument.substr(managerFlag.size()).c_str(), 1);
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;

    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/velmo-test-XXXXXX";
    const bool ownFolder = mkdtemp(pattern.data()) != nullptr;
    if (ownFolder) {
        // gtest's TempDir() reads TEST_TMPDIR; the program's own temporary
        // files follow TMPDIR.
        setenv("TEST_TMPDIR", (pattern + "/").c_str(), 1);
        setenv("TMPDIR", pattern.c_str(), 1);
    }

    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();

    if (ownFolder) {
        std::error_code ec;
        std::filesystem::remove_all(pattern, ec);
    }
    return status;
}
