// What plug-ins reach of the contours of information and domain layers:
// the contours as plug-in object kind 1, their values, contours made from a
// plug-in's points, and their vertices by handle (host codes 60 and 61).
// Every handle a plug-in gives is looked up among the layers' contours
// before it is used.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "document/layers/XPlugInObjects.h"
#include "expression/AExpression.h"
#include "geometry/APolygon.h"
#include "geometry/ARealRect.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"

namespace {

// The vertices of contours by handle, for the host codes that take a
// contour alone.
class ContourPlugInObjects : public XPlugInObjects {
public:
    // The handle comes without its layer, so all live layers are searched for it; an unknown one
    // has 0 vertices. The cast is made only after the handle is found.
    std::int32_t VertexCount(void* object) override {
        if (AContourLayer::FindHolder(object) == nullptr) return 0;
        return static_cast<AGraphicContour*>(object)->VertexCount();
    }
    std::int32_t VertexAt(void* object, std::int32_t index, double& x, double& y) override {
        if (AContourLayer::FindHolder(object) == nullptr) return 0;
        auto* contour = static_cast<AGraphicContour*>(object);
        // On a refusal 0 is returned and x and y are left untouched, so the caller must look at
        // the result before using them.
        if (index < 0 || index >= contour->VertexCount()) return 0;
        ARealPoint p;
        contour->GetVertex(p, index);
        x = p.x;
        y = p.y;
        return 1;
    }
};

// The initializer is there for its side effect, registering the object with XPlugInObjects. The
// object is static because its address is handed over and must outlive the lambda.
const bool gPlugInAccessInstalled = [] {
    static ContourPlugInObjects contours;
    XPlugInObjects::Install(ALayer::kPlugInContours, &contours);
    return true;
}();

}  // namespace

std::vector<AContourLayer*>& AContourLayer::LiveLayers() {
    (void)gPlugInAccessInstalled;
    // Local to the function, so the list is built at first use and does not depend on the order in
    // which files are initialized.
    static std::vector<AContourLayer*> layers;
    return layers;
}

// The check that makes the casts from a plug-in's handle to AGraphicContour valid: the handle must
// have a position in this layer's family.
bool AContourLayer::HoldsContour(const void* object) const {
    if (object == nullptr || family_ == nullptr) return false;
    return family_->PositionOf(static_cast<const AGraphicContour*>(object)) >= 0;
}

AContourLayer* AContourLayer::FindHolder(const void* object) {
    for (AContourLayer* layer : LiveLayers()) {
        if (layer->HoldsContour(object)) return layer;
    }
    return nullptr;
}

std::int32_t AContourLayer::CountPlugInObjects(APIEHostContext* context, std::int32_t objectKind) {
    if (objectKind != kPlugInContours) {
        pieobjects::PutMessage(context, pieobjects::kInformationOnly);
        return 0;
    }
    return family_ != nullptr ? family_->ContourCount() : 0;
}

void* AContourLayer::GetPlugInObject(APIEHostContext* context, std::int32_t objectKind, std::int32_t index) {
    if (objectKind != kPlugInContours) {
        pieobjects::PutMessage(context, pieobjects::kInformationOnly);
        return nullptr;
    }
    const std::int32_t count = family_ != nullptr ? family_->ContourCount() : 0;
    if (index < 0 || index >= count) {
        char text[128];
        // The highest index is named, not the count: with 3 contours the text says between 0 and
        // 2.
        std::snprintf(text, sizeof text, "Contour object index (%d) must be between 0 and %d.", index, count - 1);
        pieobjects::PutMessage(context, text);
        return nullptr;
    }
    return family_->GraphicContourAt(index);
}

// Common loop of the three value calls below. A parameter that fails turns the result to 0 but
// does not stop the loop: if the second of three is bad, the first and third are still handled.
// The index i is passed on so that the callers can read their parallel arrays.
template <class Each>
std::int32_t AContourLayer::EachPlugInValue(APIEHostContext* context, std::int32_t objectKind, void* object,
                                            std::int32_t count, const std::int16_t* parameters, Each each) {
    if (!ValueCallOnContour(context, objectKind, object)) return 0;
    auto* contour = static_cast<AGraphicContour*>(object);
    std::int32_t result = 1;
    for (std::int32_t i = 0; i < count; ++i) {
        AExpression* expression = PlugInParameter(parameters[i]);
        // A null expression ends the test early, so each is called only with a real one.
        if (expression == nullptr || !each(i, expression, contour)) result = 0;
    }
    return result;
}

std::int32_t AContourLayer::SetObjectParameterValues(APIEHostContext* context, std::int32_t objectKind, void* object,
                                                     std::int32_t count, const std::int32_t* types,
                                                     const std::int16_t* parameters, const void* const* values) {
    const std::int32_t result = EachPlugInValue(
        context, objectKind, object, count, parameters,
        [&](std::int32_t i, AExpression* expression, AGraphicContour* contour) {
            GeneralValue value;
            // Converted before anything is stored, so a word that cannot be read leaves the
            // contour's value as it was.
            if (!pieobjects::ValueFromWord(types[i], values[i], value)) return false;
            family_->SetContourValue(expression, contour, value);
            return true;
        });
    // Redrawn even when the result is 0, because some of the values may have been set. The kind
    // and the handle are tested again because a 0 does not tell a partial failure from a refused
    // call.
    if (count > 0 && objectKind == kPlugInContours && HoldsContour(object)) InvalidateAll();
    return result;
}

std::int32_t AContourLayer::GetObjectParameterValues(APIEHostContext* context, std::int32_t objectKind, void* object,
                                                     std::int32_t count, const std::int32_t* types,
                                                     const std::int16_t* parameters, void* const* outs) {
    return EachPlugInValue(context, objectKind, object, count, parameters,
                           [&](std::int32_t i, AExpression* expression, AGraphicContour* contour) {
                               GeneralValue value;
                               family_->ValueForContour(value, this, expression, contour, 1);
                               // A value that cannot be stored as the type asked for makes the
                               // whole call return 0; the other values are still fetched.
                               return pieobjects::StoreValueWord(value, types[i], outs[i]);
                           });
}

std::int32_t AContourLayer::GetObjectOwnValues(APIEHostContext* context, std::int32_t objectKind, void* object,
                                               std::int32_t count, const std::int16_t* parameters,
                                               std::int32_t* owns) {
    return EachPlugInValue(context, objectKind, object, count, parameters,
                           [&](std::int32_t i, AExpression* expression, AGraphicContour* contour) {
                               // The family answers whether the value is not overridden, so the
                               // sense is turned round: 1 means the contour has a value of its
                               // own.
                               owns[i] = family_->ContourValueIsNotOverridden(expression, contour) == 0 ? 1 : 0;
                               return true;
                           });
}

bool AContourLayer::ValueCallOnContour(APIEHostContext* context, std::int32_t objectKind, const void* object) {
    if (objectKind != kPlugInContours) {
        pieobjects::PutMessage(context, pieobjects::kInformationOnly);
        return false;
    }
    if (!HoldsContour(object)) {
        pieobjects::PutMessage(context, pieobjects::kNotAContour);
        return false;
    }
    return true;
}

// Parameter numbers come from the plug-in, so they are checked against the layer's count here.
// EachPlugInValue takes the null as a failed parameter.
AExpression* AContourLayer::PlugInParameter(std::int32_t index) {
    if (index < 0 || index >= CountParameters(kLayerParameters)) return nullptr;
    return GetParameterExpression(kLayerParameters, index);
}

// On first insertion the contour is already in the layer, hidden, since CreateContourFromPoints
// added it; only showing and selecting it remain. On redo it is added again first, and one that is
// already held is left alone.
void AContourLayer::InsertPlugInObject(std::int32_t objectKind, void* object, std::int32_t redo) {
    if (objectKind != kPlugInContours || object == nullptr) return;
    auto* contour = static_cast<AGraphicContour*>(object);
    // On redo the contour comes back from the command, which held it
    // while it was out of the layer.
    if (redo != 0) {
        if (HoldsContour(object)) return;
        AddContour(contour, false);
    } else if (!HoldsContour(object)) {
        return;
    }
    contour->SetVisible(1);
    EnsureContourFamily().SelectPart(this, PartOfObject(contour), 0);
    contour->InvalidateBounds(this);
}

void AContourLayer::PlugInObjectsChanged(std::int32_t, std::int32_t) {
    RearrangeContours();
    InvalidateAll();
}

// Takes the contour out but does not delete it, so that a redo can insert the same object again;
// DeletePlugInObject ends its life. The bounds are invalidated first, while the contour is still
// in the layer.
void AContourLayer::RemovePlugInObject(std::int32_t objectKind, void* object, std::int32_t) {
    if (objectKind != kPlugInContours || !HoldsContour(object)) return;
    auto* contour = static_cast<AGraphicContour*>(object);
    contour->InvalidateBounds(this);
    RemoveContour(contour, false);
}

// A contour outside the layer cannot be looked up here, so the caller must pass one that it still
// owns and has not deleted.
void AContourLayer::DeletePlugInObject(std::int32_t objectKind, void* object) {
    if (objectKind != kPlugInContours || object == nullptr) return;
    auto* contour = static_cast<AGraphicContour*>(object);
    // The command owns a contour that it took out of the layer; one still
    // in the layer goes out first.
    if (HoldsContour(object)) RemoveContour(contour, false);
    delete contour;
}

// The array must hold 2 * count numbers, x before y: point 2 is read from xy[4] and xy[5].
void* AContourLayer::NewPlugInContour(APIEHostContext*, std::int32_t count, const double* xy, ARealRect& bounds) {
    if (count <= 0 || xy == nullptr) return nullptr;
    std::vector<ARealPoint> points(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) points[static_cast<std::size_t>(i)] = ARealPoint(xy[2 * i], xy[2 * i + 1]);
    return CreateContourFromPoints(count, points.data(), bounds);
}

AGraphicContour* AContourLayer::CreateContourFromPoints(std::int32_t count, const ARealPoint* points,
                                                        ARealRect& extent) {
    // Set before the checks, so it changes even when no contour is made. If the third point is
    // refused, it has already taken in the first two; it describes a contour only when one is
    // returned.
    extent = ARealRect(0.0, 0.0, -1.0, -1.0);
    if (count <= 0 || points == nullptr) return nullptr;
    APolygon polygon;
    for (std::int32_t i = 0; i < count; ++i) {
        // A point that is no pair of numbers, or one farther out than a
        // project keeps, could be saved but never read back.
        if (!points[i].IsStorable()) return nullptr;
        polygon.AppendVertex(points[i]);
        extent.IncludePoint(points[i]);
    }
    // Tested before the family is asked for, so a polygon that is not simple is turned away
    // without touching the layer.
    if (polygon.IsSimple() == 0) return nullptr;
    // Only the contours whose bounds meet the polygon's can refuse it or
    // nest with it.
    AGraphicContourFamily& family = EnsureContourFamily();
    // Collected before the new contour is added, so it is not among its own neighbours. The same
    // list serves the placement check and the nesting.
    std::vector<AContour*> near;
    family.MembersMeeting(polygon, near);
    if (CanPlaceContourAmong(polygon, polygon.IsClosed() != 0 ? 1 : 0, count == 1 ? 1 : 0, near) == 0) return nullptr;
    AGraphicContour* contour = NewContour(polygon);
    // Stays hidden until InsertPlugInObject shows it.
    contour->SetVisible(0);
    AddContour(contour, false);
    // Where placement looks at the nesting, the contour is nested among
    // them; the order of the layer's contours is brought up to date once,
    // when the plug-in's command reports its objects.
    if (family.PlacementNeedsNesting() != 0) family.NestAddedAmong(contour, near);
    return contour;
}
