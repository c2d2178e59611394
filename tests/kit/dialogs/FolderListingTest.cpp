/*
 * Checks how a file dialog lists a folder, filters names by a glob, refuses or accepts a typed
 * name and turns it into a path. The glob and extension checks are tables of plain strings, so
 * they need no files. The listing tests build a real tree on disk in SetUp and read it back
 * through ListFolder. Typed names are tested in two steps, first whether the characters are
 * acceptable, then which normalised path the name gives inside the current folder.
 */
#include "kit/dialogs/FolderListing.h"

#include "DialogTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using kit::dialogs::FolderEntry;
using kit::dialogs::ListFolder;
using kit::dialogs::MatchesGlob;
namespace fs = std::filesystem;

struct GlobCase {
    const char* name;
    const char* file;
    const char* glob;
    bool matches;
};

class Globs : public testing::TestWithParam<GlobCase> {};

TEST_P(Globs, MatchAsAFilterChooserWould) {
    const GlobCase& c = GetParam();
    EXPECT_EQ(MatchesGlob(c.file, c.glob), c.matches) << c.file << " ~ " << c.glob;
}

// StarBacktracks needs the star to stretch: in "a.b.lwb.lwb" the first ".lwb" leaves another
// ".lwb" over, so the match must go on to the last one. The lambda names each test after its case,
// and gtest requires those names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, Globs,
    testing::Values(GlobCase{"Extension", "a.lwb", "*.lwb", true}, GlobCase{"OtherExtension", "a.exp", "*.lwb", false},
                    GlobCase{"CaseIgnored", "MESH.DXF", "*.dxf", true},
                    GlobCase{"StarDotStarTakesNamesWithoutDot", "Makefile", "*.*", true},
                    GlobCase{"EmptyGlobTakesAll", "x", "", true},
                    GlobCase{"SecondOfAList", "b.met", "*.exp; *.met", true},
                    GlobCase{"NoneOfAList", "b.txt", "*.exp;*.met", false},
                    GlobCase{"QuestionMarkIsOne", "a1.var", "a?.var", true},
                    GlobCase{"QuestionMarkNotTwo", "a12.var", "a?.var", false},
                    GlobCase{"StarBacktracks", "a.b.lwb.lwb", "*.lwb", true},
                    GlobCase{"SuffixMustEnd", "a.lwb~", "*.lwb", false}),
    [](const testing::TestParamInfo<GlobCase>& info) { return std::string(info.param.name); });

class FolderListingTest : public testing::Test {
protected:
    void SetUp() override {
        kittest::MakeDialogTree(dir.Path());
        fs::create_directory_symlink(dir.Path() / "beta", dir.Path() / "link to beta");
        // This link's name fits *.lwb but its target does not exist, so it must be missing from
        // the listing. The link to beta counts as a folder, because the listing follows links.
        fs::create_symlink(dir.Path() / "gone.lwb", dir.Path() / "dangling.lwb");
    }
    kittest::TempFolder dir;
};

TEST_F(FolderListingTest, FoldersFirstThenMatchingFilesByNameHiddenLeftOut) {
    const auto entries = ListFolder(dir.Path().string(), "*.lwb", false);
    ASSERT_TRUE(entries);
    // "a.LWB" appears although the glob is in small letters. Folders are not filtered by the glob,
    // and each group is sorted by itself, so "Alpha" precedes "-dash.lwb".
    const std::vector<FolderEntry> expected{{"Alpha", true},         {"beta", true},        {"link to beta", true},
                                            {"-dash.lwb", false},    {"a.LWB", false},      {"b project.lwb", false},
                                            {"Žluť.lwb", false}};
    EXPECT_EQ(*entries, expected);
    // With the last argument true the files drop out, which leaves the two folders and the link to
    // one.
    const auto folders = ListFolder(dir.Path().string(), "*.lwb", true);
    ASSERT_TRUE(folders);
    EXPECT_EQ(folders->size(), 3u);
}

TEST_F(FolderListingTest, AFolderThatCannotBeReadListsNothing) {
    EXPECT_FALSE(ListFolder(dir / "no such folder", "*.*", false));
    EXPECT_FALSE(ListFolder(dir / "c.exp", "*.*", false));
    if (geteuid() != 0) {  // the superuser reads every folder
        chmod((dir / "beta").c_str(), 0);
        EXPECT_FALSE(ListFolder(dir / "beta", "*.*", false));
        // The mode is put back so that the folder can be read again once the check is done.
        chmod((dir / "beta").c_str(), 0755);
    }
}

TEST(TypedNames, ControlCharactersAndBackslashesAreRefusedOthersKept) {
    // An empty answer means the name is accepted. Shell characters and a leading dash are ordinary
    // parts of a file name here.
    for (const char* good : {"-rf", "b project.lwb", "Žluť.lwb", "~/x", "a;b|c$(d)`e`.lwb"})
        EXPECT_EQ(kit::dialogs::CheckTypedName(good), "") << good;
    for (const char* bad : {"a\nb", "tab\there", "back\\slash", "del\x7f"})
        EXPECT_NE(kit::dialogs::CheckTypedName(bad), "") << bad;
}

TEST(TypedNames, ResolveInTheFolderWithHomeAndLatin1) {
    const char* home = std::getenv("HOME");
    using kit::dialogs::ResolveTypedPath;
    EXPECT_EQ(ResolveTypedPath("/data/p", "a.lwb"), "/data/p/a.lwb");
    EXPECT_EQ(ResolveTypedPath("/data/p", "../q/./b.lwb"), "/data/q/b.lwb");
    EXPECT_EQ(ResolveTypedPath("/data/p", "/abs/c/"), "/abs/c");
    EXPECT_EQ(ResolveTypedPath("/data/p", "-x"), "/data/p/-x");
    // Without a HOME value there is nothing to compare the tilde with, so the check is left out.
    if (home && *home) {
        EXPECT_EQ(ResolveTypedPath("/data/p", "~/v.var"), (fs::path(home) / "v.var").lexically_normal().string());
    }
    // "é" typed as one Latin-1 byte is the UTF-8 name on disk.
    EXPECT_EQ(ResolveTypedPath("/d", "caf\xe9.lwb"), "/d/caf\xc3\xa9.lwb");
    // A name that is already valid UTF-8 must not be converted a second time.
    EXPECT_EQ(ResolveTypedPath("/d", "caf\xc3\xa9.lwb"), "/d/caf\xc3\xa9.lwb");
    // The search climbs from the missing path until a folder exists; "no" is not in /proc/self, so
    // it stops there.
    EXPECT_EQ(kit::dialogs::NearestExistingFolder("/proc/self/no/such/folder"), "/proc/self");
}

}  // namespace

namespace {

TEST(GlobExtensions, AFiltersPatternNamesTheExtensionASavedNameTakes) {
    struct Case {
        const char* glob;
        const char* extension;
    };
    // A list gives the extension of its first pattern. A pattern with a wildcard in the extension,
    // nothing after the dot or a folder in front gives none.
    const Case cases[] = {
        {"*.lwb", ".lwb"}, {"*.dxf;*.DXF", ".dxf"}, {"*.*", ""},  {"*", ""},
        {"", ""},          {"*.tx?", ""},           {"*.", ""},   {"dir/*.lwb", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(kit::dialogs::GlobExtension(c.glob), c.extension) << c.glob;
}

}  // namespace
