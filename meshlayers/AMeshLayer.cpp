/*
 * Puts a mesh, held in mesh_, behind the interface of a layer: streaming, bounds, transforms, hit
 * tests and info text are passed to it or built from it. Static registration makes the type known
 * by name and by stream tag. A layer comes to life in one of two ways: the full constructor sets
 * it up at once, while a layer made for a stream is filled by Read and then finished by Attach,
 * which binds the mesh and adds the function contexts.
 */
#include "meshlayers/AMeshLayer.h"

#include <algorithm>
#include <cstdio>

#include "document/functions/ALayerFunCx.h"
#include "document/functions/ALayerStrMapFunCx.h"
#include "document/layers/APreferences.h"
#include "document/layers/ASearchRequest.h"
#include "document/layers/ATransformRecord.h"
#include "document/layers/LayerKinds.h"
#include "document/project/AMeshDocument.h"
#include "framework/ACommand.h"
#include "framework/ACommandHandler.h"
#include "framework/ADocument.h"
#include "framework/AWindow.h"
#include "geometry/AElement.h"
#include "meshlayers/Commands.h"
#include "meshlayers/AElemFunCx.h"
#include "meshlayers/AMeshLayerFunCx.h"
#include "meshlayers/ANodeFunCx.h"

namespace {

// The search request of a mesh layer looks for elements.
constexpr std::int32_t kSearchElements = 0;

// A static inside a function exists from the first call on, so a maker may be set even during
// static initialization of another source file.
AMeshLayer::AMGCommandMaker& TheAMGCommandMaker() {
    static AMeshLayer::AMGCommandMaker maker = nullptr;
    return maker;
}

ALayer* MakeMeshLayer(ACommandHandler* nextHandler, ALayer* parent, const std::string& typeName,
                      ALayerManager* manager) {
    return new AMeshLayer(nextHandler, parent, ALocalPoint{}, typeName, manager);
}

// Runs as a static initializer. The record is static because the registry is given its address,
// and the tag must equal the one StreamTag returns, or a written layer would not find its factory.
const bool gRegistered = [] {
    static ALayerTypeInfo record = layerkind::WithClass(layerkind::TriMesh(), &MakeMeshLayer, MeshMenuCommandTable(),
                             {.overlaySource = &layerrole::Of<AMeshLayer, XOverlaySource>,
                              .objectContext = &layerrole::Of<AMeshLayer, XObjectContext>,
                              .plugInObjects = &layerrole::Of<AMeshLayer, XLayerPlugInObjects>,
                              .coloring = &layerrole::Of<AMeshLayer, XLayerColoring>,
                              .valuesWindow = &layerrole::Of<AMeshLayer, XValuesTable>},
                             MeshOwnedCommands(), MeshValuesWindows());
    RegisterLayerType("Mesh", &record);
    RegisterStreamFactory([]() -> XSaveable* { return static_cast<XSaveable*>(new AMeshLayer()); },
                          AStreamTag("mshl"));
    return true;
}();

std::int32_t ReadFlag(AStream& stream) {
    bool flag = false;
    stream.ReadBool(flag);
    return flag ? 1 : 0;
}

}  // namespace

void AMeshLayer::SetAMGCommandMaker(AMGCommandMaker maker) { TheAMGCommandMaker() = maker; }

AMeshLayer::AMGCommandMaker AMeshLayer::GetAMGCommandMaker() { return TheAMGCommandMaker(); }

// Without a maker the call does nothing, and a maker may decline by returning null.
void AMeshLayer::CreateAMGCommand(std::int32_t commandNumber, AContour* domainContour) {
    AMGCommandMaker maker = TheAMGCommandMaker();
    if (maker == nullptr) return;
    ACommandHandler* context = GetNextHandler();
    ACommand* command = maker(commandNumber, context, this, domainContour, GeneratesTriangles());
    if (command != nullptr) PostCommand(command);
}

std::int32_t AMeshLayer::GenerateOverDomainContour(AContour* contour) {
    if (contour == nullptr || CanGenerateOverDomainContour() == 0) return 0;
    CreateAMGCommand(0, contour);
    return 1;
}

// --- Construction ---

AMeshLayer::AMeshLayer() : mesh_(this) {
    (void)gRegistered;
    // Both constructors enter the layer in the list, and the destructor takes it out again.
    LiveLayers().push_back(this);
    InitLayer();
}

AMeshLayer::AMeshLayer(ACommandHandler* nextHandler, AView* superView, ALocalPoint origin,
                       const std::string& typeName, ALayerManager* manager)
    : ALayer(nextHandler, superView, origin, typeName, manager), mesh_(this) {
    LiveLayers().push_back(this);
    InitLayer();
    SetCapabilities(0, 1, 0, 0, 0);
    SetColoringAvailable(1);
    GetLayerInfo().SetTemplateText(DefaultMeshExportTemplate());
    AddMeshFunctionContexts();
    // As a dependent the mesh hears of the document's changes; a handler that is no AObject is
    // skipped here.
    if (auto* document = dynamic_cast<AObject*>(nextHandler)) document->AddDependent(&mesh_);
}

AMeshLayer::~AMeshLayer() { std::erase(LiveLayers(), this); }

// Called again by AssignLayerInfo, since new layer info may bring a search request of its own.
void AMeshLayer::InitLayer() {
    if (ASearchRequest* request = GetLayerInfo().GetSearchRequest()) request->searchFor = kSearchElements;
}

void AMeshLayer::AddMeshFunctionContexts() {
    AddFunctionContext(new AMeshLayerFunCx(this));
    AddFunctionContext(new AElemFunCx(this));
    AddFunctionContext(new ANodeFunCx(this));
    AddFunctionContext(new ALayerStrMapFunCx(this));
    AddFunctionContext(new ALayerFunCx(this));
}

// --- Stream ---

void AMeshLayer::Write(AStream& stream) {
    ALayer::Write(stream);
    mesh_.Write(stream);
    // The order of these flags is the stream format. Read takes them in the same order, four, then
    // the outlines, then four, so a new flag needs a version check there.
    for (Setting s : {kOpaqueElements, kShowElementNumbers, kShowElementIconNames, kShowElementIcons,
                      kShowElementOutlines, kShowSelectedNodes, kShowNodeNumbers, kShowNodeIconNames,
                      kShowNodeIcons}) {
        stream.WriteBool(settings_[s] != 0);
    }
    stream.WriteBool(displayWordReserved_ != 0);
    elementWindow_.Write(stream);
    nodeWindow_.Write(stream);
}

void AMeshLayer::Read(AStream& stream) {
    ALayer::Read(stream);
    const int version = stream.GetVersion().DataVersion();
    mesh_.Read(stream);
    for (Setting s : {kOpaqueElements, kShowElementNumbers, kShowElementIconNames, kShowElementIcons}) {
        settings_[s] = ReadFlag(stream);
    }
    // Older streams lack this flag. Reading it regardless would shift the later fields by one, so
    // outlines are taken as shown.
    settings_[kShowElementOutlines] = version >= kFirstVersionWithOutlines ? ReadFlag(stream) : 1;
    for (Setting s : {kShowSelectedNodes, kShowNodeNumbers, kShowNodeIconNames, kShowNodeIcons}) {
        settings_[s] = ReadFlag(stream);
    }
    displayWordReserved_ = ReadFlag(stream);
    elementWindow_.Read(stream, version, kFirstVersionWithWindowState);
    nodeWindow_.Read(stream, version, kFirstVersionWithWindowState);
}

AStreamTag AMeshLayer::StreamTag() const { return AStreamTag("mshl"); }

// --- The layer framework ---

void AMeshLayer::Update(std::int32_t what, AObject* sender, AChangeData data) {
    ALayer::Update(what, sender, data);
    if (what == kPreferencesChanged) {
        // The drawing of diagonals may have changed: the elements are
        // drawn anew.
        mesh_.MarkNotOptimized();
        Changed(1);
    }
}

void AMeshLayer::Attach(ACommandHandler* document, AView* parentView) {
    mesh_.BindToLayer(this);
    ALayer::Attach(document, parentView);
    if (auto* object = dynamic_cast<AObject*>(document)) object->AddDependent(&mesh_);
    // A layer made for a stream has no contexts yet; the full constructor has already added them,
    // and the test keeps them from being added twice.
    if (CountFunctionContexts() == 0) AddMeshFunctionContexts();
}

void AMeshLayer::AssignLayerInfo(const ALayerInfo& info, std::int32_t flag) {
    // Remembers the expressions by address. If {A, B, C} becomes {A, C, D}, only B is reported as
    // removed, and the mesh matches its override tables to the new parameter list.
    std::vector<AExpression*> before;
    for (std::int32_t i = 0; i < CountParameters(kAllParameters); ++i) {
        before.push_back(GetParameterExpression(kAllParameters, i));
    }
    ALayer::AssignLayerInfo(info, flag);
    InitLayer();
    std::vector<AExpression*> removed;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(before.size()); ++i) {
        bool kept = false;
        for (std::int32_t k = 0; k < CountParameters(kAllParameters) && !kept; ++k) {
            kept = GetParameterExpression(kAllParameters, k) == before[static_cast<std::size_t>(i)];
        }
        if (!kept) removed.push_back(before[static_cast<std::size_t>(i)]);
    }
    mesh_.SyncOverrideTables(*this, GetLayerInfo().GetParameterList(), removed);
}

void AMeshLayer::ClearCaches() {
    ALayer::ClearCaches();
    mesh_.ClearElementValueCache();
}

void AMeshLayer::ZoomChanged() {
    ALayer::ZoomChanged();
    mesh_.InvalidateNodeGeometry();
}

std::int32_t AMeshLayer::IsEmpty() { return mesh_.ElementCount() == 0 ? 1 : 0; }

void AMeshLayer::GetObjectBounds(ARealRect& bounds, std::int32_t selectedOnly) {
    bounds = mesh_.RealBounds(selectedOnly != 0);
}

ARealRect AMeshLayer::GetBounds() { return mesh_.RealBounds(false); }

std::int32_t AMeshLayer::TransformObjects(AObject*& undoRecord, const AXformMatrix& matrix, std::int32_t selectedOnly,
                                          ARealRect& changedArea) {
    // Taken before the transform: undo puts this shape back instead of applying an inverse matrix,
    // so it also serves a matrix that has no inverse.
    std::function<void()> shape = mesh_.KeepShape(selectedOnly);
    const int done = mesh_.Transform(matrix, selectedOnly, changedArea);
    // A mirroring matrix reverses the turning sense of the nodes. With x negated, the
    // counterclockwise (0,0) (1,0) (0,1) becomes (0,0) (-1,0) (0,1), which is clockwise. Undo
    // mirrors back, so it orients again.
    mesh_.OrientAllElements();
    InvalidateAll();
    // The closure holds this layer by pointer, so the record may be run only while the layer
    // lives.
    ATransformRecord::Keep(undoRecord, [this, shape = std::move(shape)] {
        shape();
        mesh_.OrientAllElements();
        InvalidateAll();
    });
    return done;
}

std::string AMeshLayer::GetInfoText(const ALocalPoint& point, AExpression* expression) {
    std::string text;
    // Nodes are asked first, because a point on a node usually lies on an element too.
    if (const AGraphicNode* node = mesh_.FindNodeAtScreenPoint(*this, point)) {
        char line[96];
        std::snprintf(line, sizeof line, "Node: %-6d Pos:%8.3g,%-8.3g", node->GetNumber(), node->Position().x,
                      node->Position().y);
        text = line;
    } else if (AGraphicElement* handle = mesh_.FindElementAtScreenPoint(*this, point)) {
        const AElement* element = handle->GetElement();
        text = "Element: " + std::to_string(element->GetNumber()) + " Nodes:";
        for (std::int16_t i = 0; i < element->NodeCount(); ++i) {
            text += " " + std::to_string(element->GetNode(i)->GetNumber());
        }
        text += " Neighbors:";
        for (std::int16_t i = 0; i < element->NodeCount(); ++i) {
            // A side without a neighbour prints 0, so the numbers stay in side order: "Element: 7
            // Nodes: 1 2 3 Neighbors: 4 0 6".
            const AGraphicElement* across = handle->GetNeighbourHandle(i);
            text += " " + std::to_string(across != nullptr ? across->GetElement()->GetNumber() : 0);
        }
    }
    return ALayer::GetInfoText(point, expression) + text;
}

void AMeshLayer::HitTest(AView* view, ALocalPoint point, int hitKind, XSelectionHandler*& owner,
                         ASelectionPart& part, int& partKind) {
    mesh_.HitTest(view, point, hitKind, owner, part, partKind);
}

XSelectionHandler* AMeshLayer::GetEffectiveHandler() { return &mesh_; }

void AMeshLayer::AddElement(AGraphicElement* handle) {
    mesh_.AddElement(handle);
    ALayer::Changed(4);
}

AGraphicNode* AMeshLayer::NodeAtPoint(const ARealPoint& position) {
    if (AGraphicNode* node = mesh_.FindNodeNearPoint(*this, position)) return node;
    // The caller gets either a node of the mesh or a fresh one that belongs to no mesh yet, and
    // has to see to the latter.
    return new AGraphicNode(position);
}

AGraphicNode* AMeshLayer::NodeAtScreenPoint(const ALocalPoint& point) {
    if (AGraphicNode* node = mesh_.FindNodeAtScreenPoint(*this, point)) return node;
    ARealPoint real;
    ScreenToReal(point, real);
    return new AGraphicNode(real);
}

ARealPoint AMeshLayer::SnapToNode(const ALocalPoint& point) {
    // Gives the exact stored position, not the converted pixel, so a snapped point coincides with
    // the node.
    if (const AGraphicNode* node = mesh_.FindNodeAtScreenPoint(*this, point)) return node->Position();
    ARealPoint real;
    ScreenToReal(point, real);
    return real;
}

void AMeshLayer::GetAngleLimits(double& minAngle, double& maxAngle) {
    // The defaults live in this function, so the pointer is valid even when the document is
    // missing or is no mesh document.
    const APreferences defaults;
    const APreferences* preferences = &defaults;
    if (auto* document = dynamic_cast<AMeshDocument*>(GetDocument())) preferences = &document->GetPreferences();
    minAngle = preferences->minAngle;
    maxAngle = preferences->maxAngle;
}

// --- Labels ---

ALocalSize AMeshLayer::IconSize() const {
    if (ShowNodeIcons() == 0) return ALocalSize{0, 0};
    const std::int32_t side = smallIcons_ ? 16 : 32;
    return ALocalSize{side, side};
}

// Name above number: "Pump" and 12 with both shown give "Pump", a line break and "12". Without a
// name the break is left out too, and with nothing shown the label is empty.
std::string AMeshLayer::ObjectLabel(const std::string& iconName, std::int32_t number, std::int32_t showNames,
                                    std::int32_t showNumbers) {
    std::string label;
    if (showNames != 0 && !iconName.empty()) label = iconName;
    if (showNumbers != 0) {
        if (!label.empty()) label += "\n";
        label += std::to_string(number);
    }
    return label;
}

// Answers whether ObjectLabel would give text, without building it; a shown number always does.
// The two must change together.
std::int32_t AMeshLayer::ObjectHasLabel(const std::string& iconName, std::int32_t showNames,
                                        std::int32_t showNumbers) {
    if (showNumbers != 0) return 1;
    return showNames != 0 && !iconName.empty() ? 1 : 0;
}
