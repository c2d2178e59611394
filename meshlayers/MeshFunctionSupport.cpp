/*
 * Links expression evaluation to single nodes and elements of a mesh layer. The Bind functions
 * place a context on an object, and the Current functions read that object back, or null when the
 * context carries another table or an outdated placement. Beside them stand helpers for override
 * tests, corner numbers and the look-up tolerance.
 */
#include "meshlayers/MeshFunctionSupport.h"

#include <algorithm>

#include "document/functions/ALayerParamHandler.h"
#include "document/layers/AScaleManager.h"
#include "expression/AEvaluateContext.h"
#include "expression/ExpressionValues.h"
#include "geometry/AElement.h"
#include "meshlayers/AMeshLayer.h"

namespace meshfunctions {

namespace {

// No object, or the object word of a context that names none.
bool NoObject(const AEvaluateContext& context) { return context.fKey1 == -1 || context.fKey1 == 0; }

}  // namespace

AGraphicNode* CurrentNode(AMeshLayer& layer, const AEvaluateContext& context) {
    AGraphicMesh& mesh = layer.GetGraphicMesh();
    ANodeOverrideValues& nodes = mesh.GetNodeOverrides();
    // Tables are compared by address, so a context bound to another mesh or to the element table
    // gives null.
    if (context.fOverrides != &nodes || NoObject(context)) return nullptr;
    // This check must come before NodeOf: the key is an address, and after a change of the node
    // list it may belong to a node that is gone.
    if (!context.IsPlacedObjectOf(&nodes, mesh.NodeListVersion())) return nullptr;
    return ANodeOverrideValues::NodeOf(context.fKey1);
}

AGraphicElement* CurrentElement(AMeshLayer& layer, const AEvaluateContext& context) {
    AGraphicMesh& mesh = layer.GetGraphicMesh();
    AElemOverrideValues& elements = mesh.GetElementOverrides();
    if (context.fOverrides != &elements || NoObject(context)) return nullptr;
    if (!context.IsPlacedObjectOf(&elements, mesh.ElementListVersion())) return nullptr;
    return AElemOverrideValues::HandleOf(context.fKey1);
}

void BindToNode(AEvaluateContext& context, AMeshLayer& layer, AGraphicNode* node) {
    context.SetLayer(&layer);
    layer.GetGraphicMesh().PlaceContextOn(context, node);
}

void BindToElement(AEvaluateContext& context, AMeshLayer& layer, AGraphicElement* handle) {
    context.SetLayer(&layer);
    layer.GetGraphicMesh().PlaceContextOn(context, handle);
}

void OverrideTest(GeneralValue& result, AMeshLayer& layer, AOverrideValues& table, std::int64_t key,
                  const GeneralValueList& arguments) {
    if (!arguments.empty()) {
        if (ALayerParamHandler::LayerOf(arguments[0]) != &layer) {
            expr::SetNaN(result);
            return;
        }
        // The first argument alone decides. IsNotOverridden gives 0 for an existing override,
        // hence the inverted result here and in the loop below.
        AExpression* parameter = ALayerParamHandler::ExpressionOf(arguments[0]);
        expr::SetInteger(result, table.IsNotOverridden(parameter, 0, key) == 0 ? 1 : 0);
        return;
    }
    const std::int32_t count = layer.CountParameters(ALayer::kAllParameters);
    for (std::int32_t i = 0; i < count; ++i) {
        if (table.IsNotOverridden(layer.GetParameterExpression(ALayer::kAllParameters, i), 0, key) == 0) {
            expr::SetInteger(result, 1);
            return;
        }
    }
    expr::SetInteger(result, 0);
}

std::int16_t CornerIndexRound(std::int32_t n, std::int16_t count) {
    const std::int64_t m = count;
    // The remainder of a negative number is negative or zero in C++, so m is added before the
    // second one. With 4 corners, n = 0 gives (4 - 1) % 4 = 3 and n = 5 gives (4 + 0) % 4 = 0. The
    // 64-bit subtraction cannot overflow for the lowest n; count must not be 0.
    return static_cast<std::int16_t>((m + (static_cast<std::int64_t>(n) - 1) % m) % m);
}

double DefaultTolerance(AMeshLayer& layer) {
    AScaleManager* scales = layer.GetScaleManager();
    if (scales == nullptr) return 0.0;
    const ARealRect area = scales->GetDrawingArea();
    // A drawing area of 200 by 100 gives 0.00001 * 100 = 0.001.
    return 0.00001 * std::min(area.width, area.height);
}

}  // namespace meshfunctions
