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

}  // namespace

void MemberIndex::SortAddresses(std::vector<std::uintptr_t>& addresses) {
    if (std::is_sorted(addresses.begin(), addresses.end())) return;
    const std::size_t count = addresses.size();
    // The ascending runs within one pool block each, as long as they are
    // few (the blocks that follow each other in the list need not lie in
    // address order, nor next to each other).
    struct Run {
        std::size_t begin;
        std::size_t end;
    };
    std::vector<Run> runs;
    const std::size_t mostRuns = count / 64 + 2;
    std::size_t begin = 0;
    for (std::size_t i = 1; i <= count; ++i) {
        if (i < count && addresses[i] >= addresses[i - 1] &&
            addresses[i] / AObjectPool::kBlockBytes == addresses[i - 1] / AObjectPool::kBlockBytes)
            continue;
        if (runs.size() == mostRuns) {
            std::sort(addresses.begin(), addresses.end());
            return;
        }
        runs.push_back({begin, i});
        begin = i;
    }
    std::sort(runs.begin(), runs.end(),
              [&](const Run& a, const Run& b) { return addresses[a.begin] < addresses[b.begin]; });
    // Runs whose ranges overlap would interleave.
    for (std::size_t k = 1; k < runs.size(); ++k) {
        if (addresses[runs[k].begin] < addresses[runs[k - 1].end - 1]) {
            std::sort(addresses.begin(), addresses.end());
            return;
        }
    }
    std::vector<std::uintptr_t> ordered;
    ordered.reserve(count);
    for (const Run& run : runs)
        ordered.insert(ordered.end(), addresses.begin() + static_cast<std::ptrdiff_t>(run.begin),
                       addresses.begin() + static_cast<std::ptrdiff_t>(run.end));
    addresses.swap(ordered);
}

AGraphicNode* CurrentNode(AMeshLayer& layer, const AEvaluateContext& context, MemberIndex& nodes) {
    AGraphicMesh& mesh = layer.GetGraphicMesh();
    if (context.fOverrides != &mesh.GetNodeOverrides() || NoObject(context)) return nullptr;
    const bool member =
        nodes.Holds(context.fKey1, mesh.NodeListVersion(), [&] { return mesh.NodeCount(); },
                    [&](std::int32_t i) { return static_cast<const AObject*>(mesh.GetGraphicNode(i)); });
    return member ? ANodeOverrideValues::NodeOf(context.fKey1) : nullptr;
}

AGraphicElement* CurrentElement(AMeshLayer& layer, const AEvaluateContext& context, MemberIndex& elements) {
    AGraphicMesh& mesh = layer.GetGraphicMesh();
    if (context.fOverrides != &mesh.GetElementOverrides() || NoObject(context)) return nullptr;
    const bool member =
        elements.Holds(context.fKey1, mesh.ElementListVersion(), [&] { return mesh.ElementCount(); },
                       [&](std::int32_t i) { return mesh.GetElementHandle(i); });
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
