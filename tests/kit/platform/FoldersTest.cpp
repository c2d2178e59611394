/*
 * Checks folder walking, the program's own path and temporary files against the real file system.
 * The walk test builds one tree with many awkward entries and compares the whole list, so order
 * counts as much as content. The temporary-file tests steer kit::MakeTempFile through TMPDIR,
 * which their fixture points at a folder of its own.
 */
#include "kit/platform/folders.h"

#include "tests/kit/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

TEST(WalkFolderTest, EachSuffixInTurnDepthFirstSortedWithoutFollowingFolderLinks) {
    kittest::TempFolder dir;
    const fs::path root = dir.Path();
    for (const char* folder : {"sub", "sub/deeper", ".hidden", "dir.PIE", "A"}) {
        fs::create_directory(root / folder);
    }
    // Suffixes match without regard to case, so c.pie counts; "PIE" has no dot and does not.
    // Nothing under .hidden is listed, and dir.PIE is a folder, so it is walked but not itself
    // listed.
    for (const char* file : {"b.PIE", "a.dll", "c.pie", "B.PIE", "z.txt", "PIE", "sub/x.PIE",
                             "sub/deeper/w.PIE", ".hidden/h.PIE", "dir.PIE/in.DLL", "A/y.PIE"}) {
        kittest::WriteText((root / file).string(), "x");
    }
    fs::create_directory_symlink(root, root / "loop");            // would never end
    fs::create_directory_symlink(root / "sub", root / "alias");  // would list sub twice
    fs::create_symlink(root / "b.PIE", root / "link.PIE");
    fs::create_symlink(root / "gone", root / "dangling.PIE");

    const std::string base = root.string();
    // The first suffix is finished for the whole tree before the second starts. Within one suffix
    // a folder's own files precede those of its subfolders, and capitals sort before small
    // letters.
    const std::vector<std::string> expected = {
        base + "/B.PIE", base + "/b.PIE", base + "/c.pie", base + "/link.PIE",
        base + "/A/y.PIE", base + "/sub/x.PIE", base + "/sub/deeper/w.PIE",
        base + "/a.dll", base + "/dir.PIE/in.DLL",
    };
    EXPECT_EQ(kit::WalkFolder(base, {".PIE", ".DLL"}), expected);
    // Windows separators in the folder name are read as "/".
    EXPECT_EQ(kit::WalkFolder(base + "\\sub\\", {".pie"}),
              (std::vector<std::string>{base + "/sub/x.PIE", base + "/sub/deeper/w.PIE"}));
    EXPECT_TRUE(kit::WalkFolder(base + "/missing", {".PIE"}).empty());
    EXPECT_TRUE(kit::WalkFolder("", {".PIE"}).empty());
}

TEST(ProgramFileTest, NamesThisProgramAndItsFolder) {
    const std::string file = kit::ProgramFile();
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file[0], '/');
    EXPECT_EQ(fs::path(file).filename(), "test_kit");
    EXPECT_EQ(kit::ProgramFolder() + "/test_kit", file);
}

class TempFileTest : public testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("TMPDIR");
        // The value is copied because setenv may invalidate what getenv returned. An empty
        // optional means the variable was unset, and TearDown then removes it again.
        if (old != nullptr) oldTmp_ = old;
        setenv("TMPDIR", dir_.Path().c_str(), 1);
    }
    void TearDown() override {
        if (oldTmp_) {
            setenv("TMPDIR", oldTmp_->c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }

    kittest::TempFolder dir_;
    std::optional<std::string> oldTmp_;
};

TEST_F(TempFileTest, MakesUniquePrivateFilesInTheTemporaryFolder) {
    const std::string first = kit::MakeTempFile("Velmo");
    const std::string second = kit::MakeTempFile("Velmo");
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(fs::path(first).parent_path(), dir_.Path());
    EXPECT_EQ(fs::path(first).filename().string().rfind("Velmo", 0), 0u);
    struct stat st {};
    ASSERT_EQ(stat(first.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 0);
    // A prefix cannot lead out of the folder.
    EXPECT_EQ(fs::path(kit::MakeTempFile("../x")).parent_path(), dir_.Path());
}

TEST_F(TempFileTest, FallsBackToTmpAndFailsWithoutAFolder) {
    setenv("TMPDIR", (dir_ / "missing").c_str(), 1);
    // A TMPDIR that is set but unusable gives an empty name; /tmp is used only when the variable
    // is unset.
    EXPECT_EQ(kit::MakeTempFile("Velmo"), "");
    unsetenv("TMPDIR");
    const std::string name = kit::MakeTempFile("kittest");
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(fs::path(name).parent_path(), "/tmp");
    // This file lies outside the fixture's folder, so the test removes it itself.
    fs::remove(name);
}

}  // namespace
