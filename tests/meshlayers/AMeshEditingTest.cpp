// Editing a mesh through its selection handler: element validation, the
// clear with undo, and node drags with merging and refusals.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <vector>

#include "document/commands/AClearCommand.h"
#include "framework/base/AErrorState.h"
#include "geometry/AElement.h"
#include "geometry/APolygon.h"
#include "meshlayers/AGraphicQuadElement.h"
#include "meshlayers/AMeshDragInformation.h"
#include "tests/framework/base/StreamTestSupport.h"
#include "tests/meshlayers/MeshInLayerFixture.h"

namespace {

using meshtest::MeshInLayerTest;
using meshtest::Node;
using meshtest::Tri;

// --- Validation ---

struct ValidationCase {
    // Becomes the suffix of the test's name through the generator at the instantiation, so it must
    // be a valid identifier part and differ from the other cases' names.
    const char* name;
    std::vector<ARealPoint> corners;
    int severity;
    int message;  // 0: accepted
    // Compared whole, padding included, with argument 1 of the error. It is read only for refused
    // cases.
    const char* argument;
};

class ValidationTest : public testing::TestWithParam<ValidationCase> {};

// Each case puts one element into its own mesh and passes it as the sole new element, with the
// other lists empty, so a refusal can come only from the element's own shape.
TEST_P(ValidationTest, NewElementsAreCheckedForShapeAndAngles) {
    const ValidationCase& c = GetParam();
    AGraphicMesh mesh;
    std::vector<AGraphicNode*> nodes;
    for (const ARealPoint& p : c.corners) nodes.push_back(Node(p.x, p.y));
    // The cast gives both branches a common type; pointers to the triangle and quadrilateral
    // classes do not convert to each other.
    AGraphicElement* element = nodes.size() == 3 ? static_cast<AGraphicElement*>(Tri(nodes[0], nodes[1], nodes[2]))
                                                 : new AGraphicQuadElement(nodes[0], nodes[1], nodes[2], nodes[3]);
    mesh.AddElement(element);
    // The error state is shared by all callers, so it is cleared before the check, and again at
    // the end to leave nothing for the next test.
    ERR_Clear();
    const std::int32_t answer = AGraphicMesh::ValidateNewElements(nullptr, {}, {}, {element});
    EXPECT_EQ(answer, c.message == 0 ? 1 : 0);
    if (c.message != 0) {
        EXPECT_EQ(AErrorState::Severity(), c.severity);
        EXPECT_EQ(AErrorState::Code(), 2002);
        EXPECT_EQ(AErrorState::MessageId(), c.message);
        EXPECT_EQ(AErrorState::Argument(1), c.argument);
    }
    ERR_Clear();
}

// Over a base of 10 the third corner rises 10 * tan(10°), about 1.763, which makes the angle at
// the first corner 10 degrees.
const double kTan10 = std::tan(10.0 / 180.0 * std::numbers::pi);
// The corner lies about 0.437 below the middle of a line of length 10. Both its edges rise at 5
// degrees, so the inside angle is 180 - 2 * 5 = 170 degrees.
const double kDip = 5.0 * std::tan(5.0 / 180.0 * std::numbers::pi);

// The two angle refusals quote text padded to six characters, which is not the offending angle of
// 10 or 170 itself. The bow tie lists a square's corners in crossing order: the sides
// (0,0)-(10,10) and (10,0)-(0,10) meet at (5,5).
INSTANTIATE_TEST_SUITE_P(
    Cases, ValidationTest,
    testing::Values(ValidationCase{"TenDegreeTriangle", {{0, 0}, {10, 0}, {10, 10 * kTan10}}, 2, 2010, "  22.5"},
                    ValidationCase{"RightTriangle", {{0, 0}, {10, 0}, {0, 10}}, 0, 0, ""},
                    ValidationCase{"QuadWith170DegreeCorner", {{0, 0}, {5, -kDip}, {10, 0}, {5, 8}}, 2, 2011, "   165"},
                    ValidationCase{"Square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0, 0, ""},
                    ValidationCase{"BowTie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, 2, 2012, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ValidationOverlapTest, AnElementOverlappingAnotherIsRefused) {
    AGraphicMesh mesh;
    AGraphicElement* fixed = Tri(Node(0, 0), Node(10, 0), Node(0, 10));
    // Its corner (2,2) lies inside the fixed triangle, whose long side is the line x + y = 10, so
    // the two share an area.
    AGraphicElement* moved = Tri(Node(2, 2), Node(12, 2), Node(2, 12));
    AGraphicElement* apart = Tri(Node(20, 0), Node(30, 0), Node(20, 10));
    for (AGraphicElement* e : {fixed, moved, apart}) mesh.AddElement(e);
    ERR_Clear();
    EXPECT_EQ(AGraphicMesh::ValidateNewElements(nullptr, {fixed}, {}, {moved}), 0);
    EXPECT_EQ(AErrorState::MessageId(), 2012);
    // The new element is clear of everything here; the refusal comes from the second list, whose
    // element overlaps the one in the first.
    EXPECT_EQ(AGraphicMesh::ValidateNewElements(nullptr, {fixed}, {moved}, {apart}), 0);
    EXPECT_EQ(AErrorState::MessageId(), 2012);
    ERR_Clear();
    EXPECT_EQ(AGraphicMesh::ValidateNewElements(nullptr, {fixed}, {}, {apart}), 1);
}

// --- Clear ---

struct MeshState {
    // Vectors follow the mesh's index order, so two states are equal only if elements and nodes
    // also stand in the same order, not merely if the same ones are present.
    std::vector<std::int32_t> elementNumbers;
    std::vector<std::vector<std::int32_t>> elementNodes;
    std::vector<std::int32_t> nodeNumbers;
    std::vector<ARealPoint> positions;
    std::vector<int> selectedElements;
    std::vector<int> selectedNodes;
    bool operator==(const MeshState&) const = default;
};

// Copies numbers and values rather than pointers, so a state taken before an edit stays usable
// after objects have left the mesh.
MeshState StateOf(AGraphicMesh& mesh) {
    MeshState state;
    for (std::int32_t i = 0; i < mesh.ElementCount(); ++i) {
        AGraphicElement* handle = mesh.GetElementHandle(i);
        state.elementNumbers.push_back(handle->GetElement()->GetNumber());
        state.elementNodes.push_back(meshtest::NodeNumbers(handle));
        state.selectedElements.push_back(handle->IsSelected());
    }
    for (std::int32_t i = 0; i < mesh.NodeCount(); ++i) {
        AGraphicNode* node = mesh.GetGraphicNode(i);
        state.nodeNumbers.push_back(node->GetNumber());
        state.positions.push_back(node->Position());
        state.selectedNodes.push_back(node->IsSelected());
    }
    return state;
}

// Every coordinate as its bits.
std::vector<std::uint64_t> BitsOf(AGraphicMesh& mesh) {
    // Two entries a node, x then y. Bits show a change in the last place and tell 0.0 from -0.0,
    // which compare equal as doubles.
    std::vector<std::uint64_t> bits;
    for (std::int32_t i = 0; i < mesh.NodeCount(); ++i) {
        bits.push_back(std::bit_cast<std::uint64_t>(mesh.GetGraphicNode(i)->Position().x));
        bits.push_back(std::bit_cast<std::uint64_t>(mesh.GetGraphicNode(i)->Position().y));
    }
    return bits;
}

TEST_F(MeshInLayerTest, ClearingEveryElementRemovesEveryNodeAndUndoBringsAllBack) {
    // 25 by 20 cells of two triangles each make the 1000 elements; the nodes number 26 * 21 = 546.
    meshtest::Lattice(*mesh, 25, 20, 1, 1, 0.4);
    ASSERT_EQ(mesh->ElementCount(), 1000);
    mesh->SelectAll(layer);
    const MeshState before = StateOf(*mesh);
    {
        AClearCommand command(layer);
        command.DoIt();
        EXPECT_EQ(mesh->ElementCount(), 0);
        EXPECT_EQ(mesh->NodeCount(), 0);
        EXPECT_EQ(mesh->CountSelected(), 0);
        command.UndoIt();
        // The state includes the selection flags, so undo has to bring back the elements selected
        // as they were before the clear.
        EXPECT_EQ(StateOf(*mesh), before);
        command.RedoIt();
        EXPECT_EQ(mesh->ElementCount(), 0);
        // The command goes with the clear in force: its objects die once.
    }
    EXPECT_EQ(layer->IsEmpty(), 1);
}

// Clear (and Cut) take elements: with nodes alone selected there is nothing
// they could do, so they are not offered.
TEST_F(MeshInLayerTest, ClearIsOfferedOnlyWithAnElementSelected) {
    meshtest::Lattice(*mesh, 3, 1, 1, 1, 2);
    mesh->GetGraphicNode(0)->Select(layer);
    mesh->GetGraphicNode(5)->Select(layer);
    // The enabled flags are read after a refresh each time, here and again once the element has
    // been selected.
    layer->UpdateMenuState();
    EXPECT_EQ(layer->IsClearEnabled(), 0);
    EXPECT_EQ(layer->IsCutEnabled(), 0);
    mesh->GetElementHandle(1)->Select(layer);
    layer->UpdateMenuState();
    EXPECT_EQ(layer->IsClearEnabled(), 1);
}

// The lattice has 6 elements on 8 nodes, and the first two elements form its first square. That
// square's right corners also belong to the second square and must survive.
TEST_F(MeshInLayerTest, ClearingSomeElementsKeepsTheNodesOthersUseAndLoneNodes) {
    meshtest::Lattice(*mesh, 3, 1, 1, 1, 2);
    AGraphicNode* lone = Node(12, 10);
    mesh->AddNode(lone);
    // Selecting the lone node together with the elements shows that selection alone does not get a
    // node removed.
    lone->Select(layer);
    mesh->GetElementHandle(0)->Select(layer);
    mesh->GetElementHandle(1)->Select(layer);
    const MeshState before = StateOf(*mesh);
    auto command = std::make_unique<AClearCommand>(layer);
    command->DoIt();
    EXPECT_EQ(mesh->ElementCount(), 4);
    // The first square's left corners belonged to nothing else; the lone
    // node stays, for it belongs to no cleared element.
    EXPECT_EQ(mesh->NodeCount(), 8 - 2 + 1);
    EXPECT_EQ(mesh->FindNode(lone->GetNumber()), lone);
    command->UndoIt();
    EXPECT_EQ(StateOf(*mesh), before);
    command->RedoIt();
    // Destroys the command while the clear is in force; the count that follows checks that the
    // four remaining elements are untouched by this.
    command.reset();
    EXPECT_EQ(mesh->ElementCount(), 4);
}

// --- Drags ---

class MeshDragTest : public MeshInLayerTest {
protected:
    // The tests pass kind 1 with a node to drag that node, and kind 2 with an element handle to
    // drag the selected nodes as a block. The caller owns the result.
    ADragSelectInfo* Begin(XGraphicObject* object, int kind) {
        return mesh->NewDragInfo(layer, PartOfObject(object), kind, ALocalPoint{});
    }
    // Pixel converts positions, not distances, so the shift is taken as the difference of two
    // converted points, in which the view's origin cancels out.
    ALocalPoint Offset(ARealPoint from, ARealPoint to) {
        const ALocalPoint a = Pixel(from.x, from.y);
        const ALocalPoint b = Pixel(to.x, to.y);
        return ALocalPoint{b.x - a.x, b.y - a.y};
    }
    // A drag runs in this order: AcceptMove checks it, MoveBy carries it out, EndDrag closes it.
    // The final 0 marks the forward direction. A failed assertion leaves only this helper, not the
    // calling test.
    void Drop(ADragSelectInfo* info, ALocalPoint offset) {
        ASSERT_EQ(mesh->AcceptMove(layer, info, offset), 1);
        mesh->MoveBy(layer, info, offset, Real(offset), 0);
        mesh->EndDrag(layer, info, 0);
    }
    // Takes the same record and offset as the Drop it reverses, with both offsets negated and the
    // final flag 1. AcceptMove is not asked again on the way back.
    void Undo(ADragSelectInfo* info, ALocalPoint offset) {
        const ARealPoint real = Real(offset);
        mesh->MoveBy(layer, info, ALocalPoint{-offset.x, -offset.y}, ARealPoint(-real.x, -real.y), 1);
        mesh->EndDrag(layer, info, 1);
    }
};

// The two triangles start with no node in common, so the mesh has 6 nodes. The drop replaces node
// 2 by node 4 in the left triangle, leaving 5 nodes and two elements on the target.
TEST_F(MeshDragTest, ANodeDroppedOnAnotherMergesAndUndoPutsItBackBitForBit) {
    AGraphicNode* dragged = Node(4.1, 2.3, 2);
    AGraphicNode* target = Node(5.3, 2.3, 4);
    AGraphicElement* left = Tri(Node(2.1, 2.3, 1), dragged, Node(2.1, 4.7, 3), 1);
    AGraphicElement* right = Tri(target, Node(7.3, 2.3, 5), Node(5.3, 4.7, 6), 2);
    mesh->AddElement(left);
    mesh->AddElement(right);
    const MeshState before = StateOf(*mesh);
    const std::vector<std::uint64_t> bits = BitsOf(*mesh);
    std::unique_ptr<ADragSelectInfo> info(Begin(dragged, 1));
    const auto* drag = dynamic_cast<AMeshDragInformation*>(info.get());
    ASSERT_NE(drag, nullptr);
    // Rubber lines from the node to its two neighbours.
    EXPECT_EQ(drag->GetMovingEnds().size(), 2u);
    const ALocalPoint offset = Offset({4.1, 2.3}, {5.3, 2.3});
    Drop(info.get(), offset);
    EXPECT_EQ(drag->GetMergeTarget(), target);
    // The dragged node is out of the mesh but still alive, since undo needs it; the drag record
    // keeps it until the record itself is destroyed.
    EXPECT_FALSE(dragged->InMesh());
    EXPECT_EQ(mesh->NodeCount(), 5);
    EXPECT_TRUE(left->GetElement()->HasNode(target));
    EXPECT_EQ(target->ElementCount(), 2);
    Undo(info.get(), offset);
    EXPECT_TRUE(dragged->InMesh());
    EXPECT_TRUE(left->GetElement()->HasNode(dragged));
    EXPECT_EQ(StateOf(*mesh), before);
    // Adding an offset and subtracting it again need not give the same double: (0.1 + 0.2) - 0.2
    // is not exactly 0.1. Equal bits therefore demand exact restoration.
    EXPECT_EQ(BitsOf(*mesh), bits);
    // Done again and kept: the merged node goes with the record.
    Drop(info.get(), offset);
    EXPECT_EQ(drag->GetMergeTarget(), target);
    info.reset();
    EXPECT_EQ(mesh->NodeCount(), 5);
}

TEST_F(MeshDragTest, ANodeDroppedOnANodeOfItsOwnElementIsRefused) {
    AGraphicNode* dragged = Node(4.1, 2.3, 2);
    mesh->AddElement(Tri(Node(2.1, 2.3, 1), dragged, Node(2.1, 4.7, 3), 1));
    const std::vector<std::uint64_t> bits = BitsOf(*mesh);
    std::unique_ptr<ADragSelectInfo> info(Begin(dragged, 1));
    // The drop point is node 3, another corner of the same triangle; merging would leave that
    // triangle with two corners in one node.
    const ALocalPoint offset = Offset({4.1, 2.3}, {2.1, 4.7});
    const kit::ErrorRecord error = streamtest::ErrorOf([&] { mesh->AcceptMove(layer, info.get(), offset); });
    EXPECT_EQ(error.severity, 2);
    EXPECT_EQ(error.code, 2002);
    EXPECT_EQ(error.messageId, 2013);
    EXPECT_EQ(BitsOf(*mesh), bits);
    EXPECT_EQ(mesh->NodeCount(), 3);
    EXPECT_TRUE(dragged->InMesh());
}

TEST_F(MeshDragTest, ARefusedBlockDragLeavesEveryCoordinateAsItWas) {
    const std::vector<AGraphicNode*> nodes = meshtest::Lattice(*mesh, 4, 4, 1.1, 1.3, 0.7);
    // The inner 2 x 2 nodes, dragged over two cells: elements fold.
    for (int j = 1; j <= 2; ++j) {
        // A row has 5 nodes, so these are indices 6, 7, 11 and 12.
        for (int i = 1; i <= 2; ++i) nodes[static_cast<std::size_t>(j * 5 + i)]->Select(layer);
    }
    const MeshState before = StateOf(*mesh);
    const std::vector<std::uint64_t> bits = BitsOf(*mesh);
    std::unique_ptr<ADragSelectInfo> info(Begin(mesh->GetElementHandle(0), 2));
    // The shift of 1.4 is two cells of 0.7. The selected column at x = 1.8 would land at 3.2, on
    // the column that stays there.
    const ALocalPoint offset = Offset({1.1, 1.3}, {2.5, 1.3});
    // Neither MoveBy nor EndDrag follows, so AcceptMove by itself must leave positions and
    // selection unchanged when it refuses.
    const kit::ErrorRecord error = streamtest::ErrorOf([&] { mesh->AcceptMove(layer, info.get(), offset); });
    EXPECT_EQ(error.code, 2002);
    EXPECT_EQ(BitsOf(*mesh), bits);
    EXPECT_EQ(StateOf(*mesh), before);
}

TEST_F(MeshDragTest, AnAcceptedBlockDragMovesTheSelectedNodesAndUndoRestoresTheirBits) {
    const std::vector<AGraphicNode*> nodes = meshtest::Lattice(*mesh, 4, 4, 1.1, 1.3, 0.7);
    // Index 12 is 2 * 5 + 2, the middle of the 5 by 5 nodes. It is no corner of the first cell,
    // where the drag begins: the selection decides what moves, not the element grabbed.
    AGraphicNode* centre = nodes[12];
    centre->Select(layer);
    const std::vector<std::uint64_t> bits = BitsOf(*mesh);
    const ARealPoint start = centre->Position();
    std::unique_ptr<ADragSelectInfo> info(Begin(mesh->GetElementHandle(0), 2));
    const ALocalPoint offset{3, -2};
    Drop(info.get(), offset);
    const ARealPoint real = Real(offset);
    EXPECT_EQ(centre->Position(), ARealPoint(start.x + real.x, start.y + real.y));
    Undo(info.get(), offset);
    EXPECT_EQ(BitsOf(*mesh), bits);
}

}  // namespace

namespace {

// --- Selection by rectangle and polygon ---

TEST_F(MeshInLayerTest, RectanglesAndPolygonsSelectWhatLiesWhollyInside) {
    meshtest::Lattice(*mesh, 3, 1, 2, 2, 3);
    // Around the first square (elements 1 and 2, nodes 1, 2, 5, 6) with
    // room for the elements' bounds, short of the second square's far side.
    layer->SetSetting(AMeshLayer::kShowNodeIcons, 0);
    const ALocalPoint a = Pixel(1.5, 5.5);
    const ALocalPoint b = Pixel(5.5, 1.5);
    // Real y grows upwards and pixel y downwards, so the corner with the larger real y is the
    // rectangle's top and b.y - a.y is a positive height.
    const ALocalRect rect{a.x, a.y, b.x - a.x, b.y - a.y};
    const auto selected = [&] {
        std::vector<std::int32_t> numbers;
        for (std::int32_t i = 0; i < mesh->ElementCount(); ++i) {
            if (mesh->GetElementHandle(i)->IsSelected() != 0) numbers.push_back(i + 1);
        }
        // Separates the elements, listed by index plus one, from the nodes, listed by their own
        // numbers.
        numbers.push_back(0);
        for (std::int32_t i = 0; i < mesh->NodeCount(); ++i) {
            if (mesh->GetGraphicNode(i)->IsSelected() != 0) numbers.push_back(mesh->GetGraphicNode(i)->GetNumber());
        }
        return numbers;
    };
    mesh->SelectInRect(layer, rect, nullptr);
    EXPECT_EQ(selected(), (std::vector<std::int32_t>{1, 2, 0, 1, 2, 5, 6}));
    EXPECT_EQ(mesh->CountSelected(), 6);
    // 6 elements and 8 nodes; the 6 selected are 2 elements and 4 nodes.
    EXPECT_EQ(mesh->CountObjects(), 14);
    mesh->ToggleInRect(layer, rect, nullptr);
    EXPECT_EQ(selected(), (std::vector<std::int32_t>{0}));
    mesh->DeselectAll(layer, 0);
    // The polygon repeats its first point at the end to close the outline. It covers the same area
    // as the rectangle, so the same objects are expected.
    const APolygon around{{1.5, 1.5}, {5.5, 1.5}, {5.5, 5.5}, {1.5, 5.5}, {1.5, 1.5}};
    ALocalRect bounds{a.x, a.y, b.x - a.x + 1, b.y - a.y + 1};
    mesh->SelectInPolygon(layer, {}, around, bounds, ARealRect(1.5, 1.5, 4, 4), 0, nullptr);
    EXPECT_EQ(selected(), (std::vector<std::int32_t>{1, 2, 0, 1, 2, 5, 6}));
    mesh->SelectAll(layer);
    EXPECT_EQ(mesh->CountSelected(), 14);
    // The caller owns the snapshot. It has to keep the selection independently of the objects'
    // flags, which are cleared before it is restored.
    std::unique_ptr<AObject> snapshot(mesh->TakeSnapshot(nullptr));
    mesh->DeselectAll(layer, 0);
    EXPECT_EQ(mesh->CountSelected(), 0);
    mesh->RestoreSnapshot(layer, snapshot.get());
    EXPECT_EQ(mesh->CountSelected(), 14);
}

}  // namespace
