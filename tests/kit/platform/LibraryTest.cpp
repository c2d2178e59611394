/*
 * Loads the C library the test already runs with, so that no plug-in has to be built, and checks
 * symbol lookup and the error texts of kit::SharedLibrary.
 */
#include "kit/platform/library.h"

#include "tests/kit/TempFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

namespace {

// The C library this test runs with, by its absolute path.
std::string CLibraryPath() {
    Dl_info info{};
    // dladdr names the loaded object that holds getpid. It answers 0 on failure, and the empty
    // string returned then is caught by the first test's assertion.
    if (dladdr(reinterpret_cast<void*>(&getpid), &info) == 0 || info.dli_fname == nullptr) return {};
    return info.dli_fname;
}

TEST(SharedLibraryTest, LoadsByPathAndFindsSymbols) {
    const std::string path = CLibraryPath();
    ASSERT_FALSE(path.empty());
    ASSERT_EQ(path[0], '/');
    std::string error;
    auto library = kit::SharedLibrary::Open(path, &error);
    ASSERT_NE(library, nullptr) << error;
    EXPECT_EQ(library->Path(), path);
    auto* length = reinterpret_cast<std::size_t (*)(const char*)>(library->Symbol("strlen", &error));
    ASSERT_NE(length, nullptr) << error;
    EXPECT_EQ(length("plug-in"), 7u);

    EXPECT_EQ(library->Symbol("GetVLMFunctions", &error), nullptr);
    EXPECT_NE(error.find("GetVLMFunctions"), std::string::npos) << error;
}

TEST(SharedLibraryTest, FailuresCarryTheSystemText) {
    kittest::TempFolder dir;
    // This file exists but is no library, so the failure comes from loading it, unlike the missing
    // file below.
    kittest::WriteText(dir / "broken.PIE", "not a library");
    std::string error;
    EXPECT_EQ(kit::SharedLibrary::Open(dir / "broken.PIE", &error), nullptr);
    EXPECT_NE(error.find("broken.PIE"), std::string::npos) << error;
    error.clear();
    EXPECT_EQ(kit::SharedLibrary::Open(dir / "missing.PIE", &error), nullptr);
    EXPECT_FALSE(error.empty());
    // A bare name is taken in the current folder, never searched for along
    // the system's library path.
    const std::string bare = CLibraryPath().substr(CLibraryPath().rfind('/') + 1);
    // A file of that name in the current folder would spoil the check. The folder's path in the
    // error text shows where the bare name was looked for.
    ASSERT_FALSE(std::filesystem::exists(bare));
    error.clear();
    EXPECT_EQ(kit::SharedLibrary::Open(bare, &error), nullptr);
    EXPECT_NE(error.find(std::filesystem::current_path().string()), std::string::npos) << error;
}

}  // namespace
