/*
 * Checks how a graphic mesh numbers, sorts, shares and saves its nodes and elements. The in-memory
 * tests add, remove, merge and renumber items, then compare the mesh's arrays with expected ones.
 * Adding an element brings its nodes into the mesh too, so many checks count both. The round-trip
 * tests write a mesh to memory, read it into a second mesh and write that one again, so a
 * difference in saved state shows up as a difference in bytes. The last groups assemble streams by
 * hand, to imitate older file versions and elements whose corners run clockwise.
 */
#include "meshlayers/AGraphicMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AObjectPool.h"
#include "framework/base/AStream.h"
#include "tests/framework/base/StreamTestSupport.h"
#include "tests/meshlayers/MeshTestSupport.h"

using meshtest::Node;
using meshtest::NodeNumbers;
using meshtest::Tri;

namespace {

TEST(AGraphicMesh, AnUnnumberedElementAndItsNodesAreNumberedInOrder) {
    AGraphicMesh mesh;
    AGraphicTriElement* first = Tri(Node(0, 0), Node(1, 0), Node(0, 1));
    mesh.AddElement(first);
    EXPECT_EQ(first->GetNumber(), 1);
    // The nodes take their numbers in corner order, from 1 up in an empty mesh.
    EXPECT_EQ(NodeNumbers(first), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_FALSE(mesh.IsOptimized());

    // With numbers already present, the next one is the highest plus one, and gaps are not filled.
    // Elements 5 and 2 lead to 6, although 1, 3 and 4 are free. Nodes count separately: the
    // highest is 6, so the new corners become 7, 8 and 9.
    AGraphicMesh numbered;
    numbered.AddElement(Tri(Node(0, 0, 1), Node(1, 0, 2), Node(0, 1, 3), 5));
    numbered.AddElement(Tri(Node(5, 0, 4), Node(6, 0, 5), Node(5, 1, 6), 2));
    AGraphicTriElement* next = Tri(Node(9, 0), Node(10, 0), Node(9, 1));
    numbered.AddElement(next);
    EXPECT_EQ(next->GetNumber(), 6);
    EXPECT_EQ(NodeNumbers(next), (std::vector<std::int32_t>{7, 8, 9}));
    // Index 0 holds element 2 although element 5 was added before it, because position follows the
    // number and not the order of adding.
    EXPECT_EQ(numbered.GetElementHandle(0)->GetElement()->GetNumber(), 2);
    // Adding it again changes nothing.
    numbered.AddElement(next);
    EXPECT_EQ(numbered.ElementCount(), 3);
    EXPECT_EQ(numbered.NodeCount(), 9);
}

TEST(AGraphicMesh, RemovingAnElementTakesOnlyTheNodesNoOtherElementUses) {
    AGraphicMesh mesh;
    // Two triangles of a strip share an edge, so they have 3 + 3 - 2 = 4 distinct nodes.
    const auto strip = meshtest::Strip(mesh, 2);
    ASSERT_EQ(mesh.NodeCount(), 4);
    mesh.RemoveElement(strip[0]);
    EXPECT_EQ(mesh.ElementCount(), 1);
    // Only the corner that the first triangle had alone went.
    EXPECT_EQ(mesh.NodeCount(), 3);
    // Corner 0 belongs to the first triangle alone and leaves with it. Corner 1 is shared, so the
    // remaining triangle keeps it in the mesh.
    EXPECT_FALSE(strip[0]->GetGraphicNode(0)->InMesh());
    EXPECT_TRUE(strip[0]->GetGraphicNode(1)->InMesh());
    // Removed, the element still holds its nodes, ready to come back.
    EXPECT_EQ(strip[0]->GetGraphicNode(0)->ElementCount(), 1);
    // Adding the element again brings its lone corner back as well, which takes the node count
    // from 3 to 4.
    mesh.AddElement(strip[0]);
    EXPECT_EQ(mesh.NodeCount(), 4);
    EXPECT_EQ(mesh.ElementCount(), 2);
}

TEST(AGraphicMesh, LookUpsByNumber) {
    AGraphicMesh mesh;
    // An empty mesh has no index to offer, so the index look-ups give -1 and the pointer look-ups
    // give null. Callers have to check for this before they use the result.
    EXPECT_EQ(mesh.FindNodeIndex(1), -1);
    EXPECT_EQ(mesh.FindNode(1), nullptr);
    EXPECT_EQ(mesh.FindElementIndex(1), -1);
    EXPECT_EQ(mesh.FindElement(1), nullptr);

    // The six nodes arrive as 3, 5, 1, 2, 4 and one without a number, which becomes 6. That leaves
    // no gap in 1 to 6, so the loop below can look up each number in turn.
    mesh.AddElement(Tri(Node(0, 0, 3), Node(1, 0, 5), Node(0, 1, 1), 4));
    mesh.AddElement(Tri(Node(1, 1, 2), Node(2, 1, 4), Node(1, 2), 2));
    ASSERT_EQ(mesh.NodeCount(), 6);
    for (std::int32_t n = 1; n <= 6; ++n) EXPECT_EQ(mesh.FindNode(n)->GetNumber(), n);
    // In a mesh that is not empty, a number that is absent gives index 0, not -1 or null. Node 7
    // does not exist, so the look-up returns the first node, and element 3, missing between 2 and
    // 4, gives index 0 too. A caller that needs an exact match must compare the number of what it
    // gets.
    EXPECT_EQ(mesh.FindNode(7), mesh.GetGraphicNode(0));
    EXPECT_EQ(mesh.FindNodeIndex(7), 0);
    EXPECT_EQ(mesh.FindElement(4)->GetElement()->GetNumber(), 4);
    EXPECT_EQ(mesh.FindElementIndex(3), 0);
}

TEST(AGraphicMesh, ArraysStaySortedThroughBulkEdits) {
    // Numbers added out of order, removed, renumbered and added back: every
    // read sees the array sorted and without duplicates.
    AGraphicMesh mesh;
    std::vector<AGraphicTriElement*> elements;
    for (std::int32_t k : {7, 3, 9, 1, 5}) {
        elements.push_back(Tri(Node(k, 0), Node(k + 1, 0), Node(k, 1), k));
        mesh.AddElement(elements.back());
    }
    mesh.RemoveElement(elements[1]);
    mesh.RemoveElement(elements[3]);
    mesh.AddElement(elements[1]);
    // The number changes while the element is still in the mesh, so its place in the array no
    // longer fits its number. The removal that follows must still find this very element, and
    // adding it back must place it by the new number, 2.
    elements[0]->SetNumber(2);
    mesh.RemoveElement(elements[0]);
    mesh.AddElement(elements[0]);
    std::vector<std::int32_t> numbers;
    for (std::int32_t i = 0; i < mesh.ElementCount(); ++i) numbers.push_back(mesh.GetElement(i)->GetNumber());
    // Of 7, 3, 9, 1 and 5, element 1 stays out and 7 has become 2. The four that remain share no
    // corners, which gives 4 * 3 = 12 nodes.
    EXPECT_EQ(numbers, (std::vector<std::int32_t>{2, 3, 5, 9}));
    EXPECT_EQ(mesh.NodeCount(), 12);
    for (std::int32_t i = 1; i < mesh.NodeCount(); ++i) {
        EXPECT_LE(mesh.GetNode(i - 1)->GetNumber(), mesh.GetNode(i)->GetNumber());
    }
    // Element 1 was not added back, so the test has to free it and its three nodes. The nodes are
    // collected first because they are reached through the element, and deleting the element
    // leaves them alive.
    std::vector<AGraphicNode*> leftOver;
    for (std::int16_t i = 0; i < 3; ++i) leftOver.push_back(elements[3]->GetGraphicNode(i));
    delete elements[3];
    for (AGraphicNode* node : leftOver) delete node;
}

// A mesh imported twice holds equal numbers; its items must keep the order
// in which they came, not the order of their addresses, or the drawing
// (whose fill path starts at the first element) and the saved bytes would
// change with what the allocator did before.  The order holds through the
// sorts that other items' numbers bring.
TEST(AGraphicMesh, ItemsOfEqualNumberKeepTheOrderInWhichTheyCame) {
    AGraphicMesh mesh;
    // More than a sort leaves to insertion sort, which keeps equals as they
    // stand anyway.
    constexpr int kEqual = 40;
    std::vector<AGraphicTriElement*> made;
    for (int k = 0; k < kEqual; ++k) made.push_back(Tri(Node(k, 0, 4), Node(k + 1, 0, 4), Node(k, 1, 4), 4));
    auto elementOrder = [&] {
        std::vector<AGraphicElement*> order;
        for (std::int32_t i = 0; i < mesh.ElementCount(); ++i) order.push_back(mesh.GetElementHandle(i));
        return order;
    };
    auto nodeOrder = [&] {
        std::vector<AGraphicNode*> order;
        for (std::int32_t i = 0; i < mesh.NodeCount(); ++i) order.push_back(mesh.GetGraphicNode(i));
        return order;
    };
    // Added in another order than made, and than their addresses run.
    std::vector<AGraphicElement*> cameIn;
    std::vector<AGraphicNode*> nodesCameIn;
    std::vector<std::size_t> shuffled(made.size());
    std::iota(shuffled.begin(), shuffled.end(), std::size_t{0});
    // The fixed seed gives the generator the same sequence on each run, so a failure can be
    // repeated.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
    for (std::size_t k : shuffled) {
        AGraphicTriElement* element = made[k];
        mesh.AddElement(element);
        cameIn.push_back(element);
        for (std::int16_t i = 0; i < 3; ++i) nodesCameIn.push_back(element->GetGraphicNode(i));
    }
    // All numbers are 4 here, so the order of arrival is the one thing that can decide the
    // positions.
    ASSERT_EQ(elementOrder(), cameIn);
    ASSERT_EQ(nodeOrder(), nodesCameIn);

    // An item of a lower number comes after them and sorts before them;
    // one of a higher number goes last.
    AGraphicTriElement* low = Tri(Node(0, 5, 1), Node(1, 5, 9), Node(0, 6, 2), 2);
    AGraphicTriElement* high = Tri(Node(3, 5, 7), Node(4, 5, 3), Node(3, 6, 4), 7);
    mesh.AddElement(high);
    mesh.AddElement(low);
    std::vector<AGraphicElement*> expected = cameIn;
    expected.insert(expected.begin(), low);
    expected.push_back(high);
    EXPECT_EQ(elementOrder(), expected);
    // Nodes 1, 2 and 3, the first fours and high's four, 7, 9.
    std::vector<AGraphicNode*> expectedNodes = {low->GetGraphicNode(0), low->GetGraphicNode(2),
                                                high->GetGraphicNode(1)};
    // The 120 equal nodes follow nodes 1, 2 and 3. The node numbered 4 of the element high arrived
    // after them, so it stands behind them and before 7 and 9.
    expectedNodes.insert(expectedNodes.end(), nodesCameIn.begin(), nodesCameIn.end());
    expectedNodes.push_back(high->GetGraphicNode(2));
    expectedNodes.push_back(high->GetGraphicNode(0));
    expectedNodes.push_back(low->GetGraphicNode(1));
    EXPECT_EQ(nodeOrder(), expectedNodes);

    // Other items' numbers change and the arrays sort again: the fours stay
    // as they were.
    high->GetGraphicNode(1)->SetNumber(60);
    mesh.SortNodesByNumber();
    // Number 50 puts low behind high, which has 7. Its nodes leave and return with unchanged
    // numbers that no other node has, so they get their old places back and the expected nodes
    // need no edit for this step.
    low->SetNumber(50);
    mesh.RemoveElement(low);
    mesh.AddElement(low);
    expected.erase(expected.begin());
    expected.push_back(low);
    EXPECT_EQ(elementOrder(), expected);
    expectedNodes.push_back(expectedNodes[2]);
    expectedNodes.erase(expectedNodes.begin() + 2);
    EXPECT_EQ(nodeOrder(), expectedNodes);

    // One that leaves and comes back joins after its equals, with its nodes.
    mesh.RemoveElement(cameIn[4]);
    mesh.AddElement(cameIn[4]);
    expected.erase(expected.begin() + 4);
    // With one of the 40 taken out, 39 equals fill indexes 0 to 38, so index 39 is the place right
    // behind them and still ahead of high and low.
    expected.insert(expected.begin() + kEqual - 1, cameIn[4]);
    EXPECT_EQ(elementOrder(), expected);
    // Two nodes, 1 and 2, now stand before the fours. Four elements of three nodes come before
    // this one, so its own nodes are at indexes 14, 15 and 16.
    expectedNodes.erase(expectedNodes.begin() + 2 + 12, expectedNodes.begin() + 2 + 15);
    for (std::int16_t i = 0; i < 3; ++i) {
        // After the erase, 2 lower nodes, 117 fours and the four of high fill indexes 0 to 119.
        // The returning nodes go in from index 120, behind high's node because that one has been
        // in the mesh longer.
        expectedNodes.insert(expectedNodes.begin() + 3 * kEqual + i, cameIn[4]->GetGraphicNode(i));
    }
    EXPECT_EQ(nodeOrder(), expectedNodes);
}

TEST(AGraphicMesh, MergingAndUnmergingNodes) {
    AGraphicMesh mesh;
    AGraphicNode* a = Node(0, 0);
    AGraphicNode* b = Node(1, 0);
    AGraphicNode* c = Node(0, 1);
    AGraphicNode* twin = Node(1, 1);
    // The shared corners b and c keep the number they got with the first triangle, so a, b, c and
    // twin become 1, 2, 3 and 4, and d then gets 5.
    AGraphicTriElement* first = Tri(a, b, c);
    AGraphicTriElement* second = Tri(b, twin, c);
    mesh.AddElement(first);
    mesh.AddElement(second);
    AGraphicNode* d = Node(1, 0);
    mesh.AddNode(d);
    // d, numbered 5, takes over b's elements; b leaves the mesh.
    mesh.MergeNode(b, d);
    EXPECT_EQ(b->ElementCount(), 0);
    EXPECT_EQ(d->ElementCount(), 2);
    EXPECT_FALSE(b->InMesh());
    // Back: the first element goes over to b again, which swaps numbers with d.
    EXPECT_EQ(mesh.UnmergeNode(d, b, {first}, true), 1);
    // The corner keeps its position in the element: b is back at index 1, where it was before the
    // merge.
    EXPECT_EQ(first->GetNode(1), b);
    EXPECT_EQ(b->GetNumber(), 5);
    EXPECT_EQ(d->GetNumber(), 2);
    // The look-up by number must follow the swap, so 5 now leads to b and no longer to d.
    EXPECT_EQ(mesh.FindNode(5), b);
}

TEST(AGraphicMesh, SelectionCountsAreCachedUntilTheNextUpdate) {
    AGraphicMesh mesh;
    const auto strip = meshtest::Strip(mesh, 2);
    strip[0]->Select(nullptr);
    EXPECT_EQ(mesh.SelectedElementCount(), 1);
    EXPECT_EQ(mesh.SelectedNodeCount(), 3);
    strip[1]->Select(nullptr);
    // The second selection does not reach the count, which was cached by the query above. Code
    // that changes a selection has to call Update before it reads the counts again.
    EXPECT_EQ(mesh.SelectedElementCount(), 1);
    mesh.Update(15, nullptr, 0);
    EXPECT_EQ(mesh.SelectedElementCount(), 2);
    // Both triangles are selected, but the two corners they share count once, so the result is 4
    // and not 6.
    EXPECT_EQ(mesh.SelectedNodeCount(), 4);
}

TEST(AGraphicMesh, IconsAreRealOverridesAndZeroIsNone) {
    AGraphicMesh mesh;
    const auto strip = meshtest::Strip(mesh, 2);
    AGraphicNode* node = strip[0]->GetGraphicNode(0);
    mesh.SetNodeIcon(node, 3);
    EXPECT_EQ(mesh.NodeHasIcon(node), 1);
    EXPECT_EQ(mesh.GetNodeIcon(node), 3);
    // Setting icon 0 removes the override instead of storing a zero, so the node reports that it
    // has none.
    mesh.SetNodeIcon(node, 0);
    EXPECT_EQ(mesh.NodeHasIcon(node), 0);
    mesh.SetElementIcon(strip[1], 7);
    EXPECT_EQ(mesh.GetElementIcon(strip[1]), 7);
    EXPECT_EQ(mesh.GetElementIcon(strip[0]), 0);
    // A stored value that is no number, or beyond the int range, is no icon.
    EXPECT_EQ(AGraphicMesh::IconOfValue(GeneralValue::Real(4.75)), 4);
    EXPECT_EQ(AGraphicMesh::IconOfValue(GeneralValue::Real(1e12)), 0);
    EXPECT_EQ(AGraphicMesh::IconOfValue(GeneralValue::Text("3")), 0);
}

// --- Streams ---

std::string Write(AGraphicMesh& mesh) {
    MemoryFile file;
    streamtest::WriteThrough(file, 1, [&](AStream& out) { WriteObject(out, mesh); });
    return file.bytes;
}

void Read(const std::string& bytes, AGraphicMesh& mesh) {
    MemoryFile file(bytes);
    streamtest::ReadThrough(file, 1, [&](AStream& in) { ReadObject(in, mesh); });
}

TEST(AGraphicMeshStream, RoundTripsByteForByte) {
    AGraphicMesh mesh;
    const auto strip = meshtest::Strip(mesh, 3);
    // The corners run counter-clockwise. A clockwise quadrilateral would have its nodes reordered
    // on reading, as the orientation cases below show.
    mesh.AddElement(new AGraphicQuadElement(Node(5, 0), Node(6, 0), Node(6, 1), Node(5, 1)));
    strip[0]->GetGraphicNode(0)->SetIconName("W");
    strip[0]->GetGraphicNode(1)->SetFixed(1);
    strip[1]->SetIconName("E");
    strip[2]->Select(nullptr);
    mesh.SetNodeIcon(strip[0]->GetGraphicNode(2), 4);
    mesh.SetElementIcon(strip[1], 2);
    const std::string bytes = Write(mesh);

    AGraphicMesh read;
    Read(bytes, read);
    EXPECT_EQ(read.ElementCount(), 4);
    // The strip of three triangles has 5 nodes and the separate quadrilateral adds 4.
    EXPECT_EQ(read.NodeCount(), 9);
    EXPECT_EQ(read.FindNode(1)->GetIconName(), "W");
    EXPECT_EQ(read.FindNode(2)->IsFixed(), 1);
    EXPECT_EQ(read.FindElement(2)->GetIconName(), "E");
    EXPECT_EQ(read.FindElement(3)->IsSelected(), 1);
    EXPECT_EQ(read.GetNodeIcon(read.FindNode(3)), 4);
    EXPECT_EQ(read.GetElementIcon(read.FindElement(2)), 2);
    EXPECT_FALSE(read.IsOptimized());
    // Writing the copy again also covers state that the single checks above leave out.
    EXPECT_EQ(Write(read), bytes);
}

// Nodes and elements over several pool blocks, a node named by elements
// of two blocks: the stream keeps them by slot, and what is read back
// writes the same bytes; a mesh read twice from the same bytes gives them
// once more.
TEST(AGraphicMeshStream, RoundTripsByteForByteOverSeveralPoolBlocks) {
    AGraphicMesh mesh;
    // The count is taken from the pool's own block size, so the strip outgrows two blocks whatever
    // that size is. With 100 slots to a block it would have 209 triangles.
    const auto strip = meshtest::Strip(mesh, static_cast<int>(2 * PoolOf<AGraphicTriElement>().SlotsPerBlock() + 9));
    // Without a pool behind the elements and nodes, the test would pass without touching what it
    // is meant to cover.
    ASSERT_NE(strip.front()->SlotPool(), nullptr);
    ASSERT_NE(strip.front()->GetGraphicNode(0)->SlotPool(), nullptr);
    // The quadrilateral uses a node of the first triangle and one of the last, which ties together
    // nodes made far apart.
    mesh.AddElement(new AGraphicQuadElement(Node(-1, 0), strip.front()->GetGraphicNode(0),
                                            strip.back()->GetGraphicNode(2), Node(-1, 1)));
    const std::string bytes = Write(mesh);

    AGraphicMesh read;
    Read(bytes, read);
    EXPECT_EQ(read.ElementCount(), mesh.ElementCount());
    EXPECT_EQ(read.NodeCount(), mesh.NodeCount());
    EXPECT_EQ(Write(read), bytes);
    AGraphicMesh again;
    Read(bytes, again);
    EXPECT_EQ(Write(again), bytes);
}

TEST(AGraphicMeshStream, NodeValuesStayOnTheNodeOfTheSameNumber) {
    AGraphicMesh mesh;
    meshtest::Strip(mesh, 4);
    // Nodes in an order other than their numbers' in the element stream.
    for (std::int32_t n = 1; n <= mesh.NodeCount(); ++n) mesh.SetNodeIcon(mesh.FindNode(n), n);
    AGraphicMesh read;
    Read(Write(mesh), read);
    ASSERT_EQ(read.NodeCount(), mesh.NodeCount());
    for (std::int32_t n = 1; n <= read.NodeCount(); ++n) EXPECT_EQ(read.GetNodeIcon(read.FindNode(n)), n);
}

TEST(AGraphicMeshStream, ANodeWithoutElementsIsNotSaved) {
    AGraphicMesh mesh;
    meshtest::Strip(mesh, 2);
    // The strip has 4 nodes and this lone one makes 5. Nodes are saved through the elements that
    // use them, so it is lost and 4 come back.
    mesh.AddNode(Node(9, 9));
    ASSERT_EQ(mesh.NodeCount(), 5);
    AGraphicMesh read;
    Read(Write(mesh), read);
    EXPECT_EQ(read.NodeCount(), 4);
}

// An object written by reference whose body the test writes by hand.
class HandMade : public XSaveable {
public:
    HandMade(AStreamTag tag, std::function<void(AStream&)> body) : tag_(tag), body_(std::move(body)) {}
    void Write(AStream& out) override { body_(out); }
    // The tag decides which class the reader creates, so a hand-written body can be read back as a
    // real element.
    AStreamTag StreamTag() const override { return tag_; }

private:
    AStreamTag tag_;
    std::function<void(AStream&)> body_;
};

TEST(AGraphicMeshStream, AnElementWithoutANodeIsRefused) {
    MemoryFile file;
    streamtest::WriteThrough(file, 1, [&](AStream& out) {
        // A null reference stands where the first corner should be. Reading must stop with an
        // error and not build an element with a missing node.
        WriteObjectRef(out, static_cast<XSaveable*>(nullptr));
        out.WriteInt(1);
    });
    AGraphicTriElement read;
    streamtest::ExpectRefused(
        streamtest::ErrorOf([&] { streamtest::ReadThrough(file, 1, [&](AStream& in) { read.Read(in); }); }),
        "Bad file format.");
}

// An icon table of an older file: integer icons under the icon parameter.
void WriteOldIconTable(AStream& out, AStreamTag tag, const std::vector<std::pair<XSaveable*, std::int32_t>>& icons,
                       int version) {
    out.WriteTag(tag);
    if (version >= 35) out.WriteBool(false);
    WriteObjectRef(out, static_cast<XSaveable*>(nullptr));
    // The count of parameters in the table. Without icons it is 0, and the closing mark follows
    // directly.
    out.WriteLong(icons.empty() ? 0 : 1);
    if (!icons.empty()) {
        out.WriteShort(2);
        out.WriteLong(-3);
        // Files of this age keep every table as reals; the icon is a real
        // record holding an integer (from version 24 on, with its type code).
        ADataHandler* real = HandlerForCode(valuetype::kReal);
        WriteHandlerCode(out, real);
        out.WriteLong(static_cast<std::int32_t>(icons.size()));
        for (const auto& [object, icon] : icons) {
            WriteObjectRef(out, object);
            if (version < 24) {
                // Before version 24 the record is a bare double without a type code, so icon 3 is
                // stored as 3.0.
                out.WriteDouble(icon);
            } else {
                real->WriteValue(out, GeneralValue::Integer(icon));
            }
        }
    }
    out.WriteChar('*');
}

// One old file and what reading it must give. The stored icon goes into both the node table and
// the element table, while the expected icon is what the getters return for it. The last field
// tells whether the mesh reads as changed, that is, as not optimized.
struct OldFileCase {
    const char* name;
    int version;
    std::int32_t storedIcon;
    std::int32_t icon;
    bool nodesChanged;
};

// GoogleTest calls this to print a parameter in its messages. Without it, a struct like this is
// shown as raw bytes.
void PrintTo(const OldFileCase& c, std::ostream* os) { *os << c.name; }

class AGraphicMeshOldFiles : public testing::TestWithParam<OldFileCase> {};

TEST_P(AGraphicMeshOldFiles, ReadByTheirVersion) {
    const OldFileCase& c = GetParam();
    MemoryFile file;
    {
        // The source mesh lives in this block alone and is gone before the file is read, so the
        // mesh read back cannot depend on it.
        AGraphicMesh source;
        const auto strip = meshtest::Strip(source, 2);
        streamtest::WriteThrough(file, 1, [&](AStream& out) {
            out.WriteTag(AStreamTag("gmsh"));
            if (c.version >= 23) out.WriteBool(true);
            out.WriteInt(2);
            WriteObjectRef(out, strip[0]);
            WriteObjectRef(out, strip[1]);
            // The tables refer to a node and an element that the stream already holds from the two
            // references above. The icons must end up on those same objects after reading.
            WriteOldIconTable(out, AStreamTag("NOvr"), {{strip[0]->GetGraphicNode(0), c.storedIcon}}, c.version);
            WriteOldIconTable(out, AStreamTag("EOvr"), {{strip[1], c.storedIcon}}, c.version);
            if (c.version >= 25) out.WriteBool(true);
            source.WriteFlags(out);
            out.WriteChar('*');
        });
    }
    const std::string version = std::to_string(c.version);
    // The file starts with its version as text. Overwriting it in place makes the reader take the
    // old path, and the rest of the bytes keep their offsets. This works as long as the new
    // version has as many digits as the one written there.
    file.bytes.replace(0, version.size(), version);
    AGraphicMesh read;
    streamtest::ReadThrough(file, 1, [&](AStream& in) { ReadObject(in, read); });
    ASSERT_EQ(read.ElementCount(), 2);
    AGraphicNode* node = read.FindNode(1);
    // The override survives even when its icon is out of range: with 12 stored, the node still has
    // an entry while its icon reads as 0.
    EXPECT_EQ(read.NodeHasIcon(node), 1);
    EXPECT_EQ(read.GetNodeIcon(node), c.icon);
    EXPECT_EQ(read.GetElementIcon(read.FindElement(2)), c.icon);
    const GeneralValue stored = read.GetNodeOverrides().GetValue(
        AGraphicMesh::IconParameter(), 0, ANodeOverrideValues::KeyOf(node), nullptr, 0);
    // The record was written as an integer from version 24 on, but the value in memory has to be a
    // real in each case.
    EXPECT_EQ(stored.Type(), valuetype::kReal);
    // Files before version 25 have no flag for changed nodes, and such a mesh reads as optimized.
    EXPECT_EQ(read.IsOptimized(), !c.nodesChanged);
}

// The versions lie on both sides of the format changes at 23, 24 and 25. Version 22 has neither
// flag and bare doubles, 24 has the presence flag and typed records, and 28 has the nodes-changed
// flag as well.
INSTANTIATE_TEST_SUITE_P(Cases, AGraphicMeshOldFiles,
                         testing::Values(OldFileCase{"Version22HasNoPresenceFlag", 22, 3, 3, false},
                                         OldFileCase{"Version24HasNoNodesChangedFlag", 24, 5, 5, false},
                                         OldFileCase{"Version28IconBeyondTheSetIsNone", 28, 12, 0, true},
                                         OldFileCase{"Version28IconKeepsItsNumber", 28, 3, 3, true}),
                         [](const testing::TestParamInfo<OldFileCase>& info) { return std::string(info.param.name); });

// Corners are numbered from 1 in the order given, and the expected numbers show the order after
// reading.
struct OrientationCase {
    const char* name;
    std::vector<ARealPoint> corners;
    std::vector<std::int32_t> numbers;
};

void PrintTo(const OrientationCase& c, std::ostream* os) { *os << c.name; }

class AGraphicMeshOrientation : public testing::TestWithParam<OrientationCase> {};

TEST_P(AGraphicMeshOrientation, ClockwiseElementsReadCounterClockwise) {
    const OrientationCase& c = GetParam();
    std::vector<std::unique_ptr<AGraphicNode>> nodes;
    for (std::size_t i = 0; i < c.corners.size(); ++i) {
        nodes.push_back(std::make_unique<AGraphicNode>(c.corners[i]));
        nodes.back()->SetNumber(static_cast<std::int32_t>(i + 1));
    }
    // Three corners make a triangle and four a quadrilateral. The body lists the node references
    // first and then the element's own fields, in the order the reader takes them.
    HandMade element(AStreamTag(nodes.size() == 3 ? "gelt" : "gQEt"), [&](AStream& out) {
        for (auto& node : nodes) WriteObjectRef(out, node.get());
        out.WriteInt(1);
        out.WriteString("");
        out.WriteLong(0x80);
    });
    MemoryFile file;
    streamtest::WriteThrough(file, 1, [&](AStream& out) { WriteObjectRef(out, &element); });
    AGraphicElement* read = nullptr;
    streamtest::ReadThrough(file, 1, [&](AStream& in) { ReadObjectRef(in, read); });
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(NodeNumbers(read), c.numbers);
    std::vector<AGraphicNode*> readNodes;
    // The nodes are collected before the element goes, because no mesh holds them and deleting the
    // element does not free them.
    for (std::int16_t i = 0; i < read->GetElement()->NodeCount(); ++i) readNodes.push_back(read->GetGraphicNode(i));
    read->DeleteElement();
    for (AGraphicNode* node : readNodes) delete node;
}

// A clockwise triangle swaps its first two corners, so 1, 2, 3 becomes 2, 1, 3. A clockwise
// quadrilateral keeps its first corner and swaps the second with the fourth, which gives 1, 4, 3,
// 2. Corners that already run counter-clockwise are left alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, AGraphicMeshOrientation,
    testing::Values(OrientationCase{"Triangle", {{0, 0}, {0, 1}, {1, 0}}, {2, 1, 3}},
                    OrientationCase{"Quadrilateral", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {1, 4, 3, 2}},
                    OrientationCase{"CounterClockwiseStays", {{0, 0}, {1, 0}, {0, 1}}, {1, 2, 3}}),
    [](const testing::TestParamInfo<OrientationCase>& info) { return std::string(info.param.name); });

}  // namespace
