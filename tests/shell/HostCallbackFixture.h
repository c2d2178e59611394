// The host callback called in process the way a plug-in calls it: a host
// context on a new project, argument slots (tests/support/HostCallbackSlots.h), and a
// test layer kind whose data points and contours answer the object codes
// until the real layer kinds do.
#pragma once

#include "document/layers/LayerKinds.h"
#include "document/layers/LayerRoles.h"
#include "document/layers/XLayerPlugInObjects.h"
#include "document/layers/XPlugInObjects.h"
#include "expression/AExpression.h"
#include "framework/base/GeneralValue.h"
#include "pluginapi/PlugInInterface.h"
#include "shell/PIEHostCallback.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/document/PointLayerFixture.h"
#include "tests/support/PlainDataKind.h"
#include "tests/support/HostCallbackSlots.h"
#include "tests/support/ScopedLayerTypes.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace hostcbtest {

// A contour the test kind made from a plug-in's vertices.
struct Shape {
    std::vector<double> xy;
};

class ShapeAccess : public XPlugInObjects {
public:
    std::int32_t VertexCount(void* object) override {
        return static_cast<std::int32_t>(static_cast<Shape*>(object)->xy.size() / 2);
    }
    std::int32_t VertexAt(void* object, std::int32_t index, double& x, double& y) override {
        const auto& xy = static_cast<Shape*>(object)->xy;
        if (index < 0 || static_cast<std::size_t>(index) * 2 + 1 >= xy.size()) return 0;
        x = xy[static_cast<std::size_t>(index) * 2];
        y = xy[static_cast<std::size_t>(index) * 2 + 1];
        return 1;
    }
};

// The points of a data layer as plug-in data points (kind 32), with values
// set per object, and contours made from vertices.
class ObjectLayer : public pointlayer::PointLayer, public XLayerPlugInObjects {
public:
    explicit ObjectLayer(ALayerManager* manager) : PointLayer(manager) {}
    // The layer manager frees the expressions of the layers it holds; this
    // one is not among them.
    ~ObjectLayer() override {
        for (std::int32_t i = 0; i < CountParameters(kAllParameters); ++i) {
            delete GetParameterExpression(kAllParameters, i);
        }
    }

    std::int32_t CountPlugInObjects(APIEHostContext* context, std::int32_t kind) override {
        if (kind != kPlugInDataPoints) {
            pieobjects::PutMessage(context, pieobjects::kDataOnly);
            return 0;
        }
        return static_cast<std::int32_t>(points.size());
    }
    void* GetPlugInObject(APIEHostContext* context, std::int32_t kind, std::int32_t index) override {
        if (kind != kPlugInDataPoints) {
            pieobjects::PutMessage(context, pieobjects::kDataOnly);
            return nullptr;
        }
        if (!pieobjects::CheckIndex(context, index, static_cast<std::int32_t>(points.size()))) return nullptr;
        return &points[static_cast<std::size_t>(index)];
    }
    std::int32_t SetObjectParameterValues(APIEHostContext*, std::int32_t kind, void* object, std::int32_t count,
                                          const std::int32_t* types, const std::int16_t* parameters,
                                          const void* const* words) override {
        if (kind != kPlugInDataPoints || !Holds(object)) return 0;
        std::int32_t all = 1;
        for (std::int32_t i = 0; i < count; ++i) {
            GeneralValue value;
            if (parameters[i] < 0 || parameters[i] >= CountParameters(kAllParameters) ||
                !pieobjects::ValueFromWord(types[i], words[i], value)) {
                all = 0;
                continue;
            }
            values[object][parameters[i]] = value;
        }
        return all;
    }
    std::int32_t GetObjectParameterValues(APIEHostContext*, std::int32_t kind, void* object, std::int32_t count,
                                          const std::int32_t* types, const std::int16_t* parameters,
                                          void* const* outs) override {
        if (kind != kPlugInDataPoints || !Holds(object)) return 0;
        const auto* point = static_cast<pointlayer::Point*>(object);
        std::int32_t all = 1;
        for (std::int32_t i = 0; i < count; ++i) {
            if (parameters[i] < 0 || parameters[i] >= CountParameters(kAllParameters)) {
                all = 0;
                continue;
            }
            GeneralValue value;
            auto stored = values[object].find(parameters[i]);
            if (stored != values[object].end()) {
                value = stored->second;
            } else {
                AEvaluateContext context(GetEvaluateContext());
                context.fX = point->x;
                context.fY = point->y;
                context.Evaluate(value, GetParameterExpression(kAllParameters, parameters[i]));
            }
            pieobjects::StoreValueWord(value, types[i], outs[i]);
        }
        return all;
    }
    void* NewPlugInContour(APIEHostContext*, std::int32_t count, const double* xy, ARealRect& bounds) override {
        if (count < 2) return nullptr;
        auto shape = std::make_unique<Shape>();
        shape->xy.assign(xy, xy + 2 * count);
        bounds = ARealRect(xy[0], xy[1], 0.0, 0.0);
        for (std::int32_t i = 1; i < count; ++i) bounds.IncludeRect(ARealRect(xy[2 * i], xy[2 * i + 1], 0.0, 0.0));
        shapes.push_back(std::move(shape));
        return shapes.back().get();
    }
    std::int32_t GetPlugInDataPoint(std::int32_t number, double& x, double& y) override {
        if (number < 1 || number > static_cast<std::int32_t>(points.size())) return 0;
        x = points[static_cast<std::size_t>(number - 1)].x;
        y = points[static_cast<std::size_t>(number - 1)].y;
        return 1;
    }

    bool Holds(void* object) const {
        return !points.empty() && object >= static_cast<const void*>(points.data()) &&
               object < static_cast<const void*>(points.data() + points.size());
    }

    std::map<void*, std::map<std::int16_t, GeneralValue>> values;
    std::vector<std::unique_ptr<Shape>> shapes;
};

// A new project, a host context on it whose layer is the current layer, and
// the contour access of the test kind.
class HostCallbackTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        // "Data" layers are plain here; the test's object layer, of that
        // kind, takes on the plug-in-objects role.
        static ALayerTypeInfo data = layerkind::WithClass(
            layerkind::Data(),
            [](ACommandHandler* next, ALayer* parent, const std::string& type, ALayerManager* manager) {
                return new ALayer(next, parent, ALocalPoint{}, type, manager);
            },
            nullptr, {.plugInObjects = &layerrole::Of<ObjectLayer, XLayerPlugInObjects>});
        RegisterLayerType("Data", &data);
        NewProjectTest::SetUp();
        context = APIEHostContext{};
        context.callback = &PIEHostCallback;
        context.document = document.get();
        context.layer = Manager()->GetCurrentLayer();
        previousAccess = XPlugInObjects::Install(ALayer::kPlugInContours, &shapes);
    }
    void TearDown() override {
        XPlugInObjects::Install(ALayer::kPlugInContours, previousAccess);
        NewProjectTest::TearDown();
    }

    ScopedLayerTypes dataKind;
    ALayerManager* Manager() { return document->GetLayerManager(); }
    ALayer* Named(const std::string& name) { return Manager()->FindLayerByName(name); }
    template <typename... Slots>
    intptr_t Call(std::int32_t code, Slots... slots) {
        return hostcbtest::Call(context, code, slots...);
    }
    // A test layer of the project's manager, bound to the project.
    std::unique_ptr<ObjectLayer> NewObjectLayer() {
        auto layer = std::make_unique<ObjectLayer>(Manager());
        layer->Attach(document.get(), nullptr);
        return layer;
    }

    APIEHostContext context{};
    ShapeAccess shapes;
    XPlugInObjects* previousAccess = nullptr;
};

}  // namespace hostcbtest
