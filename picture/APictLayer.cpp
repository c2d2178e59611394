/*
 * Joins a picture container to the layer framework. The layer holds the container as a member,
 * makes it its delegate and passes drawing, streaming, bounds, transforms and export on to it.
 * Bring Forward, placing an image and setting a colour are posted as commands instead of being
 * carried out here. Plug-ins know the objects by void* handles, which PictureObjectOf turns back
 * into objects or null. Static initialisation registers the layer type, its stream factory and the
 * plug-in access.
 */
#include "picture/APictLayer.h"

#include "document/commands/AImportLayerCommand.h"
#include "document/layers/LayerKinds.h"
#include "document/layers/ATransformRecord.h"
#include "document/layers/XPlugInObjects.h"
#include "framework/AFile.h"
#include "framework/AMenuManager.h"
#include "framework/Alerts.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AResourceParser.h"
#include "framework/base/AStream.h"
#include "picture/AChangePictObjectsOrderCommand.h"
#include "picture/Commands.h"
#include "picture/APictImage.h"
#include "picture/APictPolygon.h"
#include "picture/APlaceImageCommand.h"
#include "picture/ASetPictColorCommand.h"

#include <memory>

namespace {

// The stacking commands other than Bring Forward, taken without effect.
constexpr std::int32_t kOrderCommands[] = {cmd::kSendBackward, cmd::kBringToFront, cmd::kSendToBack};

ALayer* MakePictLayer(ACommandHandler* nextHandler, ALayer* parent, const std::string& typeName,
                      ALayerManager* manager) {
    return new APictLayer(nextHandler, parent, ALocalPoint{}, typeName, manager);
}

// The picture objects by their handles alone: the host's picture codes.
class PictPlugInObjects : public XPlugInObjects {
public:
    std::int32_t VertexCount(void* object) override {
        return PictPolygonVertexCount(APictLayer::PictureObjectOf(object));
    }
    std::int32_t VertexAt(void* object, std::int32_t index, double& x, double& y) override {
        return PictPolygonVertexAt(APictLayer::PictureObjectOf(object), index, x, y);
    }
    std::int32_t KindCode(void* object) override { return PictObjectKindCode(APictLayer::PictureObjectOf(object)); }
};

// The lambda runs once, at static initialisation. The record and the access object are static so
// that the addresses handed to the registries stay valid after it returns.
const bool gRegistered = [] {
    static ALayerTypeInfo record = layerkind::WithClass(
        layerkind::Maps(), &MakePictLayer, nullptr, {.plugInObjects = &layerrole::Of<APictLayer, XLayerPlugInObjects>},
        {{cmd::kImportDXF}, {cmd::kPlaceImage}, {cmd::kObjectInformation}});
    RegisterLayerType("Maps", &record);
    RegisterStreamFactory([]() -> XSaveable* { return static_cast<XSaveable*>(new APictLayer()); },
                          AStreamTag("picl"));
    static PictPlugInObjects access;
    XPlugInObjects::Install(ALayer::kPlugInPictureObjects, &access);
    return true;
}();

}  // namespace

// --- Construction ---

APictLayer::APictLayer(ACommandHandler* nextHandler, AView* superView, ALocalPoint origin,
                       const std::string& typeName, ALayerManager* manager)
    : ALayer(nextHandler, superView, origin, typeName, manager) {
    InitLayer();
}

// Used by the stream factory. InitLayer is shared with the other constructor, so a layer made for
// reading has its delegate and capabilities before Read runs.
APictLayer::APictLayer() { InitLayer(); }

void APictLayer::InitLayer() {
    (void)gRegistered;
    // Every selection operation on the layer runs in the container.
    SetDelegate(&fContainer);
    SetSelectionData(1);
    SetCapabilities(1, 0, 1, 1, 1);
    SetColoringAvailable(1);
}

// The container is a member and is destroyed before the base class part, so the delegate is
// cleared first; otherwise ALayer's destructor would be left with a pointer to a dead container.
APictLayer::~APictLayer() { SetDelegate(nullptr); }

APictObject* APictLayer::PictureObjectOf(void* handle) { return APictObject::LiveObject(handle); }

// Gives the first image in the container's own order, or null when there is none.
APictObject* APictLayer::FirstImage() {
    for (APictObject* object : fContainer.Objects()) {
        if (object->KindCode() == APictObject::kImageKind) return object;
    }
    return nullptr;
}

// Works all or nothing: the caller gets either a new polygon, which it then owns, with the extent
// of its vertices, or null with a reset extent. The reset inside the loop matters because earlier
// points have already widened the extent.
APictPolygon* APictLayer::MakePolygonObject(std::int32_t count, const ARealPoint* points, ARealRect& extent) {
    extent = ARealRect();
    if (count <= 0 || points == nullptr) return nullptr;
    APolygon polygon;
    for (std::int32_t i = 0; i < count; ++i) {
        // A point farther out than a project keeps makes no polygon.
        if (!points[i].IsStorable()) {
            extent = ARealRect();
            return nullptr;
        }
        polygon.AppendVertex(points[i]);
        extent.IncludePoint(points[i]);
    }
    return new APictPolygon(polygon);
}

// --- Stream ---

void APictLayer::Write(AStream& stream) {
    // The base part goes first and the container second, and Read follows the same order; changing
    // one alone would make saved layers unreadable.
    ALayer::Write(stream);
    fContainer.Write(stream);
}

void APictLayer::Read(AStream& stream) {
    ALayer::Read(stream);
    fContainer.Read(stream);
}

// --- The layer framework ---

void APictLayer::Attach(ACommandHandler* document, AView* parentView) {
    ALayer::Attach(document, parentView);
    // Comes after the base call, so the container meets a layer that is already attached.
    fContainer.AttachToLayer(this);
}

void APictLayer::DrawContents(const ALocalRect& area) {
    // Selection handles only on the active layer.
    fContainer.DrawIfInRect(this, IsCurrent() == 0 ? 1 : 0, area, 0);
}

void APictLayer::ZoomChanged() { fContainer.AdaptToLayer(this); }

void APictLayer::ScaleChanged() {
    ALayer::ScaleChanged();
    // A new scale affects the objects themselves as well as the container, so this step comes on
    // top of what a zoom needs.
    fContainer.AdaptObjectsToLayer(this);
    fContainer.AdaptToLayer(this);
}

void APictLayer::ForwardRefresh() { fContainer.Refresh(); }

void APictLayer::GetObjectBounds(ARealRect& bounds, std::int32_t selectedOnly) {
    bounds = fContainer.RealBounds(selectedOnly);
}

std::int32_t APictLayer::TransformObjects(AObject*& undoRecord, const AXformMatrix& matrix, std::int32_t selectedOnly,
                                          ARealRect& changedArea) {
    // Must be taken before Transform, since it captures the geometry that undo returns to. The
    // closure kept below also holds the layer's pointer, so it may only run while the layer
    // exists.
    std::function<void()> shape = fContainer.KeepShape(selectedOnly);
    const std::int32_t done = fContainer.Transform(matrix, selectedOnly, changedArea);
    ATransformRecord::Keep(undoRecord, [this, shape = std::move(shape)] {
        shape();
        // The record does not keep the changed area, so the whole layer is redrawn after going
        // back.
        InvalidateAll();
    });
    return done;
}

ARealRect APictLayer::TransformedObjectReach(const AXformMatrix& matrix, std::int32_t selectedOnly) {
    return fContainer.TransformedReach(matrix, selectedOnly);
}

void APictLayer::ApplyRename(const std::string& oldName, const std::string& newName) {
    fContainer.RenameLayerReference(oldName, newName);
}

void APictLayer::WriteExport(std::ostream& out, std::int32_t, std::int32_t selectedOnly, std::int32_t) {
    fContainer.ExportObjects(out, this, 1, selectedOnly);
}

void APictLayer::ApplyPaletteColor(std::int32_t paletteNumber) {
    PostCommand(new ASetPictColorCommand(this, &fContainer, paletteNumber));
}

// --- Menus ---

void APictLayer::UpdateMenuState() {
    // Export needs an object with a description, cut and copy a selected
    // one; import always.  The stored capabilities stay as they are.
    const std::int32_t canExport = CanExport();
    const std::int32_t canCopy = CanCopy();
    // These values hold for one menu update only. The base call has to stand between the two
    // SetCapabilities calls, or it would work with the saved values instead of what the objects
    // allow now.
    SetCapabilities(HasObjectOfKind(APictObject::kDescription, 0) ? 1 : 0, CanExportByTemplate(),
                    HasObjectOfKind(APictObject::kDescription, 1) ? 1 : 0, 1, 1);
    ALayer::UpdateMenuState();
    SetCapabilities(canExport, CanExportByTemplate(), canCopy, CanImport(), CanImportDXF());
}

void APictLayer::SetUpMenus() {
    ALayer::SetUpMenus();
    if (IsCurrent() == 0) return;
    EnableMenuCommand(cmd::kPlaceImage, true);
    // The item is enabled for exactly one selected object with a dialog; with none or with two it
    // is off.
    EnableMenuCommand(cmd::kObjectInformation, fContainer.CountSelectedWithInfoDialog() == 1);
    SetMenuCommandSeparatorAfter(cmd::kAutoColorRange, false);
    SetMenuCommandSeparatorAfter(cmd::kGotoPosition, false);
}

void APictLayer::DoMenuCommand(std::int32_t number) {
    // Only the low 16 bits choose the command, so 0x10005 is handled as 5. The full number is
    // still what APlaceImageCommand and the base class receive.
    const std::int32_t n = number & 0xFFFF;
    if (n == cmd::kBringForward) {
        PostCommand(new ABringForwardCommand(this, &fContainer));
        return;
    }
    for (const std::int32_t taken : kOrderCommands) {
        // Returning here keeps these commands from reaching ALayer::DoMenuCommand.
        if (n == taken) return;
    }
    if (n == cmd::kObjectInformation) {
        if (APictObject* object = fContainer.FirstSelectedWithInfoDialog()) object->InfoDialog(this);
        return;
    }
    if (n == cmd::kPlaceImage) {
        PostCommand(new APlaceImageCommand(number, this));
        return;
    }
    ALayer::DoMenuCommand(number);
}

// --- Saving the image ---

void APictLayer::SavePictureImage() {
    // The cast of a null pointer gives null, so the one test below covers a layer without images
    // too.
    auto* image = dynamic_cast<APictImage*>(FirstImage());
    if (image == nullptr) return;
    std::unique_ptr<AFile> file(NewFileForCommand(*this, cmd::kPlaceImage));
    if (file == nullptr || file->ChooseNewFile("Enter image file name:", "image.png") == 0) return;
    const int saved = image->GetIcon().SaveToFile(*file);
    // The result is kept and the file closed first, so that it is no longer open while the alert
    // shows.
    file->Close();
    if (saved == 0) CriticalOkAlert("Could not save file, maybe the disk is full.");
}

// --- Plug-ins ---

std::int32_t APictLayer::CountPlugInObjects(APIEHostContext*, std::int32_t) { return fContainer.Count(); }

void* APictLayer::GetPlugInObject(APIEHostContext*, std::int32_t, std::int32_t index) {
    return static_cast<void*>(fContainer.GetObject(index));
}

// Joins the values into one text, each escaped, quoted and followed by a space, and sets it as the
// object's extra information. The values a and 5 become "a" "5". A value that is null, of another
// type or not convertible goes in as "", so the later ones keep their places.
std::int32_t APictLayer::SetObjectParameterValues(APIEHostContext*, std::int32_t, void* handle, std::int32_t count,
                                                  const std::int32_t* types, const std::int16_t*,
                                                  const void* const* values) {
    APictObject* object = PictureObjectOf(handle);
    if (object == nullptr) return 0;
    ADataHandler* strings = ADataHandlerManager::FindByName("String");
    std::string text;
    for (std::int32_t i = 0; i < count; ++i) {
        std::string value;
        if (strings != nullptr && types != nullptr && values != nullptr &&
            pieobjects::IsValueWordType(types[i]) && values[i] != nullptr) {
            GeneralValue converted;
            strings->ConvertFrom(converted, types[i], values[i]);
            if (const std::string* held = converted.TextValue()) value = *held;
        }
        text += "\"" + EscapeText(value) + "\" ";
    }
    object->SetExtraInfo(text);
    return 1;
}

void APictLayer::InsertPlugInObject(std::int32_t objectKind, void* handle, std::int32_t) {
    if (objectKind != kPlugInPictureObjects) return;
    APictObject* object = PictureObjectOf(handle);
    // An object the container already holds is left alone, so a second insertion neither lists it
    // twice nor changes the selection.
    if (object == nullptr || fContainer.IndexOf(object) >= 0) return;
    AddToContainer(object);
    object->Select(this);
}

void APictLayer::RemovePlugInObject(std::int32_t, void* handle, std::int32_t keep) {
    if (keep != 0) return;
    // Only takes the object out; deleting it is a separate step, in DeletePlugInObject.
    if (APictObject* object = PictureObjectOf(handle)) RemoveFromContainer(object);
}

void APictLayer::DeletePlugInObject(std::int32_t, void* handle) {
    APictObject* object = PictureObjectOf(handle);
    // The caller takes it out first; one still held stays the layer's.
    if (object != nullptr && fContainer.IndexOf(object) < 0) delete object;
}

void* APictLayer::NewPlugInPolygon(APIEHostContext*, std::int32_t count, const double* xy, ARealRect& bounds) {
    if (count <= 0 || xy == nullptr) {
        bounds = ARealRect();
        return nullptr;
    }
    std::vector<ARealPoint> points(static_cast<std::size_t>(count));
    // The coordinates alternate, so point 2 is read from xy[4] and xy[5], and the array must hold
    // 2 * count values.
    for (std::int32_t i = 0; i < count; ++i) points[static_cast<std::size_t>(i)] = ARealPoint(xy[2 * i], xy[2 * i + 1]);
    // The step through APictObject* matters: a void* keeps no type, and the handle has to hold the
    // same pointer form that GetPlugInObject gives out.
    return static_cast<void*>(static_cast<APictObject*>(MakePolygonObject(count, points.data(), bounds)));
}

// --- The host's picture codes ---

std::int32_t PictObjectKindCode(APictObject* object) { return object != nullptr ? object->KindCode() : 0; }

std::int32_t PictPolygonVertexCount(APictObject* object) {
    // The cast gives null for a null object as well as for another kind of picture, so both answer
    // 0 vertices.
    auto* polygon = dynamic_cast<APictPolygon*>(object);
    return polygon != nullptr ? polygon->VertexCount() : 0;
}

std::int32_t PictPolygonVertexAt(APictObject* object, std::int32_t index, double& x, double& y) {
    auto* polygon = dynamic_cast<APictPolygon*>(object);
    // Valid indexes run from 0 to the count less one: 0 to 3 for four vertices. On a return of 0,
    // x and y keep what the caller had in them.
    if (polygon == nullptr || index < 0 || index >= polygon->VertexCount()) return 0;
    const ARealPoint p = polygon->VertexAt(index);
    x = p.x;
    y = p.y;
    return 1;
}
