// "Generate mesh" for every domain on a real display: a project window on an
// SDL display under a private Xvfb server, the all-domains dialog and the
// progress dialog of each domain captured from the screen, and a Ctrl-C in
// the second domain's progress dialog, which gives the layer back as the
// command found it and says so.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/project/ALoomwrightWindow.h"
#include "framework/ACommandHandler.h"
#include "framework/ADialogBox.h"
#include "framework/AEventHandler.h"
#include "framework/AProgressDialog.h"
#include "framework/ProgramEntry.h"
#include "framework/base/AErrorState.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/AGraphicContourFamily.h"
#include "kit/backend/SdlBackend.h"
#include "kit/core/time.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/testing/testing.h"
#include "meshgen/AAMGCommand.h"
#include "meshgen/AQuendAMG.h"
#include "meshlayers/AMeshLayer.h"
#include "tests/document/ProjectUnderXvfb.h"
#include "tests/meshgen/MeshgenTestSupport.h"

namespace {

using kit::testsupport::Crop;

// The program's generator, watching its own progress dialog as a stage
// runs: its title, whether it shows, and the screen.  In the second domain
// the user presses Ctrl-C, and half a second passes.
class WatchedGenerator : public AQuendAMG {
public:
    explicit WatchedGenerator(std::function<kit::CairoSurface()> screen) : screen_(std::move(screen)) {}
    std::int32_t BridgeHoles(AMGState& s) override {
        std::string title;
        s.progress->GetAreaText("Title", title);
        titles.push_back(title);
        shown.push_back(WGT_IsShown(s.progress->GetKitWindow()));
        shots.push_back(screen_());
        boxes.push_back(WGT_GetBox(s.progress->GetKitWindow()));
        if (titles.size() == 2) {
            kit::testing::Key(s.progress->GetKitWindow(), kit::kKeyChar, 3, kit::kModControl);
            kit::clock::Advance(600);
        }
        return AQuendAMG::BridgeHoles(s);
    }
    std::int32_t LoadWells(AMGState& s) override {
        ++wellLoads;
        return AQuendAMG::LoadWells(s);
    }
    std::vector<std::string> titles;
    std::vector<bool> shown;
    std::vector<kit::CairoSurface> shots;
    std::vector<kit::Rect> boxes;
    int wellLoads = 0;

private:
    std::function<kit::CairoSurface()> screen_;
};

// Looks at the all-domains dialog on the screen, then presses its OK.
class DialogUser : public kit::InputSupplier {
public:
    explicit DialogUser(std::function<kit::CairoSurface()> screen) : screen_(std::move(screen)) {}
    bool Supply(kit::Need need) override {
        if (need != kit::Need::Input || done) return false;
        auto* dialog = dynamic_cast<ADialogBox*>(WrapperOf(WIN_FindOpen("dMeshAllDBox")));
        if (dialog == nullptr) return false;
        done = true;
        for (const char* box : {"SkipOnZeroDens", "IgnoreZeroDens", "SkipOnElems", "RemoveElems"}) {
            states.push_back(dialog->IsButtonSelected(box));
        }
        shown = WGT_IsShown(dialog->GetKitWindow());
        box = WGT_GetBox(dialog->GetKitWindow());
        shot = screen_();
        kit::testing::Click(dialog->FindChild("Ok*TButton")->GetKitWidget());
        return true;
    }
    bool done = false;
    bool shown = false;
    std::vector<int> states;
    kit::Rect box{};
    kit::CairoSurface shot;

private:
    std::function<kit::CairoSurface()> screen_;
};

class GenerateMeshUnderXvfb : public projecttest::ProjectUnderXvfb {
protected:
    void TearDown() override {
        kit::SetInputSupplier(nullptr);
        ProjectUnderXvfb::TearDown();
    }
    const char* WhatIsTried() const override { return "mesh generation"; }
    int ScreenWidth() const override { return 1024; }
    int ScreenHeight() const override { return 768; }
};

TEST_F(GenerateMeshUnderXvfb, EveryDomainShowsItsProgressAndCtrlCGivesTheLayerBackWithAWord) {
    ALayerManager* manager = document->GetLayerManager();
    auto* mesh = dynamic_cast<AMeshLayer*>(manager->FindLayerByName("TriMesh"));
    auto* domain = dynamic_cast<AContourLayer*>(manager->FindLayerByName("Domain Outline"));
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(domain, nullptr);
    meshgentest::AddContour(domain, meshgentest::Square(1, 1, 4), 1.0);
    meshgentest::AddContour(domain, meshgentest::Square(7, 1, 5), 2.0, "East");
    manager->SetCurrentLayer(domain);
    domain->SetVisible(1);
    static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));
    ALoomwrightWindow* window = document->GetMainWindow();
    window->Show();
    manager->InvalidateDrawing();
    kit::testing::Drain();

    WatchedGenerator generator([this] { return WholeScreen(); });
    DialogUser user([this] { return WholeScreen(); });
    // What the new project queued runs first.
    while (AEvent* queued = application->NextEvent()) application->ProcessEvent(queued);
    kit::testing::Drain();
    kit::SetInputSupplier(&user);
    mesh->CreateAMGCommand(616, nullptr);
    std::unique_ptr<AEvent> event(application->NextEvent());
    auto* command = dynamic_cast<AAMGCommand*>(event.get());
    ASSERT_NE(command, nullptr);
    command->SetGenerators(&generator, &generator);
    AErrorState::Clear();
    // The word that the generation stopped, OK'd.
    kit::testing::AnswerAlert(1);
    application->ProcessEvent(event.release());
    kit::testing::Drain();

    // The dialog showed with the skip boxes off and the others on.
    ASSERT_TRUE(user.done);
    EXPECT_TRUE(user.shown);
    EXPECT_EQ(user.states, (std::vector<int>{0, 1, 0, 1}));
    // Each domain's progress dialog, titled by the domain.
    EXPECT_EQ(generator.titles, (std::vector<std::string>{"Meshing Domain Outline 1...", "Meshing \"East\"..."}));
    EXPECT_EQ(generator.shown, (std::vector<bool>{true, true}));
    // The break stopped the second domain at its next poll.
    EXPECT_EQ(generator.wellLoads, 1);
    // No error, only the word that the generation stopped.
    ASSERT_EQ(kit::testing::Alerts().size(), 1u);
    EXPECT_EQ(kit::testing::Alerts()[0].text,
              "Mesh generation was stopped. The mesh layer holds the mesh it held before.");
    EXPECT_EQ(gAbortRequested, 0);
    EXPECT_EQ(WIN_FindOpen("dProgressDBox"), nullptr);
    EXPECT_EQ(WIN_FindOpen("dMeshAllDBox"), nullptr);
    // The layer is as the command found it: the first domain's mesh went
    // with the break, and nothing of the second was made.
    const AGraphicMesh& m = mesh->GetGraphicMesh();
    EXPECT_EQ(m.ElementCount(), 0);
    EXPECT_EQ(m.NodeCount(), 0);
    EXPECT_EQ(mesh->IsSelectionShown(), 1);
    EXPECT_FALSE(ALayer::UpdatesSuspended());
    // On the screen: the dialog and the progress dialogs were drawn, not
    // blank, and the two progress dialogs differ in their titles.
    // VELMO_TEST_SHOTS names a folder that keeps the pictures for a look.
    const char* keep = std::getenv("VELMO_TEST_SHOTS");
    const std::string dir = keep != nullptr ? std::string(keep) + "/" : testing::TempDir();
    ASSERT_FALSE(user.shot.IsNull());
    const kit::CairoSurface dialog = Crop(user.shot, user.box);
    EXPECT_TRUE(dialog.WritePng(dir + "meshgen-all-domains.png")) << dir;
    ASSERT_EQ(generator.shots.size(), 2u);
    const kit::CairoSurface first = Crop(generator.shots[0], generator.boxes[0]);
    const kit::CairoSurface second = Crop(generator.shots[1], generator.boxes[1]);
    EXPECT_TRUE(first.WritePng(dir + "meshgen-progress-1.png"));
    EXPECT_TRUE(second.WritePng(dir + "meshgen-progress-2.png"));
    EXPECT_GT(first.CountDifferences(second), 0);
}

// The real generator on a real display, looking at its progress dialog at
// the end of each of the four phases; in a second run the user presses
// Ctrl-C while the nodes are smoothed.
class PhaseWatcher : public AQuendAMG {
public:
    explicit PhaseWatcher(std::function<kit::CairoSurface()> screen) : screen_(std::move(screen)) {}
    std::int32_t ConfirmElementCount(AMGState& s, std::int32_t n, std::int32_t quads) override {
        Look(s);  // the stages before the question
        return AQuendAMG::ConfirmElementCount(s, n, quads);
    }
    std::int32_t MarkFreeNodes(AMGState& s) override {
        Look(s);  // the front
        return AQuendAMG::MarkFreeNodes(s);
    }
    void BeginSmoothingPass(AMGState& s, std::int32_t nodes, std::int32_t elements, std::int32_t passes) override {
        if (++passes_ == 1) Look(s);  // building the layer's mesh
        if (breakInSmoothing) {
            kit::testing::Key(s.progress->GetKitWindow(), kit::kKeyChar, 3, kit::kModControl);
            kit::clock::Advance(600);
        }
        AQuendAMG::BeginSmoothingPass(s, nodes, elements, passes);
    }
    void EndSmoothingPass(AMGState& s) override {
        AQuendAMG::EndSmoothingPass(s);
        if (passes_ == 3) Look(s);  // the smoothing passes
    }
    bool breakInSmoothing = false;
    std::vector<kit::CairoSurface> bars;
    std::vector<std::string> titles;

private:
    void Look(AMGState& s) {
        s.progress->Refresh();
        kit::testing::Drain();
        std::string title;
        s.progress->GetAreaText("Title", title);
        titles.push_back(title);
        bars.push_back(Crop(screen_(), WGT_GetBox(s.progress->GetKitWindow())));
    }
    std::function<kit::CairoSurface()> screen_;
    int passes_ = 0;
};

TEST_F(GenerateMeshUnderXvfb, TheBarAdvancesThroughTheFourPhasesAndCtrlCInSmoothingLeavesTheLayerAlone) {
    ALayerManager* manager = document->GetLayerManager();
    auto* mesh = dynamic_cast<AMeshLayer*>(manager->FindLayerByName("TriMesh"));
    auto* domain = dynamic_cast<AContourLayer*>(manager->FindLayerByName("Domain Outline"));
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(domain, nullptr);
    AGraphicContour* outline = meshgentest::AddContour(domain, meshgentest::Square(1, 1, 10), 0.5, "Field");
    document->GetMainWindow()->Show();
    kit::testing::Drain();
    while (AEvent* queued = application->NextEvent()) application->ProcessEvent(queued);
    // As the main loop runs a command, so that Ctrl-C counts.
    const auto run = [&](PhaseWatcher& generator) {
        auto* command = new AAMGCommand(616, document.get(), mesh, outline, 1);
        command->SetGenerators(&generator, &generator);
        return application->ProcessEvent(command) == 1;
    };

    PhaseWatcher breaking([this] { return WholeScreen(); });
    breaking.breakInSmoothing = true;
    kit::testing::AnswerAlert(1);
    EXPECT_FALSE(run(breaking));
    EXPECT_TRUE(AErrorState::IsSilentCancel());
    ASSERT_EQ(kit::testing::Alerts().size(), 1u);
    EXPECT_EQ(kit::testing::Alerts()[0].text,
              "Mesh generation was stopped. The mesh layer holds the mesh it held before.");
    EXPECT_EQ(mesh->GetGraphicMesh().NodeCount(), 0) << "no partial mesh";
    EXPECT_EQ(mesh->GetGraphicMesh().ElementCount(), 0);
    EXPECT_EQ(gAbortRequested, 0);
    EXPECT_EQ(WIN_FindOpen("dProgressDBox"), nullptr);

    PhaseWatcher generator([this] { return WholeScreen(); });
    EXPECT_TRUE(run(generator));
    EXPECT_GT(mesh->GetGraphicMesh().ElementCount(), 300);
    ASSERT_EQ(generator.bars.size(), 4u);
    EXPECT_EQ(generator.titles,
              (std::vector<std::string>{"Meshing in progress...", "Meshing in progress...",
                                        "Building data structure in progress...", "Smoothing in progress..."}));
    // Each phase's end shows another bar than the one before.
    for (std::size_t i = 1; i < generator.bars.size(); ++i) {
        EXPECT_GT(generator.bars[i].CountDifferences(generator.bars[i - 1]), 0) << i;
    }
    const char* keep = std::getenv("VELMO_TEST_SHOTS");
    const std::string dir = keep != nullptr ? std::string(keep) + "/" : testing::TempDir();
    for (std::size_t i = 0; i < generator.bars.size(); ++i) {
        EXPECT_TRUE(generator.bars[i].WritePng(dir + "meshgen-phase-" + std::to_string(i + 1) + ".png"));
    }
}

}  // namespace
