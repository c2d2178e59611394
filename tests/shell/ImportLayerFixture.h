// Information layers of a test kind that hold the contours plug-ins create,
// until the information layer kind answers for itself: while a
// ContourLayerKind lives, new "Information" layers are of this kind.
#pragma once

#include "document/layers/ALayer.h"
#include "document/layers/LayerRoles.h"
#include "document/layers/LayerTypeRegistry.h"
#include "document/layers/XLayerPlugInObjects.h"
#include "tests/support/ScopedLayerTypes.h"
#include "geometry/ARealRect.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace importtest {

// A contour: its vertices.
struct Contour {
    std::vector<double> xy;
};

class ContourLayer : public ALayer, public XLayerPlugInObjects {
public:
    ContourLayer(ACommandHandler* next, ALayer* parent, const std::string& typeName, ALayerManager* manager)
        : ALayer(next, parent, {}, typeName, manager) {}

    void* NewPlugInContour(APIEHostContext*, std::int32_t count, const double* xy, ARealRect& bounds) override {
        if (count < 2 || xy == nullptr) return nullptr;
        made.push_back(std::make_unique<Contour>());
        made.back()->xy.assign(xy, xy + 2 * count);
        bounds = ARealRect(xy[0], xy[1], 0.0, 0.0);
        for (std::int32_t i = 1; i < count; ++i) bounds.IncludeRect(ARealRect(xy[2 * i], xy[2 * i + 1], 0.0, 0.0));
        return made.back().get();
    }
    void InsertPlugInObject(std::int32_t kind, void* object, std::int32_t) override {
        if (kind == kPlugInContours) contours.push_back(object);
    }
    void RemovePlugInObject(std::int32_t kind, void* object, std::int32_t) override {
        if (kind == kPlugInContours) std::erase(contours, object);
    }
    void DeletePlugInObject(std::int32_t, void*) override {
        ++deleted;
        if (onDelete) onDelete();
    }
    void PlugInObjectHook(std::int32_t, void*) override { ++kept; }
    std::int32_t FitImportExtent(const ARealRect& extent, std::int32_t documentWasEmpty, const std::string& pastVerb,
                                 const std::string& action, const std::string& objects) override {
        fitted.push_back(extent);
        return ALayer::FitImportExtent(extent, documentWasEmpty, pastVerb, action, objects);
    }

    // Every contour made; those in the layer; deleted and kept for good.
    std::vector<std::unique_ptr<Contour>> made;
    std::vector<void*> contours;
    int deleted = 0;
    int kept = 0;
    std::function<void()> onDelete;
    // The extents checked.
    std::vector<ARealRect> fitted;
};

class ContourLayerKind {
public:
    ContourLayerKind() {
        record_ = LayerKind("Information");
        record_.factory = [](ACommandHandler* next, ALayer* parent, const std::string& type,
                             ALayerManager* manager) -> ALayer* {
            return new ContourLayer(next, parent, type, manager);
        };
        record_.roles.plugInObjects = &layerrole::Of<ContourLayer, XLayerPlugInObjects>;
        RegisterLayerType("Information", &record_);
    }
    ContourLayerKind(const ContourLayerKind&) = delete;
    ContourLayerKind& operator=(const ContourLayerKind&) = delete;

private:
    ScopedLayerTypes types_;
    // The registry keeps a pointer to it while it is registered.
    ALayerTypeInfo record_;
};

}  // namespace importtest
