// What the generate-mesh tests share: the project's mesh layer made by a
// factory of the test, and valued contours.
#pragma once

#include <string>

#include "document/layers/ALayer.h"
#include "document/layers/LayerTypeRegistry.h"
#include "framework/base/AErrorState.h"
#include "framework/base/GeneralValue.h"
#include "geometry/APolygon.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/AGraphicContourFamily.h"
#include "meshlayers/AMeshLayer.h"
#include "tests/support/ScopedLayerTypes.h"

namespace meshgentest {

// While it lives, layers of the type "Mesh" come from the factory (the
// project's "TriMesh" among them); then the registry is as it was.
class MeshKindFromFactory {
public:
    explicit MeshKindFromFactory(ALayerFactory factory) {
        static ALayerTypeInfo record;
        record = *FindLayerType("Mesh");
        record.factory = factory;
        RegisterLayerType("Mesh", &record);
    }

private:
    ScopedLayerTypes scope_;
};

// The project's mesh layer; it can fail as it takes its k-th element
// (after taking it), as a layer out of memory would.
class FailingMeshLayer : public AMeshLayer {
public:
    using AMeshLayer::AMeshLayer;
    void AddElement(AGraphicElement* handle) override {
        AMeshLayer::AddElement(handle);
        if (++added == failAt) AErrorState::Raise(AErrorState::kCritical, 2004, 2018);
    }
    std::int32_t added = 0;
    std::int32_t failAt = 0;
};

inline ALayer* MakeFailingMeshLayer(ACommandHandler* next, ALayer* parent, const std::string& type,
                             ALayerManager* manager) {
    return new FailingMeshLayer(next, parent, ALocalPoint{}, type, manager);
}

// A contour of the layer with the name and the value of the layer's first
// parameter.
inline AGraphicContour* AddContour(AContourLayer* layer, const APolygon& polygon, double value,
                                   const std::string& name = {}) {
    AGraphicContourFamily& family = layer->EnsureContourFamily();
    AGraphicContour* contour = family.NewContour(polygon);
    contour->SetName(name);
    family.AddLayerContour(layer, contour, true);
    family.SetContourValue(layer->GetParameterExpression(ALayer::kLayerParameters, 0), contour,
                           GeneralValue::Real(value));
    return contour;
}

// A closed square, counter-clockwise from (x, y).
inline APolygon Square(double x, double y, double size) {
    return APolygon{{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}, {x, y}};
}

}  // namespace meshgentest
