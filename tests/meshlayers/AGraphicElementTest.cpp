/*
 * Tests what elements and nodes share, namely selection, icon names, labels and looks, and then
 * the refinement of triangles. Refinement passes through one record in a fixed order: marking
 * flags the triangles and collects the edges to cut, each edge is given a midpoint, and splitting
 * reads those midpoints and writes the resulting corners back into the record. The flags stay on
 * the elements until the mesh clears them.
 */
#include "meshlayers/AGraphicElement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "meshlayers/AMeshLayer.h"
#include "meshlayers/ARefinementRecord.h"
#include "tests/meshlayers/MeshTestSupport.h"

using meshtest::Node;
using meshtest::Tri;

// Looks print as their three resource names.
inline void PrintTo(const AElementLook& look, std::ostream* os) {
    *os << look.foreground << "/" << look.background << "/" << look.pattern;
}

namespace {

TEST(AGraphicElement, SelectionReachesTheNodesButKeepsThoseOfOtherSelectedElements) {
    AGraphicMesh mesh;
    const auto strip = meshtest::Strip(mesh, 2);
    AGraphicNode* own = strip[0]->GetGraphicNode(0);
    AGraphicNode* shared = strip[0]->GetGraphicNode(1);
    // The rest of the test depends on this node being a corner of both elements.
    ASSERT_TRUE(strip[1]->GetElement()->HasNode(shared));
    strip[0]->Select(nullptr);
    EXPECT_EQ(own->IsSelected(), 1);
    EXPECT_EQ(shared->IsSelected(), 1);
    strip[1]->Select(nullptr);
    // Only the node that no other selected element uses is released; strip[1] still holds the
    // shared one.
    strip[0]->Deselect(nullptr);
    EXPECT_EQ(own->IsSelected(), 0);
    EXPECT_EQ(shared->IsSelected(), 1);
    // A node inside a selected element stays selected by itself too.
    shared->Deselect(nullptr);
    EXPECT_EQ(shared->IsSelected(), 1);
    // With the last selected element around it gone, the shared node is released too.
    strip[1]->Deselect(nullptr);
    EXPECT_EQ(shared->IsSelected(), 0);
    EXPECT_EQ(mesh.CountSelectedNodes(), 0);
}

// Icon names belong to their object alone: another object has none, a new
// name replaces the old, an empty one clears it, and an object made where a
// named one was deleted (its pool slot comes back first) starts without.
TEST(AGraphicElement, IconNamesBelongToTheirObjectAndEndWithIt) {
    AGraphicNode* a = Node(0, 0, 1);
    AGraphicNode* b = Node(1, 0, 2);
    AGraphicNode* c = Node(0, 1, 3);
    AGraphicTriElement* named = Tri(a, b, c, 1);
    // Shares a and b with the first element, so a name stored by corner instead of by element
    // would show up here.
    AGraphicTriElement* plain = Tri(b, a, Node(1, -1, 4), 2);
    a->SetIconName("well");
    named->SetIconName("zone");
    EXPECT_EQ(a->GetIconName(), "well");
    EXPECT_EQ(b->GetIconName(), "");
    EXPECT_EQ(named->GetIconName(), "zone");
    EXPECT_EQ(plain->GetIconName(), "");
    a->SetIconName("pump");
    named->SetIconName("river");
    EXPECT_EQ(a->GetIconName(), "pump");
    EXPECT_EQ(named->GetIconName(), "river");
    b->SetIconName("b");
    b->SetIconName("");
    plain->SetIconName("p");
    plain->SetIconName("");
    EXPECT_EQ(b->GetIconName(), "");
    EXPECT_EQ(plain->GetIconName(), "");
    EXPECT_EQ(a->GetIconName(), "pump");

    // Fetched before plain is deleted, since the node is reached only through it.
    AGraphicNode* d = plain->GetGraphicNode(2);
    // Elements go before the corners they stand on. The order also matters for the check below:
    // named is the last element deleted and a the last node, so anew and again are the ones to
    // take over their slots, where "river" and "pump" had been set.
    delete plain;
    delete d;
    delete named;
    delete a;
    AGraphicNode* again = Node(5, 5);
    AGraphicTriElement* anew = Tri(again, b, c);
    EXPECT_EQ(again->GetIconName(), "");
    EXPECT_EQ(anew->GetIconName(), "");
    delete anew;
    for (AGraphicNode* node : {again, b, c}) delete node;
}

// One row of settings with the label expected from them. The label and hasLabel have to agree: 0
// goes with an empty label.
struct LabelCase {
    const char* name;
    bool numbers;
    bool iconNames;
    const char* iconName;
    const char* label;
    int hasLabel;
};

// Lets a failing case print its name instead of its raw bytes.
void PrintTo(const LabelCase& c, std::ostream* os) { *os << c.name; }

class MeshLabels : public testing::TestWithParam<LabelCase> {};

TEST_P(MeshLabels, NodesAndElementsLabelAlike) {
    const LabelCase& c = GetParam();
    AMeshLayer layer;
    layer.SetSetting(AMeshLayer::kShowNodeNumbers, c.numbers);
    layer.SetSetting(AMeshLayer::kShowNodeIconNames, c.iconNames);
    layer.SetSetting(AMeshLayer::kShowElementNumbers, c.numbers);
    layer.SetSetting(AMeshLayer::kShowElementIconNames, c.iconNames);
    // Element and first node both have the number 12, so one expected label serves for both.
    AGraphicTriElement* element = Tri(Node(0, 0, 12), Node(1, 0, 13), Node(0, 1, 14), 12);
    layer.GetGraphicMesh().AddElement(element);
    AGraphicNode* node = element->GetGraphicNode(0);
    node->SetIconName(c.iconName);
    element->SetIconName(c.iconName);
    EXPECT_EQ(node->GetLabel(layer), c.label);
    EXPECT_EQ(node->HasLabel(layer), c.hasLabel);
    EXPECT_EQ(element->GetLabel(layer), c.label);
    EXPECT_EQ(element->HasLabel(layer), c.hasLabel);
}

// The name comes first, then a line break and the number. An empty name leaves no break behind,
// giving "12" and not "\n12".
INSTANTIATE_TEST_SUITE_P(Cases, MeshLabels,
                         testing::Values(LabelCase{"NameAndNumber", true, true, "W", "W\n12", 1},
                                         LabelCase{"NumberAlone", true, true, "", "12", 1},
                                         LabelCase{"NameOnly", false, true, "W", "W", 1},
                                         LabelCase{"NamesShownButNone", false, true, "", "", 0},
                                         LabelCase{"NothingShown", false, false, "W", "", 0}),
                         [](const testing::TestParamInfo<LabelCase>& info) { return std::string(info.param.name); });

TEST(AMeshLayer, DisplaySettingsStartAsTheLayerShowsThem) {
    AMeshLayer layer;
    // One entry for each setting in the order of the enum, so a setting added or moved there needs
    // the same change here.
    const std::int32_t initial[] = {1, 0, 1, 1, 1, 1, 0, 1, 1};
    for (int s = 0; s < AMeshLayer::kSettingCount; ++s) {
        EXPECT_EQ(layer.GetSetting(static_cast<AMeshLayer::Setting>(s)), initial[s]) << s;
    }
    EXPECT_EQ(layer.IconSize(), (ALocalSize{32, 32}));
    layer.SetSmallIcons(true);
    EXPECT_EQ(layer.IconSize(), (ALocalSize{16, 16}));
    // Hiding the node icons gives size zero even though small icons are still chosen.
    layer.SetSetting(AMeshLayer::kShowNodeIcons, 0);
    EXPECT_EQ(layer.IconSize(), (ALocalSize{0, 0}));
    // Icons are shown only when the mesh has one.
    AGraphicTriElement* element = Tri(Node(0, 0), Node(1, 0), Node(0, 1));
    layer.GetGraphicMesh().AddElement(element);
    EXPECT_EQ(element->HasIcon(layer), 0);
    layer.GetGraphicMesh().SetElementIcon(element, 2);
    EXPECT_EQ(element->HasIcon(layer), 1);
    // The mesh keeps the icon; only its display is switched off.
    layer.SetSetting(AMeshLayer::kShowElementIcons, 0);
    EXPECT_EQ(element->HasIcon(layer), 0);
}

// The four conditions in the order LookFor takes them, and the look they lead to.
struct LookCase {
    bool highlighted, opaque, coloured, outlined;
    AElementLook look;
};

TEST(AGraphicElement, ColoursAndPatternsByHighlightOpacityColourAndOutline) {
    // Where an element is neither opaque nor outlined, foreground and background are both BGColor,
    // so the outline does not stand out. Highlighting an opaque, uncoloured element swaps its two
    // colours.
    const LookCase rows[] = {
        {true, true, true, true, {"OpaqueFGColor", "V", "OpaqueSelectedColoredPattern"}},
        {true, false, true, true, {"V", "BGColor", "SelectedPattern"}},
        {true, false, true, false, {"BGColor", "BGColor", "SelectedPattern"}},
        {true, true, false, true, {"OpaqueBGColor", "OpaqueFGColor", "OpaqueSelectedPattern"}},
        {true, false, false, true, {"FGColor", "BGColor", "SelectedPattern"}},
        {true, false, false, false, {"BGColor", "BGColor", "SelectedPattern"}},
        {false, true, true, true, {"OpaqueFGColor", "V", "OpaqueNonSelectedPattern"}},
        {false, true, false, true, {"OpaqueFGColor", "OpaqueBGColor", "OpaqueNonSelectedPattern"}},
        {false, false, true, true, {"V", "BGColor", "NonSelectedPattern"}},
        {false, false, true, false, {"BGColor", "BGColor", "NonSelectedPattern"}},
        {false, false, false, true, {"FGColor", "BGColor", "NonSelectedPattern"}},
        {false, false, false, false, {"BGColor", "BGColor", "NonSelectedPattern"}},
    };
    for (const LookCase& row : rows) {
        EXPECT_EQ(AGraphicElement::LookFor(row.highlighted, row.opaque, row.coloured, row.outlined), row.look)
            << row.highlighted << row.opaque << row.coloured << row.outlined;
    }
    // Opaque filling shows the outline whatever the outline setting.
    EXPECT_EQ(AGraphicElement::LookFor(false, true, false, false), rows[7].look);
}

// Indices 0 to 50 are valid, and the flag adds 51, so 7 becomes 58 and the two ranges, 0 to 50 and
// 51 to 101, never meet. An index outside the range gives -1 with the flag and -2 without.
TEST(AGraphicElement, ColourIndexKeys) {
    EXPECT_EQ(AGraphicElement::ColourIndexKey(0, false), 0);
    EXPECT_EQ(AGraphicElement::ColourIndexKey(7, true), 58);
    EXPECT_EQ(AGraphicElement::ColourIndexKey(50, true), 101);
    EXPECT_EQ(AGraphicElement::ColourIndexKey(-1, true), -1);
    EXPECT_EQ(AGraphicElement::ColourIndexKey(-1, false), -2);
    EXPECT_EQ(AGraphicElement::ColourIndexKey(51, false), -2);
}

// Marks from the selected triangles, then midpoints for the recorded edges.
ARefinementRecord MarkAndSplit(AGraphicMesh& mesh, const std::vector<AGraphicTriElement*>& triangles,
                               std::vector<std::unique_ptr<AGraphicNode>>& midpoints) {
    // No triangle is split here; the callers do that with the returned record. It holds plain
    // pointers to the midpoints, which the caller's vector owns and must keep alive as long as the
    // record is used.
    ARefinementRecord record;
    for (AGraphicTriElement* t : triangles) {
        // Triangles that are not selected are passed over here, but may still be marked as
        // neighbours of selected ones.
        if (t->IsSelected() != 0) t->MarkForRefinement(record);
    }
    for (const auto& [a, b] : record.Edges()) {
        midpoints.push_back(std::make_unique<AGraphicNode>(
            ARealPoint((a->Position().x + b->Position().x) / 2, (a->Position().y + b->Position().y) / 2)));
        record.SetMidpoint(a, b, midpoints.back().get());
    }
    (void)mesh;
    return record;
}

TEST(AGraphicTriElement, ANeighbourOfOneSelectedTriangleIsHalfMarkedAndSplitInTwo) {
    AGraphicMesh mesh;
    const auto strip = meshtest::Strip(mesh, 2);
    strip[0]->SelectOnly(nullptr);
    std::vector<std::unique_ptr<AGraphicNode>> midpoints;
    ARefinementRecord record = MarkAndSplit(mesh, strip, midpoints);
    EXPECT_EQ(strip[0]->TestUserFlag(AGraphicElement::kFullMark), 1);
    EXPECT_EQ(strip[1]->TestUserFlag(AGraphicElement::kHalfMark), 1);
    EXPECT_EQ(strip[1]->TestUserFlag(AGraphicElement::kFullMark), 0);
    // Just the selected triangle's own edges: a half-marked neighbour adds none.
    EXPECT_EQ(record.Edges().size(), 3u);

    // The result goes into the record alone. The triangle keeps its old corners, which is why the
    // checks below can still ask it for them.
    strip[1]->SplitForRefinement(record);
    EXPECT_EQ(record.newElements, 1);
    // The shared edge runs from node 2 to node 0 of the neighbour: node 0
    // gives way to the midpoint.
    AGraphicNode* m = record.Midpoint(strip[1]->GetGraphicNode(2), strip[1]->GetGraphicNode(0));
    ASSERT_NE(m, nullptr);
    // The old triangle becomes (m, 1, 2) and the new one (0, 1, m). Together they cover the former
    // area, and as m takes the place of the corner it replaces, both keep the direction of
    // turning.
    EXPECT_EQ(record.newNodes,
              (ARefinementRecord::List<AGraphicNode*>{m, strip[1]->GetGraphicNode(1), strip[1]->GetGraphicNode(2)}));
    EXPECT_EQ(record.newElementNodes,
              (ARefinementRecord::List<AGraphicNode*>{strip[1]->GetGraphicNode(0), strip[1]->GetGraphicNode(1), m}));

    // The copy keeps the edges and midpoints, while the results of the first split are emptied so
    // that the counts below belong to strip[0] alone.
    ARefinementRecord full = record;
    full.reshaped.clear();
    full.newNodes.clear();
    full.newElements = 0;
    strip[0]->SplitForRefinement(full);
    // Cutting all three edges makes four triangles: the old one reshaped, with three corners
    // listed, and three new ones.
    EXPECT_EQ(full.newElements, 3);
    EXPECT_EQ(full.newNodes.size(), 3u);
    mesh.ClearRefineMarks();
    EXPECT_EQ(strip[0]->TestUserFlag(AGraphicElement::kFullMark), 0);
}

TEST(AGraphicTriElement, ANeighbourOfTwoSelectedTrianglesIsFullyMarkedAndMarksItsNeighbours) {
    AGraphicMesh mesh;
    const auto strip = meshtest::Strip(mesh, 4);
    strip[0]->SelectOnly(nullptr);
    // SelectOnly leaves other elements as they are, so strip[0] is still selected too.
    strip[2]->SelectOnly(nullptr);
    std::vector<std::unique_ptr<AGraphicNode>> midpoints;
    ARefinementRecord record = MarkAndSplit(mesh, strip, midpoints);
    // strip[1] has two cut edges, one from each selected neighbour, which turns a half mark into a
    // full one. strip[3] touches only strip[2] and stays at half.
    EXPECT_EQ(strip[1]->TestUserFlag(AGraphicElement::kFullMark), 1);
    EXPECT_EQ(strip[3]->TestUserFlag(AGraphicElement::kHalfMark), 1);
    EXPECT_EQ(strip[3]->TestUserFlag(AGraphicElement::kFullMark), 0);
    strip[1]->SplitForRefinement(record);
    EXPECT_EQ(record.newElements, 3);
    // Three corners for each of the three new triangles.
    EXPECT_EQ(record.newElementNodes.size(), 9u);
}

TEST(AGraphicTriElement, MarkingALongSelectedStripNeedsNoDeepCallStack) {
    AGraphicMesh mesh;
    const auto strip = meshtest::Strip(mesh, 20000);
    for (AGraphicTriElement* t : strip) t->SelectOnly(nullptr);
    ARefinementRecord record;
    // A single call at one end has to reach the whole strip; a call nested for each neighbour
    // would go 20000 deep.
    strip[0]->MarkForRefinement(record);
    // ASSERT stops at the first unmarked triangle instead of reporting thousands.
    for (AGraphicTriElement* t : strip) ASSERT_EQ(t->TestUserFlag(AGraphicElement::kFullMark), 1);
    // n triangles have 3n sides, of which n - 1 are shared, leaving 2n + 1 edges: 40001 here, each
    // recorded once.
    EXPECT_EQ(record.Edges().size(), 2u * 20000 + 1);
}

}  // namespace
