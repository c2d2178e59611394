// The values a mesh layer gives the rest of the program: colour range,
// extremes, override test, contouring topology and node values, values
// window cells and plug-in access.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "document/layers/XPlugInObjects.h"
#include "expression/AExpression.h"
#include "framework/base/AValueArray.h"
#include "geometry/ATopologyHandler.h"
#include "geometry/AXformMatrix.h"
#include "geometry/XTopologyHandler.h"
#include "meshlayers/AQuadMeshLayer.h"
#include "tests/meshlayers/MeshLayerFixture.h"
#include "tests/support/HostCallbackSlots.h"

namespace {

using meshtest::Node;
using meshtest::Tri;

// A layer "Valued" with a layer parameter L = X(), an element parameter
// K = X()*Y() and a node parameter H = Y(), over two triangles of the unit
// square beside a third whose nodes run to x = 2.
class MeshValuesTest : public meshtest::MeshLayerTest {
protected:
    void SetUp() override {
        MeshLayerTest::SetUp();
        valued = AddLayer("Valued", "Mesh");
        ASSERT_NE(valued, nullptr);
        own = &valued->GetGraphicMesh();
        l = valued->GetParameterExpression(ALayer::kAllParameters, 0);
        k = valued->GetParameterExpression(ALayer::kAllParameters, 1);
        h = valued->GetParameterExpression(ALayer::kAllParameters, 2);
    }

    AMeshLayer* AddLayer(const std::string& name, const std::string& type) {
        ALayerManager* manager = document->GetLayerManager();
        manager->AddLayersFromText("Layer: { Name: \"" + name + "\" Type: \"" + type +
                                       "\" Units: \"m\" "
                                       "Parameter: { Name: \"L\" Value Type: Real Value: \"X()\" Parameter Type: Layer } "
                                       "Parameter: { Name: \"K\" Value Type: Real Value: \"X()*Y()\" Parameter Type: Element } "
                                       "Parameter: { Name: \"H\" Value Type: Real Value: \"Y()\" Parameter Type: Node } }\n",
                                   nullptr);
        return dynamic_cast<AMeshLayer*>(manager->FindLayerByName(name));
    }

    // Nodes 1 (0,0), 2 (1,0), 3 (1,1), 4 (0,1), 5 (2,0); triangles 1 to 3.
    void Fill() {
        n = {Node(0, 0, 1), Node(1, 0, 2), Node(1, 1, 3), Node(0, 1, 4), Node(2, 0, 5)};
        own->AddElement(Tri(n[0], n[1], n[2], 1));
        own->AddElement(Tri(n[0], n[2], n[3], 2));
        own->AddElement(Tri(n[1], n[4], n[2], 3));
    }

    static double Real(const GeneralValue& v) { return v.RealValue(); }
    // K = X()*Y() at the interior point of element i.
    double KOf(std::int32_t i) const {
        ARealPoint p;
        own->GetElementHandle(i)->GetElement()->InteriorPoint(p);
        return p.x * p.y;
    }

    AMeshLayer* valued = nullptr;
    AGraphicMesh* own = nullptr;
    AExpression* l = nullptr;
    AExpression* k = nullptr;
    AExpression* h = nullptr;
    std::vector<AGraphicNode*> n;
};

TEST_F(MeshValuesTest, WithoutElementsTheRangeIsZeroToHundredAndTheExtremesAreNotAvailable) {
    own->AddNode(Node(5, 7, 1));
    valued->InitColoringParameter("K");
    double minimum = -1.0;
    double maximum = -1.0;
    valued->GetAutoRange(minimum, maximum);
    EXPECT_EQ(minimum, 0.0);
    EXPECT_EQ(maximum, 100.0);
    for (std::int32_t index : {0, 1, 2}) {
        GeneralValue low;
        GeneralValue high;
        valued->GetParameterMinimum(low, index);
        valued->GetParameterMaximum(high, index);
        EXPECT_EQ(low.Mark(), valuetype::kNA) << index;
        EXPECT_EQ(high.Mark(), valuetype::kNA) << index;
    }
}

TEST_F(MeshValuesTest, TheColourRangeSpansTheElementValuesWithOverridesAndSkipsSpecialValues) {
    Fill();
    valued->InitColoringParameter("K");
    own->GetElementOverrides().SetValueFor(k, own->GetElementHandle(0), GeneralValue::Real(-4.0));
    own->GetElementOverrides().SetValueFor(k, own->GetElementHandle(2), GeneralValue::Special(valuetype::kNA));
    double minimum = 0.0;
    double maximum = 0.0;
    valued->GetAutoRange(minimum, maximum);
    EXPECT_EQ(minimum, -4.0);
    EXPECT_NEAR(maximum, KOf(1), 1e-12);
    // No colouring parameter: the default range.
    valued->InitColoringParameter("");
    valued->GetAutoRange(minimum, maximum);
    EXPECT_EQ(minimum, 0.0);
    EXPECT_EQ(maximum, 100.0);
}

TEST_F(MeshValuesTest, ExtremesVisitTheObjectsOfTheParametersKind) {
    Fill();
    // A node override below every value, an element override above; a
    // special override is skipped.
    for (AExpression* e : {l, k, h}) {
        own->GetNodeOverrides().SetValueFor(e, n[4], GeneralValue::Real(-7.0));
        own->GetElementOverrides().SetValueFor(e, own->GetElementHandle(1), GeneralValue::Real(9.0));
        own->GetNodeOverrides().SetValueFor(e, n[3], GeneralValue::Special(valuetype::kNaN));
    }
    struct Case {
        std::int32_t index;
        double minimum;
        double maximum;
    };
    // L = X() over both kinds; K = X()*Y() over the elements only (the node
    // override is not seen); H = Y() over the nodes only (the element
    // override is not seen).
    for (const Case& c : {Case{0, -7.0, 9.0}, Case{1, std::min(KOf(0), KOf(2)), 9.0}, Case{2, -7.0, 1.0}}) {
        GeneralValue low;
        GeneralValue high;
        valued->GetParameterMinimum(low, c.index);
        valued->GetParameterMaximum(high, c.index);
        ASSERT_FALSE(low.IsSpecial()) << c.index;
        EXPECT_EQ(low.TypeCode(), valuetype::kReal) << c.index;
        EXPECT_NEAR(Real(low), c.minimum, 1e-12) << c.index;
        EXPECT_NEAR(Real(high), c.maximum, 1e-12) << c.index;
    }
}

TEST_F(MeshValuesTest, OverrideValuesOfEitherTableCount) {
    Fill();
    EXPECT_FALSE(valued->HasOverrideValues(ALayer::kAllParameters, 0));
    own->GetElementOverrides().SetValueFor(l, own->GetElementHandle(0), GeneralValue::Real(1.0));
    EXPECT_TRUE(valued->HasOverrideValues(ALayer::kAllParameters, 0));
    EXPECT_FALSE(valued->HasOverrideValues(ALayer::kAllParameters, 2));
    own->GetNodeOverrides().SetValueFor(h, n[0], GeneralValue::Real(1.0));
    EXPECT_TRUE(valued->HasOverrideValues(ALayer::kAllParameters, 2));
    valued->ClearOverrideValues(ALayer::kAllParameters, 2);
    EXPECT_FALSE(valued->HasOverrideValues(ALayer::kAllParameters, 2));
    EXPECT_TRUE(valued->HasOverrideValues(ALayer::kAllParameters, 0));
}

// Every parameter of a mesh colours its elements: layer and element ones by
// the element's own value, a node one by the mean of its nodes' values.
TEST_F(MeshValuesTest, EveryParameterIsOfferedForColouringANodeOneByItsNodesMean) {
    std::vector<std::string> menu;
    valued->FillParameterMenu(menu);
    EXPECT_EQ(menu, (std::vector<std::string>{"L", "K", "H"}));
    EXPECT_EQ(valued->IsColorableParameter("Z"), 0);

    Fill();
    document->SetColorPanelOpen(1);
    valued->InitColoringParameter("H");
    ASSERT_NE(valued->IsColoredByParameter(), 0);
    EXPECT_TRUE(valued->ColoursByNodeParameter());
    // An override on node 1 counts; the range is the nodes' (H = Y()).
    own->GetNodeOverrides().SetValueFor(h, n[0], GeneralValue::Real(0.3));
    double minimum = -1.0;
    double maximum = -1.0;
    valued->GetAutoRange(minimum, maximum);
    EXPECT_EQ(minimum, 0.0);
    EXPECT_EQ(maximum, 1.0);
    valued->SetColorRange(0.0, 1.0);
    // The index of a value v over 0..1 is the integer part of v / 0.02 + 0.5.
    const auto indexOf = [](double v) { return static_cast<std::int32_t>(v / 0.02 + 0.5); };
    EXPECT_EQ(own->GetElementHandle(0)->GetColourIndex(*valued, 1), indexOf((0.3 + 0.0 + 1.0) / 3));
    EXPECT_EQ(own->GetElementHandle(1)->GetColourIndex(*valued, 1), indexOf((0.3 + 1.0 + 1.0) / 3));
    EXPECT_EQ(own->GetElementHandle(2)->GetColourIndex(*valued, 1), indexOf((0.0 + 0.0 + 1.0) / 3));
    // A node without a number leaves its elements uncoloured.
    own->GetNodeOverrides().SetValueFor(h, n[4], GeneralValue::Special(valuetype::kNaN));
    EXPECT_EQ(own->GetElementHandle(2)->GetColourIndex(*valued, 1), AGraphicElement::ColourIndexKey(-1, false));
    EXPECT_EQ(own->GetElementHandle(0)->GetColourIndex(*valued, 1), indexOf((0.3 + 0.0 + 1.0) / 3));

    // An element parameter keeps the element's own value.
    valued->InitColoringParameter("K");
    EXPECT_FALSE(valued->ColoursByNodeParameter());
    EXPECT_EQ(own->GetElementHandle(1)->GetColourIndex(*valued, 1), indexOf(KOf(1)));
}

TEST_F(MeshValuesTest, TopologyTakesTheNodesInOrderAndSplitsQuadrilaterals) {
    AMeshLayer* quads = AddLayer("Quads", "QuadMesh");
    ASSERT_NE(quads, nullptr);
    AGraphicMesh& qm = quads->GetGraphicMesh();
    // Node numbers out of the order of making, so that index order differs.
    AGraphicNode* a = Node(0, 0, 4);
    AGraphicNode* b = Node(1, 0, 3);
    AGraphicNode* c = Node(1, 1, 2);
    AGraphicNode* d = Node(0, 1, 1);
    qm.AddElement(new AGraphicQuadElement(a, b, c, d));
    ARealBlock xs;
    ARealBlock ys;
    xs.InsertAt(99.0);
    quads->BuildTopology(xs, ys, nullptr);
    XTopologyHandler* topology = quads->GetTopologyHandler();
    ASSERT_NE(topology, nullptr);
    ASSERT_EQ(xs.Count(), 4);
    ASSERT_EQ(topology->VertexCount(), 4);
    for (std::int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(xs[i], qm.GetGraphicNode(i)->Position().x);
        EXPECT_EQ(ys[i], qm.GetGraphicNode(i)->Position().y);
        EXPECT_EQ(topology->VertexPoint(i), qm.GetGraphicNode(i)->Position());
        EXPECT_EQ(topology->VertexValue(i, 1), nullptr);
    }
    ASSERT_EQ(topology->TriangleCount(), 2);
    auto numberAt = [&](std::int32_t t, std::int32_t corner) {
        return qm.GetGraphicNode(topology->TriangleVertex(t, corner))->GetNumber();
    };
    // The element's nodes 0, 1, 2 are numbers 4, 3, 2, then 2, 1, 4.
    EXPECT_EQ(std::vector<std::int32_t>({numberAt(0, 0), numberAt(0, 1), numberAt(0, 2)}),
              std::vector<std::int32_t>({4, 3, 2}));
    EXPECT_EQ(std::vector<std::int32_t>({numberAt(1, 0), numberAt(1, 1), numberAt(1, 2)}),
              std::vector<std::int32_t>({2, 1, 4}));
    // Built again, nothing is kept from before.
    quads->BuildTopology(xs, ys, nullptr);
    EXPECT_EQ(xs.Count(), 4);
    EXPECT_EQ(topology->TriangleCount(), 2);
}

// A mesh large enough to be read in parts on several threads, of
// quadrilaterals and triangles mixed and nodes numbered out of the order of
// making, gives the topology that adding its elements one at a time gives.
TEST_F(MeshValuesTest, ALargeMixedMeshGivesTheTopologyOfOneElementAtATime) {
    AMeshLayer* mixed = AddLayer("Mixed", "QuadMesh");
    ASSERT_NE(mixed, nullptr);
    AGraphicMesh& mesh = mixed->GetGraphicMesh();
    constexpr int kSide = 250;
    std::vector<AGraphicNode*> grid;
    for (int j = 0; j <= kSide; ++j) {
        for (int i = 0; i <= kSide; ++i) grid.push_back(Node(i, j, (kSide + 1) * (kSide + 1) - (j * (kSide + 1) + i)));
    }
    const auto at = [&](int i, int j) { return grid[static_cast<std::size_t>(j * (kSide + 1) + i)]; };
    for (int j = 0; j < kSide; ++j) {
        for (int i = 0; i < kSide; ++i) {
            if ((i + j) % 3 == 0) {
                mesh.AddElement(Tri(at(i, j), at(i + 1, j), at(i + 1, j + 1)));
                mesh.AddElement(Tri(at(i, j), at(i + 1, j + 1), at(i, j + 1)));
            } else {
                mesh.AddElement(new AGraphicQuadElement(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)));
            }
        }
    }
    ASSERT_GT(mesh.Elements().size(), 65536u);
    ARealBlock xs;
    ARealBlock ys;
    mixed->BuildTopology(xs, ys, nullptr);
    ATopologyHandler plain;
    plain.AddNodes(xs, ys);
    for (const AGraphicElement* handle : mesh.Elements()) {
        const AElement* element = handle->GetElement();
        std::int32_t corner[4] = {0, 0, 0, 0};
        for (std::int16_t k = 0; k < element->NodeCount(); ++k) {
            corner[k] = static_cast<const AGraphicNode*>(element->GetNode(k))->MeshSlot();
        }
        plain.AddTriangle(corner[0], corner[1], corner[2]);
        if (element->NodeCount() > 3) plain.AddTriangle(corner[2], corner[3], corner[0]);
    }
    const XTopologyHandler* built = mixed->GetTopologyHandler();
    ASSERT_EQ(xs.Count(), mesh.NodeCount());
    for (std::int32_t i = 0; i < mesh.NodeCount(); ++i) {
        ASSERT_EQ(ARealPoint(xs[i], ys[i]), mesh.GetGraphicNode(i)->Position()) << i;
        ASSERT_EQ(built->VertexPoint(i), mesh.GetGraphicNode(i)->Position()) << i;
    }
    ASSERT_EQ(built->TriangleCount(), plain.TriangleCount());
    for (std::int32_t t = 0; t < plain.TriangleCount(); ++t) {
        for (std::int32_t k = 0; k < 3; ++k) ASSERT_EQ(built->TriangleVertex(t, k), plain.TriangleVertex(t, k)) << t;
    }
    // Built again over the same mesh, the places come from the topology.
    xs.Clear();
    ys.Clear();
    mixed->BuildTopology(xs, ys, nullptr);
    ASSERT_EQ(xs.Count(), mesh.NodeCount());
    for (std::int32_t i = 0; i < mesh.NodeCount(); ++i) {
        ASSERT_EQ(ARealPoint(xs[i], ys[i]), mesh.GetGraphicNode(i)->Position()) << i;
    }
}

// Everything a topology holds, as text: each node's place, value and list
// head, each triangle's corners, neighbours and list links.
std::string TopologyText(const XTopologyHandler& topology) {
    std::string text;
    for (std::int32_t i = 0; i < topology.VertexCount(); ++i) {
        const ARealPoint p = topology.VertexPoint(i);
        const double* value = topology.VertexValue(i, 0);
        text += "n " + std::to_string(p.x) + " " + std::to_string(p.y) + " " +
                (value != nullptr ? std::to_string(*value) : std::string("-")) + " " +
                std::to_string(topology.VertexFirstTriangle(i)) + " " + std::to_string(topology.VertexFirstCorner(i)) + "\n";
    }
    for (std::int32_t t = 0; t < topology.TriangleCount(); ++t) {
        text += "t";
        for (std::int32_t k = 0; k < 3; ++k) {
            text += " " + std::to_string(topology.TriangleVertex(t, k)) + "/" +
                    std::to_string(topology.TriangleNeighbour(t, k)) + "/" +
                    std::to_string(topology.NextTriangleAroundVertex(t, k)) + "/" +
                    std::to_string(topology.NextCornerAroundVertex(t, k));
        }
        text += "\n";
    }
    return text;
}

// A topology built again over a mesh that did not change keeps its nodes
// and triangles and drops the values; after any change of the mesh or of
// the topology it is the one built afresh.
TEST_F(MeshValuesTest, ATopologyBuiltAgainIsTheOneBuiltAfresh) {
    Fill();
    XTopologyHandler* topology = valued->GetTopologyHandler();
    ASSERT_NE(topology, nullptr);
    const struct {
        const char* name;
        std::function<void()> change;
    } steps[] = {
        {"nothing", [] {}},
        {"a node moved", [&] { n[4]->SetPosition(ARealPoint(2.5, 0.5)); }},
        {"an element added", [&] { own->AddElement(Tri(n[1], Node(2, 1, 6), n[4], 4)); }},
        {"a corner replaced", [&] { own->GetElementHandle(3)->GetElement()->ReplaceNode(own->GetGraphicNode(5), n[3]); }},
        {"the nodes numbered backwards",
         [&] {
             std::int32_t number = 100;
             for (AGraphicNode* node : own->Nodes()) node->SetNumber(--number);
             own->SortNodesByNumber();
         }},
        {"the topology moved by someone", [&] {
             ARealRect bounds;
             topology->TransformVertices(nullptr, AXformMatrix(), 0, bounds);
         }},
        {"the topology cleared by someone", [&] { topology->Clear(); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        ARealBlock xs;
        ARealBlock ys;
        valued->BuildTopology(xs, ys, nullptr);
        ARealBlock values;
        for (std::int32_t i = 0; i < topology->VertexCount(); ++i) values.InsertAt(10.0 + i);
        topology->SetValues(values);
        step.change();
        valued->BuildTopology(xs, ys, nullptr);
        const std::string again = TopologyText(*topology);
        const std::vector<double> againX(xs.begin(), xs.end());
        const std::vector<double> againY(ys.begin(), ys.end());
        topology->Clear();
        valued->BuildTopology(xs, ys, nullptr);
        EXPECT_EQ(again, TopologyText(*topology));
        EXPECT_EQ(againX, std::vector<double>(xs.begin(), xs.end()));
        EXPECT_EQ(againY, std::vector<double>(ys.begin(), ys.end()));
        EXPECT_EQ(topology->VertexValue(0, 0), nullptr);
    }
}

TEST_F(MeshValuesTest, NodeValuesForContouringComeInVertexOrder) {
    Fill();
    own->GetNodeOverrides().SetValueFor(h, n[1], GeneralValue::Real(42.0));
    ARealBlock bx;
    ARealBlock by;
    valued->BuildTopology(bx, by, nullptr);
    std::vector<double> xs(bx.begin(), bx.end());
    std::vector<double> ys(by.begin(), by.end());
    std::vector<double> values{123.0};
    valued->GetParameterValuesAt("H", xs, ys, values);
    ASSERT_EQ(values.size(), 5u);
    for (std::size_t i = 0; i < values.size(); ++i) {
        AGraphicNode* node = own->GetGraphicNode(static_cast<std::int32_t>(i));
        EXPECT_EQ(values[i], node == n[1] ? 42.0 : node->Position().y) << i;
    }
    // The layer parameter is a node-side parameter too.
    valued->GetParameterValuesAt("L", xs, ys, values);
    ASSERT_EQ(values.size(), 5u);
    EXPECT_EQ(values[4], own->GetGraphicNode(4)->Position().x);
    // An element parameter, or no parameter, falls back to the base, which
    // knows only layer parameters and leaves the values alone.
    for (const char* name : {"K", "Nope"}) {
        std::vector<double> untouched{-1.0};
        valued->GetParameterValuesAt(name, xs, ys, untouched);
        EXPECT_EQ(untouched, std::vector<double>{-1.0}) << name;
        AValueArray array{-1.0};
        valued->GetParameterValueArrayAt(name, xs, ys, array);
        EXPECT_EQ(std::vector<double>(array.begin(), array.end()), std::vector<double>{-1.0}) << name;
    }
    // The array for many points gets what the list gets, over a longer
    // array left from before.
    for (const char* name : {"H", "L"}) {
        valued->GetParameterValuesAt(name, xs, ys, values);
        AValueArray array(64, 99.0);
        valued->GetParameterValueArrayAt(name, xs, ys, array);
        EXPECT_EQ(std::vector<double>(array.begin(), array.end()), values) << name;
    }
}

// The node values of a pass over every node, bit for bit those that the
// values window gives node by node (through the override tables), for
// formulas that run a block of nodes at a time and for those that cannot:
// special values, negative zero, infinities, integers, calls, and formulas
// that read the node itself.
TEST_F(MeshValuesTest, NodeValuesOfAPassEqualTheValuesNodeByNode) {
    Fill();
    own->AddNode(Node(-0.0, 1e-310, 6));
    own->AddNode(Node(1e300, -2.5, 7));
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    const auto plainReal = [](const GeneralValue& v) {
        if (v.IsSpecial()) return std::nan("");
        return v.Type() == valuetype::kInteger ? static_cast<double>(v.IntegerValue()) : v.RealValue();
    };
    ARealBlock bx;
    ARealBlock by;
    valued->BuildTopology(bx, by, nullptr);
    const std::vector<double> xs(bx.begin(), bx.end());
    const std::vector<double> ys(by.begin(), by.end());
    const char* const formulas[] = {
        "Y()", "X() * 0.5 + Y()", "X() / 3", "1 / (X() - 1)", "-X() * 0", "X() * 1e300 * 1e10 - X() * 1e310",
        "Sqrt(X())", "X() > 0.5", "NodeNumber() * 2", "PositionX() + Y()", "L * 2 + X()", "7",
    };
    for (const std::int32_t automatic : {1, 0}) {
        document->SetAutomaticUpdate(automatic);
        for (const char* formula : formulas) {
            h->SetText(formula);
            std::vector<double> values;
            valued->GetParameterValuesAt("H", xs, ys, values);
            ASSERT_EQ(values.size(), static_cast<std::size_t>(own->NodeCount())) << formula;
            // The array for many points, made in place over stale values.
            AValueArray array(3, -7.0);
            valued->GetParameterValueArrayAt("H", xs, ys, array);
            ASSERT_EQ(array.size(), values.size()) << formula;
            for (std::int32_t i = 0; i < own->NodeCount(); ++i) {
                const double one = plainReal(valued->NodeParameterValue(1, i));
                const auto at = static_cast<std::size_t>(i);
                EXPECT_EQ(bits(values[at]), bits(one))
                    << formula << " at node " << i << ": " << values[at] << " against " << one
                    << ", automatic update " << automatic;
                EXPECT_EQ(bits(array[at]), bits(one)) << formula << " in the array at node " << i;
            }
        }
    }
    // A pass reads the places of a contouring topology built from the mesh
    // as it is, and the nodes' own once a node moved since.
    h->SetText("X() * 0.5 + Y()");
    for (const bool rebuild : {true, false}) {
        own->GetGraphicNode(2)->SetPosition({rebuild ? 4.25 : -3.5, 0.125}, 0);
        if (rebuild) valued->BuildTopology(bx, by, nullptr);
        std::vector<double> values;
        valued->GetParameterValuesAt("H", xs, ys, values);
        ASSERT_EQ(values.size(), static_cast<std::size_t>(own->NodeCount()));
        for (std::int32_t i = 0; i < own->NodeCount(); ++i) {
            const double one = plainReal(valued->NodeParameterValue(1, i));
            EXPECT_EQ(bits(values[static_cast<std::size_t>(i)]), bits(one))
                << "node " << i << (rebuild ? " after the topology was built again" : " after a move");
        }
    }
}

TEST_F(MeshValuesTest, LocatingBindsTheElementHoldingThePosition) {
    Fill();
    own->GetElementOverrides().SetValueFor(k, own->GetElementHandle(2), GeneralValue::Real(5.0));
    AEvaluateContext context;
    context.fX = 1.5;
    context.fY = 0.2;
    valued->SetEvaluateContext(&context, 0, 1);
    EXPECT_EQ(context.fKey1, AElemOverrideValues::KeyOf(own->GetElementHandle(2)));
    GeneralValue value;
    context.Evaluate(value, k);
    EXPECT_EQ(value.RealValue(), 5.0);
    // Outside every element: no object.
    context.fX = 9.0;
    valued->SetEvaluateContext(&context, 0, 1);
    EXPECT_EQ(context.fKey1, -1);
}

TEST_F(MeshValuesTest, ValuesWindowCells) {
    Fill();
    own->GetNodeOverrides().SetValueFor(h, n[4], GeneralValue::Real(2.5));
    auto cell = [&](std::intptr_t table, std::int32_t row, std::int32_t column) {
        std::string text = "stale";
        valued->GetValuesCellText(text, table, row, column);
        return text;
    };
    constexpr std::intptr_t kNodes = AMeshLayer::kNodeTableWord;
    constexpr std::intptr_t kElements = 0;
    struct Case {
        std::intptr_t table;
        std::int32_t row;
        std::int32_t column;
        const char* text;
    };
    for (const Case& c : {Case{kNodes, 0, 0, ""}, Case{kNodes, 0, 1, "N"}, Case{kNodes, 0, 2, "X"},
                          Case{kNodes, 0, 3, "Y"}, Case{kNodes, 0, 4, "L"}, Case{kNodes, 0, 5, "H"},
                          Case{kNodes, 0, 6, ""}, Case{kElements, 0, 0, ""}, Case{kElements, 0, 1, "N"},
                          Case{kElements, 0, 2, "L"}, Case{kElements, 0, 3, "K"}, Case{kElements, 0, 4, ""},
                          Case{kNodes, 5, 0, "5"}, Case{kNodes, 5, 1, "5"}, Case{kNodes, 5, 2, "2."},
                          Case{kNodes, 5, 3, "0."}, Case{kNodes, 5, 4, "2."}, Case{kNodes, 5, 5, "2.5"},
                          Case{kNodes, 6, 1, ""}, Case{kElements, 3, 1, "3"}, Case{kElements, 1, 3, "K"},
                          Case{kElements, 4, 1, ""}}) {
        const std::string text = cell(c.table, c.row, c.column);
        if (std::strcmp(c.text, "K") == 0 && c.row > 0) {
            EXPECT_NEAR(std::stod(text), KOf(c.row - 1), 1e-6) << c.row << "," << c.column;
        } else {
            EXPECT_EQ(text, c.text) << c.table << ": " << c.row << "," << c.column;
        }
    }
}

// The host callback as a plug-in calls it, with the layer in the context.
class MeshPlugInTest : public MeshValuesTest {
protected:
    void SetUp() override {
        MeshValuesTest::SetUp();
        std::memset(&context, 0, sizeof context);
        context.layer = valued;
    }
    template <typename... Slots>
    std::intptr_t Call(std::int32_t code, Slots... slots) {
        return hostcbtest::Call(context, code, slots...);
    }
    static VLMArg P(const void* p) { return hostcbtest::P(p); }
    static VLMArg I(std::int64_t i) { return hostcbtest::I(i); }
    std::string Message() const { return context.message; }
    static void* Object(std::intptr_t answer) { return reinterpret_cast<void*>(answer); }

    APIEHostContext context{};
};

TEST_F(MeshPlugInTest, ObjectsAreCountedAndHandedOutByKind) {
    Fill();
    EXPECT_EQ(valued->CountPlugInObjects(&context, ALayer::kPlugInElements), 3);
    EXPECT_EQ(valued->CountPlugInObjects(&context, ALayer::kPlugInNodes), 5);
    EXPECT_EQ(Message(), "");
    EXPECT_EQ(valued->CountPlugInObjects(&context, 16), 0);
    EXPECT_EQ(Message(), "Mesh layers may only handle Element/Node objects.");
    EXPECT_EQ(valued->GetPlugInObject(&context, ALayer::kPlugInNodes, 4), own->GetGraphicNode(4));
    EXPECT_EQ(valued->GetPlugInObject(&context, ALayer::kPlugInElements, 0), own->GetElementHandle(0));
    EXPECT_EQ(valued->GetPlugInObject(&context, ALayer::kPlugInNodes, -1), nullptr);
    EXPECT_EQ(Message(), "Object index (-1) must be between 0 and 4.");
    EXPECT_EQ(valued->GetPlugInObject(&context, ALayer::kPlugInNodes, 5), nullptr);
    EXPECT_EQ(Message(), "Object index (5) must be between 0 and 4.");
    EXPECT_EQ(valued->GetPlugInObject(&context, 2, 0), nullptr);
    EXPECT_EQ(Message(), "Mesh layers may only handle Element/Node objects.");
}

TEST_F(MeshPlugInTest, ValuesOfTheWrongKindAreSkippedAndTheAnswerIsZero) {
    Fill();
    AGraphicElement* element = own->GetElementHandle(2);
    own->GetElementOverrides().SetValueFor(l, element, GeneralValue::Real(6.0));
    const std::int32_t types[] = {valuetype::kReal, valuetype::kReal, valuetype::kReal};
    const std::int16_t parameters[] = {0, 2, 1};
    double out[] = {-1.0, -1.0, -1.0};
    void* const outs[] = {&out[0], &out[1], &out[2]};
    EXPECT_EQ(valued->GetObjectParameterValues(&context, ALayer::kPlugInElements, element, 3, types, parameters, outs),
              0);
    EXPECT_EQ(out[0], 6.0);
    EXPECT_EQ(out[1], -1.0);
    EXPECT_NEAR(out[2], KOf(2), 1e-12);
    // On a node, with fitting parameters only.
    const std::int16_t nodeParameters[] = {0, 2};
    EXPECT_EQ(valued->GetObjectParameterValues(&context, ALayer::kPlugInNodes, n[2], 2, types, nodeParameters, outs),
              1);
    EXPECT_EQ(out[0], 1.0);
    EXPECT_EQ(out[1], 1.0);
    // An address that is no node of this layer is not read.
    int stranger = 0;
    EXPECT_EQ(valued->GetObjectParameterValues(&context, ALayer::kPlugInNodes, &stranger, 2, types, nodeParameters,
                                               outs),
              0);
    EXPECT_EQ(Message(), AMeshLayer::kNotANode);
}

TEST_F(MeshPlugInTest, HandleCodesGivePositionsAndNodeCounts) {
    Fill();
    AMeshLayer* quads = AddLayer("Quads", "QuadMesh");
    // Plug-ins hold element handles.
    AGraphicElement* quad = new AGraphicQuadElement(Node(3, 0, 1), Node(4, 0, 2), Node(4, 1, 3), Node(3, 1, 4));
    quads->GetGraphicMesh().AddElement(quad);
    void* node = Object(Call(kPIEObjectAt, P(static_cast<ALayer*>(valued)), I(ALayer::kPlugInNodes), I(4)));
    ASSERT_EQ(node, own->GetGraphicNode(4));
    double x = 0.0;
    double y = 0.0;
    Call(kPIENodePosition, P(node), P(&x), P(&y));
    EXPECT_EQ(x, own->GetGraphicNode(4)->Position().x);
    EXPECT_EQ(y, own->GetGraphicNode(4)->Position().y);
    void* triangle = Object(Call(kPIEObjectAt, P(static_cast<ALayer*>(valued)), I(ALayer::kPlugInElements), I(2)));
    EXPECT_EQ(Call(kPIEElementNodeCount, P(triangle)), 3);
    EXPECT_EQ(Call(kPIEElementNodeCount, P(quad)), 4);
    Call(kPIEElementNode, P(quad), I(2), P(&x), P(&y));
    EXPECT_EQ(x, 4.0);
    EXPECT_EQ(y, 1.0);
    // Outside the element's nodes, or an address that is no element or node
    // of a mesh: nothing is written and the answer is 0.
    x = y = -1.0;
    for (std::int64_t bad : {-1, 4}) {
        Call(kPIEElementNode, P(quad), I(bad), P(&x), P(&y));
        EXPECT_EQ(Message(), "Object index (" + std::to_string(bad) + ") must be between 0 and 3.");
    }
    int stranger = 0;
    EXPECT_EQ(Call(kPIEElementNodeCount, P(&stranger)), 0);
    EXPECT_EQ(Message(), "The object is not an element of a mesh layer.");
    context.message[0] = '\0';
    Call(kPIEElementNode, P(&stranger), I(0), P(&x), P(&y));
    EXPECT_EQ(Message(), "The object is not an element of a mesh layer.");
    Call(kPIENodePosition, P(&stranger), P(&x), P(&y));
    EXPECT_EQ(Message(), "The object is not a node of a mesh layer.");
    // An element handle is no node.
    context.message[0] = '\0';
    Call(kPIENodePosition, P(triangle), P(&x), P(&y));
    EXPECT_EQ(Message(), "The object is not a node of a mesh layer.");
    EXPECT_EQ(x, -1.0);
    EXPECT_EQ(y, -1.0);
}

}  // namespace
