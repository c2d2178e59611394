// A scattered data container filled from a mesh layer: its nodes and
// elements with evaluated node values, and a values file over its nodes.
// The container sees the mesh only through ALayer (GetAbstractMesh and
// NodeParameterValue).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "document/layers/LayerTypeRegistry.h"
#include "expression/AExpression.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AErrorState.h"
#include "geometry/ATopologyHandler.h"
#include "infolayers/ADataImportInfo.h"
#include "infolayers/AScatteredDataCont.h"
#include "kit/testing/testing.h"
#include "tests/infolayers/DataContainerFixture.h"
#include "tests/meshlayers/MeshLayerFixture.h"
#include "tests/meshlayers/MeshTestSupport.h"
#include "tests/support/ErrorFrame.h"
#include "tests/support/ScopedLayerTypes.h"

namespace {

using meshtest::Node;
using meshtest::Tri;
using T3 = std::tuple<int, int, int>;

using datatest::TopologyLayer;

// Gathers the corners as zero-based point indices, in the container's order, so whole triangle
// lists can be compared at once.
std::vector<T3> Triangles(const AScatteredDataCont& container) {
    std::vector<T3> triangles;
    for (std::int32_t t = 0; t < container.CountTriangles(); ++t) {
        triangles.emplace_back(container.TriangleCorner(t, 0), container.TriangleCorner(t, 1),
                               container.TriangleCorner(t, 2));
    }
    return triangles;
}

// Sets up a mesh of five nodes for the tests: a unit square n1, n2, n3, n4 and a triangle that
// shares its side n2-n3. Split into triangles this gives three, two of them from the square.
class DataFromMeshLayerTest : public meshtest::MeshLayerTest {
protected:
    void SetUp() override {
        MeshLayerTest::SetUp();
        // The kind has to be registered before the layer of that kind is added.
        RegisterLayerType(datatest::kKind, &datatest::TopologyKind());
        data = dynamic_cast<TopologyLayer*>(document->GetLayerManager()->AddLayer("Data", datatest::kKind, nullptr));
        ASSERT_NE(data, nullptr);
        // Nodes listed in the order 3, 1, 2, 4 of their numbers; a triangle
        // and a quadrilateral.
        n3 = Node(1.0, 1.0, 3);
        n1 = Node(0.0, 0.0, 1);
        n2 = Node(1.0, 0.0, 2);
        n4 = Node(0.0, 1.0, 4);
        quads = dynamic_cast<AMeshLayer*>(document->GetLayerManager()->AddLayer("Quads", "QuadMesh", nullptr));
        ASSERT_NE(quads, nullptr);
        AGraphicMesh& quadMesh = quads->GetGraphicMesh();
        quadMesh.AddElement(new AGraphicQuadElement(n1, n2, n3, n4));
        quadMesh.AddElement(Tri(n2, Node(2.0, 0.0, 5), n3));
        // Five and not seven: the triangle uses n2 and n3 of the square again.
        ASSERT_EQ(quadMesh.NodeCount(), 5);
    }
    // Clears the error state first, so that an error raised by a test does not reach the base
    // class's teardown or the next test.
    void TearDown() override {
        AErrorState::Clear();
        MeshLayerTest::TearDown();
    }

    // Adds a real-valued node parameter with the given formula. The override tables are
    // synchronised last, once the parameter is in the layer's list, so that a test can then set
    // single node values. The returned expression is the key for doing so.
    AExpression* AddNodeParameter(AMeshLayer* owner, const std::string& name, const std::string& text) {
        ADataHandler* real = ADataHandlerManager::FindByName("Real");
        auto* expression = new AExpression(owner, real);
        owner->AddParameter(ALayer::kNodeParameters, name, "", real, expression);
        expression->SetText(text);
        owner->GetGraphicMesh().SyncOverrideTables(*owner, owner->GetLayerInfo().GetParameterList(), {});
        return expression;
    }

    // Finds the position by which ReadFromMeshLayer is told its source layer. The manager answers
    // null past its last layer, which ends the search; a layer it does not hold gives -1.
    std::int32_t IndexOf(ALayer* layer) {
        ALayerManager* manager = document->GetLayerManager();
        for (std::int32_t i = 0; manager->GetLayer(i) != nullptr; ++i) {
            if (manager->GetLayer(i) == layer) return i;
        }
        return -1;
    }

    // Reads values from text as if from a file, over the nodes of the named layer. Success is the
    // import answering the very record it was given; anything else becomes null. The record lives
    // only during this call, so callers may test the result for null but must not read through it.
    ADataImportInfo* ReadValues(AScatteredDataCont& container, const std::string& text, const std::string& name) {
        std::istringstream in(text);
        ADataImportInfo record(ADataImportInfo::kMesh, 0, 0, name, 0);
        ARealRect bounds(0.0, 0.0, -1.0, -1.0);
        ADataImportInfo* answer = container.ImportFromReferenceLayer(in, data, &record, bounds, name, nullptr);
        return answer == &record ? answer : nullptr;
    }

    ScopedLayerTypes types;
    TopologyLayer* data = nullptr;
    AMeshLayer* quads = nullptr;
    AGraphicNode* n1 = nullptr;
    AGraphicNode* n2 = nullptr;
    AGraphicNode* n3 = nullptr;
    AGraphicNode* n4 = nullptr;
};

TEST_F(DataFromMeshLayerTest, TheMeshLayerAnswersItsMeshAndItsNodeValuesThroughTheLayer) {
    AExpression* head = AddNodeParameter(quads, "Head", "NodeNumber() * 10");
    AGraphicMesh& quadMesh = quads->GetGraphicMesh();
    // Gives one node its own value, which must win over the formula for that node alone.
    quadMesh.GetNodeOverrides().SetValueFor(head, quadMesh.GetGraphicNode(2), GeneralValue::Real(-7.0));
    EXPECT_EQ(quads->GetAbstractMesh(), &quadMesh);
    EXPECT_EQ(data->GetAbstractMesh(), nullptr);
    // The parameter just added is the last of the layer and node parameters, so its index is the
    // count less one.
    const std::int32_t parameter = quads->CountParameters(ALayer::kLayerParameters | ALayer::kNodeParameters) - 1;
    for (std::int32_t i = 0; i < quadMesh.NodeCount(); ++i) {
        const double expected = i == 2 ? -7.0 : quadMesh.GetNode(i)->GetNumber() * 10.0;
        EXPECT_EQ(quads->NodeParameterValue(parameter, i).RealValue(), expected) << i;
    }
    // The five nodes have indices 0 to 4, so 5 is just past the end. It answers a special value,
    // as does a parameter index past the last.
    EXPECT_TRUE(quads->NodeParameterValue(parameter, 5).IsSpecial());
    EXPECT_TRUE(quads->NodeParameterValue(parameter + 1, 0).IsSpecial());
}

// The nodes' corners are found whatever the numbering: dense, sparse, or
// with numbers that several nodes share.
TEST_F(DataFromMeshLayerTest, EveryNumberingGivesTheSameTriangles) {
    // In the shared case three nodes carry 7 and two carry 1, so a number no longer tells which
    // node is meant. The sparse case has numbers far larger than the node count, and the negative
    // one goes below zero.
    const struct {
        const char* what;
        std::int32_t numbers[5];  // of n1, n2, n3, n4 and the fifth node
    } cases[] = {
        {"dense", {1, 2, 3, 4, 5}},
        {"sparse", {10, 2000, 30000, 400000, 5000000}},
        {"shared", {7, 7, 7, 1, 1}},
        {"negative", {-3, -1, 0, 2, -2}},
    };
    AGraphicMesh& quadMesh = quads->GetGraphicMesh();
    AGraphicNode* n5 = nullptr;
    // SetUp keeps no pointer to the fifth node, so it is found by its number while the numbers are
    // still the first ones.
    for (std::int32_t i = 0; i < quadMesh.NodeCount(); ++i)
        if (quadMesh.GetGraphicNode(i)->GetNumber() == 5) n5 = quadMesh.GetGraphicNode(i);
    ASSERT_NE(n5, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AGraphicNode* nodes[] = {n1, n2, n3, n4, n5};
        for (int k = 0; k < 5; ++k) nodes[k]->SetNumber(c.numbers[k]);
        // Sorting may move the nodes, so their indices are looked up only afterwards.
        quadMesh.SortNodesByNumber();
        AScatteredDataCont container;
        // The empty list asks for no parameters; only points and triangles matter here.
        container.ReadFromMeshLayer(data, IndexOf(quads), {});
        // Looks a node up by its address, which stays unique even where numbers are shared.
        auto at = [&](AGraphicNode* node) {
            for (std::int32_t i = 0; i < quadMesh.NodeCount(); ++i)
                if (quadMesh.GetNode(i) == node) return static_cast<int>(i);
            return -1;
        };
        const int a = at(n1), b = at(n2), cc = at(n3), d = at(n4), e = at(n5);
        // The square is split along its diagonal n1-n3 into (n1, n2, n3) and (n1, n3, n4), and the
        // triangle follows as it was entered.
        EXPECT_EQ(Triangles(container), (std::vector<T3>{T3(a, b, cc), T3(a, cc, d), T3(b, e, cc)}));
        // Reading fills the data layer's topology too, not just the container.
        EXPECT_EQ(data->Topology().TriangleCount(), 3);
    }
}

TEST_F(DataFromMeshLayerTest, ReadingAMeshLayerTakesItsNodesElementsAndNodeValues) {
    AddNodeParameter(quads, "Head", "NodeNumber() * 10");
    const std::int32_t parameter = quads->CountParameters(ALayer::kLayerParameters | ALayer::kNodeParameters) - 1;
    AScatteredDataCont container;
    // Only the listed parameter is taken. It becomes parameter 0 of the container, whatever its
    // index in the mesh layer.
    container.ReadFromMeshLayer(data, IndexOf(quads), {parameter});
    const AGraphicMesh& quadMesh = quads->GetGraphicMesh();
    ASSERT_EQ(container.CountPoints(), 5);
    ASSERT_EQ(container.CountParameters(), 1);
    for (std::int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(container.PointAt(i), quadMesh.GetNode(i)->Position());
        // The formula is evaluated for each node: the node numbered 3 gives 30, wherever it stands
        // in the mesh.
        EXPECT_EQ(container.GetValue(0, i), quadMesh.GetNode(i)->GetNumber() * 10.0);
    }
    auto at = [&](AGraphicNode* node) {
        for (std::int32_t i = 0; i < 5; ++i) {
            if (quadMesh.GetNode(i) == node) return static_cast<int>(i);
        }
        return -1;
    };
    const int a = at(n1), b = at(n2), c = at(n3), d = at(n4);
    ASSERT_EQ(Triangles(container).size(), 3u);
    EXPECT_EQ(Triangles(container)[0], T3(a, b, c));
    EXPECT_EQ(Triangles(container)[1], T3(a, c, d));
    EXPECT_EQ(data->Topology().TriangleCount(), 3);
    EXPECT_EQ(data->Topology().VertexCount(), 5);
}

TEST_F(DataFromMeshLayerTest, AValuesFileLandsInTheMeshsNodeOrder) {
    AScatteredDataCont container;
    // The leading numbers are read over, not matched.
    ASSERT_NE(ReadValues(container, "# values\n2\n9 1.5 10\n9 2.5 20\n9 3.5 30\n9 4.5 40\n9 5.5 50 extra\n", "Quads"),
              nullptr);
    const AGraphicMesh& quadMesh = quads->GetGraphicMesh();
    ASSERT_EQ(container.CountPoints(), 5);
    for (std::int32_t i = 0; i < 5; ++i) {
        // The positions come from the mesh, as the file holds only values.
        EXPECT_EQ(container.PointAt(i), quadMesh.GetNode(i)->Position());
        // Line i belongs to node i: the third line, "9 3.5 30", gives node 2 the values 3.5 and
        // 30. The word after the last line's values is ignored.
        EXPECT_EQ(container.GetValue(0, i), 1.5 + i);
        EXPECT_EQ(container.GetValue(1, i), 10.0 * (i + 1));
    }
    ASSERT_EQ(container.CountTriangles(), 3);
    EXPECT_EQ(container.IsReady(), 1);
    EXPECT_EQ(data->Topology().TriangleCount(), 3);
}

// A values file of more lines than the mesh has nodes is most likely the
// file of another mesh: the values read stay, and the person is told.
TEST_F(DataFromMeshLayerTest, ValuesPastTheMeshsNodesAreToldOf) {
    AScatteredDataCont container;
    // Alerts are counted from here, as the list may already hold some.
    const std::size_t shown = kit::testing::Alerts().size();
    // Seven value lines for five nodes leave two over. The empty line and the comment line are not
    // counted among them.
    ASSERT_NE(ReadValues(container, "1\n1 1\n2 2\n3 3\n4 4\n5 5\n6 6\n7 7\n\n# end\n", "Quads"), nullptr);
    EXPECT_EQ(container.CountPoints(), 5);
    // The last node keeps the fifth line's value; the lines after it overwrite nothing.
    EXPECT_EQ(container.GetValue(0, 4), 5.0);
    ASSERT_EQ(kit::testing::Alerts().size(), shown + 1);
    EXPECT_EQ(kit::testing::Alerts().back().text,
              "The import file holds 2 more lines after its 5 nodes; they were not read.");
}

TEST_F(DataFromMeshLayerTest, AValuesFileOverNoNodesOrWithoutParametersIsReported) {
    struct Case {
        const char* layer;
        const char* text;
        const char* alert;
    };
    // The first three have sound text but a layer name that yields no nodes; "Data", for one, is
    // the scattered data layer, which has no mesh. The last two name a good mesh, but the text
    // declares zero parameters or has nothing besides a comment.
    const Case cases[] = {
        {"Mesh", "1\n1 2\n", "The reference layer holds no nodes."},
        {"Nowhere", "1\n1 2\n", "The reference layer holds no nodes."},
        {"Data", "1\n1 2\n", "The reference layer holds no nodes."},
        {"Quads", "0\n", "The import file holds no parameters."},
        {"Quads", "# nothing\n", "The import file holds no parameters."},
    };
    for (const Case& c : cases) {
        const std::size_t shown = kit::testing::Alerts().size();
        AScatteredDataCont container;
        EXPECT_EQ(ReadValues(container, c.text, c.layer), nullptr) << c.layer;
        // Exactly one alert per failure, so the person is not told twice.
        ASSERT_EQ(kit::testing::Alerts().size(), shown + 1) << c.layer;
        EXPECT_EQ(kit::testing::Alerts().back().text, c.alert);
        EXPECT_EQ(container.CountPoints(), 0);
    }
}

TEST_F(DataFromMeshLayerTest, ADamagedValuesFileLeavesTheDataLayerAsItWas) {
    AScatteredDataCont before;
    // A good read comes first, so that the data layer has five vertices and its parameters to
    // lose.
    ASSERT_NE(ReadValues(before, "1\n1 1\n2 2\n3 3\n4 4\n5 5\n", "Quads"), nullptr);
    const std::int32_t parameters = data->CountParameters(ALayer::kAllParameters);
    // The damage is, in turn, four lines for five nodes, a letter where a value belongs, and two
    // declared parameters with one line of values. The last would also change the parameter count
    // if the layer were altered before the whole text was read.
    for (const char* text : {"1\n1 1\n2 2\n3 3\n4 4\n", "1\n1 1\n2 2\n3 x\n4 4\n5 5\n", "2\n1 1 1\n"}) {
        AScatteredDataCont container;
        // Damaged text raises an error, unlike the cases above that show an alert and answer null,
        // so the call is wrapped to catch it.
        const auto raised = testsupport::RaisedBy([&] { ReadValues(container, text, "Quads"); });
        ASSERT_TRUE(raised.has_value()) << text;
        EXPECT_EQ(raised->code, 2001);
        EXPECT_EQ(raised->messageId, 2001);
        // Still the vertices of the good read: a failed import must not clear or partly replace
        // them.
        EXPECT_EQ(data->Topology().VertexCount(), 5) << text;
        EXPECT_EQ(data->CountParameters(ALayer::kAllParameters), parameters);
    }
}

}  // namespace
