#include "document/layers/ALayer.h"

#include "document/layers/ALayerManager.h"
#include "document/functions/ARootLayerFunCx.h"
#include "document/layers/AOverrideValues.h"
#include "document/layers/AScaleManager.h"
#include "document/layers/ASearchRequest.h"
#include "document/layers/ATimeManager.h"
#include "document/layers/ParametersInfoBlock.h"
#include "document/layers/TagList.h"
#include "document/layers/XLayerDocument.h"
#include "expression/AExpression.h"
#include "expression/AMathFunCx.h"
#include "expression/AStringFunCx.h"
#include "expression/AStringMapFunCx.h"
#include "expression/ExpressionValues.h"
#include "expression/XPlugInHost.h"
#include "framework/ADocument.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AStream.h"
#include "tests/document/LayerTypesFixture.h"
#include "tests/document/OldLayerStream.h"
#include "tests/framework/base/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace expr;

namespace {

// Counts the requests and does not call the base, so a test learns how often layers asked for a
// redraw without needing a window.
class CountingManager : public ALayerManager {
public:
    void InvalidateDrawing() override { ++invalidations; }
    int invalidations = 0;
};

// Neither override calls the base: a recompute or an invalidated rectangle leaves a record and has
// no further effect. The rectangles keep their order, which the print area test relies on.
class RecordingLayer : public ALayer {
public:
    using ALayer::ALayer;
    void Recompute() override { ++recomputes; }
    void InvalidateScreenRect(const ALocalRect& rect) override { invalidated.push_back(rect); }
    int recomputes = 0;
    std::vector<ALocalRect> invalidated;
};

// The project as a layer sees it.
class ProjectStandIn : public ADocument, public XLayerDocument {
public:
    int GetAutomaticUpdate() override { return automatic; }
    // Read at the moment of the call, so a test can switch automatic update off and on between two
    // evaluations of the same context.
    int automatic = 1;
    AFunctionContext* GetGlobalVariablesContext() override { return globals; }
    std::string GetDocumentTypePIEName() override { return {}; }
    // Keeps the order of arrival, so that a test can check that the root comes before its
    // sub-layer.
    void ForwardToLayersWindow(ALayer* layer) override { forwarded.push_back(layer); }
    // Borrowed: the test that sets it owns the context and keeps it until the layers are gone.
    AFunctionContext* globals = nullptr;
    std::vector<ALayer*> forwarded;
};

// A project whose part for the layers lies further into the object than
// ProjectStandIn's, and which does not update automatically.
struct Padding {
    // The virtual function and the 24 bytes of words give this base a real size, which is what
    // pushes the XLayerDocument part further into the object. An empty base could take no room at
    // all.
    virtual ~Padding() = default;
    std::int64_t words[3] = {};
};
// Answers 0 for automatic update where ProjectStandIn answers 1 by default, so the answer also
// tells which of the two objects was called.
class ShiftedProjectStandIn : public ADocument, public Padding, public XLayerDocument {
public:
    int GetAutomaticUpdate() override { return 0; }
    AFunctionContext* GetGlobalVariablesContext() override { return nullptr; }
    std::string GetDocumentTypePIEName() override { return {}; }
    void ForwardToLayersWindow(ALayer*) override {}
};

class ALayerTest : public ::testing::Test {
protected:
    // Declared ahead of the manager, so it is constructed before it and destroyed after it; both
    // outlast the layers that a test body holds.
    layertypes::Registration types;
    // A root layer with sub-layers of the given names, in order.
    RecordingLayer* MakeTree(std::initializer_list<const char*> names) {
        // The caller owns the returned root and wraps it in a smart pointer. The sub-layers are
        // reached through their parent and are not held separately.
        auto* root = new RecordingLayer(nullptr, nullptr, {}, "Group", &manager);
        root->SetRoot(1);
        root->SetName("Root");
        std::int32_t x = 0;
        for (const char* name : names) {
            // The position follows the order of creation: (0, 0), (10, 20), (20, 40). It stays
            // with the layer when the order of the views changes, so it identifies a layer after a
            // move.
            auto* layer = new RecordingLayer(nullptr, root, {x, 2 * x}, "Information", &manager);
            layer->SetName(name);
            x += 10;
        }
        return root;
    }
    CountingManager manager;
};

// --- Stream ---

TEST_F(ALayerTest, OlderFilesReadTheFieldsOfTheirVersion) {
    // The rows stand on both sides of the versions where the expected values change: transparency
    // turns from 0 to 1 at version 14, export by template at version 16. The root flag varies
    // independently of the version.
    const struct {
        int version;
        int exportByTemplate;
        int transparent;
        bool isRoot;
    } cases[] = {{13, 0, 0, true}, {14, 0, 1, false}, {15, 0, 1, true}, {16, 1, 1, true},
                 {31, 1, 1, true}, {32, 1, 1, true},  {36, 1, 1, false}, {37, 1, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        XSaveable self;
        MemoryFile file = oldlayer::OldFile(c.version, [&](AStream& out) {
            oldlayer::WriteLayerPart(out, c.version, "layr", c.isRoot, &self);
            oldlayer::WriteEnd(out);
        });
        std::int32_t after = 0;
        ALayer* read = oldlayer::ReadLayer<ALayer>(file, after);
        std::unique_ptr<ALayer> own(read);
        ASSERT_NE(read, nullptr);
        // This value is expected back from behind the layer, so a reader that took too many or too
        // few bytes for its version would miss it.
        EXPECT_EQ(after, oldlayer::kAfter);
        EXPECT_EQ(read->GetName(), "Old");
        EXPECT_EQ(read->CanExport(), 1);
        EXPECT_EQ(read->CanExportByTemplate(), c.exportByTemplate);
        EXPECT_EQ(read->CanImportDXF(), 1);
        EXPECT_EQ(read->GetTransparentOutside(), c.transparent);
        EXPECT_EQ(read->GetColorMaximum(), 3.0);
        EXPECT_EQ(read->GetColoringParameterName(), "Head");
        // No parent was stored: the stored flag decides.
        EXPECT_EQ(read->IsRoot(), c.isRoot ? 1 : 0);
        EXPECT_EQ(read->GetLocation(), (ALocalPoint{3, 4}));
        EXPECT_EQ(read->GetLayerInfo().GetOwner(), static_cast<XLayerInfoOwner*>(read));
    }
}

TEST_F(ALayerTest, ALayerWithoutColouringEndsWithItsFlag) {
    std::unique_ptr<RecordingLayer> layer(MakeTree({}));
    MemoryFile plain;
    streamtest::WriteThrough(plain, 1, [&](AStream& out) { WriteObjectRef(out, layer.get()); });
    // A layer without colouring ends in the flag F, with nothing more of the colouring behind it.
    EXPECT_EQ(plain.bytes.substr(plain.bytes.size() - 2), "F*");

    layer->SetColoringAvailable(1);
    layer->SetColoringParameter("Head");
    layer->SetColorRange(0.0, 1.0, 1);
    MemoryFile coloured;
    // The same layer is written a second time, so the growth comes from the colouring alone: 1 + 8
    // + 8 + 4 + 4 + 1 = 26 bytes, of which the four letters of "Head" take 4.
    streamtest::WriteThrough(coloured, 1, [&](AStream& out) { WriteObjectRef(out, layer.get()); });
    // The flag, the chosen flag, two doubles, the name and the transparency.
    EXPECT_EQ(coloured.bytes.size(), plain.bytes.size() + 1 + 8 + 8 + 4 + 4 + 1);
    EXPECT_EQ(coloured.bytes.substr(coloured.bytes.size() - 2), "T*");
}

TEST_F(ALayerTest, ATreeRoundTripsInOrder) {
    std::unique_ptr<RecordingLayer> root(MakeTree({"A", "B", "C"}));
    // B gets its colouring while it stands at index 1. Moving C to the front makes the order C, A,
    // B, so the read tree is asked for "Head" at index 2 and for an empty name at index 1.
    root->GetSubLayer(1)->SetColoringAvailable(1);
    root->GetSubLayer(1)->SetColoringParameter("Head");
    // The order of the views differs from the order of creation.
    root->MoveSubLayer(root->GetSubLayer(2), 0);
    MemoryFile file;
    streamtest::WriteThrough(file, 1, [&](AStream& out) { WriteObjectRef(out, root.get()); });

    ALayer* read = nullptr;
    streamtest::ReadThrough(file, 1, [&](AStream& in) { ReadObjectRef(in, read); });
    // The layers' manager is read with them.
    std::unique_ptr<ALayerManager> ownManager(read->GetLayerManager());
    // Declared after the manager's owner, so the layers are destroyed first, while their manager
    // still exists.
    std::unique_ptr<ALayer> own(read);
    ASSERT_EQ(read->CountSubLayers(), 3);
    std::string order;
    for (std::int32_t i = 0; i < 3; ++i) {
        ALayer* sub = read->GetSubLayer(i);
        order += sub->GetName();
        EXPECT_EQ(sub->GetParentLayer(), read);
        EXPECT_EQ(sub->GetRootLayer(), read);
        EXPECT_EQ(sub->IsRoot(), 0);
    }
    EXPECT_EQ(order, "CAB");
    // B was created second and keeps (10, 20), although it now stands third.
    EXPECT_EQ(read->GetSubLayer(2)->GetLocation(), (ALocalPoint{10, 20}));
    EXPECT_EQ(read->GetSubLayer(1)->GetColoringParameterName(), "");
    EXPECT_EQ(read->GetSubLayer(2)->GetColoringParameterName(), "Head");

    // Writing the read tree again must give the same bytes, which also covers stored fields that
    // the checks above do not ask for.
    MemoryFile again;
    streamtest::WriteThrough(again, 1, [&](AStream& out) { WriteObjectRef(out, read); });
    EXPECT_EQ(again.bytes, file.bytes);
}

TEST_F(ALayerTest, ALayerThatWouldBeItsOwnParentIsRefused) {
    std::unique_ptr<RecordingLayer> root(MakeTree({}));
    MemoryFile file;
    // The result serves as the offset of the layer's record: its own id at +0, the tag at +4 and
    // the parent's id at +8, four bytes apart. Copying the first over the third makes the layer
    // name itself as its parent.
    const std::int32_t header =
        streamtest::WriteThrough(file, 1, [&](AStream& out) { WriteObjectRef(out, root.get()); });
    // The layer's own id (before its tag) in place of its parent's (after).
    const auto at = static_cast<std::size_t>(header);
    file.bytes.replace(at + 8, 4, file.bytes.substr(at, 4));
    // Read into a layer of the test's own, registered as the stream would.
    ALayer read;
    streamtest::ExpectRefused(streamtest::ErrorOf([&] {
                                  streamtest::ReadThrough(file, 1, [&](AStream& in) {
                                      XSaveable* none = nullptr;
                                      std::int32_t id = 0;
                                      in.ReadObjectRef(none, id);
                                      // Has to come before Read: the parent's id now equals this
                                      // id and must resolve to this very object for the loop to
                                      // arise.
                                      in.RegisterReadObject(id, &read);
                                      AStreamTag tag;
                                      in.ReadTag(tag);
                                      read.Read(in);
                                  });
                              }),
                              "Bad file format.");
    // The refusal must come before the layer is linked to itself, since the object lives on until
    // the end of the test and is then destroyed.
    EXPECT_EQ(read.GetSuperView(), nullptr);
}

// --- The project ---

// The project is the next handler as it stands: a handler of another type
// made in the place of the one before is taken for what it is.
TEST_F(ALayerTest, TheProjectIsTheNextHandlerOfTheMoment) {
    std::unique_ptr<RecordingLayer> layer(MakeTree({}));
    // Large and aligned enough for each of the three types, so they can be built one after another
    // at the same address. A layer that remembered its answer by the handler's address alone would
    // then give a stale one.
    alignas(std::max_align_t) unsigned char room[std::max({sizeof(ProjectStandIn), sizeof(ShiftedProjectStandIn),
                                                          sizeof(ADocument)})];
    EXPECT_EQ(layer->GetLayerDocument(), nullptr);
    auto* project = new (room) ProjectStandIn;
    layer->SetNextHandler(project);
    EXPECT_EQ(layer->GetLayerDocument(), static_cast<XLayerDocument*>(project));
    EXPECT_EQ(layer->GetLayerDocument(), static_cast<XLayerDocument*>(project)) << "asked again";
    // Objects built by placement new are ended by hand; the array itself has nothing to free.
    project->~ProjectStandIn();
    auto* plain = new (room) ADocument;
    EXPECT_EQ(layer->GetLayerDocument(), nullptr) << "a document that is no project";
    plain->~ADocument();
    auto* shifted = new (room) ShiftedProjectStandIn;
    // Makes sure that the interface does not begin where the storage does. Otherwise a layer that
    // returned the bare object address would pass the next check by chance.
    ASSERT_NE(static_cast<void*>(static_cast<XLayerDocument*>(shifted)), static_cast<void*>(project));
    EXPECT_EQ(layer->GetLayerDocument(), static_cast<XLayerDocument*>(shifted));
    EXPECT_EQ(layer->GetLayerDocument()->GetAutomaticUpdate(), 0);
    shifted->~ShiftedProjectStandIn();
    project = new (room) ProjectStandIn;
    EXPECT_EQ(layer->GetLayerDocument(), static_cast<XLayerDocument*>(project));
    project->~ProjectStandIn();
    // The last project is already destroyed, so the layer has to let go of its address before it
    // is asked again.
    layer->SetNextHandler(nullptr);
    EXPECT_EQ(layer->GetLayerDocument(), nullptr);
}

// --- Batched updates ---

TEST_F(ALayerTest, SuspendedUpdatesRunOnlyAtTheResume) {
    std::unique_ptr<RecordingLayer> root(MakeTree({"A"}));
    auto* child = static_cast<RecordingLayer*>(root->GetSubLayer(0));
    ProjectStandIn project;
    root->Attach(&project, nullptr);

    // Suspension is asked of the class, not of a layer: started through the root, it also holds
    // back the changes of the child.
    root->Changed(ALayer::kSuspendUpdates);
    root->Changed(0x04);
    child->Changed(0x08);
    child->Changed(0x80);
    EXPECT_EQ(manager.invalidations, 0);
    EXPECT_EQ(root->recomputes + child->recomputes, 0);
    EXPECT_TRUE(ALayer::UpdatesSuspended());

    // 0x44 is 0x04, as used above, together with 0x40, after which updates are no longer
    // suspended. The call adds its own change to the batch and then releases it.
    root->Changed(0x44);
    EXPECT_FALSE(ALayer::UpdatesSuspended());
    // Root and child each reported two changes besides the suspending call, yet each asks for one
    // redraw and one recompute. The batch merges changes per layer.
    EXPECT_EQ(manager.invalidations, 2);
    EXPECT_EQ(root->recomputes, 1);
    EXPECT_EQ(child->recomputes, 1);
    EXPECT_EQ(project.forwarded, (std::vector<ALayer*>{root.get(), child}));
}

TEST_F(ALayerTest, UpdateFlagsChooseBetweenInvalidatingAndRecomputing) {
    // 0x80 by itself recomputes without a redraw, and 0x84 does both. No flags at all still means
    // a redraw, as the second row shows.
    const struct {
        std::int32_t flags;
        int invalidations;
        int recomputes;
    } cases[] = {{0x80, 0, 1}, {0x00, 1, 0}, {0x08, 1, 1}, {0x84, 1, 1}, {0x10, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        std::unique_ptr<RecordingLayer> layer(MakeTree({}));
        // One manager serves all the rows, so its count has to start again once the row's layer
        // has been built.
        manager.invalidations = 0;
        layer->UpdateByFlags(c.flags);
        EXPECT_EQ(manager.invalidations, c.invalidations);
        EXPECT_EQ(layer->recomputes, c.recomputes);
    }
}

TEST_F(ALayerTest, ThePrintAreaOutlineIsRepaintedOnlyByTheRoot) {
    std::unique_ptr<RecordingLayer> root(MakeTree({"A"}));
    auto* child = static_cast<RecordingLayer*>(root->GetSubLayer(0));
    ProjectStandIn project;
    root->Attach(&project, nullptr);
    AScaleManager scale;
    root->SetScaleManager(&scale);
    root->InheritManagers();
    // Without a scale manager of its own the child could not react at all, and its empty list
    // below would prove nothing.
    ASSERT_EQ(child->GetScaleManager(), &scale);

    const ARealRect area{10, 20, 30, 40};
    project.SetSecondDisplayFlag(0);
    scale.SetPrintArea(area, nullptr);
    EXPECT_TRUE(root->invalidated.empty()) << "the drawing option is off";

    project.SetSecondDisplayFlag(1);
    scale.SetPrintArea(area, nullptr);
    ALocalRect expected;
    scale.RealRectToPixel(scale.GetPrintArea(), expected);
    // The outline is wider than the area by 3 pixels on each side: a rectangle at x = 50 and 100
    // wide becomes one at 47 and 106 wide.
    expected = {expected.x - 3, expected.y - 3, expected.width + 6, expected.height + 6};
    ASSERT_EQ(root->invalidated.size(), 2u);
    EXPECT_EQ(root->invalidated[1], expected);
    EXPECT_TRUE(child->invalidated.empty());
}

// A dependent that keeps the codes it is told.
class Listener : public AObject {
public:
    void Update(std::int32_t what, AObject*, AChangeData) override { codes.push_back(what); }
    std::vector<std::int32_t> codes;
};

TEST_F(ALayerTest, ActivationMarksTheLayerAndTellsItsDependents) {
    std::unique_ptr<RecordingLayer> root(MakeTree({"A"}));
    ALayer* layer = root->GetSubLayer(0);
    Listener listener;
    layer->AddDependent(&listener);
    EXPECT_EQ(layer->IsActive(), 0);
    // The root counts as active from the start, without Activate; a sub-layer does not.
    EXPECT_EQ(root->IsActive(), 1);
    layer->Activate();
    EXPECT_EQ(layer->IsCurrent(), 1);
    EXPECT_EQ(layer->IsActive(), 1);
    layer->NotifyChanged();
    layer->Deactivate();
    EXPECT_EQ(layer->IsCurrent(), 0);
    // Activate sends 5200, NotifyChanged 1000 and Deactivate 5201. Comparing the whole list also
    // rules out extra or repeated messages.
    EXPECT_EQ(listener.codes, (std::vector<std::int32_t>{5200, 1000, 5201}));
}

TEST_F(ALayerTest, AssignedInformationGetsTheSearchClassOfTheLayersType) {
    const struct {
        const char* type;
        std::int32_t searchFor;
    } cases[] = {{"Mesh", 0}, {"QuadMesh", 0}, {"Grid", 2}, {"Information", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ALayer layer(nullptr, nullptr, {}, c.type, &manager);
        ALayerInfo info("Assigned", 0, "", c.type, 0, 0, 1, 0, nullptr);
        ASSERT_NE(info.GetSearchRequest(), nullptr);
        // The request starts at -1, so the 0, 2 or 3 found after the assignment must come from the
        // layer's type.
        ASSERT_EQ(info.GetSearchRequest()->searchFor, -1);
        layer.AssignLayerInfo(info, 0);
        EXPECT_EQ(layer.GetName(), "Assigned");
        EXPECT_EQ(layer.GetLayerInfo().GetOwner(), static_cast<XLayerInfoOwner*>(&layer));
        EXPECT_EQ(layer.GetLayerInfo().GetSearchRequest()->searchFor, c.searchFor);
    }
}

// --- Evaluation ---

TEST_F(ALayerTest, WithoutAutomaticUpdateValuesComeFromTheStoredValues) {
    std::unique_ptr<RecordingLayer> layer(MakeTree({}));
    ProjectStandIn project;
    layer->Attach(&project, nullptr);
    AOverrideValues values(layer.get());
    values.SetCaching(1);
    AExpression parameter;
    parameter.SetText("2*3");
    AEvaluateContext& context = layer->GetEvaluateContext();
    context.fOverrides = &values;
    // Part of the key under which a value is stored. The override and the removal at the end of
    // the test use the same 5, otherwise they would address another value.
    context.fKey1 = 5;
    auto value = [&] {
        GeneralValue out;
        context.Evaluate(out, &parameter);
        return IntOf(out);
    };
    project.automatic = 0;
    // Nothing is stored yet, so even without automatic update the first request calculates 2*3.
    // The result is kept and answers the next request, although the text has become "7" by then.
    EXPECT_EQ(value(), 6);
    parameter.SetText("7");
    EXPECT_EQ(value(), 6);
    project.automatic = 1;
    EXPECT_EQ(value(), 7);
    // An override answers once its object's cached value is dropped.
    values.SetValue(&parameter, 0, 5, GeneralValue::Integer(9));
    // The evaluation just before left 7 in the cache, which would still answer in place of the
    // override.
    values.RemoveCachedValue(&parameter, 0, 5);
    EXPECT_EQ(value(), 9);
}

TEST_F(ALayerTest, ModelTimeReachesTheContextAndRedrawsTimedLayers) {
    std::unique_ptr<RecordingLayer> root(MakeTree({"Plain", "Timed"}));
    auto* plain = static_cast<RecordingLayer*>(root->GetSubLayer(0));
    auto* timed = static_cast<RecordingLayer*>(root->GetSubLayer(1));
    auto expression = std::make_unique<AExpression>();
    // The timed type is what sets this layer apart from "Plain", which has no parameters added to
    // it.
    timed->AddParameter(ALayer::kLayerParameters, "Head", "m", HandlerForCode(valuetype::kTimedReal),
                        expression.get());
    ATimeManager time;
    time.SetCurrentTime(ATimeRecord(146097.5));
    root->SetTimeManager(&time);
    root->InheritManagers();
    AEvaluateContext context;
    context.SetLayer(plain);
    // The context was made apart from any layer; SetLayer brings in the time that the layer's
    // manager holds.
    EXPECT_EQ(context.fTime.GetValue(), 146097.5);

    time.SetCurrentTime(ATimeRecord(146098.0));
    EXPECT_EQ(timed->GetEvaluateContext().fTime.GetValue(), 146098.0);
    EXPECT_EQ(plain->GetEvaluateContext().fTime.GetValue(), 146098.0);
    // The first time was set before the manager was attached, so one redraw belongs to the one
    // change since. "Plain" receives the new time too, but is not redrawn.
    EXPECT_EQ(timed->invalidated.size(), 1u);
    EXPECT_TRUE(plain->invalidated.empty());
}

// --- Function contexts ---

void Answer1(const double*, GeneralValueList&, ALWFunctionDesc&, std::intptr_t, AStringMapFunCx&, AEvaluateContext&,
             GeneralValue& result) {
    SetInteger(result, 1);
}

// Differs from Answer1 in its number alone, so the value of an expression tells which context
// supplied the function.
void Answer2(const double*, GeneralValueList&, ALWFunctionDesc&, std::intptr_t, AStringMapFunCx&, AEvaluateContext&,
             GeneralValue& result) {
    SetInteger(result, 2);
}

// A context that knows the one function name.
class OneFunction : public AStringMapFunCx {
public:
    // The same bits that the test later passes to Validate.
    OneFunction() { SetFlagsMask(0x7fff); }
};

AStringMapFunCx* ContextKnowing(const char* name, FunctionCallback answer) {
    // Static, so the arrays outlast the call in case the registered function goes on pointing to
    // them.
    static const char* const kNoNames[] = {nullptr};
    static const std::int32_t kNoTypes[] = {0};
    auto* context = new OneFunction();
    context->RegisterFunction(name, answer, 32, 0, 0, kNoNames, kNoTypes, nullptr, 0);
    return context;
}

struct HostStandIn : XPlugInHost {
    PIEHostCallbackFn HostCallback() override { return nullptr; }
    void ListPIEsOfCategory(std::int32_t, std::vector<const APIEDescriptor*>&) override {}
    const APIEDescriptor* FindPIEByName(std::int32_t, const std::string&) override { return nullptr; }
    // Hands the new context to the caller and remembers its address, so the test can recognise it
    // among the root's contexts.
    AFunctionContext* NewFunctionContext(ALayer*) override { return made = new AStringMapFunCx(); }
    AObject* NewImportCommand(const APIEDescriptor*, ALayer*) override { return nullptr; }
    void* DocumentOfLayer(ALayer*) override { return nullptr; }
    AFunctionContext* made = nullptr;
};

TEST_F(ALayerTest, TheRootsContextsComeFirstInTheirOrder) {
    HostStandIn host;
    XPlugInHost* previous = XPlugInHost::Install(&host);
    std::unique_ptr<AStringMapFunCx> globals(ContextKnowing("Answer", &Answer1));
    ProjectStandIn project;
    project.globals = globals.get();
    {
        // The inner block destroys the layers before the globals, the project and the host that
        // they refer to.
        std::unique_ptr<RecordingLayer> root(MakeTree({"A"}));
        ALayer* child = root->GetSubLayer(0);
        child->AddFunctionContext(ContextKnowing("Answer", &Answer2));
        child->AddFunctionContext(ContextKnowing("Mine", &Answer2));
        root->Attach(&project, nullptr);
        root->InheritManagers();
        // Attached again, the root keeps its contexts.
        root->Attach(&project, nullptr);

        // The globals, mathematics, strings, the host's context and the root's own make five. A
        // second Attach that added them again would raise the count.
        ASSERT_EQ(root->CountFunctionContexts(), 5);
        EXPECT_EQ(root->FunctionContextAt(0), globals.get());
        EXPECT_NE(dynamic_cast<AMathFunCx*>(root->FunctionContextAt(1)), nullptr);
        EXPECT_NE(dynamic_cast<AStringFunCx*>(root->FunctionContextAt(2)), nullptr);
        EXPECT_EQ(root->FunctionContextAt(3), host.made);
        EXPECT_NE(dynamic_cast<ARootLayerFunCx*>(root->FunctionContextAt(4)), nullptr);

        const struct {
            const char* text;
            double value;
        } cases[] = {{"Answer()", 1}, {"Mine()", 2}, {"Abs(-3)", 3}};
        // "Answer" is known to the globals and to the child, and the 1 shows that the root's
        // contexts are searched first. "Mine" is known to the child alone, and "Abs" comes from
        // the mathematical context.
        for (const auto& c : cases) {
            AExpression expression(child, nullptr);
            expression.SetText(c.text);
            std::string message;
            EXPECT_NE(expression.Validate(message, 0x7fff, 0), 0) << message;
            GeneralValue out;
            AEvaluateContext context;
            expression.Evaluate(context, out);
            EXPECT_EQ(out.Type() == valuetype::kInteger ? IntOf(out) : RealOf(out), c.value) << c.text;
        }
    }
    XPlugInHost::Install(previous);
}

}  // namespace
