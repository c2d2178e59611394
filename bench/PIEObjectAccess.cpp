// A plug-in reading every object of a layer through the host callback, as
// an export plug-in does: the handle of each of 100 000 data points (code
// 37), then two of its parameter values (code 62), one a real and one an
// integer.
#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/LayerRoles.h"
#include "document/layers/LayerTypeRegistry.h"
#include "document/layers/XLayerPlugInObjects.h"
#include "document/layers/XPlugInObjects.h"
#include "framework/base/GeneralValue.h"
#include "pluginapi/PlugInInterface.h"
#include "shell/PIEHostCallback.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

// Times what a plug-in pays to walk a layer through the host callback. BM_ReadEveryObject packs
// its arguments into VLMArg slots with P and I, asks for the count once per pass, then for each
// index fetches a handle and passes it back to have two values stored through outs. PointsLayer
// answers from one vector, and its handles are the addresses of that vector's elements. The layer
// kind is registered with its plug-in role before the layer is built and queried.
constexpr int kObjects = 100000;

struct DataPoint {
    double x = 0.0;
    double y = 0.0;
    double head = 0.0;
    std::int32_t zone = 0;
};

// A layer kind whose objects are data points with two stored values.
class PointsLayer : public ALayer, public XLayerPlugInObjects {
public:
    static constexpr const char* kKind = "BenchPoints";
    explicit PointsLayer(ALayerManager* manager) : ALayer(nullptr, nullptr, {}, kKind, manager) {
        // Sized once, before any handle is given out: a handle is an element's address, so
        // resizing the vector later could leave handles dangling.
        points.resize(kObjects);
        for (int i = 0; i < kObjects; ++i) {
            // For i = 10 this stores x 5.0, y 2.5, head 1.25 and zone 3.
            points[static_cast<std::size_t>(i)] = {i * 0.5, i * 0.25, i * 0.125, i % 7};
        }
    }
    std::int32_t CountPlugInObjects(APIEHostContext*, std::int32_t kind) override {
        return kind == kPlugInDataPoints ? static_cast<std::int32_t>(points.size()) : 0;
    }
    void* GetPlugInObject(APIEHostContext* context, std::int32_t kind, std::int32_t index) override {
        if (kind != kPlugInDataPoints) return nullptr;
        if (!pieobjects::CheckIndex(context, index, static_cast<std::int32_t>(points.size()))) return nullptr;
        return &points[static_cast<std::size_t>(index)];
    }
    // Fills each out whose parameter number is known and returns 1 if all were, else 0. An unknown
    // number leaves its out untouched and does not stop the rest: parameters {0, 5} still store
    // head, and the result is 0.
    std::int32_t GetObjectParameterValues(APIEHostContext*, std::int32_t kind, void* object, std::int32_t count,
                                          const std::int32_t* types, const std::int16_t* parameters,
                                          void* const* outs) override {
        if (kind != kPlugInDataPoints || object == nullptr) return 0;
        const auto* point = static_cast<const DataPoint*>(object);
        std::int32_t all = 1;
        for (std::int32_t i = 0; i < count; ++i) {
            GeneralValue value;
            if (parameters[i] == 0) {
                value.SetReal(point->head);
            } else if (parameters[i] == 1) {
                value.SetInteger(point->zone);
            } else {
                all = 0;
                continue;
            }
            pieobjects::StoreValueWord(value, types[i], outs[i]);
        }
        return all;
    }

    std::vector<DataPoint> points;
};

VLMArg P(const void* pointer) {
    VLMArg slot;
    slot.p = pointer;
    return slot;
}
VLMArg I(std::int64_t value) {
    VLMArg slot;
    slot.i = value;
    return slot;
}

void BM_ReadEveryObject(benchmark::State& state) {
    // Static because the registration receives its address and the benchmark library may call this
    // function several times while it settles the iteration count.
    static ALayerTypeInfo kind{.displayName = "Bench Points",
                               .roles = {.plugInObjects = &layerrole::Of<PointsLayer, XLayerPlugInObjects>}};
    RegisterLayerType(PointsLayer::kKind, &kind);
    ALayerManager manager;
    PointsLayer layer(&manager);
    APIEHostContext context{};
    context.callback = &PIEHostCallback;
    const std::int32_t types[] = {kVLMReal, kVLMInteger};
    const std::int16_t parameters[] = {0, 1};
    double head = 0.0;
    std::int32_t zone = 0;
    // Parallel to types and parameters: parameter 0 goes as a real into head, parameter 1 as an
    // integer into zone.
    void* outs[] = {&head, &zone};
    for (auto _ : state) {
        double sum = 0.0;
        const std::array<VLMArg, 2> countArgs{P(&layer), I(ALayer::kPlugInDataPoints)};
        const auto count = context.callback(&context, kPIECountObjects, countArgs.data());
        for (std::int64_t i = 0; i < count; ++i) {
            const std::array<VLMArg, 3> at{P(&layer), I(ALayer::kPlugInDataPoints), I(i)};
            const intptr_t object = context.callback(&context, kPIEObjectAt, at.data());
            // The 2 is the length of types, parameters and outs and must change with them. The
            // handle came back as an integer, so it is turned into a pointer again for its slot.
            const std::array<VLMArg, 7> get{P(&layer),   I(ALayer::kPlugInDataPoints),
                                            P(reinterpret_cast<void*>(object)), I(2),
                                            P(types),    P(parameters),
                                            P(outs)};
            context.callback(&context, kPIEGetObjectValues, get.data());
            sum += head + zone;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_ReadEveryObject)->Unit(benchmark::kMillisecond);

}  // namespace
