/*
 * Checks how values set for single elements and nodes take the place of a parameter's expression,
 * and how long they last. The tests set values through the override tables the mesh hands out,
 * then read them back through the mesh, which falls back on the expression where no override
 * exists. Cached values come before both until the cache is cleared. The last test turns to
 * writing, where keys made from addresses have to be put into the mesh's own order.
 */
#include "meshlayers/AElemOverrideValues.h"

#include <gtest/gtest.h>

#include "expression/AExpression.h"
#include "tests/expression/FunctionTestSupport.h"
#include "meshlayers/AGraphicMesh.h"
#include "meshlayers/AMeshLayer.h"
#include "tests/meshlayers/MeshTestSupport.h"

using meshtest::Node;
using meshtest::Tri;

namespace {

// Brings integer and real results to one type, so a test need not know which of the two an
// expression yields. A value of any other type is read as a real.
double Number(const GeneralValue& value) {
    return value.Type() == valuetype::kInteger ? value.IntegerValue() : value.RealValue();
}

TEST(AElemOverrideValues, AValueDiesWithItsElementButNotWithItsRemoval) {
    AGraphicMesh mesh;
    AExpression parameter;
    parameter.SetText("2");
    AGraphicTriElement* kept = Tri(Node(0, 0), Node(1, 0), Node(0, 1));
    AGraphicTriElement* deleted = Tri(Node(5, 0), Node(6, 0), Node(5, 1));
    mesh.AddElement(kept);
    mesh.AddElement(deleted);
    AElemOverrideValues& table = mesh.GetElementOverrides();
    table.SetValueFor(&parameter, kept, GeneralValue::Real(7));
    table.SetValueFor(&parameter, deleted, GeneralValue::Real(8));
    // The icon is kept in the same table under its own parameter, so the element's deletion has to
    // clear entries under two parameters.
    mesh.SetElementIcon(deleted, 3);
    ASSERT_EQ(table.CountValues(&parameter), 2);

    // Removed (as an undo record does), the element keeps its value.
    mesh.RemoveElement(kept);
    EXPECT_EQ(Number(mesh.ElementValue(&parameter, kept, nullptr)), 7.0);
    mesh.AddElement(kept);

    std::vector<AGraphicNode*> nodes;
    // The corners are noted while the element can still be asked for them. No other element uses
    // them, so the test deletes them itself, after the element.
    for (std::int16_t i = 0; i < 3; ++i) nodes.push_back(deleted->GetGraphicNode(i));
    mesh.RemoveElement(deleted);
    deleted->DeleteElement();
    for (AGraphicNode* node : nodes) delete node;
    EXPECT_EQ(table.CountValues(&parameter), 1);
    EXPECT_EQ(table.CountValues(AGraphicMesh::IconParameter()), 0);
    // The answer is a negative one: 0 means that kept still has its override.
    EXPECT_EQ(table.IsNotOverriddenFor(&parameter, kept), 0);
}

// The node belongs to no element, so its value can only end with the node itself.
TEST(ANodeOverrideValues, AValueDiesWithItsNode) {
    AGraphicMesh mesh;
    AGraphicNode* loose = Node(3, 3);
    mesh.AddNode(loose);
    mesh.SetNodeIcon(loose, 2);
    ASSERT_EQ(mesh.GetNodeOverrides().CountValues(AGraphicMesh::IconParameter()), 1);
    mesh.RemoveAll();
    EXPECT_EQ(mesh.GetNodeOverrides().CountValues(AGraphicMesh::IconParameter()), 0);
}

TEST(AElemOverrideValues, WithoutOverrideTheParameterIsEvaluatedAtTheInteriorPoint) {
    AGraphicMesh mesh;
    BuiltInFunctions functions;
    // The expression keeps a pointer to the functions, so they are declared first and outlive it.
    AExpression parameter(&functions, nullptr);
    parameter.SetText("X()");
    AGraphicTriElement* element = Tri(Node(0, 0), Node(3, 0), Node(0, 3));
    mesh.AddElement(element);
    // The interior point is the mean of the corners: x = (0 + 3 + 0) / 3 = 1.
    EXPECT_DOUBLE_EQ(Number(mesh.ElementValueAt(&parameter, 0, nullptr)), 1.0);
    // The nodes evaluate at their own positions.
    EXPECT_DOUBLE_EQ(Number(mesh.NodeValue(&parameter, element->GetGraphicNode(1), nullptr)), 3.0);
    mesh.GetElementOverrides().SetValueFor(&parameter, element, GeneralValue::Real(9));
    EXPECT_EQ(Number(mesh.ElementValueAt(&parameter, 0, nullptr)), 9.0);
    mesh.GetElementOverrides().RemoveValueFor(&parameter, element);
    EXPECT_EQ(mesh.GetElementOverrides().IsNotOverriddenFor(&parameter, element), 1);
}

TEST(AElemOverrideValues, CachedElementValuesStandUntilTheCacheIsCleared) {
    AMeshLayer layer;
    AGraphicMesh& mesh = layer.GetGraphicMesh();
    BuiltInFunctions functions;
    AExpression parameter(&functions, nullptr);
    parameter.SetText("X()");
    AGraphicTriElement* first = Tri(Node(0, 0), Node(3, 0), Node(0, 3));
    mesh.AddElement(first);
    // Its mean x is (6 + 9 + 6) / 3 = 7, which tells its cached value from the first element's 1.
    mesh.AddElement(Tri(Node(6, 0), Node(9, 0), Node(6, 3)));
    mesh.SetElementCacheContext(1);
    mesh.CacheElementValues(layer, &parameter);
    EXPECT_EQ(mesh.GetElementOverrides().GetCache(&parameter).Count(), 2);
    // Setting an override does not touch the cache: the read below still gives 1, and 9 appears
    // only after clearing.
    mesh.GetElementOverrides().SetValueFor(&parameter, first, GeneralValue::Real(9));
    EXPECT_DOUBLE_EQ(Number(mesh.ElementValueAt(&parameter, 0, nullptr)), 1.0);
    EXPECT_DOUBLE_EQ(Number(mesh.ElementValueAt(&parameter, 1, nullptr)), 7.0);
    mesh.ClearElementValueCache();
    EXPECT_EQ(Number(mesh.ElementValueAt(&parameter, 0, nullptr)), 9.0);
}

}  // namespace

namespace {

// The override sets of a mesh are keyed by the objects' addresses; a file
// written twice must not depend on where the objects happen to lie.
TEST(MeshOverrideOrder, ValuesAreWrittenInTheMeshsOrderOfNodesAndElements) {
    AGraphicMesh mesh;
    AGraphicTriElement* first = Tri(Node(0, 0), Node(1, 0), Node(0, 1));
    AGraphicTriElement* second = Tri(Node(5, 0), Node(6, 0), Node(5, 1));
    mesh.AddElement(first);
    mesh.AddElement(second);
    // The triangles share no corner, and adding an element brings its nodes into the mesh: 2 * 3 =
    // 6.
    ASSERT_EQ(mesh.NodeCount(), 6);
    const std::vector<AGraphicNode*>& nodes = mesh.Nodes();
    // Keys in the reverse of the mesh's order, whatever the addresses.
    std::vector<AValueKey> nodeKeys;
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) nodeKeys.push_back({0, ANodeOverrideValues::KeyOf(*it)});
    mesh.GetNodeOverrides().OrderKeysForWriting(nodeKeys);
    ASSERT_EQ(nodeKeys.size(), nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(ANodeOverrideValues::NodeOf(nodeKeys[i].word1), nodes[i]) << i;
    }
    // Second before first, so an ordering that did nothing would fail here.
    std::vector<AValueKey> elementKeys{{0, AElemOverrideValues::KeyOf(second)}, {0, AElemOverrideValues::KeyOf(first)}};
    mesh.GetElementOverrides().OrderKeysForWriting(elementKeys);
    EXPECT_EQ(AElemOverrideValues::HandleOf(elementKeys[0].word1), first);
    EXPECT_EQ(AElemOverrideValues::HandleOf(elementKeys[1].word1), second);
}

}  // namespace
