// The mesh layers as layer kinds: their registration, stream bodies with
// their version gates, status texts, hit tests and menu rules.
#include "meshlayers/AMeshLayer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "document/layers/APreferences.h"
#include "document/layers/LayerTypeRegistry.h"
#include "framework/ACommand.h"
#include "framework/AMenuManager.h"
#include "framework/base/AStream.h"
#include "geometry/APolygon.h"
#include "geometry/AXformMatrix.h"
#include "geometry/AElement.h"
#include "document/project/ADataValuesWindowInformationRecord.h"
#include "document/layers/ASearchRequest.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "meshlayers/AGraphicQuadElement.h"
#include "meshlayers/AQuadMeshLayer.h"
#include "meshlayers/Commands.h"
#include "tests/document/OldLayerStream.h"
#include "tests/meshlayers/MeshInLayerFixture.h"

namespace {

using meshtest::MeshInLayerTest;
using meshtest::Node;
using meshtest::Tri;

// Looks each kind up in two independent ways: by type name in the layer registry and by stream tag
// in the factory table. Menus depend on the first and reading files on the second, so a kind
// registered in only one of them fails here.
TEST(MeshLayerKindsTest, BothKindsRegisterTheirClassesNamesAndStreamTags) {
    const ALayerTypeInfo* tri = FindLayerType("Mesh");
    const ALayerTypeInfo* quad = FindLayerType("QuadMesh");
    ASSERT_NE(tri, nullptr);
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(tri->displayName, "Tri Mesh");
    EXPECT_EQ(quad->displayName, "Quad Mesh");
    EXPECT_EQ(tri->commandTable, MeshMenuCommandTable());
    EXPECT_EQ(quad->commandTable, MeshMenuCommandTable());
    // The mesh's nine display rows, 505 enabled by opacity.
    int rows = 0;
    while (MeshMenuCommandTable()[rows] != nullptr) ++rows;
    // The table ends with a null pointer, so the count leaves the terminator out. A new display
    // row has to change this number as well as the toggle table further down.
    EXPECT_EQ(rows, 9);
    // The factory hands back a new object that the caller must delete, hence the unique_ptr around
    // each result.
    std::unique_ptr<XSaveable> triLayer(FindStreamFactory(AStreamTag("mshl")));
    std::unique_ptr<XSaveable> quadLayer(FindStreamFactory(AStreamTag("QMsl")));
    ASSERT_NE(dynamic_cast<AMeshLayer*>(triLayer.get()), nullptr);
    ASSERT_NE(dynamic_cast<AQuadMeshLayer*>(quadLayer.get()), nullptr);
    // A quad layer is also an AMeshLayer, so the cast two lines up would accept either kind. This
    // negative cast proves that "mshl" builds the plain one.
    EXPECT_EQ(dynamic_cast<AQuadMeshLayer*>(triLayer.get()), nullptr);
    EXPECT_EQ(triLayer->StreamTag(), AStreamTag("mshl"));
    EXPECT_EQ(quadLayer->StreamTag(), AStreamTag("QMsl"));
}

TEST_F(MeshInLayerTest, ANewLayerOfEachKindHasItsSettingsTemplateAndGeneration) {
    auto* quad = dynamic_cast<AQuadMeshLayer*>(document->GetLayerManager()->AddLayer("Q", "QuadMesh", nullptr));
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(layer->GeneratesTriangles(), 1);
    EXPECT_EQ(quad->GeneratesTriangles(), 0);
    EXPECT_EQ(layer->GetLayerInfo().GetTemplateText(), DefaultMeshExportTemplate());
    EXPECT_EQ(quad->GetLayerInfo().GetTemplateText(), DefaultQuadMeshExportTemplate());
    // Indexed by the numeric value of AMeshLayer::Setting, so settings 1 and 6 start off and the
    // rest on. The array needs one entry for each of the kSettingCount settings, in enum order;
    // inserting a setting in the middle shifts every expectation after it.
    const std::int32_t initial[] = {1, 0, 1, 1, 1, 1, 0, 1, 1};
    for (int s = 0; s < AMeshLayer::kSettingCount; ++s) {
        EXPECT_EQ(layer->GetSetting(static_cast<AMeshLayer::Setting>(s)), initial[s]) << s;
    }
    EXPECT_EQ(layer->GetLayerInfo().GetSearchRequest()->searchFor, 0);
    EXPECT_GE(layer->CountFunctionContexts(), 2);
}

// Emptiness is decided by elements, not nodes: two loose nodes leave IsEmpty at 1, and the first
// elements turn it to 0.
TEST_F(MeshInLayerTest, NodesWithoutElementsLeaveTheLayerEmpty) {
    EXPECT_EQ(layer->IsEmpty(), 1);
    mesh->AddNode(Node(3, 3));
    mesh->AddNode(Node(5, 4));
    EXPECT_EQ(layer->IsEmpty(), 1);
    ALocalRect bounds{};
    mesh->GetBounds(layer, bounds);
    // Without elements the screen rectangle is a one by one placeholder at the origin, not the
    // area around the nodes.
    EXPECT_EQ(bounds, (ALocalRect{0, 0, 1, 1}));
    // The bounds in layer units do count loose nodes: (3,3) and (5,4) give origin (3,3), width 2
    // and height 1.
    EXPECT_EQ(layer->GetBounds(), ARealRect(3, 3, 2, 1));
    meshtest::Strip(*mesh, 2);
    EXPECT_EQ(layer->IsEmpty(), 0);
    mesh->GetBounds(layer, bounds);
    EXPECT_GT(bounds.width, 1);
}

// Element 3 of nodes 1, 2, 5 has no neighbour across its first edge,
// element 4 across its second and element 2 across its third; node 12
// lies apart at (2.5, 1).
class MeshStatusTest : public MeshInLayerTest {
protected:
    // The elements share node objects, and shared edges make them neighbours: element 3 meets 4
    // along nodes 2 and 5, and 2 along nodes 5 and 1. Corners are listed counter-clockwise. The
    // base SetUp has to run first because it provides the mesh filled here.
    void SetUp() override {
        MeshInLayerTest::SetUp();
        AGraphicNode* n1 = Node(4, 4, 1);
        AGraphicNode* n2 = Node(8, 4, 2);
        AGraphicNode* n5 = Node(6, 7, 5);
        AGraphicNode* n6 = Node(10, 7, 6);
        AGraphicNode* n7 = Node(2, 7, 7);
        mesh->AddElement(Tri(n1, n2, n5, 3));
        mesh->AddElement(Tri(n2, n6, n5, 4));
        mesh->AddElement(Tri(n1, n5, n7, 2));
        // This node belongs to no element, so a hit on it can come only from the node search.
        mesh->AddNode(Node(2.5, 1, 12));
    }
};

// The expected text is built from the base class's own answer, called with an explicit ALayer:: to
// get past the override. The test thus pins only what the mesh layer appends and stays valid if
// the position format changes.
TEST_F(MeshStatusTest, TheStatusTextNamesTheNodeOrTheElementAfterThePosition) {
    const ALocalPoint overNode = PointerAt(2.5, 1);
    EXPECT_EQ(layer->GetInfoText(overNode, nullptr),
              layer->ALayer::GetInfoText(overNode, nullptr) + "Node: 12     Pos:     2.5,1       ");
    const ALocalPoint inside = PointerAt(6, 5);
    EXPECT_EQ(layer->GetInfoText(inside, nullptr),
              layer->ALayer::GetInfoText(inside, nullptr) + "Element: 3 Nodes: 1 2 5 Neighbors: 0 4 2");
    // Over a node of an element, the node.
    const ALocalPoint overCorner = PointerAt(6, 7);
    // The offset of the node text must equal the length of the base text, meaning it follows
    // directly with nothing between. If the text were missing, find would return npos, which also
    // fails.
    EXPECT_EQ(layer->GetInfoText(overCorner, nullptr).find("Node: 5 "),
              layer->ALayer::GetInfoText(overCorner, nullptr).size());
    const ALocalPoint nowhere = PointerAt(13, 11);
    // At (13, 11) there is neither node nor element, so nothing is appended.
    EXPECT_EQ(layer->GetInfoText(nowhere, nullptr), layer->ALayer::GetInfoText(nowhere, nullptr));
}

// Runs one hit test per row against the same small mesh. The point (6, 7) is node 5, a corner
// shared by all three elements, and (6, 5) lies inside element 3 away from its nodes. Kind 1
// stands for a node, 2 for an element and 0 for no part.
TEST_F(MeshStatusTest, HitTestsFindNodesBeforeElementsByMode) {
    AGraphicNode* n5 = mesh->FindNode(5);
    AGraphicElement* e3 = mesh->FindElement(3);
    // The first row asks the mesh for its expected element instead of naming one, because at a
    // shared corner any of the three could rightly be found.
    const struct {
        const char* name;
        int mode;
        ARealPoint at;
        XGraphicObject* part;
        int kind;
    } cases[] = {
        {"ElementsOnlyOverANode", 7, {6, 7}, mesh->FindElementAtScreenPoint(*layer, PointerAt(6, 7)), 2},
        {"ElementsOnlyInside", 7, {6, 5}, e3, 2},
        {"PointerMovedAwayFromNodes", 6, {6, 5}, nullptr, 0},
        {"PointerMovedOverANode", 6, {6, 7}, n5, 1},
        {"TrackingAwayFromNodes", 9, {6, 5}, nullptr, 0},
        {"ClickOverANode", 0, {6, 7}, n5, 1},
        {"ClickInside", 0, {6, 5}, e3, 2},
        {"ClickOutside", 0, {13, 11}, nullptr, 0},
        // A drag inside an element that is not selected draws a rubber band.
        {"DragOverANode", 2, {6, 7}, n5, 1},
        {"DragInside", 2, {6, 5}, nullptr, 0},
        {"ShiftDragInside", 3, {6, 5}, e3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The outputs start with values no row expects, a null owner and kind -1, so a hit test
        // that returns without setting them fails.
        XSelectionHandler* owner = nullptr;
        ASelectionPart part = 1;
        int kind = -1;
        layer->HitTest(layer, PointerAt(c.at.x, c.at.y), c.mode, owner, part, kind);
        // The mesh is reported as owner even when nothing is hit; a miss shows only in the part
        // and the kind.
        EXPECT_EQ(owner, mesh);
        EXPECT_EQ(part, PartOfObject(c.part));
        EXPECT_EQ(kind, c.kind);
    }
    // A drag inside a selected element moves the selection.
    e3->Select(layer);
    // Repeats the point of the DragInside row, which gave no part while element 3 was unselected.
    // With the element selected the same place must yield it.
    XSelectionHandler* owner = nullptr;
    ASelectionPart part = 0;
    int kind = 0;
    layer->HitTest(layer, PointerAt(6, 5), XSelectionHandler::kArrowDrag, owner, part, kind);
    EXPECT_EQ(part, PartOfObject(e3));
    EXPECT_EQ(kind, 2);
    // Guards the first table row: had this search returned null, that row would have compared two
    // empty parts and proved little.
    EXPECT_NE(mesh->FindElementAtScreenPoint(*layer, PointerAt(6, 7)), nullptr);
    EXPECT_EQ(mesh->GetCursor(layer, PartOfObject(n5), 1).name, "AboveNodeCursor");
    EXPECT_EQ(mesh->GetCursor(layer, 0, 0).name, "NormalCursor");
    EXPECT_EQ(layer->GetEffectiveHandler(), mesh);
}

// --- Stream ---

std::unique_ptr<AMeshLayer> ReadBack(MemoryFile& file) {
    // Receives the long that Written puts behind the layer. The round trip ignores it; the version
    // test below is the one that checks it.
    std::int32_t after = 0;
    return std::unique_ptr<AMeshLayer>(oldlayer::ReadLayer<AMeshLayer>(file, after));
}

// Writes the layer as an object reference followed by the kAfter marker, the layout that ReadBack
// reads. The layer stays the caller's.
MemoryFile Written(AMeshLayer& layer) {
    MemoryFile file;
    streamtest::WriteThrough(file, 1, [&](AStream& out) {
        WriteObjectRef(out, &layer);
        out.WriteLong(oldlayer::kAfter);
    });
    return file;
}

// The comparison is between the second and third saving, not the first. Contents are checked on
// the first reading, and byte equality only once the layer has come from a stream.
TEST(MeshLayerStreamTest, BothBodiesRoundTripByteForByte) {
    for (bool quad : {false, true}) {
        SCOPED_TRACE(quad);
        std::unique_ptr<AMeshLayer> layer(quad ? new AQuadMeshLayer() : new AMeshLayer());
        AGraphicMesh& mesh = layer->GetGraphicMesh();
        if (quad) {
            // Adding an element also brings its nodes into the mesh, so no AddNode calls are
            // needed before node 1 is looked up below.
            mesh.AddElement(new AGraphicQuadElement(Node(0, 0), Node(2, 0), Node(2, 2), Node(0, 2)));
        } else {
            meshtest::Strip(mesh, 3);
        }
        mesh.SetNodeIcon(mesh.GetGraphicNode(1), 4);
        // One flag is cleared and another set, so a reader that gave all settings the same value,
        // or mixed up these two, would be noticed.
        layer->SetSetting(AMeshLayer::kShowElementOutlines, 0);
        layer->SetSetting(AMeshLayer::kShowNodeNumbers, 1);
        MemoryFile first = Written(*layer);
        std::unique_ptr<AMeshLayer> read = ReadBack(first);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->StreamTag(), layer->StreamTag());
        EXPECT_EQ(read->GetGraphicMesh().ElementCount(), mesh.ElementCount());
        EXPECT_EQ(read->GetGraphicMesh().GetNodeIcon(read->GetGraphicMesh().GetGraphicNode(1)), 4);
        EXPECT_EQ(read->ShowElementOutlines(), 0);
        EXPECT_EQ(read->ShowNodeNumbers(), 1);
        // The handler must point at the mesh inside the layer just read, not at the one that was
        // written.
        EXPECT_EQ(read->GetEffectiveHandler(), &read->GetGraphicMesh());
        // A layer that was never read names no owner of its information;
        // from the first reading on, every saving is the same.
        MemoryFile second = Written(*read);
        std::unique_ptr<AMeshLayer> again = ReadBack(second);
        ASSERT_NE(again, nullptr);
        MemoryFile third = Written(*again);
        EXPECT_EQ(third.bytes, second.bytes);
    }
}

// The body of a mesh layer as a file of that version holds it: an empty
// mesh, every display setting on but the outlines (when the file has them).
void WriteOldMeshLayer(AStream& out, int version, const XSaveable* self) {
    // The order of writes is the file format: layer part, mesh, display flags, then the two values
    // windows. Nothing in the body labels the fields, so a swapped or missing write shifts
    // everything after it.
    oldlayer::WriteLayerPart(out, version, "mshl", false, self);
    AGraphicMesh empty;
    empty.Write(out);
    for (int i = 0; i < 4; ++i) out.WriteBool(true);
    // The outlines flag sits between two groups of four. A reader expecting it in a version 43
    // file would take the next true for it and stay one boolean out of step for the rest of the
    // body.
    if (version >= 44) out.WriteBool(false);
    for (int i = 0; i < 4; ++i) out.WriteBool(true);
    out.WriteBool(false);
    // The element table's window comes first, then the node table's. Their frames start at x = 1
    // and x = 2, so a reader that swaps the windows is caught.
    for (int window = 0; window < 2; ++window) {
        if (version >= 63) {
            out.WriteBool(true);
            out.WriteShortRect(AShortRect{{static_cast<std::int16_t>(window + 1), 2}, {3, 4}});
        }
        if (version >= 66) {
            ADataValuesWindowInformationRecord record;
            record.SetCurrentPage(3);
            WriteObject(out, record);
        }
    }
    oldlayer::WriteEnd(out);
}

TEST(MeshLayerStreamTest, OlderFilesReadTheFieldsOfTheirVersion) {
    // The versions stand on both sides of each gate: 43 and 44 for the outlines, 62 and 63 for the
    // open flag and frame, 65 and 66 for the page record. Version 43 expects outlines on, since
    // the file lacks the flag and the layer's default remains; from 44 on the file's false wins.
    const struct {
        int version;
        std::int32_t outlines, open;
        std::int16_t frameX;
        std::int32_t page;
    } cases[] = {{43, 1, 0, 0, 0}, {44, 0, 0, 0, 0}, {62, 0, 0, 0, 0},
                 {63, 0, 1, 1, 0}, {65, 0, 1, 1, 0}, {66, 0, 1, 1, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        XSaveable self;
        MemoryFile file = oldlayer::OldFile(c.version, [&](AStream& out) { WriteOldMeshLayer(out, c.version, &self); });
        std::int32_t after = 0;
        std::unique_ptr<AMeshLayer> read(oldlayer::ReadLayer<AMeshLayer>(file, after));
        ASSERT_NE(read, nullptr);
        // Finding the marker right behind the layer shows that the reader consumed exactly the
        // bytes of that version's body, no more and no less.
        EXPECT_EQ(after, oldlayer::kAfter);
        EXPECT_EQ(read->ShowElementOutlines(), c.outlines);
        EXPECT_EQ(read->OpaqueElements(), 1);
        EXPECT_EQ(read->ShowNodeIcons(), 1);
        for (const AValuesWindowState* state : {&read->ValuesWindowState(AMeshLayer::kElementTableWord),
                                                &read->ValuesWindowState(AMeshLayer::kNodeTableWord)}) {
            EXPECT_EQ(state->open, c.open);
            // A record must exist in every version. Files before 66 store none, and the layer then
            // keeps one at page 0.
            ASSERT_NE(state->record, nullptr);
            EXPECT_EQ(state->record->GetCurrentPage(), c.page);
        }
        EXPECT_EQ(read->ValuesWindowState(AMeshLayer::kElementTableWord).frame.origin.x, c.frameX);
        // The node window is written with x = 2 where the element window has 1. Files without
        // frames leave both at 0.
        EXPECT_EQ(read->ValuesWindowState(AMeshLayer::kNodeTableWord).frame.origin.x, c.frameX == 0 ? 0 : 2);
    }
}

// --- Menus ---

struct MadeCommand {
    std::int32_t number = 0;
    AMeshLayer* layer = nullptr;
    // Deliberately neither null nor a real address, so that a null contour passed to the maker can
    // be told from a maker that never ran. It must not be dereferenced.
    AContour* contour = reinterpret_cast<AContour*>(1);
    std::int32_t triangles = -1;
    int count = 0;
};
// RecordingMaker is a plain function without captured state, so its findings go into this global.
// A test must reset it before counting calls.
MadeCommand gMade;

ACommand* RecordingMaker(std::int32_t number, ACommandHandler*, AMeshLayer* layer, AContour* contour,
                         std::int32_t triangles) {
    // The new record is built completely before it is assigned, so the count on the right is still
    // the old one and goes up by one per call.
    gMade = {number, layer, contour, triangles, gMade.count + 1};
    return nullptr;
}

TEST_F(MeshInLayerTest, GenerationGoesThroughTheInstalledMakerWithTheLayersElementKind) {
    // The maker is static and therefore shared by all mesh layers and tests. It is saved here and
    // put back at the end so that later tests don't reach the recorder.
    const AMeshLayer::AMGCommandMaker before = AMeshLayer::GetAMGCommandMaker();
    AMeshLayer::SetAMGCommandMaker(nullptr);
    gMade = {};
    layer->DoMenuCommand(cmd::kGenerateMesh);
    // With no maker installed the command must do nothing, and must not call through the null
    // pointer.
    EXPECT_EQ(gMade.count, 0);
    AMeshLayer::SetAMGCommandMaker(&RecordingMaker);
    layer->DoMenuCommand(cmd::kGenerateMesh);
    EXPECT_EQ(gMade.count, 1);
    EXPECT_EQ(gMade.number, cmd::kGenerateMesh);
    EXPECT_EQ(gMade.layer, layer);
    EXPECT_EQ(gMade.contour, nullptr);
    EXPECT_EQ(gMade.triangles, 1);
    auto* quad = dynamic_cast<AQuadMeshLayer*>(document->GetLayerManager()->AddLayer("Q", "QuadMesh", nullptr));
    quad->DoMenuCommand(cmd::kGenerateMesh);
    EXPECT_EQ(gMade.layer, quad);
    // The quad layer passes 0 where the triangle layer passed 1, the same values
    // GeneratesTriangles gives for them.
    EXPECT_EQ(gMade.triangles, 0);
    AMeshLayer::SetAMGCommandMaker(before);
}

TEST_F(MeshInLayerTest, GenerationNeedsALinkedDomainLayerWithAContour) {
    EXPECT_EQ(layer->DomainHasContours(), 0);
    auto* domain = dynamic_cast<AContourLayer*>(document->GetLayerManager()->AddLayer("D", "Domain", nullptr));
    ASSERT_NE(domain, nullptr);
    layer->GetLayerInfo().SetDomainLayer(domain);
    // A linked domain is not enough: while it holds no contour the answer stays 0.
    EXPECT_EQ(layer->DomainHasContours(), 0);
    // The square's first corner is repeated as its last point to close the polygon. NewContour
    // only makes the contour; the following AddContour puts it into the domain layer.
    AGraphicContour* contour =
        domain->NewContour(APolygon{{1, 1}, {5, 1}, {5, 5}, {1, 5}, {1, 1}});
    domain->AddContour(contour, true);
    EXPECT_EQ(layer->DomainHasContours(), 1);
}

TEST_F(MeshInLayerTest, DisplayTogglesFlipTheirSettingAndMarkTheProjectChanged) {
    const struct {
        std::int32_t command;
        AMeshLayer::Setting setting;
    } toggles[] = {{501, AMeshLayer::kOpaqueElements},     {502, AMeshLayer::kShowElementIconNames},
                   {503, AMeshLayer::kShowElementNumbers}, {504, AMeshLayer::kShowElementIcons},
                   {505, AMeshLayer::kShowElementOutlines}, {510, AMeshLayer::kShowSelectedNodes},
                   {511, AMeshLayer::kShowNodeIconNames},  {512, AMeshLayer::kShowNodeNumbers},
                   {513, AMeshLayer::kShowNodeIcons}};
    meshtest::Strip(*mesh, 2);
    // Adding elements straight to the mesh doesn't mark the document, so the mark found at the end
    // must come from the toggles.
    EXPECT_EQ(document->MustSave(), 0);
    for (const auto& t : toggles) {
        SCOPED_TRACE(t.command);
        const std::int32_t before = layer->GetSetting(t.setting);
        layer->DoMenuCommand(t.command);
        // Settings hold 0 or 1, so 1 - before is the flipped value whichever way the setting
        // started.
        EXPECT_EQ(layer->GetSetting(t.setting), 1 - before);
    }
    EXPECT_EQ(document->MustSave(), 1);
}

}  // namespace

namespace {

TEST_F(MeshInLayerTest, TransformingMovesTheNodesAndKeepsElementsCounterClockwise) {
    meshtest::Lattice(*mesh, 2, 1, 1, 1, 2);
    mesh->GetGraphicNode(0)->Select(layer);
    AXformMatrix mirror;
    // Mirrors x and doubles y. The mirroring reverses the turning sense of every triangle, which
    // is what the area check at the end depends on.
    mirror.SetScaling(-1, 2, 1);
    AObject* record = nullptr;
    ARealRect changed;
    EXPECT_EQ(layer->TransformObjects(record, mirror, 1, changed), 1);
    // The first call takes only the selected node: (1, 1) becomes (-1, 2), a rectangle of no size.
    EXPECT_EQ(changed, ARealRect(-1, 2, 0, 0));
    EXPECT_EQ(layer->TransformObjects(record, mirror, 0, changed), 1);
    // The undo record is the caller's.
    delete record;
    // The second call, with 0 in place of 1, takes the whole mesh, so the changed area equals the
    // layer's new bounds.
    EXPECT_EQ(layer->GetBounds(), changed);
    for (std::int32_t i = 0; i < mesh->ElementCount(); ++i) {
        // Area is signed and positive for counter-clockwise corners. Had the transform moved the
        // nodes without reordering the corners, mirrored elements would come out negative.
        EXPECT_GT(mesh->GetElementHandle(i)->GetElement()->Area(), 0.0) << i;
    }
}

}  // namespace

namespace {

TEST_F(MeshInLayerTest, TheOverrideTablesFollowTheLayersParameters) {
    ALayerManager* manager = document->GetLayerManager();
    manager->AddLayersFromText("Layer: { Name: \"Textured\" Type: \"Mesh\" Units: \"m\" "
                               "Parameter: { Name: \"K\" Value Type: Real Value: \"2\" Parameter Type: Element } "
                               "Parameter: { Name: \"H\" Value Type: Real Value: \"3\" Parameter Type: Node } }\n",
                               nullptr);
    auto* textured = dynamic_cast<AMeshLayer*>(manager->FindLayerByName("Textured"));
    ASSERT_NE(textured, nullptr);
    ASSERT_EQ(textured->CountParameters(ALayer::kAllParameters), 2);
    AGraphicMesh& own = textured->GetGraphicMesh();
    AExpression* k = textured->GetParameterExpression(ALayer::kAllParameters, 0);
    AExpression* h = textured->GetParameterExpression(ALayer::kAllParameters, 1);
    for (AExpression* e : {k, h}) {
        // Both tables carry both parameters, whether declared for elements or for nodes.
        EXPECT_EQ(own.OverrideParameterExists(AGraphicMesh::kNodeTable, e), 1);
        EXPECT_EQ(own.OverrideParameterExists(AGraphicMesh::kElementTable, e), 1);
    }
    // A removed parameter's tables go.
    own.SyncOverrideTables(*textured, textured->GetLayerInfo().GetParameterList(), {h});
    EXPECT_EQ(own.OverrideParameterExists(AGraphicMesh::kNodeTable, h), 0);
    EXPECT_EQ(own.OverrideParameterExists(AGraphicMesh::kElementTable, h), 0);
    EXPECT_EQ(own.OverrideParameterExists(AGraphicMesh::kElementTable, k), 1);
}

// The layers dialog's way: the list of layer informations comes back with
// the node parameter deleted.  The element parameter keeps its overridden
// values, the deleted one's tables go, and the mesh's values follow.
TEST_F(MeshInLayerTest, AppliedLayerInformationKeepsTheKeptParametersOverrides) {
    ALayerManager* manager = document->GetLayerManager();
    manager->AddLayersFromText("Layer: { Name: \"Textured\" Type: \"Mesh\" Units: \"m\" "
                               "Parameter: { Name: \"K\" Value Type: Real Value: \"2\" Parameter Type: Element } "
                               "Parameter: { Name: \"H\" Value Type: Real Value: \"3\" Parameter Type: Node } }\n",
                               nullptr);
    auto* textured = dynamic_cast<AMeshLayer*>(manager->FindLayerByName("Textured"));
    ASSERT_NE(textured, nullptr);
    AGraphicMesh& own = textured->GetGraphicMesh();
    const std::vector<AGraphicNode*> nodes = meshtest::Lattice(own, 1, 1, 0.0, 0.0, 1.0);
    AExpression* k = textured->GetParameterExpression(ALayer::kAllParameters, 0);
    AExpression* h = textured->GetParameterExpression(ALayer::kAllParameters, 1);
    // The override goes on element 1 so that element 0 of the same cell can serve as the untouched
    // comparison at the end.
    AGraphicElement* element = own.GetElementHandle(1);
    own.GetElementOverrides().SetValueFor(k, element, GeneralValue::Real(7.0));
    own.GetNodeOverrides().SetValueFor(h, nodes[2], GeneralValue::Real(9.0));

    // The edit goes through a list, as the dialog does it: fill, change an entry, apply. The entry
    // pointer found below belongs to the list and is valid only as long as the list is.
    ALayerInfoPtrBlock list;
    std::int32_t current = 0;
    manager->FillLayerInfoList(list, current);
    ALayerInfo* entry = nullptr;
    for (auto& info : list) {
        if (info->GetName() == "Textured") entry = info.get();
    }
    ASSERT_NE(entry, nullptr);
    // Parameter 1 is H, counted from 0 in the order of the layer text; K at 0 stays.
    entry->DeleteParameter(1, 1);
    manager->ApplyLayerInfoList(list, 0, 0);

    ASSERT_EQ(textured->CountParameters(ALayer::kAllParameters), 1);
    // The same expression object must survive, not an equal copy, since the override tables are
    // looked up by its pointer.
    EXPECT_EQ(textured->GetParameterExpression(ALayer::kAllParameters, 0), k);
    EXPECT_EQ(own.OverrideParameterExists(AGraphicMesh::kElementTable, k), 1);
    EXPECT_EQ(own.OverrideParameterExists(AGraphicMesh::kNodeTable, k), 1);
    EXPECT_EQ(own.OverrideParameterExists(AGraphicMesh::kNodeTable, h), 0);
    EXPECT_EQ(own.OverrideParameterExists(AGraphicMesh::kElementTable, h), 0);
    const GeneralValue kept = own.GetElementOverrides().GetValueAt(k, element, document.get());
    ASSERT_EQ(kept.Type(), valuetype::kReal);
    EXPECT_EQ(kept.RealValue(), 7.0);
    const GeneralValue other = own.GetElementOverrides().GetValueAt(k, own.GetElementHandle(0), document.get());
    // Only a real 7.0 fails here. Element 0 has no override, so its value should come from the
    // parameter's own text, which is 2.
    EXPECT_NE(other.Type() == valuetype::kReal && other.RealValue() == 7.0, true) << "only the overridden element";
}

}  // namespace
