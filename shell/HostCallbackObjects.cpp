// Host callback codes of the objects of layers: counting, handles, their
// parameter values, creation from vertices, positions by handle, data
// points, grid cells and a data layer's data.
#include "shell/HostCallbackGroups.h"

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/LayerRoles.h"
#include "document/layers/XLayerPlugInObjects.h"
#include "document/layers/XPlugInObjects.h"
#include "framework/base/AObject.h"

namespace hostcb {
namespace {

bool HasTypeCode(ALayer* layer, int32_t typeMask) {
    ALayerManager* manager = layer != nullptr ? layer->GetLayerManager() : nullptr;
    return manager != nullptr && (layer->GetLayerInfoConst().LayerTypeCode() & typeMask) != 0;
}

// Information and domain layers hold contours.
constexpr int32_t kContourLayerTypes = 4 | 64;
constexpr int32_t kMapsLayerType = 32;

// The given layer, or without one the context's layer when it is of the
// types.
ALayer* LayerOrContextOf(const APIEHostContext& context, const VLMArg& slot, int32_t typeMask) {
    if (ALayer* layer = LayerIn(slot)) return layer;
    ALayer* own = ContextLayer(context);
    return HasTypeCode(own, typeMask) ? own : nullptr;
}

// The layer's plug-in objects; a layer of a kind without them answers as
// one that holds none.
XLayerPlugInObjects& ObjectsOf(ALayer& layer) {
    static XLayerPlugInObjects none;
    XLayerPlugInObjects* objects = PlugInObjectsOf(&layer);
    return objects != nullptr ? *objects : none;
}

intptr_t ObjectValues(APIEHostContext& context, int32_t code, const VLMArg* args) {
    ALayer* layer = LayerOrContextOf(context, args[0], kContourLayerTypes);
    if (layer == nullptr) return 0;
    const auto count = static_cast<int16_t>(args[3].i);
    void* object = const_cast<void*>(args[2].p);
    if (code == kPIEObjectOwnValues) {
        auto* owns = static_cast<int32_t*>(const_cast<void*>(args[5].p));
        if (count > 0 && (args[4].p == nullptr || owns == nullptr)) return 0;
        return ObjectsOf(*layer).GetObjectOwnValues(&context, IntIn(args[1]), object, count,
                                                    static_cast<const int16_t*>(args[4].p), owns);
    }
    const auto* types = static_cast<const int32_t*>(args[4].p);
    const auto* parameters = static_cast<const int16_t*>(args[5].p);
    if (count > 0 && (types == nullptr || parameters == nullptr || args[6].p == nullptr)) return 0;
    if (code == kPIESetObjectValues) {
        return ObjectsOf(*layer).SetObjectParameterValues(&context, IntIn(args[1]), object, count, types,
                                                          parameters, static_cast<const void* const*>(args[6].p));
    }
    return ObjectsOf(*layer).GetObjectParameterValues(&context, IntIn(args[1]), object, count, types, parameters,
                                                      static_cast<void* const*>(const_cast<void*>(args[6].p)));
}

// A contour or a picture polygon from the plug-in's vertices: through the
// running plug-in command when there is one, so that it can be undone.
intptr_t NewObject(APIEHostContext& context, int32_t code, const VLMArg* args) {
    const bool contour = code == kPIENewContour;
    ALayer* layer = LayerOrContextOf(context, args[0], contour ? kContourLayerTypes : kMapsLayerType);
    const int32_t count = IntIn(args[1]);
    const auto* xy = static_cast<const double*>(args[2].p);
    if (layer == nullptr || (count > 0 && xy == nullptr)) return 0;
    // A point farther out than a project keeps is refused with a word.
    if (!pieobjects::CheckStorablePoints(&context, count, xy)) return 0;
    auto* creator = dynamic_cast<XPlugInObjectCreator*>(static_cast<AObject*>(context.ownerCommand));
    if (creator != nullptr) {
        return Handle(contour ? creator->CreateContour(layer, count, xy) : creator->CreatePolygon(layer, count, xy));
    }
    ARealRect bounds;
    XLayerPlugInObjects& objects = ObjectsOf(*layer);
    return Handle(contour ? objects.NewPlugInContour(&context, count, xy, bounds)
                          : objects.NewPlugInPolygon(&context, count, xy, bounds));
}

// What a plug-in is told when a node, element or contour code gets a handle
// that is no node or element of a mesh, or no contour.
constexpr const char* kNoMeshNode = "The object is not a node of a mesh layer.";
constexpr const char* kNoMeshElement = "The object is not an element of a mesh layer.";

// Codes that ask an object handle alone.  The node and element codes write
// nothing and tell the plug-in why when the handle or the index is refused.
intptr_t ByHandle(APIEHostContext& context, int32_t code, const VLMArg* args) {
    void* object = const_cast<void*>(args[0].p);
    if (object == nullptr) return 0;
    double ignored = 0.0;
    auto x = [&](int slot) -> double& { return args[slot].p != nullptr ? *AddressIn<double>(args[slot]) : ignored; };
    switch (code) {
        case kPIEContourVertexCount: {
            const int32_t count = XPlugInObjects::For(ALayer::kPlugInContours).VertexCount(object);
            if (count == 0) pieobjects::PutMessage(&context, pieobjects::kNotAContour);
            return count;
        }
        case kPIEContourVertex: {
            XPlugInObjects& contours = XPlugInObjects::For(ALayer::kPlugInContours);
            const int32_t count = contours.VertexCount(object);
            if (count == 0) {
                pieobjects::PutMessage(&context, pieobjects::kNotAContour);
            } else if (pieobjects::CheckIndex(&context, IntIn(args[1]), count)) {
                contours.VertexAt(object, IntIn(args[1]), x(2), x(3));
            }
            return 0;
        }
        case kPIENodePosition:
            if (XPlugInObjects::For(ALayer::kPlugInNodes).Position(object, x(1), x(2)) == 0) {
                pieobjects::PutMessage(&context, kNoMeshNode);
            }
            return 0;
        case kPIEElementNodeCount: {
            const int32_t count = XPlugInObjects::For(ALayer::kPlugInElements).VertexCount(object);
            if (count == 0) pieobjects::PutMessage(&context, kNoMeshElement);
            return count;
        }
        case kPIEElementNode: {
            XPlugInObjects& elements = XPlugInObjects::For(ALayer::kPlugInElements);
            const int32_t count = elements.VertexCount(object);
            if (count == 0) {
                pieobjects::PutMessage(&context, kNoMeshElement);
            } else if (pieobjects::CheckIndex(&context, IntIn(args[1]), count)) {
                elements.VertexAt(object, IntIn(args[1]), x(2), x(3));
            }
            return 0;
        }
        case kPIEPictureKind:
            return XPlugInObjects::For(ALayer::kPlugInPictureObjects).KindCode(object);
        case kPIEPictureVertexCount:
            return XPlugInObjects::For(ALayer::kPlugInPictureObjects).VertexCount(object);
        case kPIEPictureVertex:
            XPlugInObjects::For(ALayer::kPlugInPictureObjects).VertexAt(object, IntIn(args[1]), x(2), x(3));
            return 0;
        default:
            return 0;
    }
}

// Codes of a layer, a number and two addresses of doubles: a data point's x
// and y, or a grid cell's four x and four y.
template <typename Read>
intptr_t ReadIntoTwo(const VLMArg* args, Read read) {
    ALayer* layer = LayerIn(args[0]);
    auto* first = AddressIn<double>(args[2]);
    auto* second = AddressIn<double>(args[3]);
    if (layer != nullptr && first != nullptr && second != nullptr) read(*layer, IntIn(args[1]), first, second);
    return 0;
}

}  // namespace

intptr_t Objects(APIEHostContext& context, int32_t code, const VLMArg* args) {
    ALayer* layer = LayerIn(args[0]);
    switch (code) {
        case kPIECountObjects:
            return layer != nullptr ? ObjectsOf(*layer).CountPlugInObjects(&context, IntIn(args[1])) : 0;
        case kPIEObjectAt:
            return layer != nullptr
                       ? Handle(ObjectsOf(*layer).GetPlugInObject(&context, IntIn(args[1]), IntIn(args[2])))
                       : 0;
        case kPIESetObjectValues:
        case kPIEGetObjectValues:
        case kPIEObjectOwnValues:
            return ObjectValues(context, code, args);
        case kPIENewContour:
        case kPIENewPicturePolygon:
            return NewObject(context, code, args);
        case kPIEDataPoint:
            return ReadIntoTwo(args, [](ALayer& l, int32_t n, double* x, double* y) {
                ObjectsOf(l).GetPlugInDataPoint(n, *x, *y);
            });
        case kPIEGridCell:
            return ReadIntoTwo(args, [](ALayer& l, int32_t code, double* xs, double* ys) {
                ObjectsOf(l).GetPlugInCellCorners(code, xs, ys);
            });
        case kPIEScatteredData:
            if (layer == nullptr) layer = CurrentLayer(context);
            if (layer != nullptr) ObjectsOf(*layer).SetPlugInScatteredData(args + 1);
            return 0;
        case kPIEFillScatteredData:
            if (layer != nullptr) ObjectsOf(*layer).FillPlugInScatteredData(args + 1);
            return 0;
        case kPIEGriddedData:
            if (layer != nullptr) ObjectsOf(*layer).SetPlugInGriddedData(args + 1);
            return 0;
        default:
            return ByHandle(context, code, args);
    }
}

}  // namespace hostcb
