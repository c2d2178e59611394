// The generate-mesh command on a new project: what it hands the generator,
// how it settles zero densities and existing elements with the user, and
// that the layer's updates and selection come back on every way out.
#include "meshgen/AAMGCommand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "framework/ADialogBox.h"
#include "framework/AEventHandler.h"
#include "framework/base/AErrorState.h"
#include "geometry/AXformMatrix.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/AGraphicContourFamily.h"
#include "kit/dialogs/answers.h"
#include "kit/events/event.h"
#include "kit/objects/win.h"
#include "kit/testing/testing.h"
#include "meshgen/AMeshGeneratorGlue.h"
#include "meshlayers/AMeshLayer.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/meshlayers/MeshTestSupport.h"
#include "tests/meshgen/MeshgenTestSupport.h"

namespace {

// The mesh layer of the project, noting its change flags and selection
// switches.
class RecordingMeshLayer : public AMeshLayer {
public:
    using AMeshLayer::AMeshLayer;
    using AMeshLayer::Changed;
    // Notes the flags before passing them on, so the list keeps the order of the calls even if the
    // base class causes further ones.
    void Changed(std::int32_t flags) override {
        changes.push_back(flags);
        AMeshLayer::Changed(flags);
    }
    // Notes each switch, 0 for hidden and 1 for shown, and still lets the layer carry it out, so
    // IsSelectionShown stays true to the last call.
    void SetSelectionShown(std::int32_t shown) override {
        selection.push_back(shown);
        AMeshLayer::SetSelectionShown(shown);
    }
    std::vector<std::int32_t> changes;
    std::vector<std::int32_t> selection;
};

// Has the signature the layer factory expects; the caller receives the new layer as a plain
// pointer.
ALayer* MakeRecordingMeshLayer(ACommandHandler* next, ALayer* parent, const std::string& type,
                               ALayerManager* manager) {
    return new RecordingMeshLayer(next, parent, ALocalPoint{}, type, manager);
}

// A generator that keeps what each call was given.
class RecordingGenerator : public AMeshGeneratorGlue {
public:
    // The input holds its lists and matrices by pointer, so they are copied here and can be read
    // after the command has ended. The contours themselves are not copied: the pointers are
    // compared with those the test added.
    struct Call {
        std::string name;
        bool triangles = true;
        std::vector<AGraphicContour*> geometry;
        std::vector<AGraphicContour*> density;
        std::vector<double> densityValues;
        std::vector<ARealPoint> wells;
        std::vector<double> wellSizes;
        AXformMatrix toLocal;
        AXformMatrix toReal;
        AMeshLayer* layer = nullptr;
        APreferences* prefs = nullptr;
    };
    void MeshTriangles(const AAMGInput& input) override { Record(input, true); }
    void MeshQuads(const AAMGInput& input) override { Record(input, false); }

    std::vector<Call> calls;
    // Runs inside the call (a raised error, a look at the layer).
    std::function<void()> during;

private:
    // Both kinds of mesh come through here and differ only in the flag. No elements are made, so
    // any change in the layer's element count is the command's own removal.
    void Record(const AAMGInput& input, bool triangles) {
        Call call;
        call.name = input.domainName;
        call.triangles = triangles;
        call.geometry.assign(input.geometryContours->begin(), input.geometryContours->end());
        call.density.assign(input.densityContours->begin(), input.densityContours->end());
        call.densityValues.assign(input.densityValues->begin(), input.densityValues->end());
        call.wells.assign(input.wellPositions->begin(), input.wellPositions->end());
        call.wellSizes.assign(input.wellSizes->begin(), input.wellSizes->end());
        call.toLocal = *input.toLocal;
        call.toReal = *input.toReal;
        call.layer = input.meshLayer;
        call.prefs = input.prefs;
        calls.push_back(call);
        // Comes last, so that a call is already recorded when the hook raises an error.
        if (during) during();
    }
};

// Stands in for the user at the program's own dialogs: for each window in
// turn, notes its buttons' states and clicks the named children.
class ScriptedUser : public kit::InputSupplier {
public:
    // The name of the window that must be open, and its children to click, in order.
    struct Step {
        std::string window;
        std::vector<std::string> clicks;
    };
    std::deque<Step> steps;
    // The four options as last seen, read before any click, which makes them the state the dialog
    // opened with.
    std::map<std::string, int> seen;

    // Plays one step each time the program waits for input. It answers false, and keeps the step,
    // when something other than input is needed or the expected window is not open; true means
    // that a step was used.
    bool Supply(kit::Need need) override {
        if (need != kit::Need::Input || steps.empty()) return false;
        kit::Window* kitWindow = WIN_FindOpen(steps.front().window);
        auto* window = dynamic_cast<AWindow*>(WrapperOf(kitWindow));
        if (window == nullptr) return false;
        if (auto* dialog = dynamic_cast<ADialogBox*>(window)) {
            for (const char* box : {"SkipOnZeroDens", "IgnoreZeroDens", "SkipOnElems", "RemoveElems"}) {
                seen[box] = dialog->IsButtonSelected(box);
            }
        }
        // The step is copied and taken off before the clicks, so that a request for input made
        // during a click would find the next step and not this one again.
        const Step step = steps.front();
        steps.pop_front();
        for (const std::string& name : step.clicks) {
            // A name without a child is passed over, and the step still counts as used.
            AOIWidget* child = window->FindChild(name);
            if (child != nullptr) kit::testing::Click(child->GetKitWidget());
        }
        return true;
    }
};

// Add and AddElements prepare the layers, the scripted user gets its steps, and Run carries out
// one command from start to end. The outcome is then read in the generators' calls, the mesh
// layer's recorded switches, the error state and last.
class AAMGCommandTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        // Must be in place before the project is built, since building it creates the mesh layer;
        // with the ordinary maker the cast to RecordingMeshLayer below would give null.
        kind = std::make_unique<meshgentest::MeshKindFromFactory>(&MakeRecordingMeshLayer);
        NewProjectTest::SetUp();
        ALayerManager* manager = document->GetLayerManager();
        mesh = dynamic_cast<RecordingMeshLayer*>(manager->FindLayerByName("TriMesh"));
        domain = dynamic_cast<AContourLayer*>(manager->FindLayerByName("Domain Outline"));
        density = dynamic_cast<AContourLayer*>(manager->FindLayerByName("Density"));
        ASSERT_NE(mesh, nullptr);
        ASSERT_NE(domain, nullptr);
        ASSERT_NE(density, nullptr);
        // The command is given only the mesh layer and finds the outlines and densities through
        // these links, so every test rests on the new project having set them.
        ASSERT_EQ(mesh->GetLayerInfo().GetDomainLayer(), static_cast<XLayerInfoOwner*>(domain));
        ASSERT_EQ(mesh->GetLayerInfo().GetDensityLayer(), static_cast<XLayerInfoOwner*>(density));
        AErrorState::Clear();
        // Installed last, so that building the project cannot use up any steps.
        kit::SetInputSupplier(&user);
    }
    void TearDown() override {
        // The supplier points to a member of this fixture, so it is taken out before the project
        // closes. The layer maker goes last, after the project that used it.
        kit::SetInputSupplier(nullptr);
        NewProjectTest::TearDown();
        kind.reset();
    }

    static AGraphicContour* Add(AContourLayer* layer, const APolygon& polygon, double value,
                                const std::string& name = {}) {
        return meshgentest::AddContour(layer, polygon, value, name);
    }
    static APolygon Square(double x, double y, double size) { return meshgentest::Square(x, y, size); }
    static APolygon Point(double x, double y) { return APolygon{{x, y}}; }

    // Runs the command for the contour (null: every domain); true when it
    // ended without an error.
    bool Run(AGraphicContour* contour, std::int32_t triangles = 1) {
        // An error left by an earlier run in the same test must not be taken for this one's.
        AErrorState::Clear();
        AAMGCommand command(616, document.get(), mesh, contour, triangles);
        // The first generator serves the ordinary case, the second a domain layer whose contours
        // may intersect.
        command.SetGenerators(&plain, &crossing);
        // A raised error leaves DoIt early and is caught here, which gives false; the details stay
        // in AErrorState for the test to read.
        const bool done = kit::CatchFrame([&] { command.DoIt(); });
        // The command lives only within this method, so the options it ended with are copied out.
        last = {command.IsAllDomains(), command.IgnoresZeroDensity(), command.RemovesElements()};
        return done;
    }
    // Checks that a run told the layer 32 once at its beginning and 68 once at its end, however
    // many domains it meshed and whether or not it failed. The flags are then cleared for the next
    // run of the same test, so this must be called after each run that got as far as changing the
    // layer.
    void ExpectUpdatesPaired() {
        EXPECT_EQ(mesh->changes, (std::vector<std::int32_t>{32, 68}));
        mesh->changes.clear();
        // Empty is allowed: a run that ends early may never have hidden the selection. The list is
        // not cleared between runs, so only its last entry is checked.
        if (!mesh->selection.empty()) {
            EXPECT_EQ(mesh->selection.back(), 1) << "the selection shows again";
        }
        EXPECT_EQ(mesh->IsSelectionShown(), 1);
    }
    void ExpectError(std::int32_t severity, std::int32_t code, std::int32_t message) {
        EXPECT_EQ(AErrorState::Severity(), severity);
        EXPECT_EQ(AErrorState::Code(), code);
        EXPECT_EQ(AErrorState::MessageId(), message);
    }
    // The OK of the all-domains dialog, after clicking the children.
    void AnswerAllDomains(std::vector<std::string> clicks = {}) {
        // OK comes last because it closes the dialog; the list is taken by value so that it can be
        // added to.
        clicks.push_back("Ok*TButton");
        // Only queues the answer, so it must be called before the Run(nullptr) that it is meant
        // for.
        user.steps.push_back({"dMeshAllDBox", clicks});
    }
    // Adds triangles inside and outside the square (0, 0, 10).
    void AddElements() {
        using meshtest::Node;
        using meshtest::Tri;
        // Each triangle has three nodes of its own, which makes 3 elements and 9 nodes; the first
        // two lie inside the square, the third does not.
        AGraphicMesh& m = mesh->GetGraphicMesh();
        m.AddElement(Tri(Node(1, 1), Node(2, 1), Node(1, 2)));
        m.AddElement(Tri(Node(3, 3), Node(4, 3), Node(3, 4)));
        m.AddElement(Tri(Node(20, 20), Node(21, 20), Node(20, 21)));
    }

    // Held by pointer so that it can be made before the base class's SetUp and released after its
    // TearDown.
    std::unique_ptr<meshgentest::MeshKindFromFactory> kind;
    RecordingMeshLayer* mesh = nullptr;
    AContourLayer* domain = nullptr;
    AContourLayer* density = nullptr;
    RecordingGenerator plain;
    RecordingGenerator crossing;
    ScriptedUser user;
    struct {
        std::int32_t allDomains, ignoreZero, removeElements;
    } last{};
};

TEST_F(AAMGCommandTest, EveryOutlineIsMeshedInTurnUnderItsName) {
    AGraphicContour* first = Add(domain, Square(0, 0, 10), 2.0);
    Add(domain, Square(2, 2, 2), 0.0);  // an island of the first
    AGraphicContour* west = Add(domain, Square(20, 0, 10), 3.0, "West");
    AGraphicContour* third = Add(domain, Square(40, 0, 10), 4.0);
    AnswerAllDomains();
    // A null contour stands for every domain and brings up the dialog answered above.
    EXPECT_TRUE(Run(nullptr));
    // The dialog opened with its boxes as set, and its answers were taken.
    EXPECT_EQ(user.seen, (std::map<std::string, int>{
                             {"SkipOnZeroDens", 0}, {"IgnoreZeroDens", 1}, {"SkipOnElems", 0}, {"RemoveElems", 1}}));
    EXPECT_EQ(WIN_FindOpen("dMeshAllDBox"), nullptr);
    EXPECT_EQ(last.allDomains, 1);
    EXPECT_EQ(last.ignoreZero, 1);
    EXPECT_EQ(last.removeElements, 1);
    ASSERT_EQ(plain.calls.size(), 3u);
    // Outlines without a name are numbered among themselves, and a named one appears in quotes
    // without using up a number. The third outline is therefore number 2, and the island gets no
    // name because it is no domain of its own.
    EXPECT_EQ(plain.calls[0].name, "Domain Outline 1");
    EXPECT_EQ(plain.calls[1].name, "\"West\"");
    EXPECT_EQ(plain.calls[2].name, "Domain Outline 2");
    EXPECT_EQ(plain.calls[0].geometry.front(), first);
    EXPECT_EQ(plain.calls[0].geometry.size(), 2u) << "the island is the first domain's inner contour";
    EXPECT_EQ(plain.calls[1].geometry, (std::vector<AGraphicContour*>{west}));
    EXPECT_EQ(plain.calls[2].geometry, (std::vector<AGraphicContour*>{third}));
    EXPECT_TRUE(plain.calls[0].triangles);
    EXPECT_EQ(plain.calls[0].layer, mesh);
    EXPECT_EQ(plain.calls[0].prefs, &document->GetPreferences());
    EXPECT_TRUE(crossing.calls.empty());
    ExpectUpdatesPaired();
}

TEST_F(AAMGCommandTest, TheListsOfOneDomain) {
    AGraphicContour* outline = Add(domain, Square(0, 0, 10), 2.0);
    AGraphicContour* island = Add(domain, Square(6, 6, 2), 0.0);
    AGraphicContour* quietWell = Add(domain, Point(2, 2), 0.0);
    AGraphicContour* pumping = Add(domain, Point(3, 7), 0.5);
    Add(domain, Square(30, 30, 5), 9.0);  // another outline, apart
    AGraphicContour* crossingDensity = Add(density, Square(8, 8, 4), 1.5);
    Add(density, Square(20, 20, 2), 7.0);  // wholly outside
    AGraphicContour* inner = Add(density, Square(1, 6, 1), 0.25);
    // Given a contour, the command opens no options dialog; 0 asks for quads.
    EXPECT_TRUE(Run(outline, 0));
    ASSERT_EQ(plain.calls.size(), 1u);
    const RecordingGenerator::Call& call = plain.calls[0];
    // A domain meshed alone goes by this text and not by its own name.
    EXPECT_EQ(call.name, "in progress");
    EXPECT_FALSE(call.triangles);
    // The outline comes first, then its inner contours; the separate outline at 30 is left out.
    EXPECT_EQ(call.geometry, (std::vector<AGraphicContour*>{outline, island}));
    // Every point inside the outline is a well, with its density as size, even when that is 0.
    EXPECT_EQ(call.wells, (std::vector<ARealPoint>{{2, 2}, {3, 7}}));
    EXPECT_EQ(call.wellSizes, (std::vector<double>{0.0, 0.5}));
    // The outline leads, followed by the domain layer's point with a positive density, then the
    // density layer's contours. The island and the first well have 0 and are missing, as is the
    // contour wholly outside; one that only partly overlaps the domain is included. The values
    // below follow the same order.
    EXPECT_EQ(call.density, (std::vector<AGraphicContour*>{outline, pumping, crossingDensity, inner}));
    EXPECT_EQ(call.densityValues, (std::vector<double>{2.0, 0.5, 1.5, 0.25}));
    (void)quietWell;
    // Hidden once for the generator and shown once after it.
    EXPECT_EQ(mesh->selection, (std::vector<std::int32_t>{0, 1}));
    ExpectUpdatesPaired();
}

TEST_F(AAMGCommandTest, TheDomainLayersIntersectionRuleChoosesTheGenerator) {
    // The preference and the changeable flag are set first, and the result of switching the rule
    // on is asserted: without it the command would use the plain generator.
    document->GetPreferences().domainCanIntersect = true;
    AGraphicContour* outline = Add(domain, Square(0, 0, 10), 2.0);
    domain->SetAllowIntersectionChangeable(1);
    ASSERT_EQ(domain->SetAllowIntersection(1, 1), 1);
    EXPECT_TRUE(Run(outline));
    EXPECT_TRUE(plain.calls.empty());
    EXPECT_EQ(crossing.calls.size(), 1u);
}

TEST_F(AAMGCommandTest, AnOutlineWithoutPositiveDensity) {
    AGraphicContour* zero = Add(domain, Square(0, 0, 10), 0.0);
    Add(domain, Square(20, 0, 10), 1.0, "Next");
    AGraphicContour* lake = Add(domain, Square(40, 0, 10), -2.0, "Lake");
    // Meshed alone, an outline without density is an error. In a run over every domain it is only
    // skipped.
    EXPECT_FALSE(Run(zero));
    ExpectError(3, 2004, 2017);
    EXPECT_TRUE(plain.calls.empty());
    ExpectUpdatesPaired();
    // Every domain: the outlines are skipped, the next meshed, and the user
    // is told of each skipped outline what meshing it alone says.
    kit::dialogs::ClearRecords();
    AnswerAllDomains();
    // Queues the answer to the message that comes at the end of the run; without skipped outlines
    // there would be none.
    kit::testing::AnswerAlert(1);
    EXPECT_TRUE(Run(nullptr));
    ASSERT_EQ(plain.calls.size(), 1u);
    EXPECT_EQ(plain.calls[0].name, "\"Next\"");
    ExpectUpdatesPaired();
    const std::string message =
        "The domain outline has no positive density: give it a density greater than 0 to mesh it.";
    ASSERT_EQ(kit::testing::Alerts().size(), 1u);
    // One message for the whole run with a line for each skipped outline, under the same names the
    // generator would be given. Zero and -2 are treated alike.
    EXPECT_EQ(kit::testing::Alerts()[0].text, "Domain Outline 1: " + message + "\n\"Lake\": " + message);
    EXPECT_EQ(kit::testing::Alerts()[0].icon, 2) << "a warning: the other domains were meshed";
    // Nothing skipped, nothing said.
    kit::dialogs::ClearRecords();
    for (AGraphicContour* outline : {zero, lake}) {
        // Gives both outlines a density of 3, so that the same command has nothing left to skip.
        domain->GetContourFamily()->SetContourValue(domain->GetParameterExpression(ALayer::kLayerParameters, 0),
                                                    outline, GeneralValue::Real(3.0));
    }
    AnswerAllDomains();
    EXPECT_TRUE(Run(nullptr));
    EXPECT_TRUE(kit::testing::Alerts().empty());
}

TEST_F(AAMGCommandTest, ZeroDensitiesAreLeftOutOnceConfirmed) {
    AGraphicContour* outline = Add(domain, Square(0, 0, 10), 2.0);
    AGraphicContour* kept = Add(density, Square(1, 1, 2), 3.0);
    Add(density, Square(4, 4, 2), 0.0);
    Add(density, Square(8, 8, 4), -1.0);
    // Declined: the silent cancel, nothing meshed.
    kit::testing::AnswerAlert(3);
    EXPECT_FALSE(Run(outline));
    // Run returns false here as for an error, but the state marks the user's own refusal, which is
    // not to be reported as a failure.
    EXPECT_TRUE(AErrorState::IsSilentCancel());
    EXPECT_TRUE(plain.calls.empty());
    ExpectUpdatesPaired();
    // The alerts add up over the test, so a count that stays at 2 further down proves that no
    // other question was asked.
    ASSERT_EQ(kit::testing::Alerts().size(), 1u);
    EXPECT_NE(kit::testing::Alerts()[0].text.find("density of zero"), std::string::npos);
    // Confirmed once: both are left out, and nobody is asked again.
    kit::testing::AnswerAlert(4);
    EXPECT_TRUE(Run(outline));
    EXPECT_EQ(kit::testing::Alerts().size(), 2u);
    ASSERT_EQ(plain.calls.size(), 1u);
    // The contours with 0 and with -1 are both left out under the one answer.
    EXPECT_EQ(plain.calls[0].density, (std::vector<AGraphicContour*>{outline, kept}));
    EXPECT_EQ(plain.calls[0].densityValues, (std::vector<double>{2.0, 3.0}));
    ExpectUpdatesPaired();
    // Every domain, ignoring them: left out without a question.
    AnswerAllDomains();
    EXPECT_TRUE(Run(nullptr));
    EXPECT_EQ(kit::testing::Alerts().size(), 2u);
    ASSERT_EQ(plain.calls.size(), 2u);
    EXPECT_EQ(plain.calls[1].densityValues, (std::vector<double>{2.0, 3.0}));
    ExpectUpdatesPaired();
    // Every domain, skipping them: the domain is not meshed.
    AnswerAllDomains({"SkipOnZeroDens*TButton"});
    EXPECT_TRUE(Run(nullptr));
    // Choosing to skip also turned the option to ignore zero densities off.
    EXPECT_EQ(last.ignoreZero, 0);
    // Still 2 from the runs before: nothing was meshed this time.
    EXPECT_EQ(plain.calls.size(), 2u);
    ExpectUpdatesPaired();
}

TEST_F(AAMGCommandTest, ACancelledDialogChangesNothing) {
    Add(domain, Square(0, 0, 10), 2.0);
    AddElements();
    user.steps.push_back({"dMeshAllDBox", {"Cancel*TButton"}});
    // Cancelling the options dialog is an ordinary end without an error, unlike refusing a
    // question later on, which ends as a silent cancel.
    EXPECT_TRUE(Run(nullptr));
    EXPECT_TRUE(plain.calls.empty());
    EXPECT_EQ(mesh->GetGraphicMesh().ElementCount(), 3);
    EXPECT_EQ(WIN_FindOpen("dMeshAllDBox"), nullptr);
    // The dialog comes before the layer is touched, so neither the selection nor the change flags
    // have been switched.
    EXPECT_TRUE(mesh->selection.empty());
    EXPECT_TRUE(mesh->changes.empty()) << "a cancelled command leaves the layer alone";
}

TEST_F(AAMGCommandTest, ElementsAlreadyInTheDomain) {
    AGraphicContour* outline = Add(domain, Square(0, 0, 10), 2.0);
    AGraphicMesh& m = mesh->GetGraphicMesh();
    // Cancel: the silent cancel, nothing removed.
    AddElements();
    user.steps.push_back({"aElementsExist", {"Cancel*TButton"}});
    EXPECT_FALSE(Run(outline));
    EXPECT_TRUE(AErrorState::IsSilentCancel());
    // The question is asked before anything is removed, so a cancel finds all three triangles in
    // place.
    EXPECT_EQ(m.ElementCount(), 3);
    EXPECT_TRUE(plain.calls.empty());
    EXPECT_EQ(WIN_FindOpen("aElementsExist"), nullptr);
    ExpectUpdatesPaired();
    // Delete Over: exactly the two inside go, with the nodes only they had.
    user.steps.push_back({"aElementsExist", {"DeleteOver*TButton"}});
    EXPECT_TRUE(Run(outline));
    ASSERT_EQ(m.ElementCount(), 1);
    // Of the 9 nodes, the 6 of the two removed triangles are gone as well.
    EXPECT_EQ(m.NodeCount(), 3);
    ARealPoint corner;
    m.GetGraphicNode(0)->GetPosition(corner);
    // The remaining triangle is the one at 20, outside the domain.
    EXPECT_GE(corner.x, 20.0);
    EXPECT_EQ(plain.calls.size(), 1u);
    ExpectUpdatesPaired();
    // Delete All.
    m.RemoveAll();
    AddElements();
    user.steps.push_back({"aElementsExist", {"DeleteAll*TButton"}});
    EXPECT_TRUE(Run(outline));
    // Even the triangle outside the domain is gone; the recording generator adds nothing in its
    // place.
    EXPECT_EQ(m.ElementCount(), 0);
    EXPECT_EQ(m.NodeCount(), 0);
    EXPECT_EQ(plain.calls.size(), 2u);
    ExpectUpdatesPaired();
    // Every domain: RemoveElems decides.
    AddElements();
    AnswerAllDomains({"SkipOnElems*TButton"});
    EXPECT_TRUE(Run(nullptr));
    EXPECT_EQ(last.removeElements, 0);
    // Skipping leaves the elements alone, so the next run meets the same three triangles.
    EXPECT_EQ(m.ElementCount(), 3);
    EXPECT_EQ(plain.calls.size(), 2u) << "the domain is skipped";
    ExpectUpdatesPaired();
    AnswerAllDomains();
    EXPECT_TRUE(Run(nullptr));
    // With the dialog's own settings the two triangles inside the domain are removed without a
    // question, and the one outside every domain stays.
    EXPECT_EQ(m.ElementCount(), 1);
    EXPECT_EQ(plain.calls.size(), 3u);
    ExpectUpdatesPaired();
}

TEST_F(AAMGCommandTest, AFailingGeneratorShowsTheSelectionAgainAndEndsEveryDomain) {
    Add(domain, Square(0, 0, 10), 2.0);
    Add(domain, Square(20, 0, 10), 2.0);
    // Raises the error from within the generator, after its call has been recorded and while the
    // selection is hidden.
    plain.during = [] { AErrorState::Raise(AErrorState::kCritical, 2004, 2019); };
    AnswerAllDomains();
    EXPECT_FALSE(Run(nullptr));
    ExpectError(3, 2004, 2019);
    // The second outline is never handed over.
    EXPECT_EQ(plain.calls.size(), 1u) << "the error ends the whole command";
    // The selection is shown again although the error left the generator before it could return.
    EXPECT_EQ(mesh->selection, (std::vector<std::int32_t>{0, 1}));
    ExpectUpdatesPaired();
}

TEST_F(AAMGCommandTest, LinksToNoContourLayerCannotBeMeshed) {
    AGraphicContour* outline = Add(domain, Square(0, 0, 10), 2.0);
    // A layer of another kind, used below as a link that exists but cannot supply contours.
    ALayer* grid = document->GetLayerManager()->FindLayerByName("Grid");
    ASSERT_NE(grid, nullptr);
    ALayerInfo& info = mesh->GetLayerInfo();
    // The density layer is not a contour layer.
    info.SetDensityLayer(grid);
    EXPECT_FALSE(Run(outline));
    ExpectError(3, 2004, 2019);
    // The closing update comes even though the run failed before any generator was called.
    ExpectUpdatesPaired();
    // No density layer at all is fine.
    info.SetDensityLayer(nullptr);
    EXPECT_TRUE(Run(outline));
    EXPECT_EQ(plain.calls.size(), 1u);
    ExpectUpdatesPaired();
    // The domain layer missing, or not a contour layer.
    for (XLayerInfoOwner* link : {static_cast<XLayerInfoOwner*>(nullptr), static_cast<XLayerInfoOwner*>(grid)}) {
        // Null and a layer of the wrong kind must give the same error, both for a single contour
        // and for every domain.
        info.SetDomainLayer(link);
        EXPECT_FALSE(Run(outline));
        ExpectError(3, 2004, 2019);
        ExpectUpdatesPaired();
        // The run over every domain asks for its options before it fails on the link, so each pass
        // needs an answer of its own.
        AnswerAllDomains();
        EXPECT_FALSE(Run(nullptr));
        ExpectError(3, 2004, 2019);
        ExpectUpdatesPaired();
    }
    // The only call is from the run without a density layer; none of the failing runs reached a
    // generator.
    EXPECT_EQ(plain.calls.size(), 1u);
}

TEST_F(AAMGCommandTest, TheScalingGoesBothWaysAndMakesDrawingPointsSquare) {
    const ARealPoint origin{1000.0, -500.0};
    // A ratio below 1 and one above it, so that the stretching is tried in both directions.
    for (const double r : {0.25, 4.0}) {
        AXformMatrix toLocal;
        AXformMatrix toReal;
        AAMGCommand::BuildScaling(r, origin, toLocal, toReal);
        for (const ARealPoint& p : {ARealPoint{0, 0}, ARealPoint{1000, -500}, ARealPoint{1e6, 3.5},
                                    ARealPoint{-123.456, 7e5}}) {
            const ARealPoint back = toReal.MapPoint(toLocal.MapPoint(p));
            // The tolerance grows with the coordinate, about 1e-6 at 1e6, because a double's
            // precision is relative; near 0 it stays at 1e-12.
            EXPECT_NEAR(back.x, p.x, 1e-12 * std::max(1.0, std::fabs(p.x))) << r;
            EXPECT_NEAR(back.y, p.y, 1e-12 * std::max(1.0, std::fabs(p.y))) << r;
        }
        // The origin stays; a step of one drawing point (real width 1, real
        // height r) becomes as long across as up.
        const ARealPoint o = toLocal.MapPoint(origin);
        EXPECT_DOUBLE_EQ(o.x, origin.x);
        EXPECT_DOUBLE_EQ(o.y, origin.y);
        // With r = 4, a step of 1 across and a step of 4 up must come out equally long.
        const ARealPoint across = toLocal.MapPoint({origin.x + 1.0, origin.y});
        const ARealPoint up = toLocal.MapPoint({origin.x, origin.y + r});
        EXPECT_NEAR(across.x - o.x, up.y - o.y, 1e-12);
    }
    // In the project: the scale manager's drawing point decides the ratio.
    auto* scale = dynamic_cast<AScaleManager*>(document->GetScaleManager());
    ASSERT_NE(scale, nullptr);
    AGraphicContour* outline = Add(domain, Square(0, 0, 10), 2.0);
    for (const double stretch : {4.0, 0.25}) {
        // The result must be 1, or the old scale would still hold and the run would test nothing
        // new.
        ASSERT_EQ(scale->SetUnitsAndScale(scale->GetHorizontalDirection(), scale->GetVerticalDirection(),
                                          scale->GetScreenUnit(), scale->GetRealUnit(), scale->GetScreenUnitsCount(),
                                          scale->GetRealUnitsCount(), stretch, false),
                  1);
        plain.calls.clear();
        EXPECT_TRUE(Run(outline));
        ASSERT_EQ(plain.calls.size(), 1u);
        // The real size of one drawing point under the new scale. The absolute values below make
        // the check independent of which way the axes run.
        const ARealPoint pixel = scale->ScreenToRealDistance({1, 1});
        const AXformMatrix& toLocal = plain.calls[0].toLocal;
        const ARealPoint o = toLocal.MapPoint({0, 0});
        const ARealPoint across = toLocal.MapPoint({std::fabs(pixel.x), 0});
        const ARealPoint up = toLocal.MapPoint({0, std::fabs(pixel.y)});
        // Across and up must agree to a tolerance relative to the step itself, whose size depends
        // on the scale.
        EXPECT_NEAR(across.x - o.x, up.y - o.y, 1e-12 * std::fabs(across.x - o.x)) << stretch;
    }
}

TEST_F(AAMGCommandTest, TheMeshLayerPostsTheCommandThroughTheInstalledMaker) {
    EXPECT_EQ(AMeshLayer::GetAMGCommandMaker(), &AAMGCommand::Make);
    while (!application->QueueIsEmpty()) delete application->NextEvent();
    // Does not run the command but puts it in the application's queue, which was emptied just
    // before so that the next event can only be this one.
    mesh->CreateAMGCommand(616, nullptr);
    ASSERT_FALSE(application->QueueIsEmpty());
    // The event taken from the queue belongs to the caller, so it is held for deletion.
    std::unique_ptr<AEvent> event(application->NextEvent());
    auto* command = dynamic_cast<AAMGCommand*>(event.get());
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->GetCommandNumber(), 616);
    EXPECT_EQ(command->GetContext(), static_cast<ACommandHandler*>(document.get()));
    EXPECT_EQ(command->GetMeshLayer(), mesh);
    // The null contour is carried along unchanged and makes this a command for every domain.
    EXPECT_EQ(command->GetDomainContour(), nullptr);
    EXPECT_EQ(command->GeneratesTriangles(), 1);
    // It cannot be undone, yet it does count as a change to the document.
    EXPECT_FALSE(command->CanUndo());
    EXPECT_TRUE(command->CausesChange());
}

}  // namespace
