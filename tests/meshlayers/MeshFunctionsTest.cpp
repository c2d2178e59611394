// The "Node", "Element" and "Mesh" functions of the mesh layers, on small
// meshes whose answers are worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "document/functions/ALayerFunCx.h"
#include "document/functions/ALayerStrMapFunCx.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExprListItemInfo.h"
#include "expression/AExpression.h"
#include "expression/AProgram.h"
#include "expression/ExpressionValues.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/AGraphicContourFamily.h"
#include "meshlayers/AElemFunCx.h"
#include "meshlayers/AMeshLayerFunCx.h"
#include "meshlayers/ANodeFunCx.h"
#include "meshlayers/MeshFunctionSupport.h"
#include "meshlayers/NumberSearch.h"
#include "tests/meshlayers/MeshInLayerFixture.h"
#include "tests/support/CompiledCallOutcomes.h"

namespace {

using meshtest::Node;
using meshtest::Tri;

// Corners keep the order they are given in, and the corner tests rely on it: nodes 11, 12, 13, 14
// make 11 corner 1 and 14 the last one. The element comes from a plain new and the callers in
// these tests hand it straight to the mesh with AddElement.
AGraphicQuadElement* Quad(AGraphicNode* a, AGraphicNode* b, AGraphicNode* c, AGraphicNode* d,
                          std::int32_t number = -1) {
    auto* element = new AGraphicQuadElement(a, b, c, d);
    element->SetNumber(number);
    return element;
}

// The square of side 4 from the origin, closed.
APolygon Square4() { return APolygon{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}; }

// Adds to the mesh fixture what a formula needs to be tried: layers with contours, parameters, and
// an evaluation with a node or an element as the current object. A test builds its mesh first,
// then its layers and parameters, and then compares the text that Shown makes of AtNode's or
// AtElement's result. The layer, mesh and document belong to the base fixture and are shared by
// the helpers.
class MeshFunctionsTest : public meshtest::MeshInLayerTest {
protected:
    // An information layer of that name with the contours.
    AContourLayer* InformationLayer(const std::string& name, std::initializer_list<APolygon> contours) {
        auto* added = dynamic_cast<AContourLayer*>(document->GetLayerManager()->AddLayer(name, "Information", nullptr));
        EXPECT_NE(added, nullptr);
        AGraphicContourFamily& family = added->EnsureContourFamily();
        for (const APolygon& polygon : contours) {
            family.AddLayerContour(added, family.NewContour(polygon), true);
        }
        return added;
    }

    // A parameter of the kind in the layer, its expression the text.
    AExpression* AddParameter(ALayer* owner, std::int32_t kind, const std::string& name, const std::string& text) {
        // The parameter holds real numbers whatever its text yields, because both the expression
        // and the parameter are given the "Real" handler. The expression is returned because it is
        // the key under which the tests set override values and ask the mesh for a parameter's
        // values.
        ADataHandler* real = ADataHandlerManager::FindByName("Real");
        auto* expression = new AExpression(owner, real);
        owner->AddParameter(kind, name, "", real, expression);
        expression->SetText(text);
        // Only the mesh layer has node and element overrides, so its tables are brought in line
        // with the longer parameter list here. Tests call SetValueFor with the returned expression
        // right afterwards and count on the tables knowing it. Parameters of other layers leave
        // the mesh alone.
        if (owner == layer) mesh->SyncOverrideTables(*layer, layer->GetLayerInfo().GetParameterList(), {});
        return expression;
    }

    // The formula of the kind (64 node, 32 element) evaluated in the context.
    GeneralValue Evaluate(const std::string& text, std::int32_t kind, AEvaluateContext& context) {
        // No data handler is passed, unlike in AddParameter, so the result keeps the type the
        // formula itself has. That is how NodeName() can come back as a string and be compared as
        // "Well".
        AExpression expression(layer, nullptr);
        expression.SetText(text);
        std::string message;
        // Validation comes before evaluation and checks the text against the functions allowed for
        // this kind. It is an EXPECT because GoogleTest's ASSERT macros return without a value and
        // cannot stand in a method that returns one; a rejected formula is therefore reported with
        // its message and the method goes on.
        EXPECT_NE(expression.Validate(message, kind, 1), 0) << text << ": " << message;
        GeneralValue out;
        expression.Evaluate(context, out);
        return out;
    }
    // Each call gets a fresh context, so no object is left over from an earlier formula. The
    // context starts without one; BindToNode is what places the node in it, and the node kind
    // passed to Evaluate must match that binding.
    GeneralValue AtNode(const std::string& text, AGraphicNode* node) {
        AEvaluateContext context(0.0, 0.0, 1);
        meshfunctions::BindToNode(context, *layer, node);
        return Evaluate(text, ALayer::kNodeParameters, context);
    }
    // The counterpart of AtNode: the same fresh context, bound to an element and evaluated as an
    // element parameter. Mixing the two kinds gives "$NaN" for functions of the current object,
    // which a later test checks on purpose.
    GeneralValue AtElement(const std::string& text, AGraphicElement* handle) {
        AEvaluateContext context(0.0, 0.0, 1);
        meshfunctions::BindToElement(context, *layer, handle);
        return Evaluate(text, ALayer::kElementParameters, context);
    }

    // Makes one text of any result so that the tables can hold plain strings. Special values are
    // tested first and give texts such as "$NaN" or "$N/A". Integers and reals are both printed as
    // a double with 10 significant digits, so an integer 5 and a real 5.0 both read "5", the root
    // of 2 reads "1.414213562" and a twelfth reads "0.08333333333".
    static std::string Shown(const GeneralValue& value) {
        if (value.IsSpecial()) return expr::SpecialText(value);
        if (value.Type() == valuetype::kString) return expr::TextOf(value);
        const double x = value.Type() == valuetype::kReal ? value.RealValue() : value.IntegerValue();
        std::ostringstream out;
        out.precision(10);
        out << x;
        return out.str();
    }
};

// --- Registration ---

void ExpectMeshContexts(AMeshLayer& meshLayer) {
    // An ASSERT here leaves only this helper, not the test that called it. It guards the five
    // look-ups below from reaching past the end of the list.
    ASSERT_EQ(meshLayer.CountFunctionContexts(), 5);
    // The positions matter as well as the presence: other tests fetch the mesh functions at 0, the
    // element functions at 1 and the node functions at 2 and cast them without a check.
    EXPECT_NE(dynamic_cast<AMeshLayerFunCx*>(meshLayer.FunctionContextAt(0)), nullptr);
    EXPECT_NE(dynamic_cast<AElemFunCx*>(meshLayer.FunctionContextAt(1)), nullptr);
    EXPECT_NE(dynamic_cast<ANodeFunCx*>(meshLayer.FunctionContextAt(2)), nullptr);
    EXPECT_NE(dynamic_cast<ALayerStrMapFunCx*>(meshLayer.FunctionContextAt(3)), nullptr);
    EXPECT_NE(dynamic_cast<ALayerFunCx*>(meshLayer.FunctionContextAt(4)), nullptr);
    for (std::int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(static_cast<AStringMapFunCx*>(meshLayer.FunctionContextAt(i))->GetLayer(), &meshLayer);
    }
}

TEST_F(MeshFunctionsTest, BothKindsRegisterTheMeshElementAndNodeFunctionsFirst) {
    ExpectMeshContexts(*layer);
    auto* quads = dynamic_cast<AMeshLayer*>(document->GetLayerManager()->AddLayer("Quads", "QuadMesh", nullptr));
    ASSERT_NE(quads, nullptr);
    ExpectMeshContexts(*quads);
    // A layer read from a project gets them when it is attached.
    for (AMeshLayer* read : {new AMeshLayer(), static_cast<AMeshLayer*>(new AQuadMeshLayer())}) {
        // These two layers are not handed to the layer manager, so the test has to delete them
        // itself, also when an expectation fails.
        std::unique_ptr<AMeshLayer> owned(read);
        // Construction alone registers nothing; Attach does. The second Attach below must leave
        // five contexts, not ten, so attaching has to be repeatable.
        EXPECT_EQ(read->CountFunctionContexts(), 0);
        read->Attach(document.get(), nullptr);
        ExpectMeshContexts(*read);
        read->Attach(document.get(), nullptr);
        EXPECT_EQ(read->CountFunctionContexts(), 5);
    }
}

TEST_F(MeshFunctionsTest, TheEditorListsNodeOrElementFunctionsWithTheMeshOnesAndHidesTheAliases) {
    // Gathers what the three mesh contexts offer for one kind of parameter, as category to
    // function names. Contexts with nothing for that kind add no item, so the number of categories
    // shows which of them answered.
    const auto listed = [&](std::int32_t kind) {
        AObjectBlock items;
        for (std::int32_t i = 0; i < 3; ++i) layer->FunctionContextAt(i)->ListFunctions(items, kind);
        std::map<std::string, std::vector<std::string>> names;
        for (int i = 0; i < items.Count(); ++i) {
            auto* item = static_cast<AExprListItemInfo*>(items[i]);
            for (int k = 0; k < item->Names().Count(); ++k) names[item->Category()].push_back(item->Names()[k]);
            // The items become the test's property once they are in the block, so each is deleted
            // after its names have been copied.
            delete item;
        }
        return names;
    };
    const auto has = [](const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    auto node = listed(ALayer::kNodeParameters);
    // The size is checked before the categories are looked up: operator[] on a std::map would
    // insert a missing category with an empty list and so change the count.
    EXPECT_EQ(node.size(), 2u);
    EXPECT_EQ(node["Node"].size(), 12u);
    EXPECT_TRUE(has(node["Node"], "NodeCumulativeLength"));
    // The misspelt alias is still understood in a formula, as the contour length test shows, but
    // the list offers only the proper spelling. Renaming or dropping it would break formulas that
    // use it.
    EXPECT_FALSE(has(node["Node"], "NodeComulativeLength"));
    EXPECT_EQ(node["Mesh"].size(), 14u);
    // These four can be evaluated as well and have their own tests below; they are merely kept out
    // of the list. The count of 14 is that of the visible mesh functions.
    for (const char* hidden : {"CalcAtNodeNumber", "CalcAtElemNumber", "CalcAtNodeIndex", "CalcAtElemIndex"}) {
        EXPECT_FALSE(has(node["Mesh"], hidden)) << hidden;
    }
    auto element = listed(ALayer::kElementParameters);
    EXPECT_EQ(element.size(), 2u);
    EXPECT_EQ(element["Element"].size(), 23u);
    EXPECT_TRUE(has(element["Element"], "IsOverriden"));
    EXPECT_EQ(element["Mesh"].size(), 14u);
    // A layer parameter's expression sees the mesh functions only.
    EXPECT_EQ(listed(ALayer::kLayerParameters).size(), 1u);
}

TEST_F(MeshFunctionsTest, NodeAndElementArgumentsResolveAmongTheirOwnParameters) {
    AMeshLayerFunCx& functions = *static_cast<AMeshLayerFunCx*>(layer->FunctionContextAt(0));
    // The mask says among which kinds of parameters the function's arguments are looked up. 80 is
    // 64 + 16 and 48 is 32 + 16: the two groups share the bit 16 and differ in the node bit 64 and
    // the element bit 32. The mixed spellings "SUMNODES" and "countnodes" show that case does not
    // matter, and the unknown name "SumNode" gives 0 just as a function without such arguments
    // does.
    const struct {
        const char* name;
        std::int32_t mask;
    } cases[] = {{"SUMNODES", 80},         {"countnodes", 80},      {"SDevNodes", 80},       {"AverageNodes", 80},
                 {"CalcAtNodeNumber", 80}, {"CalcAtNodeIndex", 80}, {"SUMELEMENTS", 48},     {"CountElements", 48},
                 {"SDevElements", 48},     {"AverageElements", 48}, {"CalcAtElemNumber", 48}, {"CalcAtElemIndex", 48},
                 {"NumNodes", 0},          {"BandWidth", 0},        {"SumNode", 0}};
    for (const auto& c : cases) EXPECT_EQ(functions.ArgumentFlags(c.name), c.mask) << c.name;

    std::vector<AGraphicNode*> nodes = meshtest::Lattice(*mesh, 1, 1, 0.0, 0.0, 1.0);
    // The one cell has nodes 1 to 4, so Head is 10, 20, 30 and 40 and its sum is 100, although the
    // formula is evaluated at an element.
    AddParameter(layer, ALayer::kNodeParameters, "Head", "NodeNumber() * 10");
    // The two triangles give 1.5 and 2.5, together 4. The look-up of element 2 gives 2.5 although
    // the current object is a node.
    AddParameter(layer, ALayer::kElementParameters, "Rate", "ElementNumber() + 0.5");
    // A node parameter read from an element's expression, and back.
    EXPECT_EQ(Shown(AtElement("SumNodes(1, Head)", mesh->GetElementHandle(0))), "100");
    EXPECT_EQ(Shown(AtNode("SumElements(1, Rate)", nodes[0])), "4");
    EXPECT_EQ(Shown(AtNode("CalcAtElemNumber(2, Rate)", nodes[0])), "2.5");
}

// --- Node functions ---

// An open contour A(0,0), B(3,4), C(3,10) whose nodes are joined by
// element edges; D and E lie off it.
class NodeLengthTest : public MeshFunctionsTest {
protected:
    // The contour has two pieces, 5 long from A to B and 6 long from B to C, 11 in all. Each
    // triangle supplies one of the element edges A-B and B-C that make these nodes neighbours
    // along it.
    void SetUp() override {
        MeshFunctionsTest::SetUp();
        a = Node(0, 0, 1);
        b = Node(3, 4, 2);
        c = Node(3, 10, 3);
        d = Node(4, 0, 4);
        e = Node(6, 6, 5);
        mesh->AddElement(Tri(a, d, b));
        mesh->AddElement(Tri(b, e, c));
        river = InformationLayer("River", {APolygon{{0, 0}, {3, 4}, {3, 10}}});
        // Gives the functions a second way to name the contours: "River.Depth" must lead to the
        // same layer as "River".
        AddParameter(river, ALayer::kLayerParameters, "Depth", "2");
        // A parameter of the mesh layer itself, so that "Mesh.L" names a layer that exists but has
        // no contours.
        AddParameter(layer, ALayer::kLayerParameters, "L", "1");
    }
    AGraphicNode *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *e = nullptr;
    AContourLayer* river = nullptr;
};

// An effective length is half of each contour piece that leads to a neighbouring node: 2.5 at A,
// 2.5 + 3 = 5.5 at B and 3 at C. The cumulative length counts from the start, or from the end for
// a direction of -1, where B has 11 - 5 = 6. D lies off the contour and gives 0 until the
// tolerance of 4 reaches its distance of 16 / 5 = 3.2; it is then measured at the foot of its
// perpendicular, 2.4 along the first piece.
TEST_F(NodeLengthTest, LengthsAlongAnOpenContour) {
    const struct {
        const char* text;
        const char* atA;
        const char* atB;
        const char* atC;
        const char* atD;
    } cases[] = {
        {"NodeCumulativeLength(River)", "0", "5", "11", "0"},
        {"NodeCumulativeLength(River, -1)", "11", "6", "0", "0"},
        {"NodeCumulativeLength(River, 0)", "0", "5", "11", "0"},
        {"NodeComulativeLength(River)", "0", "5", "11", "0"},
        {"NodeCumulativeLength(River.Depth, 1, 0.001)", "0", "5", "11", "0"},
        {"NodeEffectiveLength(River)", "2.5", "5.5", "3", "0"},
        {"NodeEffectiveLength(River, 0.001)", "2.5", "5.5", "3", "0"},
        {"NodeAboveCntr(River)", "2", "2", "2", "0"},
        {"NodeAboveCntr(River.Depth, 0.5)", "2", "2", "2", "0"},
        // A tolerance that takes D in: it lies 3.2 from the contour.
        {"NodeAboveCntr(River, 4)", "2", "2", "2", "2"},
        {"NodeCumulativeLength(River, 1, 4)", "0", "5", "11", "2.4"},
        // Without a tolerance the look-up gives no edge to measure along.
        {"NodeCumulativeLength(River, 1, 0)", "$NaN", "$NaN", "$NaN", "$NaN"},
        {"NodeEffectiveLength(River, -1)", "$NaN", "$NaN", "$NaN", "$NaN"},
        // No layer name, no layer, a layer without contours.
        {"NodeCumulativeLength(3)", "$NaN", "$NaN", "$NaN", "$NaN"},
        {"NodeEffectiveLength(Sin(1))", "$NaN", "$NaN", "$NaN", "$NaN"},
        {"NodeEffectiveLength(Mesh.L)", "$NaN", "$NaN", "$NaN", "$NaN"},
        {"NodeAboveCntr(Mesh.L)", "$NaN", "$NaN", "$NaN", "$NaN"},
        // A length function nested in the tolerance of another.
        {"NodeCumulativeLength(River, 1, NodeEffectiveLength(River) / 1000 + 0.001)", "0", "5", "11", "0"},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.text);
        EXPECT_EQ(Shown(AtNode(t.text, a)), t.atA);
        EXPECT_EQ(Shown(AtNode(t.text, b)), t.atB);
        EXPECT_EQ(Shown(AtNode(t.text, c)), t.atC);
        EXPECT_EQ(Shown(AtNode(t.text, d)), t.atD);
    }
    // The node functions keep a record of the length calls in progress. It has to be empty again
    // after all of these formulas, including the nested one and those that ended in "$NaN"; an
    // entry left behind would outlast its evaluation.
    auto& functions = *static_cast<ANodeFunCx*>(layer->FunctionContextAt(2));
    EXPECT_TRUE(functions.LengthCalls().empty());
}

TEST_F(MeshFunctionsTest, AClosedContourCountsTheNeighbourAcrossItsClosingVertex) {
    // Nodes on the square's first edge (P1), its last edge (P3) and its
    // first vertex (P0); Q inside it.
    AGraphicNode* p0 = Node(0, 0, 1);
    AGraphicNode* p1 = Node(2, 0, 2);
    AGraphicNode* q = Node(1, 1, 3);
    AGraphicNode* p3 = Node(0, 2, 4);
    // The two triangles share the side P0-Q. Their other sides P0-P1 and P3-P0 lie on the contour,
    // and they are what joins P0 to a neighbour on both sides of the closing vertex.
    mesh->AddElement(Tri(p0, p1, q));
    mesh->AddElement(Tri(p0, q, p3));
    InformationLayer("Lake", {Square4()});
    // The perimeter is 16. P3 lies 4 + 4 + 4 + 2 = 14 along it and 2 from the end when measured
    // backwards. P0 gets half of 2 from each side, so 2 in all; P1 and P3 get 1 each, since their
    // other neighbour Q is not on the contour. The last field is NodeAboveCntr's answer, 3 on the
    // polygon's edge and 4 inside it.
    const struct {
        AGraphicNode* node;
        const char* effective;
        const char* cumulative;
        const char* backwards;
        const char* kind;
    } cases[] = {
        {p0, "2", "0", "16", "3"},
        {p1, "1", "2", "14", "3"},
        {p3, "1", "14", "2", "3"},
        {q, "0", "0", "0", "4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node->GetNumber());
        EXPECT_EQ(Shown(AtNode("NodeEffectiveLength(Lake)", c.node)), c.effective);
        EXPECT_EQ(Shown(AtNode("NodeCumulativeLength(Lake)", c.node)), c.cumulative);
        EXPECT_EQ(Shown(AtNode("NodeCumulativeLength(Lake, -1)", c.node)), c.backwards);
        EXPECT_EQ(Shown(AtNode("NodeAboveCntr(Lake)", c.node)), c.kind);
    }
}

// Nodes on every corner of the square and no node between: each node's
// neighbours along the contour sit on its vertices, the one across the
// closing vertex too.  Whichever corner the contour starts at and whichever
// way it was drawn, every node stands for half of each side it touches, and
// the lengths add up to the perimeter.
TEST_F(MeshFunctionsTest, NeighboursOnTheVerticesBesideTheClosingVertexCount) {
    const ARealPoint corners[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    std::vector<AGraphicNode*> nodes;
    for (int i = 0; i < 4; ++i) nodes.push_back(Node(corners[i].x, corners[i].y, i + 1));
    // The triangles also join nodes 1 and 3 by the cell's diagonal. That edge does not follow the
    // contour and must add nothing, or these two nodes would give more than 4.
    mesh->AddElement(Tri(nodes[0], nodes[1], nodes[2]));
    mesh->AddElement(Tri(nodes[0], nodes[2], nodes[3]));
    for (int start = 0; start < 4; ++start) {
        for (const bool reversed : {false, true}) {
            APolygon outline;
            // Five vertices are appended so that the last repeats the first and closes the
            // outline. Backwards, the 4 is added before the modulo to keep the index from going
            // negative: from start 1 the corners come as 1, 0, 3, 2, 1.
            for (int i = 0; i <= 4; ++i) outline.AppendVertex(corners[(reversed ? start + 4 - i : start + i) % 4]);
            const std::string name = "Lake" + std::to_string(start) + (reversed ? "r" : "");
            SCOPED_TRACE(name);
            // The layers pile up in the document over the eight rounds, so each has a name of its
            // own, "Lake1r" for instance, and the formula picks exactly the outline just made.
            InformationLayer(name, {outline});
            for (AGraphicNode* node : nodes) {
                // Half of the side of 4 before the corner and half of the side of 4 after it.
                EXPECT_EQ(Shown(AtNode("NodeEffectiveLength(" + name + ")", node)), "4") << node->GetNumber();
            }
        }
    }
}

TEST_F(MeshFunctionsTest, NodeAboveCntrTellsPointsLinesAndPolygons) {
    AGraphicNode* onPoint = Node(8, 8, 1);
    AGraphicNode* onLine = Node(9, 8, 2);
    AGraphicNode* far = Node(9, 9, 3);
    mesh->AddElement(Tri(onPoint, onLine, far));
    // One layer holds a single point, a line and a closed square, so the answer must come from the
    // contour at the node and not from the layer as a whole. The second node lies on the line
    // between its ends at y 7 and 8.5; the third, at y 9, is half a unit past the end and touches
    // nothing.
    InformationLayer("Marks", {APolygon{{8, 8}}, APolygon{{9, 7}, {9, 8.5}}, Square4()});
    EXPECT_EQ(Shown(AtNode("NodeAboveCntr(Marks)", onPoint)), "1");
    EXPECT_EQ(Shown(AtNode("NodeAboveCntr(Marks)", onLine)), "2");
    EXPECT_EQ(Shown(AtNode("NodeAboveCntr(Marks)", far)), "0");
    // A point has no length, so a node sitting exactly on it still gets 0.
    EXPECT_EQ(Shown(AtNode("NodeEffectiveLength(Marks)", onPoint)), "0");
}

TEST_F(MeshFunctionsTest, EffectiveAreaSharesEachElementAmongItsNodes) {
    // Triangles of areas 3 and 6 and a quadrilateral of area 8 around O.
    AGraphicNode* o = Node(0, 0, 1);
    AGraphicNode* a = Node(3, 0, 2);
    AGraphicNode* b = Node(0, 2, 3);
    AGraphicNode* c = Node(-6, 0, 4);
    // O lies on the straight line from C to A, which is 9 long, so the quadrilateral's area is 9 *
    // (16 / 9) / 2 = 8. The odd coordinate is there to make that a whole number.
    AGraphicNode* d = Node(0, -16.0 / 9.0, 5);
    mesh->AddElement(Tri(o, a, b));
    mesh->AddElement(Tri(o, b, c));
    mesh->AddElement(Quad(o, c, d, a));
    // A triangle gives each corner a third of its area and a quadrilateral a quarter: 3 / 3 + 6 /
    // 3 + 8 / 4 = 5 at O. B belongs to the triangles only and gets 1 + 2 = 3. The mesh's area is 3
    // + 6 + 8 = 17.
    EXPECT_EQ(Shown(AtNode("EffectiveArea()", o)), "5");
    EXPECT_EQ(Shown(AtNode("EffectiveArea()", b)), "3");
    EXPECT_EQ(Shown(AtNode("MeshArea()", o)), "17");
}

// The control areas of the nodes tile the mesh: a parameter of 1 over the
// whole map integrates over every node's area to the mesh's area.
TEST_F(MeshFunctionsTest, ControlAreasOfAllNodesSumToTheMeshArea) {
    // The contour reaches well past the 6 x 6 mesh on all sides, so the parameter is 1 wherever a
    // control area lies. It is made once and serves both rounds; only the mesh is emptied between
    // them.
    AContourLayer* ones = InformationLayer("Ones", {APolygon{{-10, -10}, {30, -10}, {30, 30}, {-10, 30}, {-10, -10}}});
    AddParameter(ones, ALayer::kLayerParameters, "P", "1");
    // A fixed seed makes a failing mesh come back on the next run.
    std::mt19937 random(64);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    for (bool quads : {false, true}) {
        SCOPED_TRACE(quads);
        mesh->RemoveAll();
        const int n = 6;
        std::vector<AGraphicNode*> nodes;
        for (int j = 0; j <= n; ++j) {
            for (int i = 0; i <= n; ++i) {
                // Only inner nodes are moved. The outline stays the square of side 6, which is why
                // the expected sum can be 36 whatever the inner nodes do.
                const bool inside = i > 0 && i < n && j > 0 && j < n;
                nodes.push_back(Node(i + (inside ? jitter(random) : 0.0), j + (inside ? jitter(random) : 0.0),
                                     j * (n + 1) + i + 1));
            }
        }
        const auto at = [&](int i, int j) { return nodes[static_cast<std::size_t>(j * (n + 1) + i)]; };
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                if (quads) {
                    mesh->AddElement(Quad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)));
                } else {
                    // Each cell is cut along the diagonal from its lower left to its upper right
                    // corner, and both triangles run round it the same way.
                    mesh->AddElement(Tri(at(i, j), at(i + 1, j), at(i + 1, j + 1)));
                    mesh->AddElement(Tri(at(i, j), at(i + 1, j + 1), at(i, j + 1)));
                }
            }
        }
        // The inner function has to be evaluated at each node in turn, although the formula itself
        // is bound to the first node. The loop below adds up the same values with one evaluation
        // per node, so an error in SumNodes can be told from one in the control areas.
        EXPECT_NEAR(expr::RealOf(AtNode("SumNodes(1, NodeEffectiveValue(Ones.P))", nodes[0])), 36.0, 1e-9);
        double cells = 0.0;
        for (AGraphicNode* node : nodes) cells += expr::RealOf(AtNode("NodeEffectiveValue(Ones.P)", node));
        EXPECT_NEAR(cells, expr::RealOf(AtNode("MeshArea()", nodes[0])), 1e-9);
    }
}

TEST_F(MeshFunctionsTest, PlainNodeProperties) {
    // Nine nodes half a unit apart: nodes[4] is number 5 in the middle at (10.5, 20.5). Each
    // triangle has an area of 0.125. The centre is a corner of six of them, 6 * 0.125 / 3 = 0.25,
    // and the first node of two, 2 * 0.125 / 3 = 0.0833.
    std::vector<AGraphicNode*> nodes = meshtest::Lattice(*mesh, 2, 2, 10.0, 20.0, 0.5);
    AGraphicNode* centre = nodes[4];
    AGraphicNode* corner = nodes[0];
    mesh->SetNodeIcon(corner, 3);
    corner->SetIconName("Well");
    AExpression* head = AddParameter(layer, ALayer::kNodeParameters, "Head", "1");
    AddParameter(document->GetLayerManager()->AddLayer("Other", "Information", nullptr), ALayer::kLayerParameters,
                 "Q", "1");
    // Only the corner node gets an override, so IsOverriden must tell the two nodes apart, with
    // and without a parameter named. Other.Q is a parameter of another layer, about which the node
    // table has nothing to say; the answer is "$NaN" and not 0.
    mesh->GetNodeOverrides().SetValueFor(head, corner, GeneralValue::Real(7));
    const struct {
        const char* text;
        const char* atCentre;
        const char* atCorner;
    } cases[] = {
        {"NodeNumber()", "5", "1"},         {"PositionX()", "10.5", "10"},     {"PositionY()", "20.5", "20"},
        {"NodeOnBoundary()", "0", "1"},     {"NodeIcon()", "0", "3"},          {"NodeName()", "", "Well"},
        {"IsOverriden()", "0", "1"},        {"IsOverriden(Head)", "0", "1"},   {"IsOverriden(Other.Q)", "$NaN", "$NaN"},
        {"EffectiveArea()", "0.25", "0.08333333333"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Shown(AtNode(c.text, centre)), c.atCentre);
        EXPECT_EQ(Shown(AtNode(c.text, corner)), c.atCorner);
    }
}

// --- Element functions ---

TEST_F(MeshFunctionsTest, CornersSidesAndAnglesOfElements) {
    // A rectangle of 2 x 1. Its node numbers differ from the corner numbers 1 to 4, so a mix-up of
    // the two shows.
    AGraphicElement* quad = Quad(Node(0, 0, 11), Node(2, 0, 12), Node(2, 1, 13), Node(0, 1, 14), 1);
    AGraphicElement* right = Tri(Node(10, 0, 21), Node(11, 0, 22), Node(10, 1, 23), 2);
    // A quadrilateral with a dent at its third corner. The angle there must be taken on the
    // inside, 360 - 126.87 = 233.13 degrees; the smallest one is the angle of 18.43 at the tip
    // beside it, whose tangent is 1 / 3.
    AGraphicElement* arrow = Quad(Node(20, 0, 31), Node(24, 0, 32), Node(21, 1, 33), Node(20, 4, 34), 3);
    for (AGraphicElement* handle : {quad, right, arrow}) mesh->AddElement(handle);
    // Side n runs from corner n to the next one, so the triangle's side 2 is its long one and its
    // side 3 leads back to corner 1. Numbers wrap round the element: corner 5 of the rectangle is
    // corner 1, 0 is the last corner and -1 the one before it. With two arguments the second
    // decides: NthNodeNum(7, 2) gives 12, the number at corner 2, where 7 would lead to 13.
    const struct {
        AGraphicElement* element;
        const char* text;
        const char* value;
    } cases[] = {
        {quad, "NthNodeNum(1)", "11"},        {quad, "NthNodeNum(5)", "11"},         {quad, "NthNodeNum(0)", "14"},
        {quad, "NthNodeNum(7, 2)", "12"},     {quad, "NthNodeNum(-1)", "13"},        {quad, "NthNodeNum(-2147483647)", "11"},
        {quad, "NthNodeX(2)", "2"},           {quad, "NthNodeY(3)", "1"},            {quad, "NthSideLength(1)", "2"},
        {quad, "NthSideLength(6)", "1"},      {quad, "NthSideCenterX(1)", "1"},      {quad, "NthSideCenterY(4)", "0.5"},
        {quad, "NthAngle(1)", "90"},          {quad, "MinAngle()", "90"},            {quad, "ElementArea()", "2"},
        {quad, "ElementArea(7)", "2"},        {quad, "GCenterX()", "1"},             {quad, "GCenterY(3)", "0.5"},
        {quad, "ElementNumber()", "1"},       {right, "NthSideLength(3)", "1"},      {right, "NthSideLength(2)", "1.414213562"},
        {right, "MinAngle()", "45"},          {right, "NthAngle(1)", "90"},          {right, "NthAngle(2)", "45"},
        {right, "ElementArea()", "0.5"},      {arrow, "NthAngle(3)", "233.1301024"}, {arrow, "MinAngle()", "18.43494882"},
        {arrow, "NthAngle(1)", "90"},
    };
    for (const auto& c : cases) EXPECT_EQ(Shown(AtElement(c.text, c.element)), c.value) << c.text;
}

TEST_F(MeshFunctionsTest, NeighboursBoundaryIconsAndOverridesOfElements) {
    meshtest::Lattice(*mesh, 3, 3, 0.0, 0.0, 1.0);
    AGraphicElement* first = mesh->GetElementHandle(0);
    AGraphicElement* inner = mesh->GetElementHandle(8);
    // The expectations rest on how the lattice numbers its nodes and elements, so this is settled
    // first. Element 9 is the lower triangle of the middle cell and touches no outer side.
    ASSERT_EQ(meshtest::NodeNumbers(inner), (std::vector<std::int32_t>{6, 7, 11}));
    mesh->SetElementIcon(first, 2);
    first->SetIconName("Sink");
    AExpression* rate = AddParameter(layer, ALayer::kElementParameters, "Rate", "1");
    AddParameter(document->GetLayerManager()->AddLayer("Other", "Information", nullptr), ALayer::kLayerParameters,
                 "Q", "1");
    mesh->GetElementOverrides().SetValueFor(rate, first, GeneralValue::Real(5));
    // Element 1 has the nodes 1, 2 and 6. Its first side lies on the boundary, for which the
    // neighbour's number is 0; across the second lies element 4 in the next cell, and across the
    // diagonal element 2 of its own cell.
    const struct {
        AGraphicElement* element;
        const char* text;
        const char* value;
    } cases[] = {
        {first, "NthNeighbourNum(1)", "0"},   {first, "NthNeighbourNum(2)", "4"}, {first, "NthNeighbourNum(3)", "2"},
        {first, "ElemOnBoundary()", "1"},     {inner, "ElemOnBoundary()", "0"},   {first, "ElementIcon()", "2"},
        {inner, "ElementIcon()", "0"},        {first, "ElementName()", "Sink"},   {inner, "ElementName()", ""},
        {first, "IsOverriden()", "1"},        {first, "IsOverriden(Rate)", "1"},  {inner, "IsOverriden()", "0"},
        {first, "IsOverriden(Other.Q)", "$NaN"},
    };
    for (const auto& c : cases) EXPECT_EQ(Shown(AtElement(c.text, c.element)), c.value) << c.text;
}

TEST_F(MeshFunctionsTest, ParameterAggregatesOverAnElement) {
    // Three wells of equal, large values in the element, one outside.
    AContourLayer* wells =
        InformationLayer("Wells", {APolygon{{0.2, 0.1}}, APolygon{{0.5, 0.2}}, APolygon{{0.9, 0.3}}, APolygon{{5, 5}}});
    // The squares of this value are near 1e16, where a double no longer keeps fractions. A
    // deviation taken as the difference of two such sums could come out slightly off 0, or
    // negative under the root.
    AddParameter(wells, ALayer::kLayerParameters, "Rate", "100000000.1");
    meshtest::Lattice(*mesh, 1, 1, 0.0, 0.0, 1.0);
    // The triangle below the cell's diagonal. The first three wells have y smaller than x and lie
    // in it, the fourth is outside the mesh, and the upper triangle holds none.
    AGraphicElement* lower = mesh->GetElementHandle(0);
    EXPECT_EQ(Shown(AtElement("CountObjectsInElement(Wells.Rate)", lower)), "3");
    EXPECT_EQ(Shown(AtElement("AverageObjectsInElement(Wells.Rate)", lower)), "100000000.1");
    // The deviation of equal values is 0, however large they are.
    EXPECT_EQ(Shown(AtElement("SDevObjectsInElement(Wells.Rate)", lower)), "0");
    EXPECT_EQ(Shown(AtElement("CountObjectsInElement(Wells.Rate)", mesh->GetElementHandle(1))), "0");
}

// --- The current object is checked ---

TEST_F(MeshFunctionsTest, AFunctionOfTheWrongObjectAnswersAsWithoutOne) {
    std::vector<AGraphicNode*> nodes = meshtest::Lattice(*mesh, 1, 1, 0.0, 0.0, 1.0);
    AGraphicElement* handle = mesh->GetElementHandle(0);
    InformationLayer("Ones", {APolygon{{-1, -1}, {3, -1}, {3, 3}, {-1, 3}, {-1, -1}}});
    // Both contexts are properly bound and serve as the originals from which the broken ones are
    // copied. Each copy changes a single field, so a wrong answer points at the check on that
    // field.
    AEvaluateContext asElement(0.5, 0.5, 1);
    meshfunctions::BindToElement(asElement, *layer, handle);
    AEvaluateContext asNode(0.0, 0.0, 1);
    meshfunctions::BindToNode(asNode, *layer, nodes[0]);
    // The word of a node, but not bound as one; an index; no object.
    AEvaluateContext unbound(asNode);
    // The key still names a real node here, but without the override table there is nothing to
    // show that the node was placed by it.
    unbound.fOverrides = nullptr;
    AEvaluateContext index(asNode);
    index.fKey1 = 3;
    AEvaluateContext none(asNode);
    none.fKey1 = -1;
    for (AEvaluateContext* context : {&asElement, &unbound, &index, &none}) {
        for (const char* text : {"NodeNumber()", "PositionX()", "EffectiveArea()", "IsOverriden()",
                                 "NodeCumulativeLength(Ones)", "NodeAboveCntr(Ones)"}) {
            EXPECT_EQ(Shown(Evaluate(text, ALayer::kNodeParameters, *context)), "$NaN") << text;
        }
        // The effective values answer 0 without a proper object, where the other functions answer
        // "$NaN".
        EXPECT_EQ(Shown(Evaluate("NodeEffectiveValue(Ones)", ALayer::kNodeParameters, *context)), "0");
    }
    for (AEvaluateContext* context : {&asNode, &index, &none}) {
        for (const char* text : {"ElementNumber()", "NthNodeNum(1)", "MinAngle()", "IsOverriden()",
                                 "CountObjectsInElement(Ones)"}) {
            EXPECT_EQ(Shown(Evaluate(text, ALayer::kElementParameters, *context)), "$NaN") << text;
        }
        EXPECT_EQ(Shown(Evaluate("EffectiveValue(Ones)", ALayer::kElementParameters, *context)), "0");
    }
    // The original contexts still work, so the refusals above come from the mismatch and not from
    // a formula that fails anyway.
    EXPECT_EQ(Shown(Evaluate("NodeNumber()", ALayer::kNodeParameters, asNode)), "1");
    EXPECT_EQ(Shown(Evaluate("ElementNumber()", ALayer::kElementParameters, asElement)), "1");
}

// A node or element taken out of the mesh is no longer the object of a
// context that still names it; back in the mesh, it is once placed again.
TEST_F(MeshFunctionsTest, AnObjectFoundLastIsForgottenWhenTheMeshChanges) {
    meshtest::Lattice(*mesh, 2, 1, 0.0, 0.0, 1.0);
    AGraphicNode* lone = Node(9, 9, 23);
    // The node belongs to no element and has to be added by itself; it can later be removed
    // without touching an element.
    mesh->AddNode(lone);
    AGraphicElement* handle = mesh->GetElementHandle(1);
    AEvaluateContext asElement(0.0, 0.0, 1);
    meshfunctions::BindToElement(asElement, *layer, handle);
    AEvaluateContext asNode(0.0, 0.0, 1);
    meshfunctions::BindToNode(asNode, *layer, lone);
    // The answers are kept as texts to be compared after the element has returned. The two checks
    // below make sure they are real answers, since two equal "$NaN" would otherwise pass at the
    // end.
    const std::string element = Shown(Evaluate("ElementNumber()", ALayer::kElementParameters, asElement));
    const std::string corner = Shown(Evaluate("NthNodeNum(2)", ALayer::kElementParameters, asElement));
    EXPECT_NE(element, "$NaN");
    EXPECT_NE(corner, "$NaN");
    EXPECT_EQ(Shown(Evaluate("NodeNumber()", ALayer::kNodeParameters, asNode)), "23");
    EXPECT_EQ(Shown(Evaluate("PositionX()", ALayer::kNodeParameters, asNode)), "9");

    // Taking an object out does not delete it: the same pointers are put back further down. The
    // contexts still hold the old keys, and those must no longer count.
    mesh->RemoveElement(handle);
    mesh->RemoveNode(lone);
    for (const char* text : {"ElementNumber()", "NthNodeNum(2)"}) {
        EXPECT_EQ(Shown(Evaluate(text, ALayer::kElementParameters, asElement)), "$NaN") << text;
    }
    for (const char* text : {"NodeNumber()", "PositionX()"}) {
        EXPECT_EQ(Shown(Evaluate(text, ALayer::kNodeParameters, asNode)), "$NaN") << text;
    }

    // Back in the mesh, they are the contexts' objects once placed again.
    mesh->AddElement(handle);
    mesh->AddNode(lone);
    // The node is in the mesh again and the key in the context still fits it, yet the placement
    // dates from before the change and stays void until BindToNode renews it.
    EXPECT_EQ(Shown(Evaluate("NodeNumber()", ALayer::kNodeParameters, asNode)), "$NaN");
    meshfunctions::BindToElement(asElement, *layer, handle);
    meshfunctions::BindToNode(asNode, *layer, lone);
    EXPECT_EQ(Shown(Evaluate("ElementNumber()", ALayer::kElementParameters, asElement)), element);
    EXPECT_EQ(Shown(Evaluate("NthNodeNum(2)", ALayer::kElementParameters, asElement)), corner);
    EXPECT_EQ(Shown(Evaluate("NodeNumber()", ALayer::kNodeParameters, asNode)), "23");
}

// --- Mesh functions ---

TEST_F(MeshFunctionsTest, CountsSumsAveragesAndDeviations) {
    std::vector<AGraphicNode*> nodes = meshtest::Lattice(*mesh, 3, 2, 0.0, 0.0, 1.0);
    AExpression* head = AddParameter(layer, ALayer::kNodeParameters, "Head", "NodeNumber()");
    // A special value as an override puts a hole into Head at node 1, to show how the sums treat
    // it: 78 - 1 = 77.
    mesh->GetNodeOverrides().SetValueFor(head, nodes[0], GeneralValue::Special(valuetype::kNaN));
    // The formulas are bound to node 6, one of the two inner nodes. CountNodes(NodeOnBoundary())
    // can give 10 only if the condition is evaluated at each node in turn and not at this one.
    AGraphicNode* node = nodes[5];
    // The lattice has 12 nodes, 12 triangles and an area of 6. Node 1 stays in the divisor even
    // though its Head counts as 0: 77 / 12 = 6.4167. The deviation divides by the full count, so
    // the numbers 1 to 12 give the root of 143 / 12, 3.452. An empty selection gives 0 and no
    // division by zero.
    const struct {
        const char* text;
        const char* value;
    } cases[] = {
        {"NumNodes()", "12"},
        {"CountNodes(1)", "12"},
        {"CountNodes(NodeOnBoundary())", "10"},
        {"CountNodes(0)", "0"},
        {"NumElements()", "12"},
        {"CountElements(ElementArea() > 0)", "12"},
        {"MeshArea()", "6"},
        {"SumNodes(1, NodeNumber())", "78"},
        {"SumNodes(NodeNumber() > 10, NodeNumber())", "23"},
        // Node 1's "$NaN" counts as 0.
        {"AverageNodes(1, Head)", "6.416666667"},
        {"SumNodes(1, Head)", "77"},
        {"AverageNodes(0, Head)", "0"},
        {"SDevNodes(1, 100000000.1)", "0"},
        {"SDevNodes(1, NodeNumber())", "3.45205253"},
        {"SDevNodes(0, NodeNumber())", "0"},
        {"SumElements(1, ElementArea())", "6"},
        {"AverageElements(1, ElementNumber())", "6.5"},
        {"SDevElements(1, 7)", "0"},
        // Texts that are no numbers are left out.
        {"AverageNodes(1, \"x\")", "0"},
        // An error of the expression ends the whole call.
        {"SumNodes(1, 1 / (NodeNumber() - 1))", "$NaN"},
    };
    for (const auto& c : cases) EXPECT_EQ(Shown(AtNode(c.text, node)), c.value) << c.text;
}

TEST_F(MeshFunctionsTest, CalcAtFindsNodesAndElementsByNumberAndIndex) {
    meshtest::Strip(*mesh, 8);
    // The array of new numbers has exactly ten entries, so the count must be right before the loop
    // indexes it.
    ASSERT_EQ(mesh->NodeCount(), 10);
    const std::int32_t numbers[] = {1, 2, 3, 100, 101, 102, 103, 104, 105, 106};
    std::vector<ANode*> nodes;
    // The nodes are collected before the first number changes, so that the new numbers go to the
    // nodes in their original order. SortNodesByNumber follows because a look-up by number needs
    // the list in ascending order.
    for (std::int32_t i = 0; i < mesh->NodeCount(); ++i) nodes.push_back(mesh->GetNode(i));
    for (std::size_t i = 0; i < nodes.size(); ++i) nodes[i]->SetNumber(numbers[i]);
    mesh->SortNodesByNumber();
    AddParameter(layer, ALayer::kNodeParameters, "Head", "NodeNumber() * 2");
    mesh->GetGraphicNode(9)->SetIconName("Top");
    AGraphicNode* node = mesh->GetGraphicNode(0);
    // Indices count from 0 and numbers do not: index 9 is node 106, whose Head is 212. A number in
    // the gap, such as 50, or an index one past the end gives "$N/A", nothing there. An object
    // that is found but whose expression fails gives "$NaN" instead. The current object, node 1,
    // must not influence any of these.
    const struct {
        const char* text;
        const char* value;
    } cases[] = {
        {"CalcAtNodeNumber(3, NodeNumber())", "3"},
        {"CalcAtNodeNumber(104, NodeNumber())", "104"},
        {"CalcAtNodeNumber(106, NodeName())", "Top"},
        {"CalcAtNodeNumber(50, NodeNumber())", "$N/A"},
        {"CalcAtNodeNumber(0, NodeNumber())", "$N/A"},
        {"CalcAtNodeNumber(107, NodeNumber())", "$N/A"},
        {"CalcAtNodeNumber(101, Head)", "202"},
        {"CalcAtNodeNumber(101, Head) + 1", "203"},
        {"CalcAtNodeIndex(0, NodeNumber())", "1"},
        {"CalcAtNodeIndex(9, Head)", "212"},
        {"CalcAtNodeIndex(NumNodes(), NodeNumber())", "$N/A"},
        {"CalcAtNodeIndex(-1, NodeNumber())", "$N/A"},
        {"CalcAtElemNumber(8, ElementNumber())", "8"},
        {"CalcAtElemNumber(9, ElementNumber())", "$N/A"},
        {"CalcAtElemIndex(0, NthNodeNum(1))", "1"},
        {"CalcAtElemIndex(8, 1)", "$N/A"},
        {"CalcAtNodeNumber(3, 1 / 0)", "$NaN"},
    };
    for (const auto& c : cases) EXPECT_EQ(Shown(AtNode(c.text, node)), c.value) << c.text;
}

TEST_F(MeshFunctionsTest, CalcAtTakesTheTypeOfItsExpression) {
    meshtest::Lattice(*mesh, 1, 1, 0.0, 0.0, 1.0);
    AddParameter(layer, ALayer::kNodeParameters, "Head", "1.5");
    const struct {
        const char* text;
        std::int32_t type;
    } cases[] = {
        {"CalcAtNodeNumber(1, NodeName())", kStringType},
        {"CalcAtNodeIndex(1, NodeNumber())", kIntegerType},
        {"CalcAtNodeIndex(1, Head)", kRealType},
        {"CalcAtElemIndex(0, ElementArea())", kRealType},
    };
    for (const auto& c : cases) {
        // Without a data handler the expression reports the type it worked out itself, which is
        // what is tested here; a given handler could hide it.
        AExpression expression(layer, nullptr);
        expression.SetText(c.text);
        std::string message;
        ASSERT_NE(expression.Validate(message, ALayer::kNodeParameters, 1), 0) << message;
        // The low four bits of the type code are masked off so that only the basic type is
        // compared. Nothing is evaluated: the type must be known from validation alone.
        EXPECT_EQ(expression.ResultHandler(0)->GetTypeCode() & ~0xf, c.type) << c.text;
    }
}

// A node or an element is the context's object only as its table placed
// it: the word of another one written over the placement, or a placement
// made before a node or an element came or went, names none (the word is
// never followed); placed again, it names its object.
TEST_F(MeshFunctionsTest, OnlyAPlacementByItsTableNamesAnObjectAndOnlyWhileTheListStands) {
    std::vector<AGraphicNode*> nodes = meshtest::Lattice(*mesh, 1, 1, 0.0, 0.0, 1.0);
    AGraphicElement* first = mesh->GetElementHandle(0);
    AGraphicElement* second = mesh->GetElementHandle(1);
    AEvaluateContext node(0.0, 0.0, 1);
    meshfunctions::BindToNode(node, *layer, nodes[1]);
    AEvaluateContext element(0.5, 0.5, 1);
    meshfunctions::BindToElement(element, *layer, first);
    // Evaluates the number function of the chosen kind in a context passed by reference, without
    // placing anything anew. AtNode would not do here, because it binds a fresh context on each
    // call.
    const auto number = [&](AEvaluateContext& context, bool ofNode) {
        return Shown(Evaluate(ofNode ? "NodeNumber()" : "ElementNumber()",
                              ofNode ? ALayer::kNodeParameters : ALayer::kElementParameters, context));
    };
    ASSERT_EQ(number(node, true), "2");
    ASSERT_EQ(number(element, false), "1");

    AEvaluateContext writtenNode(node);
    // The key belongs to a node that is really in the mesh, so a plain search for it would
    // succeed. It must be refused all the same, because the table placed nodes[1] in this context
    // and not nodes[2].
    writtenNode.fKey1 = ANodeOverrideValues::KeyOf(nodes[2]);
    EXPECT_EQ(number(writtenNode, true), "$NaN") << "a node's word written in";
    AEvaluateContext writtenElement(element);
    writtenElement.fKey1 = AElemOverrideValues::KeyOf(second);
    EXPECT_EQ(number(writtenElement, false), "$NaN") << "an element's word written in";

    AGraphicNode* added = meshtest::Node(5.0, 5.0, 99);
    // Adding a node voids the placements of nodes only. The element's placement still holds, so
    // the two lists are followed separately.
    mesh->AddNode(added);
    EXPECT_EQ(number(node, true), "$NaN") << "placed before a node came";
    EXPECT_EQ(number(element, false), "1") << "the elements stand";
    meshfunctions::BindToNode(node, *layer, nodes[1]);
    EXPECT_EQ(number(node, true), "2") << "placed again";
}

// Corner numbers run from 1 round the element either way: 0 is the last
// corner, count + 1 the first, and so on in both directions.
TEST(CornerIndexTest, NumbersGoRoundTheElementBothWays) {
    struct Case {
        std::int32_t n;
        std::int16_t count;
        std::int16_t corner;
    };
    // The corner is n - 1 modulo the count, brought into 0 to count - 1: for n = -1 and 3 corners,
    // -2 becomes 1. The last rows take n to the limits of 32 bits, where computing n - 1 in the
    // same width would overflow for the smallest number. That number is written as a difference
    // because its digits alone do not fit an int literal.
    const Case cases[] = {{1, 3, 0},  {2, 3, 1},  {3, 3, 2},  {4, 3, 0},  {5, 3, 1},  {7, 3, 0},   {0, 3, 2},
                          {-1, 3, 1}, {-2, 3, 0}, {-3, 3, 2}, {1, 4, 0},  {4, 4, 3},  {5, 4, 0},   {0, 4, 3},
                          {-4, 4, 3}, {-5, 4, 2}, {9, 4, 0},  {1, 1, 0},  {0, 1, 0},  {-7, 1, 0},  {32767, 4, 2},
                          {-32768, 4, 3}, {2147483647, 3, 0}, {-2147483647 - 1, 3, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(meshfunctions::CornerIndex(c.n, c.count), c.corner) << "n " << c.n << ", corners " << c.count;
}

TEST(NumberSearchTest, AGapFreeNumberingIsFoundAtTheFirstProbe) {
    std::vector<std::int32_t> numbers(100);
    for (std::int32_t i = 0; i < 100; ++i) numbers[static_cast<std::size_t>(i)] = i + 1;
    const auto at = [&](std::int32_t i) { return numbers[static_cast<std::size_t>(i)]; };
    // With the numbers 1 to 100 and no gaps, n stands at index n - 1, and a guess in proportion to
    // the number hits it at once. The probe counter is optional; the calls below leave it out.
    for (std::int32_t n = 1; n <= 100; ++n) {
        std::int32_t probes = 0;
        EXPECT_EQ(numbersearch::FindByNumber(100, n, at, &probes), n - 1);
        EXPECT_EQ(probes, 1) << n;
    }
    // Numbers before the first, numbers past the last and an empty list all give -1.
    EXPECT_EQ(numbersearch::FindByNumber(100, 0, at), -1);
    EXPECT_EQ(numbersearch::FindByNumber(100, 101, at), -1);
    EXPECT_EQ(numbersearch::FindByNumber(0, 1, at), -1);
}

TEST(NumberSearchTest, GapsSkewsAndLargeNumbersFindEveryNumberAndNoOther) {
    const std::vector<std::int32_t> gaps = {1, 2, 3, 100, 101, 102, 103, 104, 105, 106};
    std::vector<std::int32_t> skewed;
    // 0 to 998 followed by two thousand million. A guess in proportion to the number lands near
    // index 0 for all but the last, 998 * 999 / 2000000000 being far below 1, so a search relying
    // on such guesses alone would creep along the list.
    for (std::int32_t i = 0; i < 1000; ++i) skewed.push_back(i < 999 ? i : 2000000000);
    // The first and last number are equal here, so a proportion computed from their difference
    // would divide by zero.
    const std::vector<std::int32_t> same(5, 7);
    for (const std::vector<std::int32_t>* numbers : std::vector<const std::vector<std::int32_t>*>{&gaps, &skewed, &same}) {
        const auto at = [&](std::int32_t i) { return (*numbers)[static_cast<std::size_t>(i)]; };
        const auto count = static_cast<std::int32_t>(numbers->size());
        for (std::int32_t i = 0; i < count; ++i) {
            // The limit below is 2 * 11 + 2 = 24 probes, while plain bisection of a thousand items
            // needs about 10. It leaves room for wasted guesses but not for a walk through the
            // list.
            std::int32_t probes = 0;
            const std::int32_t found = numbersearch::FindByNumber(count, at(i), at, &probes);
            ASSERT_GE(found, 0);
            // The number found is compared, not the index, because in the list of five sevens any
            // position is a right answer.
            EXPECT_EQ(at(found), at(i));
            // Never far beyond a bisection.
            EXPECT_LE(probes, 2 * 11 + 2);
        }
        for (std::int32_t missing : {4, 50, 99, 107, 1000, 1999999999}) {
            // The same candidates are tried on all three lists, and some do occur in one of them:
            // 4, 50, 99 and 107 are in the skewed list. Those are skipped.
            if (std::find(numbers->begin(), numbers->end(), missing) == numbers->end()) {
                EXPECT_EQ(numbersearch::FindByNumber(count, missing, at), -1) << missing;
            }
        }
    }
    // Three million items numbered by thousands: count x (N - first) is
    // far beyond 32 bits.
    const auto thousands = [](std::int32_t i) { return i * 1000; };
    std::int32_t probes = 0;
    // The last of two million items, at 1999999 * 1000. The number itself fits 32 bits, but its
    // product with the count is about 4e15, so an overflow would send the first probe astray.
    EXPECT_EQ(numbersearch::FindByNumber(2000000, 1999999000, thousands, &probes), 1999999);
    EXPECT_EQ(probes, 1);
    EXPECT_EQ(numbersearch::FindByNumber(2000000, 1234567000, thousands), 1234567);
    // One more than the number at index 1234567, so it falls between two neighbours and must not
    // be rounded to either.
    EXPECT_EQ(numbersearch::FindByNumber(2000000, 1234567001, thousands), -1);
}

TEST_F(MeshFunctionsTest, BandwidthWithAndWithoutTheDiagonalsOfQuadrilaterals) {
    // Three by three nodes numbered row by row, four quadrilaterals.
    std::vector<AGraphicNode*> nodes;
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) nodes.push_back(Node(i, j, j * 3 + i + 1));
    }
    const auto at = [&](int i, int j) { return nodes[static_cast<std::size_t>(j * 3 + i)]; };
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 2; ++i) mesh->AddElement(Quad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)));
    }
    // The first cell has the nodes 1, 2, 5 and 4. Along its sides the numbers differ by 3 at most,
    // as in 4 - 1; across the diagonal 5 - 1 gives 4. The other cells repeat this pattern.
    EXPECT_EQ(Shown(AtNode("BandWidth(0)", nodes[0])), "3");
    EXPECT_EQ(Shown(AtNode("BandWidth(1)", nodes[0])), "4");
    // A new project includes the diagonals.
    EXPECT_EQ(Shown(AtNode("BandWidth()", nodes[0])), "4");
}

TEST_F(MeshFunctionsTest, ParameterCountsIncludeTheLayerParameters) {
    meshtest::Lattice(*mesh, 1, 1, 0.0, 0.0, 1.0);
    AGraphicNode* node = mesh->GetGraphicNode(0);
    // Both counts are read through one lambda as a single text, so that each step below compares
    // them together.
    const auto counts = [&] {
        return Shown(AtNode("NumElemParameters()", node)) + " " + Shown(AtNode("NumNodeParameters()", node));
    };
    // The counts before anything is added are the base, so the test does not depend on the
    // parameters a new layer brings along.
    const std::int32_t layerParameters = layer->CountParameters(ALayer::kLayerParameters);
    const std::int32_t elementParameters = layer->CountParameters(ALayer::kElementParameters);
    const std::int32_t nodeParameters = layer->CountParameters(ALayer::kNodeParameters);
    // A layer parameter raises both numbers, an element or node parameter only its own. After the
    // last step the element count is up by 1 + 1 and the node count by 1 + 2.
    const auto expected = [&](int layerMore, int elementMore, int nodeMore) {
        return std::to_string(layerParameters + layerMore + elementParameters + elementMore) + " " +
               std::to_string(layerParameters + layerMore + nodeParameters + nodeMore);
    };
    EXPECT_EQ(counts(), expected(0, 0, 0));
    AddParameter(layer, ALayer::kLayerParameters, "L", "1");
    EXPECT_EQ(counts(), expected(1, 0, 0));
    AddParameter(layer, ALayer::kElementParameters, "E", "1");
    AddParameter(layer, ALayer::kNodeParameters, "N", "1");
    AddParameter(layer, ALayer::kNodeParameters, "M", "1");
    EXPECT_EQ(counts(), expected(1, 1, 2));
}

// What a user sees: node and element parameters computed by these
// functions in the mesh's values.
TEST_F(MeshFunctionsTest, NodeAndElementParametersTakeTheirValuesFromTheFunctions) {
    meshtest::Lattice(*mesh, 2, 1, 0.0, 0.0, 1.0);
    InformationLayer("River", {APolygon{{0, 0}, {2, 0}}});
    // None of the formulas is bound by the test here: NodeValueAt and ElementValueAt have to make
    // each node or element the current object themselves. The river runs along the bottom row, so
    // nodes 1 to 3 lie at 0, 1 and 2 along it and the upper row gives 0.
    AExpression* number = AddParameter(layer, ALayer::kNodeParameters, "Num", "NodeNumber()");
    AExpression* length = AddParameter(layer, ALayer::kNodeParameters, "Len", "NodeCumulativeLength(River)");
    AExpression* element = AddParameter(layer, ALayer::kElementParameters, "Nr", "ElementNumber() * 10");
    std::vector<std::string> numbers;
    std::vector<std::string> lengths;
    for (std::int32_t i = 0; i < mesh->NodeCount(); ++i) {
        numbers.push_back(Shown(mesh->NodeValueAt(number, i, document.get())));
        lengths.push_back(Shown(mesh->NodeValueAt(length, i, document.get())));
    }
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(lengths, (std::vector<std::string>{"0", "1", "2", "0", "0", "0"}));
    std::vector<std::string> elements;
    for (std::int32_t i = 0; i < mesh->ElementCount(); ++i) {
        elements.push_back(Shown(mesh->ElementValueAt(element, i, document.get())));
    }
    EXPECT_EQ(elements, (std::vector<std::string>{"10", "20", "30", "40"}));
}

// --- The compiled evaluation's shortcuts ---

// Node, element and mesh formulas give, through the real shortcuts of their
// contexts, exactly what the whole calls give: at every node and element,
// at an object of the other kind, at none, quiet or not, for degenerate
// elements, a lone node, divisions by zero and domain errors.
TEST_F(MeshFunctionsTest, TheRealShortcutsGiveWhatTheWholeCallsGive) {
    std::vector<AGraphicNode*> nodes = meshtest::Lattice(*mesh, 2, 1, 0.0, 0.0, 1.0);
    // A flat triangle (no area, a corner of 180 degrees) and a lone node.
    AGraphicNode* flatA = Node(5, 0, 20);
    AGraphicNode* flatB = Node(6, 0, 21);
    AGraphicNode* flatC = Node(7, 0, 22);
    mesh->AddElement(Tri(flatA, flatB, flatC, 30));
    AGraphicNode* lone = Node(9, 9, 23);
    // No element brings this node along, so it is added directly. It has no area of its own, which
    // sends formulas with EffectiveArea() in a divisor or a logarithm to their edge cases.
    mesh->AddNode(lone);
    nodes.insert(nodes.end(), {flatA, flatB, flatC, lone});

    // The layer's own contexts are remembered here because they are taken out and put back for
    // each formula below.
    auto* meshFunctions = static_cast<AMeshLayerFunCx*>(layer->FunctionContextAt(0));
    auto* elementFunctions = static_cast<AElemFunCx*>(layer->FunctionContextAt(1));
    auto* nodeFunctions = static_cast<ANodeFunCx*>(layer->FunctionContextAt(2));
    for (const auto& [functions, name] : std::vector<std::pair<AStringMapFunCx*, const char*>>{
             {nodeFunctions, "PositionX"}, {nodeFunctions, "EffectiveArea"}, {elementFunctions, "MinAngle"},
             {elementFunctions, "GCenterY"}, {meshFunctions, "MeshArea"}}) {
        EXPECT_EQ(functions->HasRealCall(functions->FunctionNamed(name)), AFunctionContext::kRealCallAt) << name;
    }
    // NodeNumber gives an integer and has no shortcut for reals; the formulas with integers are
    // tried separately further down.
    EXPECT_EQ(nodeFunctions->HasRealCall(nodeFunctions->FunctionNamed("NodeNumber")), 0);

    std::vector<AEvaluateContext> contexts;
    // For each setting of the quiet flag there is one context without an object, ten with a node
    // and five with an element, 32 in all. Each formula runs in all of them, so node formulas also
    // meet elements and the other way round.
    for (std::int32_t quiet : {0, 1}) {
        AEvaluateContext none(0.5, 0.5, quiet);
        none.SetLayer(layer);
        contexts.push_back(none);
        for (AGraphicNode* node : nodes) {
            AEvaluateContext context(0.0, 0.0, quiet);
            meshfunctions::BindToNode(context, *layer, node);
            contexts.push_back(context);
        }
        for (std::int32_t i = 0; i < mesh->ElementCount(); ++i) {
            AEvaluateContext context(0.0, 0.0, quiet);
            meshfunctions::BindToElement(context, *layer, mesh->GetElementHandle(i));
            contexts.push_back(context);
        }
    }

    // These take the places of the layer's own contexts while the slow expression is validated.
    // They are declared outside the check so that they outlive the expressions bound to them.
    testsupport::Unhurried<AMeshLayerFunCx> slowMesh(layer);
    testsupport::Unhurried<AElemFunCx> slowElements(layer);
    testsupport::Unhurried<ANodeFunCx> slowNodes(layer);
    const struct {
        const char* text;
        std::int32_t kind;
    } formulas[] = {
        {"EffectiveArea()", ALayer::kNodeParameters},
        {"PositionX() * 2 + PositionY() - X()", ALayer::kNodeParameters},
        {"EffectiveArea() / (PositionX() - 1)", ALayer::kNodeParameters},
        {"Sqrt(PositionY() - 0.5) + Log(EffectiveArea())", ALayer::kNodeParameters},
        {"PositionY() + NodeNumber() / 2", ALayer::kNodeParameters},
        {"MeshArea() - EffectiveArea() * NumNodes()", ALayer::kNodeParameters},
        {"ElementArea()", ALayer::kElementParameters},
        {"GCenterX() + GCenterY() * 2 - MinAngle() / 60", ALayer::kElementParameters},
        {"1 / ElementArea() + MinAngle()", ALayer::kElementParameters},
        {"ElementArea(2) + GCenterX(7) - MinAngle(0)", ALayer::kElementParameters},
        {"NthNodeX(4) - GCenterX() + NthSideLength(-1) / ElementArea()", ALayer::kElementParameters},
        {"MeshArea() / ElementArea() + ElementNumber()", ALayer::kElementParameters},
    };
    // Calls taking or giving integers; `fast`: the program starts on the
    // numbers alone.
    const struct {
        const char* text;
        std::int32_t kind;
        // When set, the check also demands that the compiled program starts in its fast form.
        // Equal results alone would not show a formula that had quietly fallen back to the whole
        // calls.
        bool fast;
    } integerFormulas[] = {
        {"NodeNumber() * 2 + 1", ALayer::kNodeParameters, true},
        {"NodeNumber() * 2147483647 - NumNodes()", ALayer::kNodeParameters, true},
        {"NodeNumber() / 2 + PositionY()", ALayer::kNodeParameters, true},
        {"NumNodes() - NodeNumber() + NumElements() * NumNodeParameters() - NumElemParameters()",
         ALayer::kNodeParameters, true},
        {"NthNodeX(2) - NthNodeX(1)", ALayer::kElementParameters, true},
        {"NthNodeY(0) + NthNodeX(-1) * NthNodeX(4) - NthNodeY(3, 2)", ALayer::kElementParameters, true},
        {"ElementArea(3) / 2 + GCenterX(1) - GCenterY(2) * MinAngle(4)", ALayer::kElementParameters, true},
        {"NthNodeNum(1) * 1000 + NthNeighbourNum(2) - ElementNumber(5)", ALayer::kElementParameters, true},
        {"NthSideLength(2) + NthSideCenterX(2) - NthSideCenterY(3) + NthAngle(1) / NthAngle(2)",
         ALayer::kElementParameters, true},
        {"NthNodeX(2147483647) + NthNodeY(-2147483647 - 1) + NthNeighbourNum(2147483647)",
         ALayer::kElementParameters, true},
        {"ElementNumber() * 2147483647 + NumElements()", ALayer::kElementParameters, true},
        {"GCenterX(1) / (NthNodeX(1) - NthNodeX(2)) + NthNodeX(X() * 3)", ALayer::kElementParameters, true},
        {"NthSideLength(ElementNumber()) + NthNodeNum(NthNeighbourNum(1))", ALayer::kElementParameters, true},
    };
    // Builds the formula twice, once on the layer's own contexts and once on the slow ones, and
    // compares the outcomes in all contexts. An ASSERT in here ends the lambda only, so the
    // remaining formulas are still tried.
    auto check = [&](const char* text, std::int32_t kind, bool wantFast) {
        std::string message;
        AExpression fast(layer, nullptr);
        fast.SetText(text);
        // The fast expression must be validated before the contexts are exchanged, since
        // validation is where the names are bound to functions.
        ASSERT_NE(fast.Validate(message, kind, 1), 0) << text << ": " << message;
        testsupport::ReplaceFunctionContext(*layer, meshFunctions, &slowMesh);
        testsupport::ReplaceFunctionContext(*layer, elementFunctions, &slowElements);
        testsupport::ReplaceFunctionContext(*layer, nodeFunctions, &slowNodes);
        AExpression slow(layer, nullptr);
        slow.SetText(text);
        // The result is only stored here and tested after the real contexts are back. An ASSERT at
        // this point would leave the lambda with the layer still holding the slow contexts, which
        // are locals of this test and die before the fixture's layer does.
        const int valid = slow.Validate(message, kind, 1);
        testsupport::ReplaceFunctionContext(*layer, &slowMesh, meshFunctions);
        testsupport::ReplaceFunctionContext(*layer, &slowElements, elementFunctions);
        testsupport::ReplaceFunctionContext(*layer, &slowNodes, nodeFunctions);
        ASSERT_NE(valid, 0) << text << ": " << message;
        testsupport::ExpectSameOutcomes(fast, slow, contexts, text);
        if (wantFast) {
            EXPECT_TRUE(fast.Tree()->Program().RunsFast()) << text;
        }
    };
    // The real formulas are compared for equal outcomes only; whether they start fast is demanded
    // just of the integer table.
    for (const auto& formula : formulas) check(formula.text, formula.kind, false);
    for (const auto& formula : integerFormulas) check(formula.text, formula.kind, formula.fast);
}

}  // namespace
