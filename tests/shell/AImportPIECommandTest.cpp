// The sample plug-in's file commands run from the layer menu of a project:
// what the plug-in gets, the contours it creates through the host callback,
// refused imports, undo and redo, and the target layer choice.
#include "shell/AImportPIECommand.h"

#include "document/layers/ALayerManager.h"
#include "document/project/ALoomwrightWindow.h"
#include "document/layers/AScaleManager.h"
#include "framework/AMenuManager.h"
#include "framework/Commands.h"
#include "kit/testing/testing.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/shell/ImportLayerFixture.h"
#include "tests/shell/SamplePlugInFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Menu commands of the sample's file commands, in registry order.
constexpr std::int32_t kSampleImport = 15155;    // version 3
constexpr std::int32_t kSampleImport2 = 15156;   // version 2
constexpr std::int32_t kSampleImportFile = 15157;  // version 3, asks for a file
constexpr std::int32_t kSampleImportTo = 15158;    // version 3, asks for a Group layer

class PIEImportTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        NewProjectTest::SetUp();
        ALayerManager* manager = document->GetLayerManager();
        a = static_cast<importtest::ContourLayer*>(manager->AddLayer("Contours A", "Information", nullptr));
        b = static_cast<importtest::ContourLayer*>(manager->AddLayer("Contours B", "Information", nullptr));
        manager->SetCurrentLayer(a);
        // Room for every contour of the sample.
        ASSERT_NE(static_cast<AScaleManager*>(document->GetScaleManager())
                      ->SetDrawingArea(ARealRect(-10.0, -10.0, 100.0, 100.0)),
                  0);
        State().contours = 2;
        State().result = 1;
    }
    SamplePlugInState& State() { return sample.State(); }
    // Chooses the command on the current layer and runs what it posts.
    void Choose(std::int32_t command) {
        document->GetLayerManager()->GetCurrentLayer()->DoMenuCommand(command);
        Drain();
    }
    void Drain() {
        while (!application->QueueIsEmpty()) application->RunNextEvent();
    }
    std::string UndoLabel() {
        document->GetMainWindow()->Show();
        kit::testing::Drain();
        AMenuManager& menus = application->MenuManager();
        menus.RefreshMenus();
        const auto* item = menus.FindRecord(cmd::kUndo);
        return item != nullptr ? item->label : "(none)";
    }

    importtest::ContourLayerKind kind;
    sampletest::SampleHost sample;
    importtest::ContourLayer* a = nullptr;
    importtest::ContourLayer* b = nullptr;
};

TEST_F(PIEImportTest, FlagsZeroCallThePlugInAtOnceWithNoFileAndNoTarget) {
    Choose(kSampleImport);
    EXPECT_EQ(State().imports, 1);
    EXPECT_STREQ(State().lastFile, "");
    EXPECT_EQ(State().lastTarget, nullptr);
    EXPECT_NE(State().lastOwner, nullptr);
    EXPECT_TRUE(kit::testing::FileDialogs().empty());
    // The contours went into the menu's layer.
    EXPECT_EQ(State().created, 2);
    EXPECT_EQ(a->contours.size(), 2u);
    ASSERT_EQ(a->fitted.size(), 1u);
    EXPECT_EQ(a->fitted[0].x, 0.0);
    EXPECT_EQ(a->fitted[0].width, 15.0);
    EXPECT_EQ(a->fitted[0].height, 5.0);
}

TEST_F(PIEImportTest, ResultZeroOfVersionThreeTakesEverythingBackAndLeavesTheProjectUnchanged) {
    State().layers[0] = "Contours A";
    State().layers[1] = "Contours B";
    State().result = 0;
    const std::int32_t changes = document->GetChangeCount();
    Choose(kSampleImport);
    EXPECT_EQ(State().created, 4);
    EXPECT_TRUE(a->contours.empty());
    EXPECT_TRUE(b->contours.empty());
    EXPECT_TRUE(a->fitted.empty());
    EXPECT_EQ(document->GetChangeCount(), changes);
    EXPECT_EQ(document->GetLastCommand(), nullptr);
    // The finished command had the layers delete what it created.
    EXPECT_EQ(a->deleted + b->deleted, 4);
}

TEST_F(PIEImportTest, VersionTwoResultAlwaysCountsAndAnEmptyImportStillReachesTheExtentCheck) {
    State().result = 0;
    Choose(kSampleImport2);
    EXPECT_EQ(a->contours.size(), 2u);

    State().contours = 0;
    Choose(kSampleImport2);
    ASSERT_EQ(a->fitted.size(), 2u);
    EXPECT_LT(a->fitted[1].width, 0.0);
    EXPECT_LT(a->fitted[1].height, 0.0);
    // Nothing to undo: the earlier import stays the last command.
    EXPECT_EQ(State().imports, 2);
}

TEST_F(PIEImportTest, UndoRemovesFromEveryLayerAndRedoPutsBack) {
    State().layers[0] = "Contours A";
    State().layers[1] = "Contours B";
    const std::int32_t changes = document->GetChangeCount();
    Choose(kSampleImport);
    const std::vector<void*> inA = a->contours;
    const std::vector<void*> inB = b->contours;
    ASSERT_EQ(inA.size(), 2u);
    ASSERT_EQ(inB.size(), 2u);
    EXPECT_GT(document->GetChangeCount(), changes);
    EXPECT_EQ(UndoLabel(), "Undo Import");

    document->DoMenuCommand(cmd::kUndo);
    Drain();
    EXPECT_TRUE(a->contours.empty());
    EXPECT_TRUE(b->contours.empty());

    document->DoMenuCommand(cmd::kUndo);
    Drain();
    EXPECT_EQ(a->contours, inA);
    EXPECT_EQ(b->contours, inB);

    // The next changing command commits the import: the layers keep all.
    Choose(kSampleImport2);
    EXPECT_EQ(a->kept + b->kept, 4);
    EXPECT_EQ(a->deleted + b->deleted, 0);
}

TEST_F(PIEImportTest, ClosingTheProjectWithAnImportToUndoDeletesItsObjectsWhileTheLayersStand) {
    Choose(kSampleImport);
    document->DoMenuCommand(cmd::kUndo);
    Drain();
    int deleted = 0;
    ASSERT_NE(document->GetLastCommand(), nullptr);
    // The undone import's contours are the command's; closing the project
    // has the layer delete them before the layer itself goes.
    const std::size_t made = a->made.size();
    a->onDelete = [&deleted] { ++deleted; };
    document.reset();
    EXPECT_EQ(deleted, static_cast<int>(made));
}

TEST_F(PIEImportTest, UndoneImportIsDeletedWhenAnotherCommandTakesItsPlace) {
    Choose(kSampleImport);
    document->DoMenuCommand(cmd::kUndo);
    Drain();
    Choose(kSampleImport2);
    EXPECT_EQ(a->deleted, 2);
    EXPECT_EQ(a->kept, 0);
    EXPECT_EQ(a->contours.size(), 2u);
}

TEST_F(PIEImportTest, FileFlagAsksForAFileAndACancelEndsQuietly) {
    const std::int32_t changes = document->GetChangeCount();
    kit::testing::CancelFile();
    Choose(kSampleImportFile);
    EXPECT_EQ(State().imports, 0);
    EXPECT_EQ(document->GetChangeCount(), changes);

    const std::string path = ::testing::TempDir() + "contours.txt";
    kit::testing::AnswerFile(path);
    Choose(kSampleImportFile);
    EXPECT_EQ(State().imports, 1);
    EXPECT_EQ(State().lastFile, path);
    ASSERT_EQ(kit::testing::FileDialogs().size(), 2u);
    EXPECT_EQ(kit::testing::FileDialogs()[1].prompt, "Choose file to import:");
    EXPECT_EQ(a->contours.size(), 2u);
}

// Answers to the list of Group layers when the project has none: the list
// is empty, so nothing can be picked, and the plug-in is never called.
TEST_F(PIEImportTest, TargetListWithoutLayersOfTheMaskEndsWithoutCallingThePlugIn) {
    const char* answers[] = {
        "doubleclick dListWindowDBox/List*ListBox at 60 9\nclick dListWindowDBox/Ok*TButton\n",
        "click dListWindowDBox/Cancel*TButton\n",
    };
    const std::string shot = ::testing::TempDir() + "target-list.png";
    for (const char* answer : answers) {
        SCOPED_TRACE(answer);
        std::filesystem::remove(shot);
        // The picture is taken only while the list is open.
        kit::testing::PlayScriptText("snapshot dListWindowDBox " + shot + "\n" + answer, "target.script");
        Choose(kSampleImportTo);
        kit::testing::StopScript();
        EXPECT_TRUE(std::filesystem::exists(shot));
        EXPECT_EQ(State().imports, 0);
    }
}

TEST_F(PIEImportTest, PickedTargetLayerReachesThePlugIn) {
    ALayer* group = document->GetLayerManager()->AddLayer("Group 1", "Group", nullptr);
    kit::testing::PlayScriptText("doubleclick dListWindowDBox/List*ListBox at 60 9\n", "target.script");
    Choose(kSampleImportTo);
    EXPECT_EQ(State().imports, 1);
    EXPECT_EQ(State().lastTarget, group);
}

}  // namespace
