/*
 * Keeps a layer's descriptive fields and its ordered parameter list, edits them, and moves them to
 * and from a stream. Most parameter calls take a kind mask and an index counted among the matching
 * parameters, which PositionOf turns into a list position; calls such as SetParameterName,
 * SetParameterKind and DeleteParameter take the list position itself, so the two numbers must not
 * be mixed. Renaming or deleting with notify set informs the owning layer first, while the old
 * name and expression still exist. Expressions are plain pointers, freed explicitly by the methods
 * that drop them. Write and Read must keep the same field order, with data version checks in Read
 * for older streams.
 */
#include "document/layers/ALayerInfo.h"

#include "document/layers/ALayerManager.h"
#include "document/layers/AParameterInfo.h"
#include "document/layers/ASearchRequest.h"
#include "document/layers/LockFlags.h"
#include "document/layers/TagList.h"
#include "document/layers/AVelmoStreamHelper.h"
#include "expression/AExpression.h"
#include "expression/ExpressionValues.h"
#include "expression/XPlugInHost.h"
#include "framework/Alerts.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/AVersion.h"

#include <algorithm>
#include <cassert>

namespace {

// One table serves both directions, text from bits and bits from text, so a new lock bit needs a
// row here to take part in either.
constexpr LockKeyword kLockTable[] = {
    {ALayerInfo::kLockName, "LOCKNAME", "Lock Name, "},
    {ALayerInfo::kLockUnits, "LOCKUNITS", "Lock Units, "},
    {ALayerInfo::kLockType, "LOCKTYPE", "Lock Type, "},
    {ALayerInfo::kLockInfo, "LOCKINFO", "Lock Info, "},
    {ALayerInfo::kLockInterpMethod, "LOCKEVALALG", "Lock Interp. Method, "},
    {ALayerInfo::kLockInterpMethod, "LOCKINTERP.METHOD", ""},  // the same bit, shown once
    {ALayerInfo::kLockAllParams, "LOCKALLPARAMS", "Lock All Params, "},
    {ALayerInfo::kInhibitDelete, "INHIBITDELETE", "Inhibit Delete, "},
};

// The kind bit that SetName and SetUnits look for when they carry a layer's name or units over to
// its first such parameter.
constexpr std::int32_t kLayerKind = 0x10;

// Data versions from which a stream holds each of these fields. Only Read tests them; Write puts
// out every field it knows without a test.
constexpr int kInterpretationVersion = 17;
constexpr int kSearchRequestVersion = 6;
constexpr int kTemplateVersion = 10;
constexpr int kInterpolationPIEVersion = 51;
constexpr int kLockVersion = 75;

// Changes only the letters a to z, whatever the locale: "Zone_1" becomes "ZONE_1", while accented
// letters keep their case and so still compare as different.
std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// The flags are stored as integers but travel as booleans, so a field holding 2 is written as true
// and comes back as 1.
bool ReadFlag(AStream& stream) {
    bool value = false;
    stream.ReadBool(value);
    return value;
}

// A reference that names anything but a layer makes the file bad (the
// object it brought goes with the refusal).
XLayerInfoOwner* ReadLayerRef(AStream& stream) {
    XLayerInfoOwner* layer = nullptr;
    ReadObjectRef(stream, layer);
    return layer;
}

// A missing layer is still written, as a null reference, so that the three layer references keep
// their places in the stream.
void WriteLayerRef(AStream& stream, XLayerInfoOwner* layer) {
    WriteObjectRef(stream, layer != nullptr ? layer->Saveable() : nullptr);
}

// Without a plug-in host nothing counts as loaded, and Read then drops the name it asked about.
bool InterpolationPlugInLoaded(const std::string& name) {
    XPlugInHost* host = XPlugInHost::Installed();
    if (host == nullptr) return false;
    return host->FindPIEByName(kAPIEInterpolation, name) != nullptr;
}

}  // namespace

// The value source flag follows from the type and not from an argument. It is looked up through
// fTypeName because typeName has been moved from by then; this relies on fTypeName being declared
// before fValueSource in the class.
ALayerInfo::ALayerInfo(std::string name, std::int32_t spare, std::string units, std::string typeName,
                       std::int32_t mark, std::int32_t currentMark, std::int32_t visible, std::int32_t lockBits,
                       XLayerInfoOwner* owner)
    : fName(std::move(name)),
      fUnits(std::move(units)),
      fTypeName(std::move(typeName)),
      fValueSource(LayerKind(fTypeName).valueSource ? 1 : 0),
      fSpare(spare),
      fMark(mark),
      fCurrentMark(currentMark),
      fVisible(visible),
      fLockFlags(lockBits),
      fOwner(owner),
      fSearchRequest(std::make_unique<ASearchRequest>()) {}

// The spare field gets the same 0 or 1 as the value source flag; name and units start empty and no
// lock bit is set.
std::unique_ptr<ALayerInfo> ALayerInfo::ForType(const std::string& typeName, XLayerInfoOwner* owner) {
    const ALayerTypeInfo& kind = LayerKind(typeName);
    auto info = std::make_unique<ALayerInfo>("", kind.valueSource ? 1 : 0, "", typeName, 1, 0, 1, 0, owner);
    // The pointer can be used unchecked because the constructor called above creates a request;
    // the default constructor does not.
    info->fSearchRequest->searchFor = kind.searchClass;
    return info;
}

ALayerInfo::ALayerInfo() = default;

// The parameter list is copied here and everything else by CopyFields. The owner pointer is copied
// too, so renaming a copy that keeps its owner still calls RenameLayer on that layer.
ALayerInfo::ALayerInfo(const ALayerInfo& other) : AObject(), fParameters(other.fParameters) {
    CopyFields(other);
}

ALayerInfo& ALayerInfo::operator=(const ALayerInfo& other) {
    if (this == &other) return *this;
    fParameters = other.fParameters;
    CopyFields(other);
    return *this;
}

ALayerInfo::~ALayerInfo() = default;

// Covers every field except fParameters, which both callers copy themselves. A new field must be
// added here, or copies will silently lack its value.
void ALayerInfo::CopyFields(const ALayerInfo& other) {
    fName = other.fName;
    fUnits = other.fUnits;
    fTypeName = other.fTypeName;
    fValueSource = other.fValueSource;
    fInterpretationMethod = other.fInterpretationMethod;
    fInterpolationPIE = other.fInterpolationPIE;
    fSpare = other.fSpare;
    fMark = other.fMark;
    fCurrentMark = other.fCurrentMark;
    fVisible = other.fVisible;
    fLockFlags = other.fLockFlags;
    fGroupFlag = other.fGroupFlag;
    fOwner = other.fOwner;
    fDomainLayer = other.fDomainLayer;
    fDensityLayer = other.fDensityLayer;
    fTemplateText = other.fTemplateText;
    fTagNames = other.fTagNames;
    fTagValues = other.fTagValues;
    // Each record owns its request, so a copy gets its own duplicate; a null request stays null.
    fSearchRequest = other.fSearchRequest ? std::make_unique<ASearchRequest>(*other.fSearchRequest) : nullptr;
}

void ALayerInfo::SetName(const std::string& name) {
    // The owner is told while fName still holds the old name.
    if (fOwner != nullptr) fOwner->RenameLayer(name);
    const AParameterInfo* first = GetParameter(kLayerKind, 0);
    // Must be tested before fName changes. If layer "Top" has a first layer parameter "Top",
    // renaming the layer to "Base" can rename both; a parameter called "Thickness" keeps its name.
    const bool followsName = first != nullptr && first->GetName() == fName;
    fName = name;
    // An information layer's first layer parameter carries the layer's name.
    if (followsName && fValueSource != 0 && fOwner != nullptr && Kind().parameterTakesLayerName) {
        // The position of that parameter in the whole list: element
        // parameters may come first.
        SetParameterName(kLayerKind, name, PositionOf(kLayerKind, 0), 1);
    }
}

void ALayerInfo::SetUnits(const std::string& units) {
    fUnits = units;
    // The count is checked because SetParameterUnits uses the parameter it finds without a null
    // test.
    if (HasContourValues() != 0 && fOwner != nullptr && CountParameters(kLayerKind) > 0) {
        SetParameterUnits(kLayerKind, units, 0);  // an index among the layer parameters
    }
}

// Both lists get the same index, which keeps the name and the value of a tag at equal positions.
void ALayerInfo::AddTag(const std::string& name, const std::string& value, std::int32_t index) {
    fTagNames.InsertAt(name, index);
    fTagValues.InsertAt(value, index);
}

void ALayerInfo::ClearTags() {
    fTagNames.Clear();
    fTagValues.Clear();
}

// An existing request is overwritten in place, so pointers handed out by GetSearchRequest stay
// valid. There may be none after default construction or after reading an old stream.
void ALayerInfo::SetSearchRequest(const ASearchRequest& request) {
    if (fSearchRequest) {
        *fSearchRequest = request;
    } else {
        fSearchRequest = std::make_unique<ASearchRequest>(request);
    }
}

int ALayerInfo::HasContourValues() const { return fValueSource != 0 && Kind().contourValues ? 1 : 0; }

std::int32_t ALayerInfo::LayerTypeCode() const {
    if (FindLayerType(fTypeName) == nullptr) return fValueSource == 0 ? ALayerTypeInfo::kPlugInMaps : 0;
    return Kind().plugInTypeCode;
}

// Inline where it is used: a loop over parameters asks for each of them at
// every pass.
[[gnu::always_inline]] inline std::int32_t ALayerInfo::PositionOf(std::int32_t mask, std::int32_t index) const {
    if (index < 0) return -1;
    for (std::int32_t i = 0; i < fParameters.Count(); ++i) {
        // The index counts down on matches only, since && skips the decrement otherwise. With
        // kinds 0x10, 0x1, 0x10, mask 0x10 and index 1, position 0 lowers the index to 0, position
        // 1 is passed over and position 2 is returned.
        if (fParameters[i]->MatchesKind(mask) && index-- == 0) return i;
    }
    return -1;
}

std::int32_t ALayerInfo::CountParameters(std::int32_t mask) const {
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < fParameters.Count(); ++i) count += fParameters[i]->MatchesKind(mask) ? 1 : 0;
    return count;
}

std::int32_t ALayerInfo::CountParametersWithLayerKind(std::int32_t mask) const {
    // Adding the bit widens the mask: parameters matching either part are counted, and one that
    // matches both counts once.
    return CountParameters(mask | kLayerKind);
}

// Names are not checked for duplicates; with two equal names, a lookup by name finds the one that
// comes first in the list.
std::int32_t ALayerInfo::AddParameter(std::int32_t kind, const std::string& name, const std::string& units,
                                      ADataHandler* handler, AExpression* expression) {
    auto* parameter = new AParameterInfo(expression);
    parameter->SetKind(kind);
    parameter->SetName(name);
    parameter->SetUnits(units);
    parameter->SetHandler(handler);
    return fParameters.InsertAt(parameter, -1);
}

// Letter case counts here, unlike in IndexOfParameterNamedNoCase, and null means that no parameter
// matches both mask and name.
AParameterInfo* ALayerInfo::FindParameter(std::int32_t mask, const std::string& name) const {
    const std::int32_t at = IndexOfParameterNamed(mask, name);
    return at >= 0 ? fParameters[at] : nullptr;
}

AParameterInfo* ALayerInfo::GetParameter(std::int32_t mask, std::int32_t index) const {
    const std::int32_t at = PositionOf(mask, index);
    return at >= 0 ? fParameters[at] : nullptr;
}

// Hands out the list's own slot rather than the parameter in it, so the caller can replace the
// pointer.
AParameterInfo** ALayerInfo::GetParameterCell(std::int32_t mask, std::int32_t index) {
    const std::int32_t at = PositionOf(mask, index);
    return at >= 0 ? fParameters.Cell(at) : nullptr;
}

int ALayerInfo::ContainsParameterNamed(std::int32_t mask, const std::string& name) const {
    return FindParameter(mask, name) != nullptr ? 1 : 0;
}

std::int32_t ALayerInfo::IndexOfParameterNamed(std::int32_t mask, const std::string& name) const {
    for (std::int32_t i = 0; i < fParameters.Count(); ++i) {
        if (fParameters[i]->MatchesKind(mask) && fParameters[i]->GetName() == name) return i;
    }
    return -1;
}

std::int32_t ALayerInfo::IndexOfParameterNamedNoCase(std::int32_t mask, const std::string& name) const {
    // Converted once before the loop; each parameter name is then compared in upper case, so
    // "depth" finds "Depth".
    const std::string wanted = Upper(name);
    for (std::int32_t i = 0; i < fParameters.Count(); ++i) {
        if (fParameters[i]->MatchesKind(mask) && Upper(fParameters[i]->GetName()) == wanted) return i;
    }
    return -1;
}

std::int32_t ALayerInfo::IndexOfNthOfKind(std::int32_t kind, std::int32_t n) const {
    for (std::int32_t i = 0; i < fParameters.Count(); ++i) {
        // The kind must be equal, not merely share a bit: a parameter of kind 0x11 is passed over
        // when 0x10 is asked for. Decrementing before the test makes n count from 1, and an n of 0
        // or less finds nothing.
        if (fParameters[i]->GetKind() == kind && --n == 0) return i;
    }
    return -1;
}

// Looks at parameters of every kind. An index of -1 excludes none, which suits a name not yet in
// the list.
int ALayerInfo::FindOtherParameterNamed(const std::string& name, std::int32_t index) const {
    const std::string wanted = Upper(name);
    for (std::int32_t i = 0; i < fParameters.Count(); ++i) {
        if (i != index && Upper(fParameters[i]->GetName()) == wanted) return 1;
    }
    return 0;
}

void ALayerInfo::SetParameterExpressionByName(std::int32_t mask, const std::string& name, AExpression* expression) {
    AParameterInfo* parameter = FindParameter(mask, name);
    // Nothing is taken over when no parameter matches; the expression then remains the caller's.
    if (parameter == nullptr) return;
    // Passing the expression the parameter already has must not delete it, or the parameter would
    // be left pointing at freed memory.
    if (parameter->GetExpression() != expression) delete parameter->GetExpression();
    parameter->SetExpression(expression);
}

// The mask is ignored and the index is a position in the whole list. An empty list is left alone;
// otherwise the position must exist.
void ALayerInfo::SetParameterName(std::int32_t, const std::string& name, std::int32_t index, int notify) {
    if (fParameters.Count() == 0) return;
    AParameterInfo* parameter = fParameters[index];
    if (notify != 0 && fOwner != nullptr) {
        // The parameter still has its old name here, and that is the name whose references must be
        // invalidated. This also holds when SetName calls, although fName is already the new one.
        fOwner->InvalidateReferences(parameter->GetName(), parameter->GetExpression(), 1);
        // For the first position, a second call with a null expression covers references that name
        // the layer itself.
        if (index == 0) fOwner->InvalidateReferences(parameter->GetName(), nullptr, 0);
    }
    parameter->SetName(name);
}

std::string ALayerInfo::GetParameterName(std::int32_t mask, std::int32_t index) const {
    const AParameterInfo* parameter = GetParameter(mask, index);
    return parameter != nullptr ? parameter->GetName() : std::string();
}

// A matching parameter must exist, so the index has to be below CountParameters(mask). The same
// holds for the other lock flag calls and for the indexed units and handler calls;
// GetParameterName instead answers an empty string.
void ALayerInfo::SetParameterLockFlags(std::int32_t mask, std::int32_t bits, std::int32_t index) {
    GetParameter(mask, index)->SetLockFlags(bits);
}

std::int32_t ALayerInfo::GetParameterLockFlags(std::int32_t mask, std::int32_t index) const {
    return GetParameter(mask, index)->GetLockFlags();
}

void ALayerInfo::SetParameterUnits(std::int32_t mask, const std::string& units, std::int32_t index) {
    GetParameter(mask, index)->SetUnits(units);
}

std::string ALayerInfo::GetParameterUnitsByName(std::int32_t mask, const std::string& name) const {
    const AParameterInfo* parameter = FindParameter(mask, name);
    return parameter != nullptr ? parameter->GetUnits() : std::string();
}

std::string ALayerInfo::GetParameterUnits(std::int32_t mask, std::int32_t index) const {
    return GetParameter(mask, index)->GetUnits();
}

void ALayerInfo::SetParameterHandler(std::int32_t mask, ADataHandler* handler, std::int32_t index) {
    GetParameter(mask, index)->SetHandler(handler);
}

ADataHandler* ALayerInfo::GetParameterHandlerByName(std::int32_t mask, const std::string& name) const {
    const AParameterInfo* parameter = FindParameter(mask, name);
    return parameter != nullptr ? parameter->GetHandler() : nullptr;
}

ADataHandler* ALayerInfo::GetParameterHandler(std::int32_t mask, std::int32_t index) const {
    return GetParameter(mask, index)->GetHandler();
}

std::string ALayerInfo::GetParameterTypeName(std::int32_t mask, std::int32_t index) const {
    const ADataHandler* handler = GetParameterHandler(mask, index);
    return handler != nullptr ? handler->GetTypeName() : std::string();
}

// Needs an existing parameter, but one without an expression is allowed: the text is then not
// stored and the answer is 0.
int ALayerInfo::SetParameterText(std::int32_t mask, const std::string& text, std::int32_t index) {
    AExpression* expression = GetParameter(mask, index)->GetExpression();
    if (expression == nullptr) return 0;
    expression->SetText(text);
    return 1;
}

std::string ALayerInfo::GetParameterText(std::int32_t mask, std::int32_t index) const {
    std::string text;
    // A missing parameter and a missing expression both give an empty text, so the caller cannot
    // tell them apart.
    if (const AExpression* expression = GetParameterExpression(mask, index)) expression->GetText(text);
    return text;
}

AExpression* ALayerInfo::GetParameterExpressionByName(std::int32_t mask, const std::string& name) const {
    const AParameterInfo* parameter = FindParameter(mask, name);
    return parameter != nullptr ? parameter->GetExpression() : nullptr;
}

AExpression* ALayerInfo::GetParameterExpression(std::int32_t mask, std::int32_t index) const {
    // A layer without such a parameter has no expression for it.
    const AParameterInfo* parameter = GetParameter(mask, index);
    return parameter != nullptr ? parameter->GetExpression() : nullptr;
}

int ALayerInfo::SetParameterKind(std::int32_t kind, std::int32_t index) {
    if (fParameters.Count() == 0) return 0;
    AParameterInfo* parameter = fParameters[index];
    // A parameter without an expression accepts any kind, since there is nothing to validate. The
    // message from Validate is dropped; the caller learns only whether the kind was stored.
    int valid = 1;
    if (AExpression* expression = parameter->GetExpression()) {
        std::string message;
        valid = expression->Validate(message, kind, 0);
    }
    if (valid != 0) parameter->SetKind(kind);
    return valid;
}

std::int32_t ALayerInfo::GetParameterKind(std::int32_t index) const { return fParameters[index]->GetKind(); }

void ALayerInfo::SetParameterTimed(std::int32_t flag, std::int32_t index) {
    if (fParameters.Count() == 0) return;
    // Setting the flag to 1 is allowed even with override values. The kAllKinds mask makes the
    // index count over parameters of all kinds, in line with the list position used below.
    if (flag != 1 && fOwner != nullptr && fOwner->HasOverrideValues(kAllKinds, index)) {
        InfoAlert("This parameter has override values, can't change it's type.");
        return;
    }
    fParameters[index]->SetTimed(flag);
}

std::int32_t ALayerInfo::IsParameterTimed(std::int32_t index) const { return fParameters[index]->IsTimed(); }

void ALayerInfo::InsertParameter(std::int32_t kind, std::int32_t index, const std::string& name) {
    // Without an owner the expression starts with no function context; SetFunctionContext can
    // supply one later.
    auto* expression =
        new AExpression(fOwner != nullptr ? fOwner->FunctionAware() : nullptr, expr::RealHandler());
    auto* parameter = new AParameterInfo(expression);
    parameter->SetName(name);
    parameter->SetKind(kind);
    // The same handler as the expression was given, so that parameter and expression agree on the
    // value type.
    parameter->SetHandler(expr::RealHandler());
    // The new parameter goes after the given position, limited to the list. With three parameters,
    // index 1 inserts at 2, index -1 at 0, and index 9 at 3, the end.
    const std::int32_t count = fParameters.Count();
    // An index below -1 inserts at the front too.
    const std::int32_t at = std::clamp(index + 1, 0, count);
    fParameters.InsertAt(parameter, at);
}

void ALayerInfo::DeleteParameterExpressions() {
    for (std::int32_t i = 0; i < fParameters.Count(); ++i) {
        delete fParameters[i]->GetExpression();
        // Clearing the pointer lets DeleteParameter run later without freeing the expression
        // twice, as deleting null does nothing.
        fParameters[i]->SetExpression(nullptr);
    }
}

void ALayerInfo::DeleteParameter(std::int32_t index, int notify) {
    AParameterInfo* parameter = fParameters[index];
    if (notify != 0 && fOwner != nullptr) {
        // References are invalidated in both forms, unqualified and qualified, before anything is
        // freed, because the calls use the parameter's name and expression.
        fOwner->InvalidateReferences(parameter->GetName(), parameter->GetExpression(), 0);
        fOwner->InvalidateReferences(parameter->GetName(), parameter->GetExpression(), 1);
    }
    // The expression goes first, since it can be reached only through the parameter. Removing the
    // slot then moves later parameters down by one, so positions held by a caller must be
    // adjusted.
    delete parameter->GetExpression();
    delete parameter;
    fParameters.RemoveAt(index);
}

void ALayerInfo::DuplicateParameter(std::int32_t index) {
    const AParameterInfo* original = fParameters[index];
    auto* copy = new AParameterInfo(*original);
    // The copied parameter would otherwise share the original's expression, and deleting both
    // parameters would free it twice.
    copy->SetExpression(original->GetExpression() != nullptr ? new AExpression(*original->GetExpression()) : nullptr);
    fParameters.InsertAt(copy, index + 1);
}

void ALayerInfo::MoveParameterUp(std::int32_t mask, std::int32_t index) {
    // Swaps with the previous matching parameter, not with the direct neighbour. With kinds 0x10,
    // 0x1, 0x10, moving index 1 of mask 0x10 up exchanges positions 2 and 0, and the parameter
    // between them stays.
    fParameters.Swap(PositionOf(mask, index), PositionOf(mask, index - 1));
}

void ALayerInfo::MoveParameterDown(std::int32_t mask, std::int32_t index) {
    // The counterpart with the next matching parameter; those of other kinds in between keep their
    // positions.
    fParameters.Swap(PositionOf(mask, index), PositionOf(mask, index + 1));
}

// Expressions hold their own context, so SetOwner alone does not change which functions they see.
void ALayerInfo::SetFunctionContext(XFunctionAware* owner) {
    for (std::int32_t i = 0; i < fParameters.Count(); ++i) {
        if (AExpression* expression = fParameters[i]->GetExpression()) expression->SetFunctionContext(owner);
    }
}

// The leading :: is required here and below: inside the class the plain name finds the member,
// which does not take the table.
std::string ALayerInfo::LockFlagsText(std::int32_t bits) { return ::LockFlagsText(kLockTable, bits); }

std::int32_t ALayerInfo::ParseLockFlags(const std::string& text) { return ::ParseLockFlags(kLockTable, text); }

// Order and widths must match what Read expects at the current data version. The group flag is not
// written, because the lock bits take its place in the stream.
void ALayerInfo::Write(AStream& stream) {
    stream.WriteString(fName);
    stream.WriteString(fUnits);
    stream.WriteString(fTypeName);
    stream.WriteBool(fValueSource != 0);
    // Stored in 16 bits, which is ample for the methods 0 to 2 but limits any value added later.
    stream.WriteShort(static_cast<std::int16_t>(fInterpretationMethod));
    stream.WriteBool(fSpare != 0);
    stream.WriteBool(fMark != 0);
    stream.WriteBool(fCurrentMark != 0);
    stream.WriteBool(fVisible != 0);
    stream.WriteLong(fLockFlags);
    WriteLayerRef(stream, fOwner);
    WriteLayerRef(stream, fDomainLayer);
    WriteLayerRef(stream, fDensityLayer);
    WriteObject(stream, fParameters);
    WriteObjectRef(stream, fSearchRequest.get());
    stream.WriteString(fTemplateText);
    WriteTagList(stream, fTagNames, fTagValues);
    stream.WriteString(fInterpolationPIE);
}

void ALayerInfo::Read(AStream& stream) {
    const int version = stream.GetVersion().DataVersion();
    stream.ReadString(fName);
    stream.ReadString(fUnits);
    stream.ReadString(fTypeName);
    fValueSource = ReadFlag(stream);
    // Set before the version test, so a stream of version 16 gives the nearest method and not
    // whatever the record held before.
    fInterpretationMethod = kNearest;
    if (version >= kInterpretationVersion) {
        std::int16_t method = 0;
        stream.ReadShort(method);
        fInterpretationMethod = method;
    }
    fSpare = ReadFlag(stream);
    fMark = ReadFlag(stream);
    fCurrentMark = ReadFlag(stream);
    fVisible = ReadFlag(stream);
    // The same place in the stream holds 32 lock bits from version 75 on and a single boolean
    // group flag before that. The field that is not read is set to 0, so no earlier value remains.
    if (version >= kLockVersion) {
        stream.ReadLong(fLockFlags);
        fGroupFlag = 0;
    } else {
        fGroupFlag = ReadFlag(stream);
        fLockFlags = 0;
    }
    fOwner = ReadLayerRef(stream);
    fDomainLayer = ReadLayerRef(stream);
    fDensityLayer = ReadLayerRef(stream);
    ReadObject(stream, fParameters);
    // Dropped before the test, so a stream too old to hold a request leaves the record without
    // one.
    fSearchRequest.reset();
    if (version >= kSearchRequestVersion) {
        // Starts as null; a request that was read passes to fSearchRequest, which then owns it.
        ASearchRequest* request = nullptr;
        ReadOwnedObjectRef(stream, request, [](ASearchRequest* half) { delete half; });
        fSearchRequest.reset(request);
    }
    if (version >= kTemplateVersion) stream.ReadString(fTemplateText);
    // Both lists start afresh, so tags held before the read do not mix with those from the stream.
    fTagNames = AStringBlock();
    fTagValues = AStringBlock();
    ReadTagList(stream, fTagNames, fTagValues);
    if (version >= kInterpolationPIEVersion) {
        stream.ReadString(fInterpolationPIE);
        if (!fInterpolationPIE.empty() && !InterpolationPlugInLoaded(fInterpolationPIE)) {
            // The message is collected only when the stream's helper is of this type; otherwise
            // the name is dropped without notice.
            if (auto* helper = dynamic_cast<AVelmoStreamHelper*>(stream.GetHelper())) {
                helper->AddMessage("* Layer '" + fName + "' uses Interpolation PIE '" + fInterpolationPIE +
                                      "' which is not avaiable. Default interpolation method will be used instead.");
            }
            // Cleared after the message, which quotes the name. Writing this record later stores
            // an empty name, so the earlier choice is not kept.
            fInterpolationPIE.clear();
        }
    }
}
