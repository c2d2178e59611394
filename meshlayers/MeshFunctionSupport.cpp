#include "meshlayers/MeshFunctionSupport.h"

#include <algorithm>

#include "document/functions/ALayerParamHandler.h"
#include "document/layers/AScaleManager.h"
#include "expression/AEvaluateContext.h"
#include "expression/ExpressionValues.h"
#include "framework/base/AObjectPool.h"
#include "geometry/AElement.h"
#include "meshlayers/AMeshLayer.h"

namespace meshfunctions {

namespace {

// No object, or the object word of a context that names none.
bool NoObject(const AEvaluateContext& context) { return context.fKey1 == -1 || context.fKey1 == 0; }

// Whether the word is the address, as an `As`, of an item of the mesh's
// list that listOf() gives; the list is settled once, when it is counted.
template <class As, class ListOf>
bool InList(MemberIndex& index, std::int64_t word, std::uint64_t version, ListOf listOf) {
    decltype(&listOf()) list = nullptr;
    return index.Holds(
        word, version,
        [&] {
            list = &listOf();
            return static_cast<std::int32_t>(list->size());
        },
        [&](std::int32_t i) { return static_cast<As*>((*list)[static_cast<std::size_t>(i)]); });
}

}  // namespace

bool MemberIndex::PutRunsInOrder(std::vector<Run>& runs) {
    static_assert(kBlockBytes == AObjectPool::kBlockBytes);
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.first < b.first; });
    // Runs whose ranges overlap would interleave.
    for (std::size_t k = 1; k < runs.size(); ++k)
        if (runs[k].first < runs[k - 1].last) return false;
    return true;
}

AGraphicNode* CurrentNode(AMeshLayer& layer, const AEvaluateContext& context, MemberIndex& nodes) {
    AGraphicMesh& mesh = layer.GetGraphicMesh();
    if (context.fOverrides != &mesh.GetNodeOverrides() || NoObject(context)) return nullptr;
    const bool member = InList<const AObject>(nodes, context.fKey1, mesh.NodeListVersion(),
                                              [&]() -> decltype(auto) { return mesh.Nodes(); });
    return member ? ANodeOverrideValues::NodeOf(context.fKey1) : nullptr;
}

AGraphicElement* CurrentElement(AMeshLayer& layer, const AEvaluateContext& context, MemberIndex& elements) {
    AGraphicMesh& mesh = layer.GetGraphicMesh();
    if (context.fOverrides != &mesh.GetElementOverrides() || NoObject(context)) return nullptr;
    const bool member = InList<const AGraphicElement>(elements, context.fKey1, mesh.ElementListVersion(),
                                                      [&]() -> decltype(auto) { return mesh.Elements(); });
    return member ? AElemOverrideValues::HandleOf(context.fKey1) : nullptr;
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
    return static_cast<std::int16_t>((m + (static_cast<std::int64_t>(n) - 1) % m) % m);
}

double DefaultTolerance(AMeshLayer& layer) {
    AScaleManager* scales = layer.GetScaleManager();
    if (scales == nullptr) return 0.0;
    const ARealRect area = scales->GetDrawingArea();
    return 0.00001 * std::min(area.width, area.height);
}

}  // namespace meshfunctions
