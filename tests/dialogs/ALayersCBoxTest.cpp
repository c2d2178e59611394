// The layer choice of the project window: its items follow the layer
// manager (visible layers that are not groups, in order, then the special
// items), long names are cut, and a choice makes a layer visible and
// current, beeps for a group, or falls back to the current layer.
#include "dialogs/ADialogServices.h"
#include "dialogs/ALayersCBox.h"
#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/ALoomwrightFile.h"
#include "kit/testing/testing.h"
#include "kit/widgets/cbox.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/document/ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kSpecialItems = {"----------", "More layers...", "Layers..."};

class LayersCBoxTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        NewProjectTest::SetUp();
        ADialogServices::InstallOnce();
        manager = document->GetLayerManager();
        combo = dynamic_cast<ALayersCBox*>(document->FindNamedWindow("A*LayersCBox"));
        ASSERT_NE(combo, nullptr);
    }
    // The items as the box shows them.
    std::vector<std::string> Labels() {
        std::vector<std::string> labels;
        kit::Widget* box = combo->GetKitWidget();
        for (int i = 0; i < CBOX_GetMaxElts(box); ++i) {
            CBOX_GoIndex(box, i);
            labels.push_back(CBOX_CurGetLabel(box));
        }
        return labels;
    }
    std::vector<std::string> WithSpecials(std::vector<std::string> names) {
        names.insert(names.end(), kSpecialItems.begin(), kSpecialItems.end());
        return names;
    }
    ALayer* Layer(const std::string& name) {
        ALayer* layer = manager->FindLayerByName(name);
        EXPECT_NE(layer, nullptr) << name;
        return layer;
    }
    // Only the named layers visible.
    void ShowOnly(const std::vector<std::string>& names) {
        for (std::int32_t i = 0; i < manager->CountLayers(); ++i) {
            ALayer* layer = manager->GetLayer(i);
            const bool shown = std::find(names.begin(), names.end(), layer->GetName()) != names.end();
            manager->SetLayerVisible(layer, shown ? 1 : 0);
        }
    }
    void Choose(std::intptr_t value) { combo->ItemChosen(value, 0, combo->ItemText(value, 0), kit::kNfyComboChosen); }
    void Choose(ALayer* layer) { Choose(reinterpret_cast<std::intptr_t>(layer)); }

    ALayerManager* manager = nullptr;
    ALayersCBox* combo = nullptr;
};

TEST_F(LayersCBoxTest, ListsTheVisibleLayersInOrderAndTheSpecialItems) {
    manager->SetCurrentLayer(Layer("Density"));
    ShowOnly({"Domain Outline", "Density", "Maps"});
    EXPECT_EQ(Labels(), WithSpecials({"Domain Outline", "Density", "Maps"}));
    EXPECT_EQ(combo->GetChosenLabel(), "Density");
    // Shown again, a hidden layer comes back at its place.
    manager->SetLayerVisible(Layer("Grid"), 1);
    EXPECT_EQ(Labels(), WithSpecials({"Domain Outline", "Density", "Grid", "Maps"}));
}

TEST_F(LayersCBoxTest, GroupsAreNeverListed) {
    ShowOnly({"Density"});
    ALayer* group = manager->AddLayer("Folder", "Group", nullptr);
    ASSERT_NE(group, nullptr);
    manager->SetLayerVisible(group, 1);
    EXPECT_EQ(Labels(), WithSpecials({"Density"}));
}

TEST_F(LayersCBoxTest, NamesLongerThanTwentyEightCharactersAreCut) {
    ShowOnly({"Density", "Maps"});
    const std::string longer = "A29CharacterLongLayerName_xyz";
    const std::string whole = "ExactlyTwentyEightCharacters";
    ASSERT_EQ(longer.size(), 29u);
    ASSERT_EQ(whole.size(), 28u);
    // Renamed as the layers dialog does it: the names, then the news.
    Layer("Density")->SetName(longer);
    Layer("Maps")->SetName(whole);
    manager->Changed(ALayerManager::kLayersChanged);
    EXPECT_EQ(Labels(), WithSpecials({"A29CharacterLongLayerName...", whole}));
}

TEST_F(LayersCBoxTest, TheChosenItemFollowsTheCurrentLayer) {
    ShowOnly({"Domain Outline", "Density", "Maps"});
    for (const char* name : {"Maps", "Domain Outline"}) {
        manager->SetCurrentLayer(Layer(name));
        EXPECT_EQ(combo->GetChosenLabel(), name);
        EXPECT_EQ(combo->GetRememberedLayer(), Layer(name));
    }
}

TEST_F(LayersCBoxTest, ChoosingALayerMakesItCurrentAndVisible) {
    ShowOnly({"Domain Outline", "Density"});
    manager->SetCurrentLayer(Layer("Density"));
    Choose(Layer("Domain Outline"));
    EXPECT_EQ(manager->GetCurrentLayer(), Layer("Domain Outline"));
    // A hidden layer handed as a value is shown first.
    ALayer* grid = Layer("Grid");
    ASSERT_EQ(grid->IsVisible(), 0);
    Choose(grid);
    EXPECT_EQ(grid->IsVisible(), 1);
    EXPECT_EQ(manager->GetCurrentLayer(), grid);
    EXPECT_EQ(combo->GetChosenLabel(), "Grid");
}

TEST_F(LayersCBoxTest, AGroupOnlyBeepsAndKeepsTheCurrentLayer) {
    ALayer* current = manager->GetCurrentLayer();
    ALayer* group = manager->AddLayer("Folder", "Group", nullptr);
    const int beeps = kit::testing::Beeps();
    Choose(group);
    EXPECT_EQ(kit::testing::Beeps(), beeps + 1);
    EXPECT_EQ(manager->GetCurrentLayer(), current);
    EXPECT_EQ(combo->GetChosenLabel(), current->GetName());
}

// As the person chooses in the box: the kit's choice, which tells the box.
void ChooseInTheBox(ALayersCBox* combo, const std::string& label) {
    kit::Widget* box = combo->GetKitWidget();
    for (int i = 0; i < CBOX_GetMaxElts(box); ++i) {
        CBOX_GoIndex(box, i);
        if (CBOX_CurGetLabel(box) != label) continue;
        CBOX_CurSelect(box);
        return;
    }
    ADD_FAILURE() << "no item " << label;
}

// After Hide Other Layers the box lists one layer; "More layers..." offers
// every layer, and a hidden one chosen there is shown and made current.
// The box then shows the current layer, never "More layers...".
TEST_F(LayersCBoxTest, MoreLayersOffersEveryLayerHiddenOnesTooAndRestoresOnCancel) {
    manager->SetCurrentLayer(Layer("Density"));
    ShowOnly({"Density"});
    ASSERT_EQ(Labels(), WithSpecials({"Density"}));
    // Domain Outline, Density, TriMesh, QuadMesh, Grid: the fifth.
    kit::testing::PlayScriptText("key dListWindowDBox/List*ListBox Down\n"
                                 "key dListWindowDBox/List*ListBox Down\n"
                                 "key dListWindowDBox/List*ListBox Down\n"
                                 "key dListWindowDBox/List*ListBox Down\n"
                                 "click dListWindowDBox/Ok*TButton\n",
                                 "more.script");
    ChooseInTheBox(combo, "More layers...");
    kit::testing::StopScript();
    EXPECT_EQ(manager->GetCurrentLayer(), Layer("Grid"));
    EXPECT_EQ(Layer("Grid")->IsVisible(), 1);
    EXPECT_EQ(CBOX_ChosenGetLabel(combo->GetKitWidget()), "Grid");
    // Cancelled, the previous choice comes back.
    kit::testing::PlayScriptText("click dListWindowDBox/Cancel*TButton\n", "cancel.script");
    ChooseInTheBox(combo, "More layers...");
    kit::testing::StopScript();
    EXPECT_EQ(manager->GetCurrentLayer(), Layer("Grid"));
    EXPECT_EQ(CBOX_ChosenGetLabel(combo->GetKitWidget()), "Grid");
    EXPECT_EQ(combo->GetChosenClientData(), reinterpret_cast<std::intptr_t>(Layer("Grid")));
    // The current layer hidden: the box has no item of it, and a cancelled
    // choice leaves no text rather than "More layers...".
    manager->SetLayerVisible(Layer("Grid"), 0);
    kit::testing::PlayScriptText("click dListWindowDBox/Cancel*TButton\n", "cancel.script");
    ChooseInTheBox(combo, "More layers...");
    kit::testing::StopScript();
    EXPECT_NE(CBOX_ChosenGetLabel(combo->GetKitWidget()), "More layers...");
}

TEST_F(LayersCBoxTest, LayersPostsTheLayersDialogAndTheSeparatorDoesNothing) {
    // What the new project posted for itself.
    while (!application->QueueIsEmpty()) delete application->NextEvent();
    ALayer* current = manager->GetCurrentLayer();
    Choose(ALayersCBox::kSeparatorItem);
    EXPECT_TRUE(application->QueueIsEmpty());
    EXPECT_EQ(combo->GetChosenLabel(), current->GetName());
    Choose(ALayersCBox::kLayersDialogItem);
    ASSERT_FALSE(application->QueueIsEmpty());
    AEvent* posted = application->NextEvent();
    EXPECT_EQ(posted->GetEventNumber(), 520);
    delete posted;
    EXPECT_EQ(combo->GetChosenLabel(), current->GetName());
}

// A project read again brings a new layer manager: the box follows it.
TEST_F(LayersCBoxTest, FollowsTheLayersOfARevertedProject) {
    const std::string path = testing::TempDir() + "combo-revert.lwb";
    auto* file = new ALoomwrightFile(0);
    file->SetName(path);
    auto reverted = std::make_unique<AMeshDocument>();
    reverted->InitDocument(application.get(), file, nullptr);
    reverted->SetUpNewDocument(0);
    manager = reverted->GetLayerManager();
    combo = dynamic_cast<ALayersCBox*>(reverted->FindNamedWindow("A*LayersCBox"));
    ASSERT_NE(combo, nullptr);
    ShowOnly({"Density", "Maps"});
    const std::vector<char> bytes = projecttest::SavedBytes(*reverted);
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_EQ(file->OpenForReading(), 1);
    file->Close();
    ShowOnly({"Maps"});
    EXPECT_EQ(Labels(), WithSpecials({"Maps"}));
    reverted->Revert();
    ASSERT_NE(reverted->GetLayerManager(), manager);
    manager = reverted->GetLayerManager();
    EXPECT_EQ(Labels(), WithSpecials({"Density", "Maps"}));
    manager->SetLayerVisible(Layer("Density"), 0);
    EXPECT_EQ(Labels(), WithSpecials({"Maps"}));
    reverted.reset();
    std::remove(path.c_str());
}

TEST_F(LayersCBoxTest, TheWindowLooksAsStored) {
    ShowOnly({"Domain Outline", "Density", "Maps"});
    projecttest::ExpectWindowLikeStored(*document, Layer("Density"), "dialogs/snapshots/ProjectWindowLayerChoice.png");
    EXPECT_EQ(combo->GetChosenLabel(), "Density");
}

}  // namespace
