/*
 * Implements a layer as a node in a tree of views, with parameters that hold formulas and with
 * links to managers of time, scale and tools. Messages from the managers arrive in Update, while
 * Changed sends flags down the tree unless updates are suspended. Formulas are evaluated in a
 * context that names the layer. A layer made from a stream is filled by Read and still needs
 * Attach, which connects it to its document, and InheritManagers, which hands down the links that
 * Read leaves null.
 */
#include "document/layers/ALayer.h"

#include "document/layers/ALayerManager.h"
#include "document/layers/AParameterInfo.h"
#include "document/layers/AOverrideValues.h"
#include "document/layers/ParametersInfoBlock.h"
#include "document/functions/ARootLayerFunCx.h"
#include "document/layers/AScaleManager.h"
#include "document/layers/ASearchRequest.h"
#include "document/layers/ATimeManager.h"
#include "document/layers/XLayerDocument.h"
#include "expression/AEvaluationChain.h"
#include "expression/AExpression.h"
#include "expression/AMathFunCx.h"
#include "expression/AStringFunCx.h"
#include "expression/XPlugInHost.h"
#include "framework/ADocument.h"
#include "framework/AWindow.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/AStream.h"
#include "geometry/AXformMatrix.h"

#include <cassert>
#include <cmath>
#include <typeinfo>

namespace {

// Stream versions from which fields are stored, and the versions that carry
// three values no longer used after the colour block.
constexpr int kExportByTemplateVersion = 16;
constexpr int kTransparentOutsideVersion = 14;
constexpr int kFirstDiscardedVersion = 32;
constexpr int kLastDiscardedVersion = 36;

// Marks, in a handler's type code, values for which TimeChanged repaints the layer.
constexpr std::int32_t kTimedBit = 0x2000;

// How far the print area's outline reaches beyond the area, in pixels.
constexpr std::int32_t kOutlineMargin = 3;

std::int32_t ReadFlag(AStream& stream) {
    bool flag = false;
    stream.ReadBool(flag);
    return flag ? 1 : 0;
}

// One switch for the whole program: a suspend sent by any layer holds back
// the updates of every layer until a resume arrives.
bool gUpdatesSuspended = false;

// A layer parameter's formula in a loop of references: "Layer.Parameter".
std::string NameOfParameter(const AExpression& expression) {
    // The formula is found by its address among the owner's parameters. The name stays empty when
    // the owner is no layer or holds no such expression.
    auto* layer = dynamic_cast<ALayer*>(expression.FunctionOwner());
    if (layer == nullptr) return {};
    for (std::int32_t i = 0; i < layer->CountParameters(ALayer::kAllParameters); ++i) {
        if (layer->GetParameterExpression(ALayer::kAllParameters, i) != &expression) continue;
        std::string name;
        layer->GetParameterName(name, ALayer::kAllParameters, i);
        return layer->GetName() + "." + name;
    }
    return {};
}

const bool gRegistered = [] {
    RegisterStreamFactory([]() -> XSaveable* { return static_cast<XSaveable*>(new ALayer()); }, AStreamTag("layr"));
    AEvaluationChain::SetNamer(&NameOfParameter);
    return true;
}();

}  // namespace

ALayer::ALayer(ACommandHandler* nextHandler, AView* superView, ALocalPoint origin, const std::string& typeName,
               ALayerManager* manager)
    : fLayerManager(manager) {
    assert(manager != nullptr);
    // The type name must be one that ForType knows, since its answer is dereferenced at once. The
    // owner is set after the copy, so that it is this layer whatever the type's record held.
    fInfo = *ALayerInfo::ForType(typeName, this);
    fInfo.SetOwner(this);
    InitView(nextHandler, superView, origin);
    InitFields();
    manager->AddDependent(this);
    // Qualified because a constructor cannot reach a derived kind's override yet; this is the
    // version that runs in any case.
    ALayer::UpdateLegend();
}

ALayer::ALayer() { InitFields(); }

void ALayer::InitFields() {
    fContext.fQuiet = 1;
    fContext.SetLayer(this);
}

ALayer::~ALayer() {
    // The sub-layers go while this layer is whole: their function lookup
    // and their expressions lead to this layer's function contexts.
    for (std::int32_t i = 0; i < fSubViews.Count(); ++i) delete fSubViews[i];
    // The pointers are dead now, and an empty list leaves none of them for the base classes'
    // destructors.
    fSubViews.Clear();
    // The global variables belong to the document.
    if (fBorrowedContext != nullptr) ReleaseFunctionContext(fBorrowedContext);
    DeleteColors();
}

// --- Stream ---

std::string ALayer::NameForMessage() const { return "the layer \"" + GetName() + "\""; }

// Read takes the fields in this same order, so a change here needs its counterpart there, and a
// new field needs a stream version. The parent goes first, because a layer being read joins its
// parent before its own sub-layers are read.
void ALayer::Write(AStream& stream) {
    ALayer* parent = GetParentLayer();
    WriteObjectRef(stream, parent != nullptr ? parent->Saveable() : nullptr);
    stream.WriteIntPoint({GetLocation().x, GetLocation().y});
    fInfo.Write(stream);
    const std::int32_t count = CountSubLayers();
    // The count is stored in 16 bits, which limits a saved layer to 65535 direct sub-layers.
    stream.WriteUShort(static_cast<std::uint16_t>(count));
    for (std::int32_t i = 0; i < count; ++i) WriteObjectRef(stream, GetSubLayer(i)->Saveable());
    stream.WriteBool(fCanExport != 0);
    stream.WriteBool(fCanExportByTemplate != 0);
    stream.WriteBool(fCanCopy != 0);
    stream.WriteBool(fCanImport != 0);
    stream.WriteBool(fCanImportDXF != 0);
    stream.WriteBool(fIsRoot != 0);
    WriteObjectRef(stream, dynamic_cast<XSaveable*>(fLayerManager));
    stream.WriteBool(fColoringAvailable != 0);
    // The colour fields are stored just for a layer that has colouring available. Read tests the
    // same flag to know whether they follow.
    if (fColoringAvailable != 0) {
        stream.WriteBool(fColoredByParameter != 0);
        stream.WriteDouble(fColorMinimum);
        stream.WriteDouble(fColorMaximum);
        stream.WriteString(fColoringParameter);
        stream.WriteBool(fTransparentOutside != 0);
    }
}

void ALayer::Read(AStream& stream) {
    // The version decides which fields the stream holds. A field that an older stream lacks gets a
    // fixed value instead, and nothing may be read for it, or all later fields would shift.
    const int version = stream.GetVersion().DataVersion();
    ALayer* parent = nullptr;
    ReadObjectRef(stream, parent);
    // A layer that would become its own ancestor makes no tree.
    for (AView* above = parent; above != nullptr; above = above->GetSuperView()) {
        if (above == this) AStream::FailBadFormat();
    }
    AIntPoint origin;
    stream.ReadIntPoint(origin);
    InitView(nullptr, parent, {origin.x, origin.y});
    // A provisional answer: the stored flag replaces it further down, but until then
    // GetParentLayer and GetRootLayer go by this one.
    fIsRoot = parent == nullptr ? 1 : 0;

    fInfo.Read(stream);
    fInfo.SetOwner(this);

    std::uint16_t count = 0;
    stream.ReadUShort(count);
    for (std::int32_t i = 0; i < count; ++i) {
        ALayer* sub = nullptr;
        // A sub-layer that failed before it joined this layer belongs to
        // nobody; one that joined goes with this layer.
        ReadOwnedObjectRef(stream, sub, [](ALayer* half) {
            if (half->GetSuperView() == nullptr) ALayerManager::DeleteLayer(half);
        });
        // A sub-layer joined this layer in its own Read; one that names
        // another parent does not belong here.
        if (sub == nullptr || sub->GetSuperView() != this) {
            // Read whole but in no tree, it is this layer's to free.
            if (sub != nullptr && sub->GetSuperView() == nullptr) ALayerManager::DeleteLayer(sub);
            AStream::FailBadFormat();
        }
        // Puts the sub-layer at its stored position, whatever the order in which the sub-layers
        // joined.
        MoveSubView(sub, i);
    }

    bool flag = false;
    fCanExport = ReadFlag(stream);
    fCanExportByTemplate = 0;
    if (version >= kExportByTemplateVersion) fCanExportByTemplate = ReadFlag(stream);
    fCanCopy = ReadFlag(stream);
    fCanImport = ReadFlag(stream);
    fCanImportDXF = ReadFlag(stream);
    fIsRoot = ReadFlag(stream);

    ALayerManager* manager = nullptr;
    ReadObjectRef(stream, manager);
    fLayerManager = manager;

    fColoringAvailable = ReadFlag(stream);
    // Without colouring, the colour fields keep the values they had before the read.
    if (fColoringAvailable != 0) {
        fColoredByParameter = ReadFlag(stream);
        stream.ReadDouble(fColorMinimum);
        stream.ReadDouble(fColorMaximum);
        stream.ReadString(fColoringParameter);
        fTransparentOutside = 0;
        if (version >= kTransparentOutsideVersion) fTransparentOutside = ReadFlag(stream);
    }
    // The first flag tells whether a second flag and an object reference follow. They are read to
    // bring the stream to the next field, though their values are not kept.
    if (version >= kFirstDiscardedVersion && version <= kLastDiscardedVersion) {
        stream.ReadBool(flag);
        if (flag) {
            stream.ReadBool(flag);
            XSaveable* discarded = nullptr;
            ReadObjectRef(stream, discarded);
            // Nothing of this program keeps it.
            if (discarded != nullptr && stream.LastReferenceCreated()) discarded->DeleteUnclaimed();
        }
    }

    // A confirmed colour table comes back with the layer's tags.
    TakeColorTableTag();

    // These members are not in the stream. InheritManagers later hands the managers and the info
    // fields down from the parent, and a root must be given its own.
    fCommand121Enabled = 0;
    fTimeManager = nullptr;
    fScaleManager = nullptr;
    fFirstInfoField = nullptr;
    fSecondInfoField = nullptr;
    fCurrentTool = nullptr;
    fToolManager = nullptr;
}

AStreamTag ALayer::StreamTag() const { return AStreamTag("layr"); }

// --- Tree ---

ALayer* ALayer::GetRootLayer() {
    // The climb ends at a layer marked as root or at one without a parent layer, which then counts
    // as its own root, so the answer is not null.
    if (fIsRoot != 0) return this;
    ALayer* parent = GetParentLayer();
    return parent != nullptr ? parent->GetRootLayer() : this;
}

// A layer's subviews are its sublayers and the widgets its objects place in
// it (a chart object's chart): only the layers count.
// While every subview is a layer, the sub-layers are the subviews: walks
// over a root of a thousand layers take a look each, not a search each.
std::int32_t ALayer::CountSubLayers() const {
    if (fOtherSubViews == 0) return CountSubViews();
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < CountSubViews(); ++i)
        if (dynamic_cast<ALayer*>(GetSubView(i)) != nullptr) ++count;
    return count;
}

ALayer* ALayer::GetSubLayer(std::int32_t index) const {
    // The static cast holds because fOtherSubViews is 0: each subview is then a layer. AddSubView
    // and RemoveSubView must keep that count exact.
    if (fOtherSubViews == 0) return static_cast<ALayer*>(GetSubView(index));
    for (std::int32_t i = 0; i < CountSubViews(); ++i) {
        auto* layer = dynamic_cast<ALayer*>(GetSubView(i));
        // The index goes down at layers alone. With a widget at 0 and layers at 1 and 2, index 1
        // skips the widget, drops to 0 at the first layer and answers the second.
        if (layer != nullptr && index-- == 0) return layer;
    }
    return nullptr;
}

ALayer* ALayer::GetParentLayer() const {
    // A root answers null even when it sits inside another view.
    if (fIsRoot != 0) return nullptr;
    return dynamic_cast<ALayer*>(GetSuperView());
}

void ALayer::AddSubView(AView* view) {
    // The null test is needed because a cast of null also gives null, which would count a widget
    // that is not there.
    if (view != nullptr && dynamic_cast<ALayer*>(view) == nullptr) ++fOtherSubViews;
    AView::AddSubView(view);
}

void ALayer::RemoveSubView(AView* view) {
    // The two counts show whether the view really was a subview; removing a stranger must not
    // lower fOtherSubViews. The cast comes after the removal, so the view must still be alive
    // then.
    const std::int32_t before = CountSubViews();
    AView::RemoveSubView(view);
    if (CountSubViews() < before && dynamic_cast<ALayer*>(view) == nullptr) --fOtherSubViews;
}

void ALayer::AddSubLayer(ALayer* layer) { AddSubView(layer); }

void ALayer::RemoveSubLayer(ALayer* layer) { RemoveSubView(layer); }

void ALayer::MoveSubLayer(ALayer* layer, std::int32_t index) { MoveSubView(layer, index); }

// --- Managers ---

void ALayer::SetTimeManager(ATimeManager* manager) {
    fTimeManager = manager;
    // As a dependent, the layer hears of a changed time through Update. A null manager just clears
    // the link.
    if (manager != nullptr) manager->AddDependent(this);
}

void ALayer::SetScaleManager(AScaleManager* manager) {
    fScaleManager = manager;
    if (manager != nullptr) manager->AddDependent(this);
}

AScaleManager* ALayer::GetScaleManager() { return fScaleManager; }

void ALayer::SetInfoFields(ATextArea* first, ATextArea* second) {
    fFirstInfoField = first;
    fSecondInfoField = second;
}

ACursorTool* ALayer::GetTool(int kindMask) { return ALayerBase::GetTool(kindMask); }

// Null when there is no next handler yet or when it is not a document.
ADocument* ALayer::GetDocument() const { return dynamic_cast<ADocument*>(GetNextHandler()); }

XLayerDocument* ALayer::GetLayerDocument() const {
    ACommandHandler* next = GetNextHandler();
    if (next == nullptr) return nullptr;
    // Evaluation asks for every parameter value whether the project updates
    // automatically, and the cast across the document's bases costs hundreds
    // of instructions.  Its answer follows from the handler's address and
    // its type as it stands (also while it is being made or destroyed): each
    // thread keeps the last answer with both.
    struct Answer {
        const ACommandHandler* handler;
        const std::type_info* type;
        XLayerDocument* document;
    };
    thread_local Answer last{nullptr, nullptr, nullptr};
    const std::type_info* type = &typeid(*next);
    // A hit holds even if a new document of the same type has taken the address of an old one: for
    // the same address and type the cast gives the same pointer.
    if (last.handler != next || last.type != type) last = {next, type, dynamic_cast<XLayerDocument*>(next)};
    return last.document;
}

// --- Notifications ---

void ALayer::Update(std::int32_t what, AObject* sender, AChangeData data) {
    // Sorts the messages by their sender's code into the layer's own reactions, and leaves unknown
    // ones to the base class. The kLayerChanged that NotifyChanged sends calls for no work in a
    // layer that receives it.
    switch (what) {
        case kLayerChanged: return;
        case kLayersChanged: LayersChanged(); return;
        case ATimeManager::kTimeChanged: TimeChanged(); return;
        case AScaleManager::kZoomChanged: ZoomChanged(); return;
        case AScaleManager::kScaleChanged:
        case AScaleManager::kDrawingAreaChanged: ScaleChanged(); return;
        case AScaleManager::kPrintAreaChanged:
        case AScaleManager::kPrintAreaChanging: RepaintPrintOutline(); return;
        case AWindow::kClosingChange: ValuesWindowClosing(sender, data); return;
        default: AObject::Update(what, sender, data); return;
    }
}

void ALayer::RepaintPrintOutline() {
    // The root alone repaints the outline, so that one change of the print area does not
    // invalidate the same rectangle once per layer.
    if (fIsRoot == 0 || fScaleManager == nullptr) return;
    ADocument* document = GetDocument();
    if (document == nullptr || document->GetSecondDisplayFlag() == 0) return;
    ALocalRect area;
    fScaleManager->RealRectToPixel(fScaleManager->GetPrintArea(), area);
    // The margin is added on both sides: an area at x 10 with width 100 becomes x 7 with width
    // 106.
    area.x -= kOutlineMargin;
    area.y -= kOutlineMargin;
    area.width += 2 * kOutlineMargin;
    area.height += 2 * kOutlineMargin;
    InvalidateScreenRect(area);
}

void ALayer::NotifyChanged() { AObject::Changed(kLayerChanged, AsChangeData(this)); }

void ALayer::Changed(std::int32_t flags) {
    // The switch is set before it is tested, so a call that resumes also updates by its own flags.
    // With both bits set, the suspend wins. Flags that arrive during a suspend are not stored, so
    // the resuming call must carry whatever is to be updated.
    if ((flags & (kSuspendUpdates | kResumeUpdates)) != 0) gUpdatesSuspended = (flags & kSuspendUpdates) != 0;
    if (!gUpdatesSuspended) UpdateByFlags(flags);
}

bool ALayer::UpdatesSuspended() { return gUpdatesSuspended; }

void ALayer::UpdateByFlags(std::int32_t flags) {
    FollowValuesWindows(false);
    // This compares the whole value, not a bit: flags equal to kRecomputeOnly leave the drawing
    // alone, and any other value, even 0, invalidates it.
    if (flags != kRecomputeOnly && fLayerManager != nullptr) fLayerManager->InvalidateDrawing();
    if ((flags & kRecomputeFlags) != 0) {
        if (XLayerDocument* document = GetLayerDocument()) document->ForwardToLayersWindow(this);
        Recompute();
    }
    // The sub-layers are called directly and not through Changed, so the suspend switch is tested
    // once, at the top of the walk.
    for (std::int32_t i = 0; i < CountSubLayers(); ++i) GetSubLayer(i)->UpdateByFlags(flags);
}

void ALayer::Activate() {
    // The mark and the legend are set before the dependents are told, so that they find the layer
    // already current.
    SetCurrent(1);
    UpdateLegend();
    AObject::Changed(kActivated, AsChangeData(this));
}

void ALayer::Deactivate() {
    SetCurrent(0);
    AObject::Changed(kDeactivated, AsChangeData(this));
}

void ALayer::TimeChanged() {
    // The context takes the new time even when nothing is repainted, since later evaluations in it
    // depend on that time.
    if (fTimeManager != nullptr) fContext.fTime = fTimeManager->GetCurrentTime();
    ParametersInfoBlock& parameters = fInfo.GetParameterList();
    for (std::int32_t i = 0; i < parameters.Count(); ++i) {
        ADataHandler* handler = parameters[i]->GetHandler();
        if (handler != nullptr && (handler->GetTypeCode() & kTimedBit) != 0) {
            // One timed parameter is enough, as the whole visible area is invalidated.
            InvalidateAll();
            return;
        }
    }
}

void ALayer::LayersChanged() { Recompute(); }

void ALayer::ScaleChanged() { ZoomChanged(); }

void ALayer::SetAutomaticUpdate(std::int32_t flag) {
    // Nothing is kept at this level: the flag is reduced to 0 or 1 and passed down the tree.
    for (std::int32_t i = 0; i < CountSubLayers(); ++i) GetSubLayer(i)->SetAutomaticUpdate(flag != 0 ? 1 : 0);
}

void ALayer::ClearCaches() {
    for (std::int32_t i = 0; i < CountSubLayers(); ++i) GetSubLayer(i)->ClearCaches();
}

// --- Binding ---

void ALayer::Attach(ACommandHandler* document, AView* parentView) {
    // The handler must come first, because the root's function contexts and the legend may ask for
    // the document through it. The sub-layers come last, when this layer is bound.
    SetNextHandler(document);
    if (parentView != nullptr) parentView->AddSubView(this);
    if (fIsRoot != 0) SetUpRootFunctionContexts();
    if (fColoringAvailable != 0) UpdateLegend();
    BindParameterList();
    if (fLayerManager != nullptr) fLayerManager->AddDependent(this);
    ReopenValuesWindows();
    AttachSubLayers(document);
}

void ALayer::AttachSubLayers(ACommandHandler* document) {
    // The parent view is null because the sub-layers already stand in this layer; naming it would
    // add them a second time.
    for (std::int32_t i = 0; i < CountSubLayers(); ++i) GetSubLayer(i)->Attach(document, nullptr);
}

void ALayer::InheritManagers() {
    // Works from the top down: a layer copies from its parent before its own sub-layers copy from
    // it. The root takes nothing here, so its managers must be set before the call.
    if (fIsRoot == 0) {
        if (ALayer* parent = GetParentLayer()) {
            SetInfoFields(parent->GetFirstInfoField(), parent->GetSecondInfoField());
            SetScaleManager(parent->GetScaleManager());
            SetTimeManager(parent->GetTimeManager());
            SetToolManager(parent->GetToolManager());
            SetParent(parent->FunctionAware());
        }
    }
    for (std::int32_t i = 0; i < CountSubLayers(); ++i) GetSubLayer(i)->InheritManagers();
}

void ALayer::SetUpRootFunctionContexts() {
    fIsRoot = 1;
    XLayerDocument* document = GetLayerDocument();
    // The document's global variables are looked up once and can be had only when the next handler
    // is a layer document, which is why Attach sets that handler beforehand.
    if (fFunctionContext == nullptr && document != nullptr) fFunctionContext = document->GetGlobalVariablesContext();
    // A project attached again keeps the contexts it has.
    if (CountFunctionContexts() != 0) return;
    if (fFunctionContext != nullptr) {
        AddFunctionContext(fFunctionContext);
        // Remembered as borrowed, so that the destructor releases this context instead of treating
        // it like the ones created below for this layer.
        fBorrowedContext = fFunctionContext;
    }
    AddFunctionContext(new AMathFunCx(this));
    AddFunctionContext(new AStringFunCx(this));
    if (XPlugInHost* host = XPlugInHost::Installed()) AddFunctionContext(host->NewFunctionContext(this));
    AddFunctionContext(new ARootLayerFunCx(this));
}

void ALayer::BindParameterList() {
    fInfo.SetOwner(this);
    fInfo.SetFunctionContext(this);
}

// --- Evaluation ---

void ALayer::EvaluateExpression(GeneralValue& out, AEvaluateContext& context, AExpression* expression) {
    context.Evaluate(out, expression);
}

// False means that no constant is known, and the double is left untouched.
bool ALayer::ConstantRealOf(const AEvaluateContext&, AExpression*, double&) { return false; }

void ALayer::EvaluateAt(GeneralValue& out, AEvaluateContext& context) {
    // The first layer parameter stands for the whole layer. Without one, or when it has no
    // expression, the answer is N/A.
    AExpression* expression =
        CountParameters(kLayerParameters) > 0 ? GetParameterExpression(kLayerParameters, 0) : nullptr;
    if (expression == nullptr) {
        out.SetSpecial(valuetype::kNA);
        return;
    }
    EvaluateExpression(out, context, expression);
}

GeneralValue ALayer::NodeParameterValue(std::int32_t, std::int32_t) { return GeneralValue::Special(valuetype::kNA); }

void ALayer::EvaluateAtPositions(std::span<const ARealPoint> positions, std::span<GeneralValue> out,
                                 AEvaluateContext& context, AExpression* expression, int /*threads*/) {
    // The output must have room for each position; it may be longer, and the rest is left as it
    // was.
    assert(out.size() >= positions.size());
    AEvaluateContext at(context);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        // The copy is refreshed before each position, so that nothing one evaluation changes in it
        // reaches the next, and the caller's context stays as it was.
        at = context;
        at.fX = positions[i].x;
        at.fY = positions[i].y;
        EvaluateExpression(out[i], at, expression);
    }
}

void ALayer::SetEvaluateContext(AEvaluateContext* context, std::int32_t copy, std::int32_t) {
    // Null stands for the layer's own context. The copy below is skipped in that case, as source
    // and target would be the same object.
    AEvaluateContext& target = context != nullptr ? *context : fContext;
    target.fQuiet = 1;
    target.SetLayer(this);
    if (copy != 0 && &target != &fContext) fContext = target;
}

// --- Layer information ---

void ALayer::AssignLayerInfo(const ALayerInfo& info, std::int32_t) {
    fInfo = info;
    // The assignment replaces the whole record, so the owner is set again before anything uses it.
    fInfo.SetOwner(this);
    ASearchRequest* request = fInfo.GetSearchRequest();
    // A search class of -1 is a placeholder that gives way to the class of the layer's kind; any
    // other number is kept.
    if (request != nullptr && request->searchFor == -1 && fLayerManager != nullptr) {
        request->searchFor = fInfo.Kind().searchClass;
    }
    // The tags may bring a colour table, or take it away.
    if (TakeColorTableTag()) UpdateLegend();
    // The windows show the new parameters as their columns.
    FollowValuesWindows(true);
}

void ALayer::DeleteUnclaimed() {
    // A layer inside a view belongs to that view and is left alone.
    if (GetSuperView() == nullptr) ALayerManager::DeleteLayer(this);
}

void ALayer::DeleteParameterExpressions() { fInfo.DeleteParameterExpressions(); }

std::int32_t ALayer::CountParameters(std::int32_t mask) const { return fInfo.CountParameters(mask); }

void ALayer::AddParameter(std::int32_t kind, const std::string& name, const std::string& units, ADataHandler* handler,
                          AExpression* expression) {
    fInfo.AddParameter(kind, name, units, handler, expression);
}

void ALayer::SetParameterExpressionByName(std::int32_t mask, const std::string& name, AExpression* expression) {
    fInfo.SetParameterExpressionByName(mask, name, expression);
}

AParameterInfo* ALayer::FindParameter(std::int32_t mask, const std::string& name) const {
    return fInfo.FindParameter(mask, name);
}

void ALayer::GetParameterName(std::string& out, std::int32_t mask, std::int32_t index) const {
    out = fInfo.GetParameterName(mask, index);
}

void ALayer::GetParameterUnitsByName(std::string& out, std::int32_t mask, const std::string& name) const {
    out = fInfo.GetParameterUnitsByName(mask, name);
}

void ALayer::GetParameterUnits(std::string& out, std::int32_t mask, std::int32_t index) const {
    out = fInfo.GetParameterUnits(mask, index);
}

ADataHandler* ALayer::GetParameterHandlerByName(std::int32_t mask, const std::string& name) const {
    return fInfo.GetParameterHandlerByName(mask, name);
}

ADataHandler* ALayer::GetParameterHandler(std::int32_t mask, std::int32_t index) const {
    return fInfo.GetParameterHandler(mask, index);
}

AExpression* ALayer::GetParameterExpressionByName(std::int32_t mask, const std::string& name) const {
    return fInfo.GetParameterExpressionByName(mask, name);
}

AExpression* ALayer::GetParameterExpression(std::int32_t mask, std::int32_t index) const {
    return fInfo.GetParameterExpression(mask, index);
}

bool ALayer::HasOverrideValues(std::int32_t, std::int32_t) { return false; }

std::int32_t ALayer::AnyParameterHasOverrideValues() {
    const std::int32_t count = CountParameters(kAllParameters);
    for (std::int32_t i = 0; i < count; ++i) {
        if (HasOverrideValues(kAllParameters, i)) return 1;
    }
    return 0;
}

void ALayer::ClearAllOverrideValues() {
    const std::int32_t count = CountParameters(kAllParameters);
    for (std::int32_t i = 0; i < count; ++i) ClearOverrideValues(kAllParameters, i);
}

void ALayer::GetParameterMinimum(GeneralValue& out, std::int32_t) { out.SetSpecial(valuetype::kNA); }

void ALayer::GetParameterMaximum(GeneralValue& out, std::int32_t) { out.SetSpecial(valuetype::kNA); }

// --- Capabilities ---

void ALayer::SetCapabilities(std::int32_t exportText, std::int32_t exportByTemplate, std::int32_t copy,
                             std::int32_t import, std::int32_t importDXF) {
    fCanExport = exportText;
    fCanExportByTemplate = exportByTemplate;
    fCanCopy = copy;
    fCanImport = import;
    fCanImportDXF = importDXF;
}

// ContentEditable is asked just for the current layer; the others answer 0 at once.
std::int32_t ALayer::IsEnabledForEdit() { return IsCurrent() == 0 ? 0 : ContentEditable(); }

// The root counts as active whichever layer is current.
int ALayer::IsActive() { return fIsRoot != 0 ? 1 : IsCurrent(); }

// --- What the kinds supply ---

std::int32_t ALayer::TransformObjects(AObject*&, const AXformMatrix&, std::int32_t, ARealRect&) { return 1; }

void ALayer::RetransformObjects(AObject* undoRecord, const AXformMatrix& matrix, std::int32_t selectedOnly) {
    ARealRect changed;
    // TransformObjects may replace the pointer it is given, so it works on a local copy that can
    // be compared with the caller's record afterwards.
    AObject* record = undoRecord;
    TransformObjects(record, matrix, selectedOnly, changed);
    // A record made now, where none was kept before, has no owner.
    if (record != undoRecord) delete record;
}

ARealRect ALayer::TransformedObjectReach(const AXformMatrix& matrix, std::int32_t selectedOnly) {
    ARealRect bounds(0.0, 0.0, -1.0, -1.0);
    GetObjectBounds(bounds, selectedOnly);
    return matrix.MapBox(bounds);
}

std::int32_t ALayer::RunExportOptions() {
    // The kind that ExportOptions reports is dropped, and its result alone is passed on.
    std::int32_t kind = 0;
    return ExportOptions(kind);
}

std::int32_t ALayer::RunImportOptions() {
    std::int32_t kind = 0;
    return ImportOptions(kind);
}

void ALayer::WriteExport(std::ostream&, std::int32_t, std::int32_t, std::int32_t) {}

AObject* ALayer::Import(std::istream&, std::int32_t, ARealRect&, std::int32_t, std::int64_t, std::int32_t,
                        const std::string*) {
    return nullptr;
}

// --- Conversions and drawing requests ---

void ALayer::ScreenToReal(const ALocalPoint& pixel, ARealPoint& real) {
    // Without a scale manager the output keeps its former value, so callers should start from a
    // defined point. The same goes for the other conversions below.
    if (fScaleManager != nullptr) fScaleManager->PixelToReal(pixel, real);
}

void ALayer::RealToScreen(const ARealPoint& real, ALocalPoint& pixel) {
    if (fScaleManager != nullptr) fScaleManager->RealToPixel(real, pixel);
}

void ALayer::RealPointsToScreen(std::span<const ARealPoint> reals, std::span<ALocalPoint> pixels) {
    if (fScaleManager == nullptr) return;
    if (const auto* manager = dynamic_cast<const AScaleManager*>(fScaleManager)) {
        // The pixel span must be at least as long as the span of real points.
        manager->RealPointsToPixels(reals, pixels);
        return;
    }
    for (std::size_t i = 0; i < reals.size(); ++i) fScaleManager->RealToPixel(reals[i], pixels[i]);
}

bool ALayer::GetScreenMapping(AScreenMapping& mapping) {
    const auto* manager = dynamic_cast<const AScaleManager*>(fScaleManager);
    // The mapping is left unchanged when the answer is false.
    if (manager == nullptr) return false;
    mapping = manager->ScreenMapping();
    return true;
}

void ALayer::RealRectToScreen(const ARealRect& real, ALocalRect& pixel) {
    if (fScaleManager != nullptr) fScaleManager->RealRectToPixel(real, pixel);
}

void ALayer::ScreenRectToReal(const ALocalRect& pixel, ARealRect& real) {
    if (fScaleManager != nullptr) fScaleManager->PixelRectToReal(pixel, real);
}

void ALayer::ToScreenRect(ALocalPoint& out, const ALocalPoint& pixel, const ALocalPoint& centre, double angle) {
    ARealPoint point;
    ARealPoint middle;
    ScreenToReal(pixel, point);
    ScreenToReal(centre, middle);
    // The angle is in radians, and the turn is made in real coordinates, where it keeps distances.
    // With the centre at (1, 1), the point (3, 1) and a quarter turn, dx is 2 and dy is 0, which
    // gives (1, 3).
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double dx = point.x - middle.x;
    const double dy = point.y - middle.y;
    const ARealPoint rotated{middle.x + dx * c - dy * s, middle.y + dx * s + dy * c};
    RealToScreen(rotated, out);
}

double ALayer::GetRotationAngle(ALocalPoint&) { return 0.0; }

ALayerBase* ALayer::GetDisplayLayer() {
    // Answers the nearest visible layer from this one upwards. The root ends the climb even when
    // it is hidden.
    if (IsVisible() != 0 || fIsRoot != 0) return this;
    ALayer* parent = GetParentLayer();
    return parent != nullptr ? parent->GetDisplayLayer() : this;
}

void ALayer::InvalidateScreenRect(const ALocalRect& rect) { ALayerBase::InvalidateRect(rect); }

void ALayer::GetVisibleRect(ALocalRect& rect) {
    if (fScaleManager == nullptr) {
        AView::GetVisibleRect(rect);
        return;
    }
    // With a scale manager, the visible part is the drawing area in pixels and not the view's own
    // rectangle; InvalidateAll repaints just that.
    RealRectToScreen(fScaleManager->GetDrawingArea(), rect);
}

void ALayer::InvalidateAll() {
    ALocalRect visible;
    GetVisibleRect(visible);
    InvalidateScreenRect(visible);
}

// --- Owner of the layer information ---

void ALayer::RenameLayer(const std::string& newName) {
    // The manager carries out the renaming, so a layer without one keeps its name.
    if (fLayerManager != nullptr) fLayerManager->RenameLayer(this, newName);
}

void ALayer::InvalidateReferences(const std::string& name, AExpression* expression, int qualified) {
    if (fLayerManager != nullptr) fLayerManager->InvalidateReferences(name, expression, qualified);
}

void ALayer::SyncOverrideTable(const ParametersInfoBlock& parameters, AOverrideValues& table,
                               const ParametersInfoBlock* removed) {
    // The override tables are keyed by expression, so a parameter without a formula gets none.
    for (std::int32_t i = 0; i < parameters.Count(); ++i) {
        AParameterInfo* parameter = parameters[i];
        if (parameter->GetExpression() != nullptr) table.CreateTable(parameter->GetExpression(), parameter->GetHandler());
    }
    if (removed == nullptr) return;
    for (std::int32_t i = 0; i < removed->Count(); ++i) {
        AExpression* key = (*removed)[i]->GetExpression();
        // Removal comes after creation, so an expression that stands in both lists ends without a
        // table.
        if (key != nullptr && table.HasTable(key) != 0) table.RemoveTable(key);
    }
}
