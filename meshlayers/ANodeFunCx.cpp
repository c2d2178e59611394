#include "meshlayers/ANodeFunCx.h"

#include <cmath>

#include "document/functions/ALayerParamHandler.h"
#include "document/functions/ParameterAggregates.h"
#include "document/functions/QuietErrors.h"
#include "document/layers/ALayerManager.h"
#include "expression/AEvaluateContext.h"
#include "expression/ExpressionValues.h"
#include "geometry/AContour.h"
#include "geometry/APolygon.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContourFamily.h"
#include "meshlayers/AMeshLayer.h"
#include "meshlayers/MeshFunctionSupport.h"

using namespace expr;
using meshfunctions::CurrentNode;
using meshfunctions::DefaultTolerance;

namespace {

#define VELMO_NODE_ARGS                                                                                 \
    [[maybe_unused]] const double *, [[maybe_unused]] GeneralValueList &arguments, ALWFunctionDesc &, \
        std::intptr_t, AStringMapFunCx &functions, [[maybe_unused]] AEvaluateContext &context, GeneralValue &result

ANodeFunCx& NodeFunctions(AStringMapFunCx& functions) { return static_cast<ANodeFunCx&>(functions); }

// A property of the node of the evaluation: "$NaN" without one or for an
// error inside.
template <class Body>
void WithNode(AStringMapFunCx& functions, AEvaluateContext& context, GeneralValue& result, Body body) {
    AMeshLayer& layer = *NodeFunctions(functions).GetMeshLayer();
    AGraphicNode* node = CurrentNode(layer, context);
    if (node == nullptr) {
        SetNaN(result);
        return;
    }
    RunQuietly(result, [&] { body(layer, *node); }, [](GeneralValue& value) { SetNaN(value); });
}

// The real value of an optional argument; false for a special value.
bool RealArgument(const GeneralValue& argument, double& x) {
    if (argument.IsSpecial()) return false;
    x = argument.Type() == valuetype::kReal ? argument.RealValue() : argument.IntegerValue();
    return true;
}

// The tolerance of a contour look-up: the argument at the index when the
// call has exactly `count` arguments, else the project's default.
bool ToleranceOf(const GeneralValueList& arguments, std::size_t count, AMeshLayer& layer, double& tolerance) {
    if (arguments.size() != count) {
        tolerance = DefaultTolerance(layer);
        return true;
    }
    return RealArgument(arguments[count - 1], tolerance);
}

// The integral of a parameter over the node's control area; 0 without a
// node or for a node without elements.
void NodeEffectiveValue(VELMO_NODE_ARGS) {
    ANodeFunCx& self = NodeFunctions(functions);
    AGraphicNode* node = CurrentNode(*self.GetMeshLayer(), context);
    if (node == nullptr) {
        SetReal(result, 0.0);
        return;
    }
    APolygon cell;
    node->BuildCellPolygon(cell);
    if (cell.IsClosed() == 0) {
        SetReal(result, 0.0);
        return;
    }
    AggregateEffectiveValue(result, cell, arguments, context, functions);
}

void NodeAboveCntr(VELMO_NODE_ARGS) {
    WithNode(functions, context, result, [&](AMeshLayer& layer, AGraphicNode&) {
        double tolerance = 0.0;
        auto* contours = AContourLayer::Of(ALayerParamHandler::LayerOf(arguments[0]));
        if (contours == nullptr || !ToleranceOf(arguments, 2, layer, tolerance)) {
            SetNaN(result);
            return;
        }
        int kind = AContourFamily::kNothing;
        if (AGraphicContourFamily* family = contours->FindContourFamily()) {
            family->FindContour(ARealPoint(context.fX, context.fY), tolerance, tolerance, &kind);
        }
        SetInteger(result, kind);
    });
}

// --- The length functions ---

// Before the arguments: the node, and the information or domain layer that
// the first argument names ("Lake" or "Lake.Depth" both name "Lake").
void EnterLength(AEvaluateContext& context, ParseNodeBlock& arguments, AStringMapFunCx& functions) {
    ANodeFunCx& self = NodeFunctions(functions);
    ANodeFunCx::LengthCall& call = self.LengthCalls().emplace_back();
    AMeshLayer& layer = *self.GetMeshLayer();
    call.node = CurrentNode(layer, context);
    auto* name = arguments.Count() > 0 ? dynamic_cast<AFunction*>(arguments.At(0)) : nullptr;
    if (call.node == nullptr || name == nullptr || name->IsFunctionCall() == 0) return;
    const std::string& written = name->GetName();
    ALayerManager* manager = layer.GetLayerManager();
    if (manager == nullptr) return;
    call.contours = AContourLayer::Of(manager->FindLayerByName(written.substr(0, written.find('.'))));
}

void LeaveLength(AEvaluateContext&, ParseNodeBlock&, AStringMapFunCx& functions) {
    std::vector<ANodeFunCx::LengthCall>& calls = NodeFunctions(functions).LengthCalls();
    if (!calls.empty()) calls.pop_back();
}

// Where the node lies along the nearest contour of the layer within the
// tolerance: the contour, the edge of the node's projection (edge i from
// vertex i - 1 to vertex i, 0 at the first vertex) and the fraction along
// it.  No contour, or one that only encloses the node: null.
AContour* LocateNode(const ANodeFunCx::LengthCall& call, double tolerance, int& edge, double& fraction) {
    AGraphicContourFamily* family = call.contours->FindContourFamily();
    if (family == nullptr) return nullptr;
    int kind = AContourFamily::kNothing;
    edge = 0;
    fraction = 0.0;
    AContour* contour = family->FindContour(call.node->Position(), tolerance, tolerance, &kind, &edge, &fraction);
    return kind == AContourFamily::kEnclosing ? nullptr : contour;
}

// The result step shared by both: "$NaN" when the enter step found no node
// or no layer, or the tolerance is no positive number (a look-up without
// tolerance finds no edge); else what `measure` makes of the contour, 0
// without one.
template <class Measure>
void LengthResult(AStringMapFunCx& functions, const GeneralValueList& arguments, std::size_t toleranceCount,
                  GeneralValue& result, Measure measure) {
    ANodeFunCx& self = NodeFunctions(functions);
    if (self.LengthCalls().empty()) {
        SetNaN(result);
        return;
    }
    const ANodeFunCx::LengthCall call = self.LengthCalls().back();
    double tolerance = 0.0;
    if (call.node == nullptr || call.contours == nullptr ||
        !ToleranceOf(arguments, toleranceCount, *self.GetMeshLayer(), tolerance) || !(tolerance > 0.0)) {
        SetNaN(result);
        return;
    }
    RunQuietly(
        result,
        [&] {
            int edge = 0;
            double fraction = 0.0;
            AContour* contour = LocateNode(call, tolerance, edge, fraction);
            SetReal(result, contour != nullptr ? measure(*call.node, *contour, edge, fraction, tolerance) : 0.0);
        },
        [](GeneralValue& value) { SetNaN(value); });
}

double Distance(const ARealPoint& a, const ARealPoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }

double EdgeLength(const APolygon& polygon, int edge) {
    return Distance(polygon.GetVertex(edge - 1), polygon.GetVertex(edge));
}

// On a closed contour of `edges` edges, how far along the contour the
// neighbour at (edge i, fraction k) lies from the node at (h, t), in edges:
// the shorter way round, negative before the node.  A neighbour on a vertex
// is located on the edge that ends there, so the one on the closing vertex
// lies on the first edge, and the one on the vertex before it on the last
// edge but one: taken the shorter way round they lie beside the node across
// the closing vertex, as a neighbour inside the last edge does.
double OffsetRound(int edges, int h, double t, int i, double k) {
    const double node = h == 0 ? 0.0 : h - 1 + t;
    double offset = (i - 1 + k) - node;
    if (offset >= edges / 2.0) offset -= edges;
    if (offset < -edges / 2.0) offset += edges;
    return offset;
}

// Half the distance to the nearest neighbour along the contour on either
// side of the node, the neighbours being the nodes joined to it by an
// element edge that lie on the contour.
void NodeEffectiveLength(VELMO_NODE_ARGS) {
    LengthResult(functions, arguments, 2, result,
                 [](AGraphicNode& node, AContour& contour, int h, double t, double tolerance) {
                     const APolygon& polygon = contour.GetPolygon();
                     const int j = polygon.VertexCount();
                     const bool closed = contour.IsClosed();
                     ANodePtrBlock neighbours;
                     node.GatherNeighbours(neighbours, false);
                     const ANode* before = nullptr;
                     int beforeEdge = -1;
                     double beforeFraction = -2.0;
                     const ANode* after = nullptr;
                     int afterEdge = j + 1;
                     double afterFraction = 2.0;
                     for (const ANode* neighbour : neighbours) {
                         int i = 0;
                         double k = 0.0;
                         if (polygon.LocateOnEdge(neighbour->Position(), tolerance, i, k) == 0) continue;
                         // Round the closing vertex of a closed contour: the
                         // neighbour's offset from the node decides.
                         int nodeEdge = h;
                         double nodeFraction = t;
                         if (closed) {
                             k = OffsetRound(j - 1, h, t, i, k);
                             i = nodeEdge = 0;
                             nodeFraction = 0.0;
                         }
                         if (i < nodeEdge || (i == nodeEdge && k < nodeFraction)) {
                             if (i > beforeEdge || (i == beforeEdge && k > beforeFraction)) {
                                 before = neighbour;
                                 beforeEdge = i;
                                 beforeFraction = k;
                             }
                         } else if (i < afterEdge || (i == afterEdge && k < afterFraction)) {
                             after = neighbour;
                             afterEdge = i;
                             afterFraction = k;
                         }
                     }
                     double length = 0.0;
                     if (before != nullptr) length += Distance(node.Position(), before->Position()) / 2.0;
                     if (after != nullptr) length += Distance(node.Position(), after->Position()) / 2.0;
                     return length;
                 });
}

// The length along the contour from its first vertex to the node, or with
// a negative direction from its last vertex back to the node.
void NodeCumulativeLength(VELMO_NODE_ARGS) {
    double direction = 1.0;
    if (arguments.size() >= 2 && !RealArgument(arguments[1], direction)) {
        SetNaN(result);
        return;
    }
    LengthResult(functions, arguments, 3, result, [direction](AGraphicNode&, AContour& contour, int h, double t, double) {
        const APolygon& polygon = contour.GetPolygon();
        double length = 0.0;
        for (int i = 1; i < h; ++i) length += EdgeLength(polygon, i);
        if (h > 0) length += t * EdgeLength(polygon, h);
        return direction < 0.0 ? polygon.Length() - length : length;
    });
}

// --- Plain properties ---

// The node's share of its elements' areas, each element's area shared
// evenly among its corners.
double EffectiveAreaOf(AGraphicNode& node) {
    double area = 0.0;
    for (std::int32_t i = 0; i < node.ElementCount(); ++i) {
        const AElement* element = node.GetElement(i);
        area += element->Area() / element->NodeCount();
    }
    return area;
}

template <bool kY>
double PositionOf(AGraphicNode& node) {
    return kY ? node.Position().y : node.Position().x;
}

void EffectiveArea(VELMO_NODE_ARGS) {
    WithNode(functions, context, result,
             [&](AMeshLayer&, AGraphicNode& node) { SetReal(result, EffectiveAreaOf(node)); });
}

void NodeNumber(VELMO_NODE_ARGS) {
    WithNode(functions, context, result, [&](AMeshLayer&, AGraphicNode& node) { SetInteger(result, node.GetNumber()); });
}

void NodeIcon(VELMO_NODE_ARGS) {
    WithNode(functions, context, result,
             [&](AMeshLayer& layer, AGraphicNode& node) { SetInteger(result, layer.GetGraphicMesh().GetNodeIcon(&node)); });
}

void NodeName(VELMO_NODE_ARGS) {
    WithNode(functions, context, result, [&](AMeshLayer&, AGraphicNode& node) { SetString(result, node.GetIconName()); });
}

template <bool kY>
void Position(VELMO_NODE_ARGS) {
    WithNode(functions, context, result,
             [&](AMeshLayer&, AGraphicNode& node) { SetReal(result, PositionOf<kY>(node)); });
}

void NodeOnBoundary(VELMO_NODE_ARGS) {
    WithNode(functions, context, result,
             [&](AMeshLayer&, AGraphicNode& node) { SetInteger(result, node.IsOnBoundary() ? 1 : 0); });
}

void IsOverriden(VELMO_NODE_ARGS) {
    WithNode(functions, context, result, [&](AMeshLayer& layer, AGraphicNode& node) {
        meshfunctions::OverrideTest(result, layer, layer.GetGraphicMesh().GetNodeOverrides(),
                                    ANodeOverrideValues::KeyOf(&node), arguments);
    });
}

#undef VELMO_NODE_ARGS

// --- The plain-real bodies of the compiled evaluation ---

// A real property of the node of the evaluation, as the function above
// gives it; false without a node or for anything but a finite number.
template <class Property>
bool NodeReal(AStringMapFunCx& functions, std::int32_t count, AEvaluateContext& context, double& result,
              Property property) {
    if (count != 0) return false;
    AGraphicNode* node = CurrentNode(*NodeFunctions(functions).GetMeshLayer(), context);
    if (node == nullptr) return false;
    const double value = property(*node);
    if (!std::isfinite(value)) return false;
    result = value;
    return true;
}

bool EffectiveAreaReal(AStringMapFunCx& functions, const double*, std::int32_t count, AEvaluateContext& context,
                       double& result) {
    return NodeReal(functions, count, context, result, EffectiveAreaOf);
}

template <bool kY>
bool PositionReal(AStringMapFunCx& functions, const double*, std::int32_t count, AEvaluateContext& context,
                  double& result) {
    return NodeReal(functions, count, context, result, PositionOf<kY>);
}

// NodeNumber's body for integers: the number as its real.
bool NodeNumberAt(AStringMapFunCx& functions, const double*, std::int32_t count, AEvaluateContext& context,
                  double& result) {
    return NodeReal(functions, count, context, result, [](AGraphicNode& node) { return node.GetNumber(); });
}

const char* const kNoNames[] = {nullptr};
const char* const kParameterName[] = {"Parameter_Name", nullptr};
const std::int32_t kNoTypes[] = {0};
const std::int32_t kOneReference[] = {kLayerParamType, 0};
const std::int32_t kReferenceAndReal[] = {kLayerParamType, kRealType, 0};
const std::int32_t kNameAndReal[] = {kUnevaluatedArgument, kRealType, 0};
const std::int32_t kNameAndTwoReals[] = {kUnevaluatedArgument, kRealType, kRealType, 0};
// Keeps the misspelt alias out of the expression editor's list.
constexpr std::int32_t kHidden = 1;

}  // namespace

ANodeFunCx::ANodeFunCx(AMeshLayer* layer) : AStringMapFunCx(layer) {
    SetFlagsMask(ALayer::kNodeParameters);
    RegisterAggregateFunction(*this, "NodeEffectiveValue", &NodeEffectiveValue, AggregateKind::kIntegral);
    RegisterFunction("NodeAboveCntr", &NodeAboveCntr, kIntegerType, 1, 1, kParameterName, kReferenceAndReal,
                     nullptr, 0);
    RegisterFunctionWithHooks("NodeEffectiveLength", &NodeEffectiveLength, &EnterLength, &LeaveLength, kRealType, 1,
                              1, kParameterName, kNameAndReal, nullptr, 0);
    RegisterFunctionWithHooks("NodeCumulativeLength", &NodeCumulativeLength, &EnterLength, &LeaveLength, kRealType,
                              1, 2, kParameterName, kNameAndTwoReals, nullptr, 0);
    RegisterFunctionWithHooks("NodeComulativeLength", &NodeCumulativeLength, &EnterLength, &LeaveLength, kRealType,
                              1, 2, kParameterName, kNameAndTwoReals, nullptr, kHidden);
    RegisterFunction("EffectiveArea", &EffectiveArea, kRealType, 0, 0, kNoNames, kNoTypes, nullptr, 0);
    RegisterFunction("NodeNumber", &NodeNumber, kIntegerType, 0, 0, kNoNames, kNoTypes, nullptr, 0);
    RegisterFunction("NodeIcon", &NodeIcon, kIntegerType, 0, 0, kNoNames, kNoTypes, nullptr, 0);
    RegisterFunction("NodeName", &NodeName, kStringType, 0, 0, kNoNames, kNoTypes, nullptr, 0);
    RegisterFunction("PositionX", &Position<false>, kRealType, 0, 0, kNoNames, kNoTypes, nullptr, 0);
    RegisterFunction("PositionY", &Position<true>, kRealType, 0, 0, kNoNames, kNoTypes, nullptr, 0);
    RegisterFunction("NodeOnBoundary", &NodeOnBoundary, kBooleanType, 0, 0, kNoNames, kNoTypes, nullptr, 0);
    RegisterFunction("IsOverriden", &IsOverriden, kBooleanType, 0, 1, kNoNames, kOneReference, nullptr, 0);
    SetRealFunctionAt("EffectiveArea", &EffectiveAreaReal);
    SetRealFunctionAt("PositionX", &PositionReal<false>);
    SetRealFunctionAt("PositionY", &PositionReal<true>);
    SetIntegerFunctionAt("NodeNumber", &NodeNumberAt);
}

ANodeFunCx::~ANodeFunCx() = default;

void ANodeFunCx::CategoryName(std::string& out) { out = "Node"; }

AMeshLayer* ANodeFunCx::GetMeshLayer() const { return static_cast<AMeshLayer*>(GetLayer()); }
