/*
 * Registers the contour layer type with the framework and implements the layer's core: stream
 * form, contour family, intersection rule, vertex snapping and parameter values. The family is
 * made on first need, so each method copes with a null family or goes through EnsureContourFamily.
 * Override tables are keyed by parameter expression and must follow the parameter list, which
 * SyncOverrideTables and AssignLayerInfo see to. Evaluation tries a layer-wide constant first,
 * then the family, then the bare expression. The minimum, maximum and automatic range all visit
 * the contours through one helper.
 */
#include "infolayers/AContourLayer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "document/functions/ALayerStrMapFunCx.h"
#include "document/layers/AMenuCommandInfo.h"
#include "document/layers/AParameterInfo.h"
#include "document/layers/ASearchRequest.h"
#include "document/layers/LayerCommands.h"
#include "document/layers/LayerKinds.h"
#include "document/layers/ParametersInfoBlock.h"
#include "document/layers/ATransformRecord.h"
#include "expression/AExpression.h"
#include "expression/AParseNode.h"
#include "expression/AProgram.h"
#include "expression/ExpressionValues.h"
#include "framework/ADocument.h"
#include "framework/AWindow.h"
#include "framework/Alerts.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AVersion.h"
#include "infolayers/ACntrFunCx.h"
#include "infolayers/AContourLayerFunCx.h"
#include "infolayers/AContourLayerStrFunCx.h"
#include "infolayers/Commands.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/ContourOverrideKeys.h"
#include "infolayers/ContourResources.h"

namespace {

// The kind of search request that looks for contours.
constexpr std::int32_t kSearchContours = 3;
// The table code of the contour and vertex override tables.
constexpr std::int32_t kContourTables = 2;
// Must stay in upper case: the property methods raise the caller's key to upper case before
// comparing it with this text.
constexpr const char* kAllowIntersectionKey = "ALLOW INTERSECTION";
constexpr const char* kIntersectionRefused =
    "Some contours intersect other contours. Cannot set 'Allow Intersection' flag off.";

ALayer* MakeContourLayer(ACommandHandler* nextHandler, ALayer* parent, const std::string& typeName,
                         ALayerManager* manager) {
    return new AContourLayer(nextHandler, parent, ALocalPoint{}, typeName, manager);
}

// Runs during static initialization, so the type is known before any code asks for it by name. The
// record is static because its address is handed to the registry.
const bool gRegistered = [] {
    static ALayerTypeInfo record =
        layerkind::WithClass(layerkind::Information(), &MakeContourLayer, ContourMenuCommandTable(),
                             {.objectContext = &layerrole::Of<AContourLayer, XObjectContext>,
                              .plugInObjects = &layerrole::Of<AContourLayer, XLayerPlugInObjects>,
                              .coloring = &layerrole::Of<AContourLayer, XLayerColoring>,
                              .valuesWindow = &layerrole::Of<AContourLayer, XValuesTable>},
                             ContourOwnedCommands(), ContourValuesWindows());
    RegisterLayerType("Information", &record);
    // The factory makes an empty layer for Read to fill. Its tag must equal the one StreamTag
    // answers, or saved layers could not be matched to this class.
    RegisterStreamFactory([]() -> XSaveable* { return static_cast<XSaveable*>(new AContourLayer()); },
                          AStreamTag("cntl"));
    return true;
}();

// An unchecked downcast, good only for layers of this class. The command table below, whose rows
// call these functions, must therefore be attached to no other kind of layer.
AContourLayer& AsContourLayer(ALayer& layer) { return static_cast<AContourLayer&>(layer); }
int Always(ALayer&) { return 1; }
int FillsClosed(ALayer& layer) { return AsContourLayer(layer).FillsClosedContours(); }
int ShowsNames(ALayer& layer) { return AsContourLayer(layer).ShowsContourNames(); }
int ShowsValues(ALayer& layer) { return AsContourLayer(layer).ShowsContourValues(); }
int ShowsIcons(ALayer& layer) { return AsContourLayer(layer).ShowsContourIcons(); }
int CanOutline(ALayer& layer) { return AsContourLayer(layer).CanDrawBlackOutline(); }
int Outlines(ALayer& layer) { return AsContourLayer(layer).DrawsBlackOutline(); }

std::int32_t ReadFlag(AStream& stream) {
    bool flag = false;
    stream.ReadBool(flag);
    return flag ? 1 : 0;
}

// The value as a real through the handler; false for a special value or
// one that does not convert.
bool RealOfValue(ADataHandler* handler, const GeneralValue& value, double& out) {
    // Special values are refused both before and after conversion, since converting an ordinary
    // value may itself give a special one.
    if (value.IsSpecial()) return false;
    GeneralValue real;
    if (handler->ToReal(value, real, nullptr, 0) == 0 || real.IsSpecial()) return false;
    // The handler may answer with an integer-typed value even from ToReal, so the type decides
    // which accessor is read.
    out = real.Type() == valuetype::kInteger ? real.IntegerValue() : real.RealValue();
    // NaN is dropped here because the callers keep running extremes by comparison, and every
    // ordered comparison with NaN is false.
    return !std::isnan(out);
}

// The special-value text also serves when there is no handler to format with, so callers may pass
// a null handler.
std::string FormatValue(ADataHandler* handler, const GeneralValue& value) {
    if (value.IsSpecial() || handler == nullptr) return ADataHandler::SpecialValueText(value);
    GeneralValue text;
    handler->Format(value, text, nullptr, nullptr);
    return expr::TextOf(text);
}

// The plain real values of the expression over the contours, each at its
// contour's first vertex with the contour as object.
template <typename Visit>
void ForEachContourValue(AGraphicContourFamily& family, AEvaluateContext& context, AExpression* expression,
                         ADataHandler* handler, Visit visit) {
    // The overrides are bound once for the whole loop; each pass then changes only the object key
    // and the position. The caller's context is left standing on the last contour visited, so
    // callers pass one they can spare.
    family.BindOverrides(context);
    for (int i = 0; i < family.ContourCount(); ++i) {
        AContour* contour = family.GetContour(i);
        context.fKey0 = 0;
        context.fKey1 = contourkeys::KeyOf(contour);
        ARealPoint first;
        contour->GetVertex(first, 0);
        context.fX = first.x;
        context.fY = first.y;
        GeneralValue value;
        context.Evaluate(value, expression);
        double real = 0.0;
        // The visitor gets the family index, and contours without a plain real value are skipped
        // silently. A caller must therefore track whether it was called at all.
        if (RealOfValue(handler, value, real)) visit(i, real);
    }
}

}  // namespace

AMenuCommandInfo* const* ContourMenuCommandTable() {
    // Built on the first call and shared from then on, so every caller gets the same pointer and
    // none may free it.
    static AMenuCommandInfo* const* const table = MakeCommandTable({
        AMenuCommandInfo(cmd::kFillClosedContours, &Always, &Always, &FillsClosed),
        AMenuCommandInfo(cmd::kContourDisplay),
        AMenuCommandInfo(cmd::kContourNames, &Always, &Always, &ShowsNames),
        AMenuCommandInfo(cmd::kContourValues, &Always, &Always, &ShowsValues),
        AMenuCommandInfo(cmd::kContourIcons, &Always, &Always, &ShowsIcons),
        AMenuCommandInfo(cmd::kBlackOutline, &Always, &CanOutline, &Outlines),
    });
    return table;
}

std::vector<AOwnedCommand> ContourOwnedCommands() {
    return {{cmd::kImportDXF},         {cmd::kContourValuesWindow}, {cmd::kContourDisplay},
            {cmd::kContourNames},      {cmd::kContourValues},       {cmd::kContourIcons},
            {cmd::kFillClosedContours}, {cmd::kBlackOutline},       {cmd::kAllowIntersection},
            {cmd::kGotoContour},       {cmd::kContourValuesDialog}, {cmd::kContourStatistics},
            {cmd::kContourIconMenu},   {cmd::kIconSizeMenu}};
}

std::vector<AValuesWindowCommand> ContourValuesWindows() { return {{cmd::kContourValuesWindow, 0}}; }

// --- Construction ---

AContourLayer* AContourLayer::Of(XLayerInfoOwner* layer) { return dynamic_cast<AContourLayer*>(layer); }

// Makes a complete new layer: capabilities, colouring and one real layer parameter that starts at
// "0". No family is made here; that waits for the first call that needs contours.
AContourLayer::AContourLayer(ACommandHandler* nextHandler, AView* superView, ALocalPoint origin,
                             const std::string& typeName, ALayerManager* manager)
    : ALayer(nextHandler, superView, origin, typeName, manager) {
    SetCapabilities(1, CanExportByTemplate(), 1, 1, 1);
    SetDelegate(nullptr);
    SetColoringAvailable(1);
    InitColoringParameter(kFirstParameter);
    ADataHandler* real = ADataHandlerManager::FindByName("Real");
    AddParameter(kLayerParameters, "", "", real, new AExpression(this, real));
    // AddParameter appends, so the new parameter is the last one: with a count of 1 its index is
    // 0.
    GetParameterExpression(kLayerParameters, CountParameters(kLayerParameters) - 1)->SetText("0");
    // A virtual call from a constructor reaches this class's version, even while a derived layer
    // is being built.
    AddContourFunctionContexts();
    InitSearchRequest();
    LiveLayers().push_back(this);
}

// Adds no parameters and no function contexts: Read brings the saved state, and Attach adds the
// contexts when it finds none.
AContourLayer::AContourLayer() {
    InitSearchRequest();
    LiveLayers().push_back(this);
}

AContourLayer::~AContourLayer() {
    // Leaves the list first, so that a search over the live layers cannot meet one that is being
    // taken down.
    std::erase(LiveLayers(), this);
    // The contours go before the layer's parts that their tables name.
    family_.reset();
}

// Points the search request at contours. It runs in both constructors and again after
// AssignLayerInfo, because assigned information can bring other search settings with it.
void AContourLayer::InitSearchRequest() {
    if (ASearchRequest* request = GetLayerInfo().GetSearchRequest()) request->searchFor = kSearchContours;
}

void AContourLayer::AddContourFunctionContexts() {
    AddFunctionContext(new ACntrFunCx(this));
    AddFunctionContext(new ALayerStrMapFunCx(this));
    AddFunctionContext(new AContourLayerFunCx(this));
    AddFunctionContext(new AContourLayerStrFunCx(this));
}

// --- Stream ---

void AContourLayer::Write(AStream& stream) {
    ALayer::Write(stream);
    WriteObjectRef(stream, family_.get());
    // The order is the stream format and must match Read: fill, names, icons, spare, values,
    // intersection, outline. Icons come before values here, unlike in the setters' order.
    for (std::int32_t flag : {fillClosedContours_, showContourNames_, showContourIcons_, spareDisplayOption_,
                              showContourValues_, allowIntersection_, blackOutline_}) {
        stream.WriteBool(flag != 0);
    }
    valuesWindow_.Write(stream);
}

// Takes the parts in the order Write puts them. The version is asked once and decides which later
// additions are present in the stream.
void AContourLayer::Read(AStream& stream) {
    ALayer::Read(stream);
    const int version = stream.GetVersion().DataVersion();
    AGraphicContourFamily* family = nullptr;
    // The family is read into a raw pointer and handed to family_ only when the read has returned;
    // the callback deletes a family that was only partly built.
    ReadOwnedObjectRef(stream, family, [](AGraphicContourFamily* half) { delete half; });
    family_.reset(family);
    fillClosedContours_ = ReadFlag(stream);
    showContourNames_ = ReadFlag(stream);
    showContourIcons_ = ReadFlag(stream);
    spareDisplayOption_ = ReadFlag(stream);
    showContourValues_ = ReadFlag(stream);
    // Defaults for streams older than version 44, which hold neither flag. A version 43 layer thus
    // forbids intersection and draws outlines, and the next thing read is the window state.
    allowIntersection_ = 0;
    blackOutline_ = 1;
    if (version >= kFirstVersionWithIntersectionFlag) {
        allowIntersection_ = ReadFlag(stream);
        blackOutline_ = ReadFlag(stream);
    }
    valuesWindow_.Read(stream, version, kFirstVersionWithWindowState);
}

AStreamTag AContourLayer::StreamTag() const { return AStreamTag("cntl"); }

// --- The family ---

AGraphicContourFamily* AContourLayer::GetContourFamily() { return &EnsureContourFamily(); }

AGraphicContourFamily* AContourLayer::CreateContourFamily() {
    return new AGraphicContourFamily(this, allowIntersection_);
}

// The single place where family_ is filled on demand. Calling it has a side effect, so methods
// that only ask a question test family_ instead and leave the layer without one.
AGraphicContourFamily& AContourLayer::EnsureContourFamily() {
    if (!family_) {
        // The family must be stored before the tables are synchronized, because SyncOverrideTables
        // works through family_ and does nothing while it is null. CreateContourFamily is virtual,
        // so a derived layer gets its own kind.
        family_.reset(CreateContourFamily());
        SyncOverrideTables(nullptr);
    }
    return *family_;
}

AGraphicContour* AContourLayer::NewContour(const APolygon& polygon) {
    return EnsureContourFamily().NewContour(polygon);
}

void AContourLayer::AddContour(AContour* contour, bool notify) {
    EnsureContourFamily().AddLayerContour(this, contour, notify);
}

// Passes null instead of one contour, as the change concerns the family as a whole.
// SetAllowIntersection calls this after each switch of the rule.
void AContourLayer::RearrangeContours() {
    if (family_) family_->ContourChanged(nullptr);
}

void AContourLayer::RemoveContour(AContour* contour, bool notify) {
    // Invalidates while the contour is still in the family, so the place it occupied gets redrawn.
    // Contours of a non-graphic kind have nothing to invalidate and are simply removed.
    if (auto* graphic = dynamic_cast<AGraphicContour*>(contour)) graphic->InvalidateBounds(this);
    EnsureContourFamily().RemoveLayerContour(this, contour, notify);
}

int AContourLayer::CanPlaceContour(const APolygon& polygon, int closed, int point) {
    // The condition groups as (no family, or no crossing) ? 1 : 0, so a layer without a family
    // accepts any polygon.
    return !family_ || family_->NoContourCrossesPolygon(polygon, closed, point) ? 1 : 0;
}

int AContourLayer::CanPlaceContourAmong(const APolygon& polygon, int closed, int point,
                                        std::span<AContour* const> candidates) {
    return !family_ || family_->NoContourCrossesPolygonAmong(polygon, closed, point, candidates) ? 1 : 0;
}

int AContourLayer::ContourKindAt(const ARealPoint& point) {
    int kind = AContourFamily::kNothing;
    // Zero tolerances: only the exact position counts, not a pick near a line. The kind is set
    // beforehand so that it is defined without a family.
    if (family_) family_->FindContour(point, 0.0, 0.0, &kind);
    return kind;
}

void AContourLayer::SyncOverrideTables(const ParametersInfoBlock* removed) {
    if (family_) family_->SyncParameters(this, GetLayerInfo().GetParameterList(), removed);
}

void AContourLayer::RemoveOverrideParameter(std::int32_t tableCode, AExpression* parameter) {
    if (tableCode == kContourTables && family_) family_->RemoveParameter(parameter);
}

// Finds the parameter's own handler so that its table is made with the matching data type. An
// expression that is not among the layer's parameters still gets a table, with a null handler.
// Without a family nothing is needed, since EnsureContourFamily later makes tables for every
// parameter.
void AContourLayer::AddOverrideParameter(std::int32_t tableCode, AExpression* parameter) {
    if (tableCode != kContourTables || !family_) return;
    for (std::int32_t i = 0; i < CountParameters(kAllParameters); ++i) {
        if (GetParameterExpression(kAllParameters, i) == parameter) {
            family_->CreateTable(parameter, GetParameterHandler(kAllParameters, i));
            return;
        }
    }
    family_->CreateTable(parameter, nullptr);
}

// --- Settings ---

std::int32_t AContourLayer::CanDrawBlackOutline() const {
    // The two conditions are tested together on each call, so the menu row built on this follows
    // changes of colouring and filling without any stored state.
    return IsColoredByParameter() != 0 && fillClosedContours_ != 0 ? 1 : 0;
}

// Applies the new rule first and tests it afterwards. With value 0 over two crossing contours, the
// flag goes to 0, the family is rearranged, NoContoursCross fails, and flag and family both go
// back to 1 with result 0. A layer whose rule is locked answers 0 at once and notifies nobody.
std::int32_t AContourLayer::SetAllowIntersection(std::int32_t value, std::int32_t quiet) {
    if (allowIntersectionChangeable_ == 0) return 0;
    std::int32_t result = 1;
    allowIntersection_ = value;
    if (family_) {
        family_->SetAllowIntersection(value);
        RearrangeContours();
        if (value == 0 && !family_->NoContoursCross()) {
            // The layer's flag and the family's copy must be put back together, followed by a
            // second rearrangement, because the first one was made under the stricter rule.
            allowIntersection_ = 1;
            family_->SetAllowIntersection(1);
            RearrangeContours();
            if (quiet == 0) InfoAlert(kIntersectionRefused);
            result = 0;
        }
    }
    // Reached after a refusal too, since the family has been rearranged by then in either case.
    ALayer::Changed(kIntersectionChanged);
    if (ADocument* document = GetDocument()) document->Changed(0, 0);
    return result;
}

// --- Snapping of new vertices ---

bool AContourLayer::NearVertex(const ARealPoint& p, ARealPoint& vertex) {
    if (!family_ || GetScaleManager() == nullptr) return false;
    const ARealPoint tolerance = GetScaleManager()->GetPickTolerance();
    for (int i = 0; i < family_->ContourCount(); ++i) {
        const AContour* contour = family_->GetContour(i);
        for (int j = 0; j < contour->VertexCount(); ++j) {
            contour->GetVertex(vertex, j);
            if (std::fabs(vertex.x - p.x) < tolerance.x && std::fabs(vertex.y - p.y) < tolerance.y) return true;
        }
    }
    return false;
}

// Position is in and out: on a snap it is overwritten with the vertex's pixel point, so the
// running tracker goes on from there. The base hook is called only while intersection is
// forbidden.
void AContourLayer::MouseMoved(ALocalPoint& position, std::intptr_t value1, std::intptr_t value2,
                               std::intptr_t value3, std::intptr_t value4) {
    const ContourResources& resources = GetContourResources();
    if (allowIntersection_ != 0) {
        ARealPoint p;
        ARealPoint vertex;
        ScreenToReal(position, p);
        if (NearVertex(p, vertex)) {
            SetCursor(resources.createVertexContour.Get());
            RealToScreen(vertex, position);
            return;
        }
    } else {
        ALayer::MouseMoved(position, value1, value2, value3, value4);
    }
    // Reached in both modes whenever no vertex was caught, and set after the base call so that
    // this cursor is the one that stays.
    SetCursor(resources.createContour.Get());
}

// A nonzero force looks for a vertex even where intersection is forbidden. On a result of 0
// snapped is untouched, but real may have been used as scratch by NearVertex, so callers should
// read neither.
int AContourLayer::SnapToVertex(const ALocalPoint& point, ALocalPoint& snapped, ARealPoint& real, int force) {
    if (allowIntersection_ == 0 && force == 0) return 0;
    ARealPoint p;
    ScreenToReal(point, p);
    if (!NearVertex(p, real)) return 0;
    RealToScreen(real, snapped);
    return 1;
}

// Always gives a usable point: the converted pixel is stored first and replaced only when a vertex
// is near enough.
void AContourLayer::SnapPoint(ARealPoint& out, const ALocalPoint& point, const AContour* contour) {
    ScreenToReal(point, out);
    const ARealPoint p = out;
    ARealPoint vertex;
    if (allowIntersection_ != 0) {
        if (NearVertex(p, vertex)) out = vertex;
        return;
    }
    // With intersection forbidden, only an open contour offers targets, namely its two ends, so a
    // line can be continued or closed. Without a contour, vertices or scale manager the plain
    // point stands.
    if (contour == nullptr || contour->IsClosed() || contour->VertexCount() == 0 || GetScaleManager() == nullptr) {
        return;
    }
    const ARealPoint tolerance = GetScaleManager()->GetPickTolerance();
    // The first vertex is tried before the last, so it wins when both lie within tolerance. A
    // contour of one vertex just tests index 0 twice.
    for (int j : {0, contour->VertexCount() - 1}) {
        contour->GetVertex(vertex, j);
        if (std::fabs(vertex.x - p.x) < tolerance.x && std::fabs(vertex.y - p.y) < tolerance.y) {
            out = vertex;
            return;
        }
    }
}

// --- Values window ---

AValuesTable AContourLayer::DescribeValuesTable(std::intptr_t) {
    // The counts leave out the heading row and the number column, which GetValuesCellText
    // addresses as row 0 and column 0.
    return {.rows = family_ != nullptr ? family_->ContourCount() : 0,
            .columns = CountParameters(kLayerParameters),
            .kindName = "Contour"};
}

// --- The layer framework ---

void AContourLayer::Attach(ACommandHandler* document, AView* parentView) {
    ALayer::Attach(document, parentView);
    // Only a layer made by the empty constructor arrives here without contexts. The test keeps a
    // fully constructed or already attached layer from getting a second set.
    if (CountFunctionContexts() == 0) AddContourFunctionContexts();
}

void AContourLayer::UpdateByFlags(std::int32_t flags) {
    // The editing tools are usable only while some contour has an edge:
    // their buttons follow at the next set-up of the menus, once however
    // many contours came or went.
    const std::int32_t contoursChanged = AGraphicContourFamily::kContourAdded | AGraphicContourFamily::kContourRemoved;
    // Tests both bits at once, so either one marks the buttons stale. The mark is only set here,
    // never cleared.
    if ((flags & contoursChanged) != 0) toolButtonsStale_ = 1;
    ALayer::UpdateByFlags(flags);
}

void AContourLayer::UpdateMenuState() {
    ALayer::UpdateMenuState();
    // Replaces the fixed capabilities given at construction with ones that depend on the layer's
    // present state.
    SetCapabilities(CanExport(), CanExportByTemplate(), CanCopy(), 1, 1);
}

void AContourLayer::SetAutomaticUpdate(std::int32_t flag) {
    ALayer::SetAutomaticUpdate(flag);
    // The flag is inverted: automatic update 0 turns caching on, anything else turns it off.
    if (family_) family_->SetValueCaching(flag == 0 ? 1 : 0);
}

void AContourLayer::ClearCaches() {
    ALayer::ClearCaches();
    if (family_) family_->ClearCachedValues();
}

// Compares the parameter expressions before and after the base assignment by address. If the list
// goes from A, B to B, C, the tables of A are removed, B keeps its overrides, and the closing
// synchronization presents the new list with C to the family.
void AContourLayer::AssignLayerInfo(const ALayerInfo& info, std::int32_t flag) {
    // Must be gathered before the base call, which replaces the list; afterwards there would be no
    // way to tell which parameters went.
    std::vector<AExpression*> before;
    for (std::int32_t i = 0; i < CountParameters(kAllParameters); ++i) {
        before.push_back(GetParameterExpression(kAllParameters, i));
    }
    ALayer::AssignLayerInfo(info, flag);
    InitSearchRequest();
    if (!family_) return;
    std::vector<AExpression*> after;
    for (std::int32_t i = 0; i < CountParameters(kAllParameters); ++i) {
        after.push_back(GetParameterExpression(kAllParameters, i));
    }
    for (AExpression* expression : before) {
        if (expression != nullptr && std::find(after.begin(), after.end(), expression) == after.end()) {
            family_->RemoveParameter(expression);
        }
    }
    SyncOverrideTables(nullptr);
}

// A null context means the layer's own. It is resolved before the base call so that the base, the
// override binding and the lookup all work on the same object.
void AContourLayer::SetEvaluateContext(AEvaluateContext* context, std::int32_t copy, std::int32_t locate) {
    AEvaluateContext& target = context != nullptr ? *context : GetOwnEvaluateContext();
    ALayer::SetEvaluateContext(&target, copy, locate);
    if (!family_) return;
    family_->BindOverrides(target);
    if (locate != 0) {
        AContour* contour = family_->FindContour(ARealPoint(target.fX, target.fY), 0.0, 0.0, nullptr);
        // The key pair names the governing contour; -1 in the second key stands for no contour at
        // the position.
        target.fKey0 = 0;
        target.fKey1 = contour != nullptr ? contourkeys::KeyOf(contour) : -1;
    }
}

// Decides whether the costly per-contour evaluation can be skipped. Any bound override, any
// contour or an unparsed expression rules that out and gives null, and so does a program that is
// missing or not constant. Both EvaluateExpression and ConstantRealOf rely on it, so they agree on
// what counts as constant.
[[gnu::always_inline]] inline const AProgram* AContourLayer::LayerWideConstant(const AEvaluateContext& context, AExpression* expression) {
    // No contour and no override value: a constant (a layer-wide value)
    // reads nothing of the context that the layer would set.
    if (context.fOverrides != nullptr || (family_ && family_->ContourCount() != 0) || expression->Tree() == nullptr) {
        return nullptr;
    }
    const AProgram* program = expression->Tree()->TryProgram();
    return program != nullptr && program->IsConstant() ? program : nullptr;
}

// Tries the cheapest route first: a constant program, then the family, and last the expression
// alone.
void AContourLayer::EvaluateExpression(GeneralValue& out, AEvaluateContext& context, AExpression* expression) {
    if (const AProgram* constant = LayerWideConstant(context, expression)) {
        // Drops what the caller's value held before the constant is written into it.
        out.Release();
        constant->RunConstant(out);
        return;
    }
    if (family_) {
        family_->EvaluateAt(out, this, context, expression);
        return;
    }
    // A layer without a family has no contours: the expression gives the
    // value as it does where no contour governs.
    if (context.fIgnoreOverrides != 0) {
        context.Evaluate(out, expression);
        return;
    }
    // Works on a copy because the layer and the parameter expression are set on it, and the
    // caller's context must come back without those changes.
    AEvaluateContext copy(context);
    copy.SetLayer(this);
    copy.SetParameterExpression(expression);
    copy.Evaluate(out, expression, 0, context.fKey1);
}

// False means only that no real constant is available, not that evaluation fails; the caller then
// has to evaluate in the ordinary way.
bool AContourLayer::ConstantRealOf(const AEvaluateContext& context, AExpression* expression, double& value) {
    const AProgram* constant = LayerWideConstant(context, expression);
    return constant != nullptr && constant->ConstantReal(value);
}

void AContourLayer::EvaluateAtPositions(std::span<const ARealPoint> positions, std::span<GeneralValue> out,
                                        AEvaluateContext& context, AExpression* expression, int threads) {
    if (!family_) {
        ALayer::EvaluateAtPositions(positions, out, context, expression, threads);
        return;
    }
    family_->EvaluateAtPositions(positions, out, this, context, expression, threads);
}

// Without an expression of its own to evaluate, the call means the first layer parameter. A layer
// with none answers an empty value.
void AContourLayer::EvaluateAt(GeneralValue& out, AEvaluateContext& context) {
    AExpression* expression =
        CountParameters(kLayerParameters) > 0 ? GetParameterExpression(kLayerParameters, 0) : nullptr;
    if (expression == nullptr) {
        out = GeneralValue();
        return;
    }
    EvaluateExpression(out, context, expression);
}

void AContourLayer::GetObjectBounds(ARealRect& bounds, std::int32_t selectedOnly) {
    bounds = family_ ? family_->GetContoursBounds(selectedOnly) : ARealRect();
}

ARealRect AContourLayer::GetBounds() {
    ARealRect bounds;
    GetObjectBounds(bounds, 0);
    return bounds;
}

// Without a family there is nothing to move: it reports success and leaves both the undo record
// and the changed area as they were.
std::int32_t AContourLayer::TransformObjects(AObject*& undoRecord, const AXformMatrix& matrix,
                                             std::int32_t selectedOnly, ARealRect& changedArea) {
    if (!family_) return 1;
    // Must be taken before Transform, since it captures the shape that undo has to bring back.
    std::function<void()> shape = family_->KeepShape(selectedOnly);
    const int done = family_->Transform(matrix, selectedOnly, changedArea);
    InvalidateAll();
    // The closure owns the saved shape but only points to this layer, so it must not be run once
    // the layer is gone. It redraws by itself because it runs outside this method.
    ATransformRecord::Keep(undoRecord, [this, shape = std::move(shape)] {
        shape();
        InvalidateAll();
    });
    return done;
}

bool AContourLayer::HasOverrideValues(std::int32_t mask, std::int32_t index) {
    if (!family_) return false;
    AExpression* expression = GetParameterExpression(mask, index);
    if (expression == nullptr) return false;
    // One filled table is enough: overrides on vertices count even where no contour as a whole has
    // one.
    return family_->GetContourOverrides().IsTableEmpty(expression) == 0 ||
           family_->GetVertexOverrides().IsTableEmpty(expression) == 0;
}

void AContourLayer::ClearOverrideValues(std::int32_t mask, std::int32_t index) {
    AExpression* expression = GetParameterExpression(mask, index);
    if (!family_ || expression == nullptr) return;
    // The casts give the two differently typed tables a common element type, without which the
    // braced list would not compile.
    for (AOverrideValues* table : {static_cast<AOverrideValues*>(&family_->GetContourOverrides()),
                                   static_cast<AOverrideValues*>(&family_->GetVertexOverrides())}) {
        if (table->HasTable(expression) != 0) table->ClearTable(expression);
    }
}

// Starts from the special N/A value and replaces it only if some contour gave a real one, so each
// early return already holds the right answer.
void AContourLayer::ParameterExtreme(GeneralValue& out, std::int32_t index, bool largest) {
    out = GeneralValue::Real(0.0);
    out.SetSpecial(valuetype::kNA);
    AExpression* expression = GetParameterExpression(kAllParameters, index);
    ADataHandler* handler = expression != nullptr ? expression->ResultHandler(0) : nullptr;
    if (!family_ || family_->ContourCount() == 0 || handler == nullptr) return;
    // A copy, because the loop moves key and position from contour to contour and the layer's
    // current context should not follow.
    AEvaluateContext context = GetEvaluateContext();
    bool any = false;
    double result = 0.0;
    ForEachContourValue(*family_, context, expression, handler, [&](int, double v) {
        // The first value is always taken. Over 3, 7, 5 the largest goes 3, 7, 7 and the smallest
        // stays 3; an equal later value replaces the earlier one in both directions.
        if (!any || (largest ? !(result > v) : result >= v)) result = v;
        any = true;
    });
    if (any) out = GeneralValue::Real(result);
}

void AContourLayer::GetParameterMinimum(GeneralValue& out, std::int32_t index) { ParameterExtreme(out, index, false); }

void AContourLayer::GetParameterMaximum(GeneralValue& out, std::int32_t index) { ParameterExtreme(out, index, true); }

// The range 0 to 100 is written first and stands on every early return. If all contours share one
// value, minimum and maximum come out equal, so callers must not divide by the difference
// unchecked.
void AContourLayer::GetAutoRange(double& minimum, double& maximum) {
    minimum = 0.0;
    maximum = 100.0;
    if (!family_ || family_->ContourCount() == 0) return;
    // Prepares the layer's own context, which the loop below then uses in place. Unlike in
    // ParameterExtreme no copy is made, so it ends up on the last contour.
    SetEvaluateContext(nullptr, 1, 0);
    AExpression* expression = GetColoringExpression();
    ADataHandler* handler = expression != nullptr ? expression->ResultHandler(0) : nullptr;
    if (handler == nullptr) return;
    AEvaluateContext& context = GetOwnEvaluateContext();
    bool any = false;
    double low = 0.0;
    double high = 0.0;
    ForEachContourValue(*family_, context, expression, handler, [&](int, double v) {
        if (!any) {
            low = high = v;
        } else {
            low = std::min(low, v);
            high = std::max(high, v);
        }
        any = true;
    });
    if (!any) return;
    minimum = low;
    maximum = high;
}

// Appends the value only when the caller gave no expression; otherwise the answer is the base text
// alone. The colouring parameter is preferred, then the first layer parameter.
std::string AContourLayer::GetInfoText(const ALocalPoint& point, AExpression* expression) {
    std::string text;
    AExpression* shown = expression;
    if (shown == nullptr && GetLayerInfo().IsValueSource() != 0 && family_) {
        shown = GetColoringExpression();
        if (shown == nullptr && CountParameters(kLayerParameters) > 0) {
            shown = GetParameterExpression(kLayerParameters, 0);
        }
        if (shown != nullptr) {
            ARealPoint p;
            ScreenToReal(point, p);
            AEvaluateContext context = GetEvaluateContext();
            // Locate is 0 because the lookup below does that job itself with the pick tolerance,
            // so a pointer slightly off a line still finds it.
            SetEvaluateContext(&context, 1, 0);
            const ARealPoint tolerance =
                GetScaleManager() != nullptr ? GetScaleManager()->GetPickTolerance() : ARealPoint(0.0, 0.0);
            AContour* contour = family_->FindContour(p, tolerance.x, tolerance.y, nullptr);
            context.fKey0 = 0;
            context.fKey1 = contour != nullptr ? contourkeys::KeyOf(contour) : -1;
            context.fX = p.x;
            context.fY = p.y;
            if (contour != nullptr) {
                const std::int32_t method = GetLayerInfo().GetInterpretationMethod();
                const bool outside = contour->ClassifyPoint(p) == AContour::kPointOutside;
                // The pointer may have found the contour only through the tolerance. In these
                // cases the position moves to the contour's first vertex, so the value is taken on
                // the contour and not beside it.
                if ((outside && method == XLayerContourFamily::kExact) ||
                    (method == XLayerContourFamily::kNearest && contour->IsPoint())) {
                    ARealPoint first;
                    contour->GetVertex(first, 0);
                    context.fX = first.x;
                    context.fY = first.y;
                }
            }
            GeneralValue value;
            family_->EvaluateAt(value, this, context, shown);
            // A layer named Depth with value 12.5 and units m adds "Depth: 12.5 [m]"; with empty
            // units the brackets are left out.
            text = GetName() + ": " + FormatValue(shown->ResultHandler(0), value);
            std::string units;
            GetUnits(units);
            if (!units.empty()) text += " [" + units + "]";
        }
    }
    return ALayer::GetInfoText(point, expression) + text;
}

// Row 0 and column 0 are headings, so both indices are one ahead of the data: row 3, column 2
// shows contour index 2 and layer parameter index 1. The corner cell stays empty.
void AContourLayer::GetValuesCellText(std::string& out, std::intptr_t, std::int32_t row, std::int32_t column) {
    out.clear();
    if (row == 0) {
        if (column > 0) GetParameterName(out, kLayerParameters, column - 1);
        return;
    }
    if (column == 0) {
        out = FormatValue(ADataHandlerManager::FindByName("Integer"), GeneralValue::Integer(row));
        return;
    }
    // A row beyond the present count gives an empty cell, which covers a window that still asks
    // for rows of contours already removed.
    if (!family_ || row > family_->ContourCount()) return;
    AExpression* expression = GetParameterExpression(kLayerParameters, column - 1);
    if (expression == nullptr) return;
    GeneralValue value;
    family_->ValueForContour(value, this, expression, family_->GetContour(row - 1), 1);
    out = FormatValue(GetParameterHandler(kLayerParameters, column - 1), value);
}

std::int32_t AContourLayer::SetLayerProperty(const std::string& key, const GeneralValue& value) {
    std::string upper = key;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    if (upper != kAllowIntersectionKey) return ALayer::SetLayerProperty(key, value);
    // The low four bits of the type code are masked off before the handler is looked up: 0x23
    // would be searched as 0x20.
    ADataHandler* handler = ADataHandlerManager::FindByCode(value.TypeCode() & ~0xf);
    GeneralValue integer;
    if (handler == nullptr || handler->ToInteger(value, integer, nullptr, 0) == 0 || integer.IsSpecial()) return 0;
    // Quiet, so a refusal shows no alert and is reported only by the answer 0, the same answer as
    // for a value that does not convert.
    return SetAllowIntersection(integer.IntegerValue(), 1);
}

std::int32_t AContourLayer::GetLayerProperty(const std::string& key, GeneralValue& value) {
    std::string upper = key;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    if (upper != kAllowIntersectionKey) return ALayer::GetLayerProperty(key, value);
    value = GeneralValue::Integer(allowIntersection_);
    return 1;
}

void AContourLayer::HitTest(AView* view, ALocalPoint point, int hitKind, XSelectionHandler*& owner,
                            ASelectionPart& part, int& partKind) {
    // Makes the family if needed, so that even an empty layer has a family to answer the hit.
    EnsureContourFamily().HitTest(view, point, hitKind, owner, part, partKind);
}

XSelectionHandler* AContourLayer::GetEffectiveHandler() { return &EnsureContourFamily(); }
