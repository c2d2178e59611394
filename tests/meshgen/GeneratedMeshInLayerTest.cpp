// "Generate mesh" end to end in a project: the generator's triangles become
// the layer's mesh, conforming, smoothed and back in real coordinates; a
// break at any phase (which the user is told of) or an error while the
// layer takes the elements leaves the layer exactly as it was, the elements
// it removed first included, and a second run works at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/project/ALoomwrightWindow.h"
#include "framework/ADialogBox.h"
#include "framework/AEventHandler.h"
#include "framework/Commands.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AErrorState.h"
#include "expression/AExpression.h"
#include "infolayers/AContourLayer.h"
#include "kit/core/err.h"
#include "kit/events/event.h"
#include "kit/objects/win.h"
#include "kit/testing/Capture.h"
#include "kit/testing/testing.h"
#include "meshgen/AAMGCommand.h"
#include "meshgen/AQuendAMG.h"
#include "meshlayers/AElemOverrideValues.h"
#include "meshlayers/AMeshLayer.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/document/ProjectTestSupport.h"
#include "tests/meshgen/GenerateMeshFixture.h"
#include "tests/meshgen/MeshConformity.h"
#include "tests/meshgen/MeshgenTestSupport.h"
#include "tests/meshlayers/MeshTestSupport.h"
#include "tests/kit/backend/Xvfb.h"
#include "tests/support/StoredSnapshots.h"

namespace {

using meshgentest::AddContour;
using meshgentest::Square;

using meshgentest::FailingMeshLayer;
using meshgentest::MakeFailingMeshLayer;

// The program's generator, keeping its estimate and able to break in a
// phase: "front" while the front advances, "build" while the layer's mesh
// is built, "smoothing" in the first smoothing pass.
class WatchedGenerator : public AQuendAMG {
public:
    std::int32_t estimate = -1;
    std::int32_t smoothingPasses = 0;
    std::string breakIn;
    // Called as each smoothing pass begins.
    std::function<void()> whileSmoothing;

    std::int32_t ConfirmElementCount(AMGState& s, std::int32_t n, std::int32_t quads) override {
        estimate = n;
        return AQuendAMG::ConfirmElementCount(s, n, quads);
    }
    std::int32_t AdvanceFront(AMGState& s) override {
        if (breakIn == "front") gAbortRequested = 1;
        return AQuendAMG::AdvanceFront(s);
    }
    std::int32_t BuildTriMesh(AMGState& s) override {
        building = true;
        const std::int32_t r = AQuendAMG::BuildTriMesh(s);
        building = false;
        return r;
    }
    std::int32_t StepMeshProgress(AMGState& s, std::int32_t value) override {
        if (building && breakIn == "build" && ++buildPolls == 2) gAbortRequested = 1;
        return AQuendAMG::StepMeshProgress(s, value);
    }
    void BeginSmoothingPass(AMGState& s, std::int32_t nodes, std::int32_t elements, std::int32_t passes) override {
        ++smoothingPasses;
        if (whileSmoothing) whileSmoothing();
        if (breakIn == "smoothing") gAbortRequested = 1;
        AQuendAMG::BeginSmoothingPass(s, nodes, elements, passes);
    }

private:
    bool building = false;
    std::int32_t buildPolls = 0;
};

using meshgentest::AllDomainsOk;

// Presses OK in the all-domains dialog and the button named in the alert
// about elements already in the domain.
class DialogsAnswered : public AllDomainsOk {
public:
    std::string elementsButton = "DeleteAll*TButton";
    bool Supply(kit::Need need) override {
        if (need != kit::Need::Input) return false;
        if (AllDomainsOk::Supply(need)) return true;
        if (auto* alert = dynamic_cast<AWindow*>(WrapperOf(WIN_FindOpen("aElementsExist")))) {
            kit::testing::Click(alert->FindChild(elementsButton)->GetKitWidget());
            return true;
        }
        return false;
    }
};

// What a mesh holds, node by node and element by element, to tell whether
// anything changed.
struct MeshPicture {
    std::vector<std::pair<std::int32_t, ARealPoint>> nodes;
    std::vector<std::vector<std::int32_t>> elements;
    bool optimized = false;
    bool operator==(const MeshPicture&) const = default;
};

MeshPicture PictureOf(const AGraphicMesh& mesh) {
    MeshPicture picture;
    for (AGraphicNode* node : mesh.Nodes()) picture.nodes.emplace_back(node->GetNumber(), node->Position());
    for (AGraphicElement* handle : mesh.Elements()) {
        const AElement* element = handle->GetElement();
        std::vector<std::int32_t> row{element->GetNumber()};
        for (std::int16_t i = 0; i < element->NodeCount(); ++i) row.push_back(element->GetNode(i)->GetNumber());
        picture.elements.push_back(row);
    }
    picture.optimized = mesh.IsOptimized();
    return picture;
}

using meshgentest::ConformityFault;
using meshgentest::Ring;

bool HasNodeAt(const AGraphicMesh& mesh, const ARealPoint& p, double tolerance) {
    return std::any_of(mesh.Nodes().begin(), mesh.Nodes().end(), [&](const AGraphicNode* node) {
        return std::hypot(node->Position().x - p.x, node->Position().y - p.y) <= tolerance;
    });
}

class GeneratedMeshInLayerTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        kind = std::make_unique<meshgentest::MeshKindFromFactory>(&MakeFailingMeshLayer);
        NewProjectTest::SetUp();
        ALayerManager* manager = document->GetLayerManager();
        mesh = dynamic_cast<FailingMeshLayer*>(manager->FindLayerByName("TriMesh"));
        domain = dynamic_cast<AContourLayer*>(manager->FindLayerByName("Domain Outline"));
        density = dynamic_cast<AContourLayer*>(manager->FindLayerByName("Density"));
        ASSERT_NE(mesh, nullptr);
        ASSERT_NE(domain, nullptr);
        ASSERT_NE(density, nullptr);
        scale = dynamic_cast<AScaleManager*>(document->GetScaleManager());
        ASSERT_NE(scale, nullptr);
        gAbortRequested = 0;
        AErrorState::Clear();
    }
    void TearDown() override {
        gAbortRequested = 0;
        kit::SetInputSupplier(nullptr);
        NewProjectTest::TearDown();
        kind.reset();
    }

    // A square of 1000 m with a hole, two wells and a finer square of the
    // density layer, in a project whose drawing points are twice as wide as
    // high in real units.
    AGraphicContour* BuildDomain(double size) {
        EXPECT_EQ(scale->SetUnitsAndScale(scale->GetHorizontalDirection(), scale->GetVerticalDirection(),
                                          AScaleManager::kCentimetre, scale->GetRealUnit(), 1.0, 70.0, 2.0, false),
                  1);
        EXPECT_DOUBLE_EQ(scale->GetXYRatio(), 2.0);
        AGraphicContour* outline = AddContour(domain, outlinePolygon, size, "Square");
        AddContour(domain, holePolygon, size);
        for (const ARealPoint& well : wells) AddContour(domain, APolygon{well}, size / 8);
        AddContour(density, finePolygon, size / 3);
        return outline;
    }
    // Runs the command on the domain (the magic wand's way): true when it
    // ended without an error.
    bool Run(AGraphicContour* outline, WatchedGenerator& generator, std::int32_t triangles = 1) {
        AErrorState::Clear();
        AAMGCommand command(616, document.get(), mesh, outline, triangles);
        command.SetGenerators(&generator, &generator);
        return kit::CatchFrame([&] { command.DoIt(); });
    }
    // A few elements of another domain, far away, that every run keeps.
    void AddOtherElements() {
        using meshtest::Node;
        using meshtest::Tri;
        AGraphicMesh& m = mesh->GetGraphicMesh();
        AGraphicNode* a = Node(3000, 3000);
        AGraphicNode* b = Node(3010, 3000);
        m.AddElement(Tri(a, b, Node(3000, 3010)));
        m.AddElement(Tri(b, Node(3010, 3010), Node(3005, 3020)));
    }
    void ExpectConforming() {
        const double hole = holePolygon.Area();
        const std::vector<std::vector<ARealPoint>> rings{Ring(outlinePolygon), Ring(holePolygon)};
        EXPECT_EQ(ConformityFault(mesh->GetGraphicMesh().Elements(), rings, outlinePolygon.Area() - std::fabs(hole), 1e-6),
                  "");
    }

    const APolygon outlinePolygon = Square(0, 0, 1000);
    const APolygon holePolygon = APolygon{{600, 550}, {800, 600}, {750, 780}, {620, 700}, {600, 550}};
    const APolygon finePolygon = Square(100, 100, 300);
    const std::vector<ARealPoint> wells{{250, 750}, {800, 250}};

    std::unique_ptr<meshgentest::MeshKindFromFactory> kind;
    FailingMeshLayer* mesh = nullptr;
    AContourLayer* domain = nullptr;
    AContourLayer* density = nullptr;
    AScaleManager* scale = nullptr;
};

TEST_F(GeneratedMeshInLayerTest, Command616FillsTheLayerWithAConformingMeshThatSavesAndDrawsTheSame) {
    BuildDomain(25.0);
    AllDomainsOk user;
    kit::SetInputSupplier(&user);
    kit::testing::AnswerAlert(4);
    WatchedGenerator generator;
    while (!application->QueueIsEmpty()) delete application->NextEvent();
    mesh->CreateAMGCommand(616, nullptr);
    std::unique_ptr<AEvent> event(application->NextEvent());
    auto* command = dynamic_cast<AAMGCommand*>(event.get());
    ASSERT_NE(command, nullptr);
    command->SetGenerators(&generator, &generator);
    EXPECT_EQ(application->ProcessEvent(event.release()), 1);
    EXPECT_FALSE(ERR_InError());

    // The question came once, with the estimate rounded to the thousand.
    ASSERT_EQ(kit::testing::Alerts().size(), 1u);
    const std::int32_t rounded = (generator.estimate + 500) / 1000 * 1000;
    EXPECT_NE(kit::testing::Alerts()[0].text.find("approxematly " + std::to_string(rounded) + " elements.\n"),
              std::string::npos)
        << kit::testing::Alerts()[0].text;
    EXPECT_EQ(generator.smoothingPasses, 3);
    EXPECT_EQ(WIN_FindOpen("dProgressDBox"), nullptr);

    const AGraphicMesh& m = mesh->GetGraphicMesh();
    const std::int32_t elements = m.ElementCount();
    EXPECT_GT(generator.estimate, 2500);
    EXPECT_NEAR(elements, generator.estimate, 0.2 * generator.estimate);
    ExpectConforming();
    // The outline's and the hole's corners and the wells stayed where they
    // were given, in real coordinates.
    for (const APolygon* ring : {&outlinePolygon, &holePolygon}) {
        for (int i = 0; i < ring->VertexCount(); ++i) {
            EXPECT_TRUE(HasNodeAt(m, ring->GetVertex(i), 1e-9)) << ring->GetVertex(i).x << " " << ring->GetVertex(i).y;
        }
    }
    for (const ARealPoint& well : wells) EXPECT_TRUE(HasNodeAt(m, well, 1e-9)) << well.x << " " << well.y;
    // Nodes numbered from 1 without gaps, none fixed any more.
    for (std::int32_t i = 0; i < m.NodeCount(); ++i) {
        EXPECT_EQ(m.GetNode(i)->GetNumber(), i + 1);
        EXPECT_EQ(m.GetNode(i)->IsFixed(), 0);
    }
    EXPECT_EQ(mesh->IsSelectionShown(), 1);
    EXPECT_FALSE(ALayer::UpdatesSuspended());

    // Saved and opened again, the mesh is the same and draws the same.
    scale->SetDrawingArea(ARealRect(-40.0, -40.0, 1080.0, 1080.0));
    const MeshPicture before = PictureOf(m);
    std::unique_ptr<AMeshDocument> reopened =
        projecttest::ReadProject(application.get(), projecttest::SavedBytes(*document));
    reopened->SetUpNewDocument(0);
    auto* again = dynamic_cast<AMeshLayer*>(reopened->GetLayerManager()->FindLayerByName("TriMesh"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(PictureOf(again->GetGraphicMesh()), before);
    // The drawing area of the window, without the scroll bars and the
    // overview, which follow how the window was scrolled before.
    const kit::Rect drawing{86, 100, 608, 482};
    const auto draw = [&drawing](AMeshDocument& project, const std::string& name) {
        ALayerManager* manager = project.GetLayerManager();
        ALayer* layer = manager->FindLayerByName("TriMesh");
        manager->SetCurrentLayer(layer);
        layer->SetVisible(1);
        ALoomwrightWindow* window = project.GetMainWindow();
        window->Show();
        manager->InvalidateDrawing();
        kit::testing::Drain();
        // VELMO_TEST_SHOTS names a folder that keeps the pictures for a look.
        const char* keep = std::getenv("VELMO_TEST_SHOTS");
        const std::string shot = (keep != nullptr ? std::string(keep) + "/" : testing::TempDir()) + name;
        EXPECT_TRUE(kit::testsupport::Crop(kit::testing::CaptureWindow(window->GetKitWindow()), drawing).WritePng(shot));
        return shot;
    };
    const std::string first = draw(*document, "generated-mesh.png");
    const std::string second = draw(*reopened, "generated-mesh-reopened.png");
    EXPECT_EQ(testsupport::ReadPng(first).CountDifferences(testsupport::ReadPng(second)), 0);
    testsupport::ExpectLikeStored(second, "meshgen/snapshots/GeneratedMesh.png");
    reopened.reset();
}

// The quadrilateral path: only quadrilaterals, conforming, every one convex
// after smoothing, the corners and wells where they were given.
TEST_F(GeneratedMeshInLayerTest, Command616OnQuadrilateralsFillsTheLayerWithConvexQuadrilaterals) {
    AGraphicContour* outline = BuildDomain(40.0);
    kit::testing::AnswerAlert(4);
    WatchedGenerator generator;
    ASSERT_TRUE(Run(outline, generator, 0));
    const AGraphicMesh& m = mesh->GetGraphicMesh();
    EXPECT_GT(m.ElementCount(), 500);
    ExpectConforming();
    for (AGraphicElement* handle : m.Elements()) {
        const AElement* e = handle->GetElement();
        ASSERT_EQ(e->NodeCount(), 4);
        for (std::int16_t i = 0; i < 4; ++i) {
            const ARealPoint a = e->GetNode(i)->Position();
            const ARealPoint b = e->GetNode(static_cast<std::int16_t>((i + 1) % 4))->Position();
            const ARealPoint c = e->GetNode(static_cast<std::int16_t>((i + 2) % 4))->Position();
            EXPECT_GE((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x), -1e-9) << e->GetNumber();
        }
    }
    for (const APolygon* ring : {&outlinePolygon, &holePolygon}) {
        for (int i = 0; i < ring->VertexCount(); ++i) EXPECT_TRUE(HasNodeAt(m, ring->GetVertex(i), 1e-9));
    }
    for (const ARealPoint& well : wells) EXPECT_TRUE(HasNodeAt(m, well, 1e-9)) << well.x << " " << well.y;
}

TEST_F(GeneratedMeshInLayerTest, ABreakInAnyPhaseLeavesTheLayerAsItWasAndASecondRunWorks) {
    AGraphicContour* outline = BuildDomain(100.0);
    AddOtherElements();
    const MeshPicture before = PictureOf(mesh->GetGraphicMesh());
    for (const char* phase : {"front", "build", "smoothing"}) {
        SCOPED_TRACE(phase);
        WatchedGenerator generator;
        generator.breakIn = phase;
        const std::size_t alerts = kit::testing::Alerts().size();
        EXPECT_FALSE(Run(outline, generator));
        EXPECT_TRUE(AErrorState::IsSilentCancel());
        // No error alert: only the word that the generation stopped.
        ASSERT_EQ(kit::testing::Alerts().size(), alerts + 1);
        EXPECT_EQ(kit::testing::Alerts().back().text,
                  "Mesh generation was stopped. The mesh layer holds the mesh it held before.");
        EXPECT_EQ(PictureOf(mesh->GetGraphicMesh()), before);
        EXPECT_EQ(WIN_FindOpen("dProgressDBox"), nullptr);
        EXPECT_EQ(mesh->IsSelectionShown(), 1);
        gAbortRequested = 0;
    }
    WatchedGenerator generator;
    EXPECT_TRUE(Run(outline, generator));
    EXPECT_GT(mesh->GetGraphicMesh().ElementCount(), 100);
    // The run's nodes are numbered after the other domain's.
    EXPECT_EQ(mesh->GetGraphicMesh().GetNode(5)->GetNumber(), 6);
}

// Generate Mesh again over a mesh, removing its elements, then a break:
// the old mesh comes back whole, and the user hears that the generation
// stopped.
TEST_F(GeneratedMeshInLayerTest, ABreakAfterTheOldElementsWereRemovedBringsThemBackAndSaysSo) {
    AGraphicContour* outline = BuildDomain(100.0);
    DialogsAnswered user;
    // The mesh that is there before: the domain's own, and another domain's
    // elements far away.
    WatchedGenerator first;
    ASSERT_TRUE(Run(outline, first));
    AddOtherElements();
    const MeshPicture before = PictureOf(mesh->GetGraphicMesh());
    ASSERT_GT(before.elements.size(), 100u);
    // Generate Mesh on every domain at the dialog's defaults ("Remove the
    // elements"), the break in each phase; and a single domain whose
    // elements go through "Delete All".
    struct Way {
        const char* phase;
        bool everyDomain;
    };
    for (const Way way : {Way{"smoothing", true}, Way{"build", true}, Way{"front", true}, Way{"smoothing", false}}) {
        SCOPED_TRACE(std::string(way.phase) + (way.everyDomain ? " every domain" : " one domain"));
        kit::SetInputSupplier(&user);
        const std::size_t alerts = kit::testing::Alerts().size();
        WatchedGenerator breaking;
        breaking.breakIn = way.phase;
        AErrorState::Clear();
        std::unique_ptr<AAMGCommand> command(
            new AAMGCommand(616, document.get(), mesh, way.everyDomain ? nullptr : outline, 1));
        command->SetGenerators(&breaking, &breaking);
        kit::testing::AnswerAlert(1);
        EXPECT_FALSE(kit::CatchFrame([&] { command->DoIt(); }));
        EXPECT_TRUE(AErrorState::IsSilentCancel());
        EXPECT_EQ(PictureOf(mesh->GetGraphicMesh()), before);
        // Every node at its place, and the elements on their nodes.
        for (AGraphicElement* handle : mesh->GetGraphicMesh().Elements()) {
            for (std::int16_t i = 0; i < handle->GetElement()->NodeCount(); ++i) {
                EXPECT_TRUE(handle->GetGraphicNode(i)->InMesh());
            }
        }
        ASSERT_EQ(kit::testing::Alerts().size(), alerts + 1);
        EXPECT_EQ(kit::testing::Alerts().back().text,
                  "Mesh generation was stopped. The mesh layer holds the mesh it held before.");
        EXPECT_EQ(mesh->IsSelectionShown(), 1);
        EXPECT_FALSE(ALayer::UpdatesSuspended());
        gAbortRequested = 0;
    }
    // A second run replaces the mesh.
    user.elementsButton = "DeleteOver*TButton";
    kit::SetInputSupplier(&user);
    WatchedGenerator again;
    EXPECT_TRUE(Run(outline, again));
    EXPECT_EQ(mesh->GetGraphicMesh().ElementCount(), static_cast<std::int32_t>(before.elements.size()));
}

// Answers the dialogs as DialogsAnswered does and each alert with the
// answer queued for it, looking at the drawing while the alert is up.
class AlertWatcher : public DialogsAnswered {
public:
    std::function<kit::CairoSurface()> look;
    // The alerts' texts and the drawing under each.
    std::vector<std::pair<std::string, kit::CairoSurface>> seen;
    // The answer to the element-count question: OK (4) or Cancel (3).
    int countAnswer = 4;
    bool Supply(kit::Need need) override {
        if (need != kit::Need::Alert) return DialogsAnswered::Supply(need);
        const std::string text = kit::testing::Alerts().empty() ? std::string() : kit::testing::Alerts().back().text;
        seen.emplace_back(text, look());
        kit::testing::AnswerAlert(text.rfind("Auto Mesh Generator", 0) == 0 ? countAnswer : 1);
        return true;
    }
};

class GeneratedMeshOnScreenTest : public GeneratedMeshInLayerTest {
protected:
    // The mesh layer current and coloured by an element parameter that
    // reads the density layer, its window shown.
    void ShowColoured() {
        ADataHandler* real = ADataHandlerManager::FindByName("Real");
        auto* expression = new AExpression(mesh, real);
        expression->SetText("Density.Density * X() / 1000 + 2");
        mesh->AddParameter(ALayer::kElementParameters, "D", "", real, expression);
        ALayerManager* manager = document->GetLayerManager();
        manager->SetCurrentLayer(mesh);
        mesh->SetVisible(1);
        domain->SetVisible(1);
        density->SetVisible(1);
        mesh->ApplyColoringChoice("D", "");
        ASSERT_EQ(mesh->IsColoredByParameter(), 1);
        mesh->SetColorRange(1.0, 40.0);
        scale->SetDrawingArea(ARealRect(-100.0, -100.0, 1200.0, 1200.0));
        document->GetMainWindow()->Show();
        manager->InvalidateDrawing();
        kit::testing::Drain();
    }
    // The drawing as it stands on the screen.
    kit::CairoSurface Screen() { return kit::testing::CaptureWindow(document->GetMainWindow()->GetKitWindow()); }
    // The whole drawing painted again, as an exposure paints it.
    kit::CairoSurface Exposed() {
        document->GetLayerManager()->InvalidateDrawing();
        kit::testing::Drain();
        return Screen();
    }
    // The drawing made again from the layers' present values (Redraw All).
    kit::CairoSurface Redrawn() {
        document->RedrawAll();
        return Exposed();
    }
};

// Generate Mesh again over a coloured mesh, the drawing made while the new
// mesh is smoothed (in the generator's space): after a break the old mesh
// comes back drawn in the colours its values take, as a redraw draws it,
// while the word that the generation stopped is up (the drawing exposed
// under it) and after it; after a run to its end the new mesh is drawn as
// a redraw draws it.  With the values worked out anew on every drawing and
// with them kept until Redraw.
TEST_F(GeneratedMeshOnScreenTest, AfterTheRunTheMeshIsDrawnAsARedrawDrawsIt) {
    AGraphicContour* outline = BuildDomain(100.0);
    ShowColoured();
    WatchedGenerator first;
    ASSERT_TRUE(Run(outline, first));
    for (const int automatic : {1, 0}) {
        if ((document->GetAutomaticUpdate() != 0) != (automatic != 0)) document->DoMenuCommand(cmd::kAutomaticUpdate);
        for (const bool breaking : {true, false}) {
            SCOPED_TRACE(std::string(automatic != 0 ? "automatic update" : "values kept until Redraw") +
                         (breaking ? ", break" : ", to the end"));
            const kit::CairoSurface before = Redrawn();
            AlertWatcher user;
            user.look = [this] { return Exposed(); };
            kit::SetInputSupplier(&user);
            WatchedGenerator generator;
            generator.breakIn = breaking ? "smoothing" : "";
            generator.whileSmoothing = [this, drawn = false]() mutable {
                if (!std::exchange(drawn, true)) Exposed();
            };
            EXPECT_EQ(Run(nullptr, generator), !breaking);
            kit::SetInputSupplier(nullptr);
            gAbortRequested = 0;
            if (automatic == 0) {
                // Kept until Redraw: the values of the elements there before
                // and after (all, after a break; none, as the run replaced
                // them all), and no other.
                const AGraphicMesh& m = mesh->GetGraphicMesh();
                std::set<std::int64_t> elements;
                for (const AGraphicElement* handle : m.Elements()) elements.insert(AElemOverrideValues::KeyOf(handle));
                const AOverrideCache& kept = mesh->GetGraphicMesh().GetElementOverrides().GetCache(
                    mesh->GetColoringExpression());
                EXPECT_EQ(kept.Count(), breaking ? m.ElementCount() : 0);
                for (const AOverrideCacheRecord& record : kept) EXPECT_EQ(elements.count(record.key.word1), 1u);
            }
            const kit::CairoSurface after = Screen();
            const kit::CairoSurface fresh = Redrawn();
            EXPECT_EQ(after.CountDifferences(fresh), 0);
            if (!breaking) continue;
            EXPECT_EQ(fresh.CountDifferences(before), 0);
            ASSERT_EQ(user.seen.size(), 1u);
            EXPECT_EQ(user.seen[0].first, "Mesh generation was stopped. The mesh layer holds the mesh it held before.");
            EXPECT_EQ(user.seen[0].second.CountDifferences(fresh), 0) << "while the word is up";
        }
    }
}

// Generate Mesh again over a mesh large enough to be asked about, at
// "Remove the elements": while the element-count question is up the old
// mesh is drawn as it was; Cancel leaves it, OK has the new mesh take its
// place.
TEST_F(GeneratedMeshOnScreenTest, TheOldMeshStaysDrawnWhileTheElementCountIsAsked) {
    AGraphicContour* outline = BuildDomain(30.0);
    ShowColoured();
    AlertWatcher okay;
    okay.look = [this] { return Screen(); };
    kit::SetInputSupplier(&okay);
    WatchedGenerator first;
    ASSERT_TRUE(Run(outline, first));
    ASSERT_GT(first.estimate, 2500);
    const MeshPicture old = PictureOf(mesh->GetGraphicMesh());
    const std::vector<AGraphicElement*> oldElements = mesh->GetGraphicMesh().Elements();
    const kit::CairoSurface before = Redrawn();
    for (const int answer : {3, 4}) {
        const bool ok = answer == 4;
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        AlertWatcher user;
        user.countAnswer = answer;
        user.look = [this] { return Exposed(); };
        kit::SetInputSupplier(&user);
        WatchedGenerator generator;
        EXPECT_EQ(Run(nullptr, generator), ok);
        kit::SetInputSupplier(nullptr);
        ASSERT_EQ(user.seen.size(), 1u);
        EXPECT_EQ(user.seen[0].first.rfind("Auto Mesh Generator is about to create", 0), 0u) << user.seen[0].first;
        EXPECT_EQ(user.seen[0].second.CountDifferences(before), 0) << "the old mesh is drawn";
        // The same input meshes the same way: OK gives new elements in the
        // old ones' places.
        EXPECT_EQ(PictureOf(mesh->GetGraphicMesh()), old);
        EXPECT_EQ(mesh->GetGraphicMesh().Elements() == oldElements, !ok);
        EXPECT_EQ(Redrawn().CountDifferences(before), 0);
    }
}

TEST_F(GeneratedMeshInLayerTest, AnErrorWhileTheLayerTakesTheElementsLeavesItAsItWas) {
    AGraphicContour* outline = BuildDomain(100.0);
    AddOtherElements();
    const MeshPicture before = PictureOf(mesh->GetGraphicMesh());
    // How many the run makes.
    WatchedGenerator counting;
    mesh->added = 0;
    ASSERT_TRUE(Run(outline, counting));
    const std::int32_t made = mesh->added;
    ASSERT_GT(made, 10);
    mesh->GetGraphicMesh().RemoveAll();
    mesh->added = 0;
    AddOtherElements();
    const MeshPicture emptyAgain = PictureOf(mesh->GetGraphicMesh());
    ASSERT_EQ(emptyAgain.elements.size(), before.elements.size());
    // The error at the first, a middle and the last element.
    for (const std::int32_t k : {1, made / 2, made}) {
        SCOPED_TRACE(k);
        mesh->added = 0;
        mesh->failAt = k;
        WatchedGenerator generator;
        EXPECT_FALSE(Run(outline, generator));
        EXPECT_EQ(AErrorState::Severity(), AErrorState::kCritical);
        EXPECT_EQ(AErrorState::Code(), 2004);
        EXPECT_EQ(AErrorState::MessageId(), 2018);
        EXPECT_TRUE(kit::testing::Alerts().empty()) << "the main loop reports it, once";
        EXPECT_EQ(PictureOf(mesh->GetGraphicMesh()), emptyAgain);
        EXPECT_EQ(generator.smoothingPasses, 0);
        EXPECT_EQ(mesh->IsSelectionShown(), 1);
    }
    mesh->failAt = 0;
    WatchedGenerator generator;
    EXPECT_TRUE(Run(outline, generator));
    EXPECT_EQ(mesh->GetGraphicMesh().ElementCount(), made + 2);
}

}  // namespace
