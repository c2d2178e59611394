/*
 * Checks the FMGR_ calls, which query and change real files and folders, and the FNAME_ calls,
 * which mostly take path names apart as text. The FMGR_ tests build a small tree in a temporary
 * folder, make the call and look at the tree again, also after failures, where outputs and targets
 * must be unchanged. Both families accept backslashes as separators. The two meet in the
 * free-space test, which feeds the parts of a split name back into a query.
 */
#include "kit/files/fmgr.h"
#include "kit/files/fname.h"

#include "tests/kit/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

using kittest::ReadText;
using kittest::WriteText;

TEST(FmgrTest, ExistsDeleteAndNodeInformation) {
    kittest::TempFolder dir;
    WriteText(dir / "a.exp", "12345");
    EXPECT_TRUE(FMGR_Exists(dir / "a.exp"));
    EXPECT_TRUE(FMGR_Exists(dir.Path().string() + "\\a.exp"));
    EXPECT_FALSE(FMGR_Exists(dir / "b.exp"));

    FMGR_NodeInfo info;
    ASSERT_TRUE(FMGR_QueryNodeInfo(dir / "a.exp", &info));
    EXPECT_EQ(info.size, 5);
    EXPECT_FALSE(info.isFolder);
    EXPECT_GT(info.modified, 0);
    ASSERT_TRUE(FMGR_QueryNodeInfo(dir.Path().string(), &info));
    EXPECT_TRUE(info.isFolder);
    // A size no query would give by chance here: a failed query must not write to the caller's
    // structure.
    FMGR_NodeInfo untouched;
    untouched.size = 77;
    EXPECT_FALSE(FMGR_QueryNodeInfo(dir / "b.exp", &untouched));
    EXPECT_EQ(untouched.size, 77);

    EXPECT_FALSE(FMGR_DeleteFile(dir.Path().string()));  // never a folder
    EXPECT_TRUE(FMGR_DeleteFile(dir / "a.exp"));
    EXPECT_FALSE(FMGR_Exists(dir / "a.exp"));
    EXPECT_FALSE(FMGR_DeleteFile(dir / "a.exp"));
}

TEST(FmgrTest, RenameReplacesTheTargetWhole) {
    kittest::TempFolder dir;
    WriteText(dir / "Velmo", "new project");
    WriteText(dir / "model.lwb", "old project");
    // The target exists already and is replaced in one call, without being deleted first.
    EXPECT_TRUE(FMGR_Rename(dir / "Velmo", dir / "model.lwb"));
    EXPECT_EQ(ReadText(dir / "model.lwb"), "new project");
    EXPECT_FALSE(FMGR_Exists(dir / "Velmo"));
    std::string reason;
    EXPECT_FALSE(FMGR_Rename(dir / "Velmo", dir / "model.lwb", &reason));
    EXPECT_EQ(reason, "No such file or directory");
    // The failed second rename must not have cost the target its content.
    EXPECT_EQ(ReadText(dir / "model.lwb"), "new project");
}

// A path's symbolic links are followed to the file they name, link after
// link, a relative target taken from its link's folder; a link to a file
// not made yet names that file; links that loop are refused.
TEST(FmgrTest, LinksAreFollowedToTheFileTheyName) {
    kittest::TempFolder dir;
    std::filesystem::create_directories(dir / "projects");
    WriteText(dir / "projects/model.lwb", "project");
    // The target is relative, so it counts from the link's own folder and not from the current
    // folder of the process.
    std::filesystem::create_symlink("projects/model.lwb", dir / "near.lwb");
    // Two steps to follow: far.lwb names near.lwb by its full path, which in turn names the
    // project.
    std::filesystem::create_symlink(dir / "near.lwb", dir / "far.lwb");
    std::filesystem::create_symlink("projects/later.lwb", dir / "ahead.lwb");
    // The two links name each other, so following them never reaches a file.
    std::filesystem::create_symlink("loop2", dir / "loop1");
    std::filesystem::create_symlink("loop1", dir / "loop2");
    const std::string base = dir.Path().string() + "/";
    const struct Case {
        std::string path;
        std::string target;
    } cases[] = {{base + "projects/model.lwb", base + "projects/model.lwb"},
                 {base + "near.lwb", base + "projects/model.lwb"},
                 {base + "far.lwb", base + "projects/model.lwb"},
                 {base + "ahead.lwb", base + "projects/later.lwb"},
                 {base + "none.lwb", base + "none.lwb"}};
    // Success does not mean that the target exists: later.lwb and none.lwb are both missing, yet
    // their names are answered.
    for (const Case& c : cases) {
        std::string target;
        EXPECT_TRUE(FMGR_FollowLinks(c.path, &target)) << c.path;
        EXPECT_EQ(target, c.target);
    }
    std::string target = "unchanged";
    std::string reason;
    EXPECT_FALSE(FMGR_FollowLinks(base + "loop1", &target, &reason));
    EXPECT_EQ(reason, "Too many levels of symbolic links");
}

TEST(FmgrTest, FreeSpaceIsCappedAndUnknownCountsAsPlenty) {
    kittest::TempFolder dir;
    const std::int32_t free = FMGR_QueryFreeSpace(dir.Path().string() + "/");
    EXPECT_GT(free, 0);
    EXPECT_LE(free, 2147483647);
    // A folder that cannot be queried answers the largest 32-bit value, so a check for enough
    // space does not refuse because of it.
    EXPECT_EQ(FMGR_QueryFreeSpace(dir / "no/such/folder"), 2147483647);
    // The folder of a file name, as the free-space check builds it.
    const FNAME_Comps comps = FNAME_QueryComps(dir.Path().string() + "\\model.lwb");
    // The drive part is the folder without its closing slash; adding a separator gives the same
    // folder as in the first query.
    EXPECT_EQ(FMGR_QueryFreeSpace(comps.drive + "\\"), free);
}

TEST(FnameTest, SplitAndComponents) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* drive;
    };
    // The folder keeps its slashes as they are while the drive drops them: "a//b" gives "a//" and
    // "a". The root stays "/" since nothing would be left of it, and a name with no folder gets
    // ".".
    const Case cases[] = {
        {"/home/u/model.lwb", "/home/u/", "model.lwb", "/home/u"},
        {"C:\\proj\\out\\mesh.dat", "C:/proj/out/", "mesh.dat", "C:/proj/out"},
        {"model.lwb", "", "model.lwb", "."},
        {"/model.lwb", "/", "model.lwb", "/"},
        {"out/", "out/", "", "out"},
        {"a//b", "a//", "b", "a"},
        {"", "", "", "."},
    };
    for (const Case& c : cases) {
        // Both functions must agree on folder and name; only the second also gives the drive.
        const FNAME_Split split = FNAME_SplitFile(c.path);
        EXPECT_EQ(split.folder, c.folder) << c.path;
        EXPECT_EQ(split.name, c.name) << c.path;
        const FNAME_Comps comps = FNAME_QueryComps(c.path);
        EXPECT_EQ(comps.drive, c.drive) << c.path;
        EXPECT_EQ(comps.folder, c.folder) << c.path;
        EXPECT_EQ(comps.name, c.name) << c.path;
    }
}

TEST(FnameTest, MakeValidReplacesSeparatorsAndNul) {
    EXPECT_EQ(FNAME_GetCurSyntax(), FNAME_SyntaxPosix);
    EXPECT_EQ(FNAME_MakeValidIn("my_project.lwb", FNAME_GetCurSyntax()), "my_project.lwb");
    // The length 7 is needed to carry the zero byte and the "d" behind it into the string.
    EXPECT_EQ(FNAME_MakeValidIn(std::string("a/b\\c\0d", 7), FNAME_GetCurSyntax()), "a_b_c_d");
}

TEST(FnameTest, AbsoluteNames) {
    kittest::TempFolder dir;
    // The expected names start from the canonical folder, as links above the temporary folder are
    // resolved too.
    const std::filesystem::path real = std::filesystem::canonical(dir.Path());
    WriteText(dir / "target.lwb", "x");
    std::filesystem::create_symlink(real / "target.lwb", dir.Path() / "link.lwb");
    // An existing file: the name the system reports (link resolved).
    EXPECT_EQ(FNAME_CvtToAbsolute(dir.Path().string() + "\\.\\link.lwb"),
              (real / "target.lwb").string());
    // A missing one: absolute against the current folder, steps cleaned.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The missing folder and the ".." after it cancel out, though no-such-dir does not exist to be
    // looked up.
    EXPECT_EQ(FNAME_CvtToAbsolute("no-such-dir/../missing.lwb"),
              (std::filesystem::path(cwd) / "missing.lwb").string());
}

}  // namespace
