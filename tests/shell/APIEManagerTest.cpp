// Finding, loading and checking plug-ins, the registry and its queries.
#include "shell/APIEManager.h"

#include "expression/XPlugInHost.h"
#include "kit/platform/folders.h"
#include "kit/testing/testing.h"
#include "tests/framework/ScopedEnv.h"
#include "tests/shell/PlugInFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using shelltest::PlugInFolder;

// The list is a function-local static because the progress callback is a plain function that has
// no access to the fixture. It outlives each test, so SetUp has to clear it.
std::vector<std::pair<std::string, std::string>>& Progress() {
    static std::vector<std::pair<std::string, std::string>> calls;
    return calls;
}

void RecordProgress(const std::string& fileName, const std::string& descriptorName) {
    Progress().emplace_back(fileName, descriptorName);
}

class APIEManagerTest : public testing::Test {
protected:
    void SetUp() override {
        // The tests compare complete lists of alerts and of progress calls, so anything left by an
        // earlier test would make them fail.
        kit::testing::Reset();
        Progress().clear();
    }
    void TearDown() override { kit::testing::Reset(); }

    // Loads the folder with the progress callback and removes collisions,
    // as the program's start-up does.
    void Load(const PlugInFolder& folder) {
        // The variable is needed only while the manager looks for files. The folder itself belongs
        // to the test and outlives this call.
        fwtest::ScopedEnv env("VELMO_PIE_FOLDER", folder.Path());
        manager.LoadPIEsWithProgress(&RecordProgress);
    }

    // Takes the texts alone, so that a test can compare the whole list in one expectation and look
    // at titles only where they matter.
    std::vector<std::string> AlertTexts() const {
        std::vector<std::string> texts;
        for (const auto& alert : kit::testing::Alerts()) texts.push_back(alert.text);
        return texts;
    }

    APIEManager manager;
};

// beta is added first and lies at the top level, while x.PIE is in a sub-folder, so neither the
// order of adding nor the depth can give the expected order. The upper-case extension has to count
// as well. beta offers two descriptors, and the callback runs once for each, which gives y.so two
// entries.
TEST_F(APIEManagerTest, EveryPieOfTheTreeLoadsBeforeAnySharedObject) {
    PlugInFolder folder;
    folder.Add("beta", "y.so");
    folder.Add("alpha", "sub/x.PIE");
    Load(folder);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"x.PIE", "Alpha"}, {"y.so", "Beta"}, {"y.so", "Gamma"}};
    EXPECT_EQ(Progress(), expected);
    std::vector<const APIEDescriptor*> fileCommands;
    // Alpha is missing from this list because it is of another category. The other two keep the
    // order in which they were loaded.
    manager.ListPIEsOfCategory(kAPIEFileCommand, fileCommands);
    ASSERT_EQ(fileCommands.size(), 2u);
    EXPECT_STREQ(fileCommands[0]->name, "Beta");
    EXPECT_STREQ(fileCommands[1]->name, "Gamma");
    EXPECT_TRUE(kit::testing::Alerts().empty());
}

// Both files are copies of one library. b.pie is added first and still loses, which shows that the
// file name decides and not the order of adding.
TEST_F(APIEManagerTest, TheFirstFileNameKeepsAContestedNameAndTheOtherIsRemovedWhole) {
    PlugInFolder folder;
    folder.Add("nn2d", "b.pie");
    folder.Add("nn2d", "a.pie");
    Load(folder);
    // The text is compared letter for letter, so any change to the wording or the line breaks of
    // the message has to be made here too.
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{"Some problem encounted during PIE loading:\n"
                                                     "Module b.pie collides with another module.b.pie was removed.\n"});
    EXPECT_EQ(kit::testing::Alerts()[0].title, "Error");
    APIEModule* a = manager.FindPIEModule("a.pie");
    APIEModule* b = manager.FindPIEModule("b.pie");
    // A removed module can still be found by its file name; only IsKept tells the two apart.
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(a->IsKept());
    EXPECT_FALSE(b->IsKept());
    // Compares addresses: both files offer a descriptor of this name, so equal names would not
    // show whose descriptor won.
    EXPECT_EQ(manager.FindPIEByName(kAPIEInterpolation, "NN2D"), a->Descriptors().at("NN2D"));
    EXPECT_EQ(a->InfoText(), "Vendor: Velmo tests\nProduct: NN2D interpolation\nVersion: 1.0\nOffers test descriptors.\n");
    EXPECT_EQ(b->InfoText(), "Velmo encountered problems loading the following PIE, and removed it:\n" + a->InfoText());
}

TEST_F(APIEManagerTest, NamesAreFoundIgnoringLetterCaseWithinTheirCategory) {
    PlugInFolder folder;
    folder.Add("mixed", "mixed.pie");
    Load(folder);
    struct Case {
        std::int32_t category;
        const char* asked;
        const char* found;  // null: none
        std::int32_t foundCategory;
    };
    // The library offers "nn2d" as interpolation and "NN2D" as function. Asking for "nn2d" among
    // functions must therefore give "NN2D", a category without the name gives nothing although two
    // others have it, and the shortened "NN2" matches nothing.
    for (const Case c : {Case{kAPIEInterpolation, "nn2d", "nn2d", kAPIEInterpolation},
                         Case{kAPIEInterpolation, "Nn2D", "nn2d", kAPIEInterpolation},
                         Case{kAPIEFunction, "nn2d", "NN2D", kAPIEFunction},
                         Case{kAPIEDocumentType, "NN2D", nullptr, 0},
                         Case{kAPIEInterpolation, "NN2", nullptr, 0}}) {
        const APIEDescriptor* found = manager.FindPIEByName(c.category, c.asked);
        if (c.found == nullptr) {
            EXPECT_EQ(found, nullptr) << c.category << " " << c.asked;
            continue;
        }
        ASSERT_NE(found, nullptr) << c.category << " " << c.asked;
        EXPECT_STREQ(found->name, c.found);
        EXPECT_EQ(found->category, c.foundCategory);
    }
}

TEST_F(APIEManagerTest, EachBrokenFileGetsALineAndLoadingGoesOn) {
    PlugInFolder folder;
    // This file has the right extension but is no library, so it gets as far as loading and fails
    // there.
    folder.AddText("sub/x.pie", "not a library\n");
    folder.Add("noversion", "noversion.pie");
    folder.Add("version2", "version2.pie");
    folder.Add("helper", "helper.pie");
    folder.Add("alpha", "zeta.pie");
    Load(folder);
    ASSERT_EQ(kit::testing::Alerts().size(), 1u);
    const std::string& text = kit::testing::Alerts()[0].text;
    const std::string heading = "Some problem encounted during PIE loading:\n";
    ASSERT_TRUE(text.starts_with(heading)) << text;
    std::vector<std::string> lines;
    // Cuts the text at its newlines. It relies on every line ending with one: after the last, end
    // + 1 equals text.size() and the loop stops.
    for (std::size_t start = heading.size(), end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
    }
    // Files in walk order: top-level names first, then the sub-folder.
    ASSERT_EQ(lines.size(), 3u) << text;
    EXPECT_TRUE(lines[0].starts_with("Module noversion.pie ")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("Module version2.pie ")) << lines[1];
    EXPECT_NE(lines[1].find("version 2"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("version 1"), std::string::npos) << lines[1];
    EXPECT_TRUE(lines[2].starts_with("Module sub/x.pie ")) << lines[2];
    // Only the sound library is recorded, and the helper is not mentioned.
    ASSERT_EQ(manager.Modules().size(), 1u);
    EXPECT_NE(manager.FindPIEModule("zeta.pie"), nullptr);
    EXPECT_NE(manager.FindPIEByName(kAPIEFunction, "Alpha"), nullptr);
    EXPECT_EQ(manager.FindPIEByName(kAPIEFunction, "Future"), nullptr);
    // The callback runs only for descriptors of a library that was accepted, so the broken files
    // leave no entry.
    const std::vector<std::pair<std::string, std::string>> called = {{"zeta.pie", "Alpha"}};
    EXPECT_EQ(Progress(), called);
}

TEST_F(APIEManagerTest, ATableWithACountThatCannotBeRightIsNamedAndSkipped) {
    PlugInFolder folder;
    // The leading letters fix the walk order. The sound d-alpha.pie comes after three bad tables
    // and so shows that none of them stops the loading.
    folder.Add("negative", "a-negative.pie");
    folder.Add("huge", "b-huge.pie");
    folder.Add("notable", "c-notable.pie");
    folder.Add("alpha", "d-alpha.pie");
    folder.Add("helper", "e-helper.pie");
    Load(folder);
    ASSERT_EQ(AlertTexts().size(), 1u);
    const std::string text = AlertTexts()[0];
    // Each line is searched for by itself, so this test does not fix the order of the lines.
    for (const char* line : {"Module a-negative.pie offers a descriptor table that cannot be read (-3 descriptors).\n",
                             "Module b-huge.pie offers a descriptor table that cannot be read (2000000000 descriptors).\n",
                             "Module c-notable.pie offers a descriptor table that cannot be read (1 descriptors, no "
                             "table).\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << text;
    }
    // The sound module loads beside them; the others leave nothing.
    ASSERT_EQ(manager.Modules().size(), 1u);
    EXPECT_NE(manager.FindPIEByName(kAPIEFunction, "Alpha"), nullptr);
    EXPECT_EQ(manager.FindPIEByName(kAPIEFunction, "Negative"), nullptr);
    EXPECT_EQ(manager.FindPIEByName(kAPIEFunction, "Huge"), nullptr);
}

TEST_F(APIEManagerTest, AFolderLinkLoopEnds) {
    PlugInFolder folder;
    folder.Add("alpha", "alpha.pie");
    // Seen from sub, ".." is the plug-in folder itself, so a walk that followed the link freely
    // would meet alpha.pie again as sub/loop/alpha.pie and so on without end. Exactly one progress
    // call shows that it was loaded once.
    folder.AddFolderLink("sub/loop", "..");
    Load(folder);
    EXPECT_EQ(Progress().size(), 1u);
    EXPECT_NE(manager.FindPIEByName(kAPIEFunction, "Alpha"), nullptr);
}

TEST_F(APIEManagerTest, ANameTwiceInOneLibraryRemovesItSilentlyAndAnEmptyTableIsKept) {
    PlugInFolder folder;
    folder.Add("twice", "twice.pie");
    folder.Add("empty", "empty.pie");
    Load(folder);
    // Unlike a collision between two files, a name repeated within one library raises no alert.
    // The module stays on record as not kept.
    EXPECT_TRUE(kit::testing::Alerts().empty());
    ASSERT_NE(manager.FindPIEModule("twice.pie"), nullptr);
    EXPECT_FALSE(manager.FindPIEModule("twice.pie")->IsKept());
    EXPECT_EQ(manager.FindPIEByName(kAPIEInterpolation, "Twice"), nullptr);
    ASSERT_NE(manager.FindPIEModule("empty.pie"), nullptr);
    EXPECT_TRUE(manager.FindPIEModule("empty.pie")->IsKept());
    // empty.pie is kept but has nothing to enter, and twice.pie was taken out whole, so no name
    // remains.
    EXPECT_TRUE(manager.Registry().empty());
    EXPECT_EQ(manager.FindPIEModule("empty.pie")->InfoText(), "");
}

TEST(APIEManagerFolderTest, TheFolderIsTheVariableElseVelmopieBesideTheProgram) {
    {
        fwtest::ScopedEnv env("VELMO_PIE_FOLDER", std::nullopt);
        EXPECT_EQ(APIEManager::PlugInFolder(), kit::ProgramFolder() + "/VELMOPIE");
    }
    // 405 characters in all, to show that a long path comes back uncut.
    const std::string longFolder = "/tmp/" + std::string(400, 'p');
    fwtest::ScopedEnv env("VELMO_PIE_FOLDER", longFolder);
    EXPECT_EQ(APIEManager::PlugInFolder(), longFolder);
}

TEST(APIEManagerProgramTest, StartUpLoadingInstallsTheHostOfTheProgramsManager) {
    kit::testing::Reset();
    PlugInFolder folder;
    folder.Add("nn2d", "nn2d.pie");
    fwtest::ScopedEnv env("VELMO_PIE_FOLDER", folder.Path());
    // A null callback is allowed: loading then goes on without reporting progress.
    LoadPIEsWithProgress(nullptr);
    XPlugInHost* host = XPlugInHost::Installed();
    ASSERT_NE(host, nullptr);
    // The same address from both sides shows that the installed host asks the very manager that
    // start-up filled.
    EXPECT_EQ(host->FindPIEByName(kAPIEInterpolation, "nn2d"), FindPIEByName(kAPIEInterpolation, "NN2D"));
    EXPECT_NE(FindPIEModule("nn2d.pie"), nullptr);
    std::vector<const APIEDescriptor*> methods;
    host->ListPIEsOfCategory(kAPIEInterpolation, methods);
    EXPECT_EQ(methods.size(), 1u);
}

}  // namespace
