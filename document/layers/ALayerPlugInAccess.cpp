// What plug-ins read and change of a layer through the host callback: layer
// and parameter properties by keyword, the samples of a layer parameter and
// the document-type plug-in's notice of changed objects; and what the
// plug-in-objects role answers for a kind that holds no objects of the
// sort asked.
#include "document/layers/ALayer.h"
#include "document/layers/LayerTags.h"

#include "document/layers/AParameterInfo.h"
#include "document/layers/XLayerDocument.h"
#include "document/layers/XLayerPlugInObjects.h"
#include "document/layers/XPlugInObjects.h"
#include "expression/AExpression.h"
#include "expression/XPlugInHost.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AResourceParser.h"
#include "framework/base/AValueArray.h"
#include "geometry/ARealPoint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Type codes whose low twelve bits lie between 0x40 and 0x4F pass, but only with a text behind
// them. The property setters below dereference TextValue() on the strength of this test.
bool IsStringValue(const GeneralValue& value) {
    return (value.TypeCode() & 0xFF0) == 0x40 && value.TextValue() != nullptr;
}

// Shared fallback for kinds without an installed access: its base methods answer 0, so callers of
// For have no null to test for.
XPlugInObjects gNoAccess;
// One slot per kind bit, null until Install fills it. The pointers are not owned, so an installed
// access must stay alive while it sits here.
std::array<XPlugInObjects*, 6> gAccess{};

// The layer properties "TAG <name>": the value of the layer's first tag of
// that name (the name as written after the blank).
constexpr std::string_view kTagKey = "TAG ";

// The size test refuses a bare "TAG " with nothing after it, so an accepted key carries at least
// one character of tag name.
bool IsTagKey(const std::string& upper) { return upper.size() > kTagKey.size() && upper.rfind(kTagKey, 0) == 0; }

// 1, 2, 4, ..., 32 to 0 ... 5; -1 for anything else.
int SlotOfKind(std::int32_t kind) {
    // Kind 4 equals 1 << 2 and gives slot 2; 0, 3 and 64 equal none of the six bits and give -1,
    // so combined kinds are refused.
    for (int i = 0; i < 6; ++i) {
        if (kind == (1 << i)) return i;
    }
    return -1;
}

}  // namespace

// --- Object access by handle ---

XPlugInObjects::~XPlugInObjects() = default;
std::int32_t XPlugInObjects::VertexCount(void*) { return 0; }
// The coordinate references stay untouched, so a caller has to look at the returned 0 before using
// them.
std::int32_t XPlugInObjects::VertexAt(void*, std::int32_t, double&, double&) { return 0; }
std::int32_t XPlugInObjects::Position(void*, double&, double&) { return 0; }
std::int32_t XPlugInObjects::KindCode(void*) { return 0; }

XPlugInObjects& XPlugInObjects::For(std::int32_t objectKind) {
    const int slot = SlotOfKind(objectKind);
    if (slot < 0 || gAccess[static_cast<std::size_t>(slot)] == nullptr) return gNoAccess;
    return *gAccess[static_cast<std::size_t>(slot)];
}

// Hands back the access it replaces, so that a caller can put it back later. A null answer means
// either an empty slot or a kind that is not one of the six bits. Installing null empties the
// slot, and For then falls back to gNoAccess.
XPlugInObjects* XPlugInObjects::Install(std::int32_t objectKind, XPlugInObjects* access) {
    const int slot = SlotOfKind(objectKind);
    if (slot < 0) return nullptr;
    XPlugInObjects* previous = gAccess[static_cast<std::size_t>(slot)];
    gAccess[static_cast<std::size_t>(slot)] = access;
    return previous;
}

XPlugInObjectCreator::~XPlugInObjectCreator() = default;

void pieobjects::PutMessage(APIEHostContext* context, const std::string& text) {
    if (context == nullptr) return;
    // Text that is too long is cut to leave one byte for the terminator, which memcpy does not
    // add.
    const std::size_t n = std::min(text.size(), sizeof(context->message) - 1);
    std::memcpy(context->message, text.data(), n);
    context->message[n] = '\0';
}

// xy holds count pairs, x before y. Checking stops at the first point that cannot be stored, and
// the message counts from 1: a bad pair at xy[4] and xy[5] is reported as point 3. A null context
// loses the message but not the answer.
bool pieobjects::CheckStorablePoints(APIEHostContext* context, std::int32_t count, const double* xy) {
    for (std::int32_t i = 0; i < count; ++i) {
        const ARealPoint p(xy[2 * i], xy[2 * i + 1]);
        if (p.IsStorable()) continue;
        PutMessage(context, "Point " + std::to_string(i + 1) + " of the new object " + FarOutText(p) + ".");
        return false;
    }
    return true;
}

bool pieobjects::CheckIndex(APIEHostContext* context, std::int32_t index, std::int32_t count) {
    if (index >= 0 && index < count) return true;
    // Two 32-bit numbers take at most 11 characters each, so the whole message fits in 96 bytes.
    char text[96];
    std::snprintf(text, sizeof(text), "Object index (%d) must be between 0 and %d.", index, count - 1);
    PutMessage(context, text);
    return false;
}

bool pieobjects::IsValueWordType(std::int32_t type) {
    return type == valuetype::kBoolean || type == valuetype::kInteger || type == valuetype::kReal ||
           type == valuetype::kString;
}

// out must point at storage fit for the requested type, since its size cannot be checked here.
// False means that nothing was written.
bool pieobjects::StoreValueWord(const GeneralValue& value, std::int32_t type, void* out) {
    ADataHandler* handler = IsValueWordType(type) ? HandlerForCode(type) : nullptr;
    if (handler == nullptr || out == nullptr) return false;
    // A value that is not available (or whose evaluation failed) reaches a
    // real word as NaN, never as a number.
    if (type == valuetype::kReal && value.IsSpecial()) {
        *static_cast<double*>(out) = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    // The value in the form of the requested type first.
    GeneralValue converted;
    // source stays on the caller's value until a conversion is needed. converted is declared
    // outside the branches because ExportRaw still reads it after them.
    const GeneralValue* source = &value;
    ADataHandler* own = value.Handler();
    // Integer and boolean count as one form: a boolean asked for as an integer is exported
    // directly, while a real asked for as an integer goes through ToInteger first.
    const bool isNumber = value.Type() == valuetype::kInteger || value.Type() == valuetype::kBoolean;
    if (type == valuetype::kReal && value.Type() != valuetype::kReal) {
        own->ToReal(value, converted, nullptr, 0);
        source = &converted;
    } else if ((type == valuetype::kInteger || type == valuetype::kBoolean) && !isNumber) {
        own->ToInteger(value, converted, nullptr, 0);
        source = &converted;
    } else if (type == valuetype::kString && value.TextValue() == nullptr) {
        own->Format(value, converted, nullptr, nullptr);
        source = &converted;
    }
    // The handler of the requested type writes the word, not the value's own handler, because type
    // decides what the receiver expects at out.
    handler->ExportRaw(out, *source);
    return true;
}

// The way back from StoreValueWord: word must point at data laid out for type. On false the value
// is left as it was.
bool pieobjects::ValueFromWord(std::int32_t type, const void* word, GeneralValue& value) {
    ADataHandler* handler = IsValueWordType(type) ? HandlerForCode(type) : nullptr;
    if (handler == nullptr || word == nullptr) return false;
    handler->ConvertFrom(value, type, word);
    return true;
}

// --- Properties ---

std::int32_t ALayer::SetLayerProperty(const std::string& key, const GeneralValue& value) {
    // Only tags can be written; NAME and the COORD keys that GetLayerProperty answers give 0 here.
    // The upper-cased copy serves to recognise the prefix, while the tag name is cut from the key
    // as written: "tag Colour" names the tag "Colour".
    const std::string upper = UpperCaseKeyword(key);
    if (!IsTagKey(upper) || !IsStringValue(value)) return 0;
    // The tag of the name takes the text; a layer without it gets it.
    layertags::Set(GetLayerInfo(), key.substr(kTagKey.size()), *value.TextValue());
    return 1;
}

std::int32_t ALayer::GetLayerProperty(const std::string& key, GeneralValue& value) {
    const std::string upper = UpperCaseKeyword(key);
    if (upper == "NAME") {
        value.SetText(GetName());
        return 1;
    }
    if (IsTagKey(upper)) {
        const std::string* text = layertags::Find(GetLayerInfoConst(), key.substr(kTagKey.size()));
        if (text == nullptr) return 0;
        value.SetText(*text);
        return 1;
    }
    // The COORD keys read the scale manager and answer 0 without one. NAME and the tags are dealt
    // with before this point, so they do not depend on it.
    AScaleManager* scale = GetScaleManager();
    if (scale == nullptr) return 0;
    if (upper == "COORDYUP") {
        // Direction codes are reduced to 0 or 1: vertical code 1 and horizontal code 2 give 1,
        // other codes give 0.
        value.SetInteger(scale->GetVerticalDirection() == 1 ? 1 : 0);
    } else if (upper == "COORDXRIGHT") {
        value.SetInteger(scale->GetHorizontalDirection() == 2 ? 1 : 0);
    } else if (upper == "COORDUNITS") {
        value.SetText(AScaleManager::UnitName(scale->GetRealUnit()));
    } else if (upper == "COORDSCALE") {
        value.SetReal(scale->GetScaleRatio());
    } else if (upper == "COORDXYRATIO") {
        value.SetReal(scale->GetXYRatio());
    } else {
        return 0;
    }
    return 1;
}

std::int32_t ALayer::SetParameterProperty(std::int32_t index, const std::string& key, const GeneralValue& value) {
    // index counts over the full parameter list, so the calls below must pass the same
    // kAllParameters selector, or the checked index could mean another parameter.
    if (index < 0 || index >= CountParameters(kAllParameters)) return 0;
    const std::string upper = UpperCaseKeyword(key);
    // Each settable property comes as text, lock flags included, so a numeric value is refused
    // whatever the key.
    if (!IsStringValue(value)) return 0;
    const std::string& text = *value.TextValue();
    ALayerInfo& info = GetLayerInfo();
    if (upper == "NAME") {
        info.SetParameterName(kAllParameters, text, index, 1);
    } else if (upper == "UNITS") {
        info.SetParameterUnits(kAllParameters, text, index);
    } else if (upper == "EXPR") {
        info.SetParameterText(kAllParameters, text, index);
    } else if (upper == "LOCK" || upper == "+LOCK" || upper == "-LOCK") {
        const std::int32_t bits = AParameterInfo::ParseLockFlags(text);
        const std::int32_t old = info.GetParameterLockFlags(kAllParameters, index);
        // LOCK replaces the flags, +LOCK adds to them and -LOCK takes away. With old flags 0101
        // and bits 0011 the results are 0011, 0111 and 0100.
        const std::int32_t now = upper == "LOCK" ? bits : upper == "+LOCK" ? (old | bits) : (old & ~bits);
        info.SetParameterLockFlags(kAllParameters, now, index);
    } else {
        return 0;
    }
    return 1;
}

std::int32_t ALayer::GetParameterProperty(std::int32_t index, const std::string& key, GeneralValue& value) {
    // TYPE, PARAMTYPE and TYPESTR can only be read; SetParameterProperty refuses them. A bad index
    // or an unknown key answers 0 and leaves value unchanged.
    if (index < 0 || index >= CountParameters(kAllParameters)) return 0;
    const std::string upper = UpperCaseKeyword(key);
    const ALayerInfo& info = GetLayerInfoConst();
    if (upper == "NAME") {
        value.SetText(info.GetParameterName(kAllParameters, index));
    } else if (upper == "UNITS") {
        value.SetText(info.GetParameterUnits(kAllParameters, index));
    } else if (upper == "EXPR") {
        value.SetText(info.GetParameterText(kAllParameters, index));
    } else if (upper == "LOCK") {
        value.SetText(AParameterInfo::LockFlagsText(info.GetParameterLockFlags(kAllParameters, index)));
    } else if (upper == "TYPE") {
        const ADataHandler* handler = info.GetParameterHandler(kAllParameters, index);
        value.SetInteger(handler != nullptr ? handler->GetTypeCode() : 0);
    } else if (upper == "PARAMTYPE") {
        value.SetInteger(info.GetParameterKind(index));
    } else if (upper == "TYPESTR") {
        value.SetText(info.GetParameterTypeName(kAllParameters, index));
    } else {
        return 0;
    }
    return 1;
}

// --- The plug-in-objects role: by default a kind has nothing of the sort ---

std::int32_t XLayerPlugInObjects::CountPlugInObjects(APIEHostContext*, std::int32_t) { return 0; }

void* XLayerPlugInObjects::GetPlugInObject(APIEHostContext*, std::int32_t, std::int32_t) { return nullptr; }

std::int32_t XLayerPlugInObjects::SetObjectParameterValues(APIEHostContext*, std::int32_t, void*, std::int32_t,
                                                           const std::int32_t*, const std::int16_t*,
                                                           const void* const*) {
    return 0;
}

std::int32_t XLayerPlugInObjects::GetObjectParameterValues(APIEHostContext*, std::int32_t, void*, std::int32_t,
                                                           const std::int32_t*, const std::int16_t*, void* const*) {
    // The output words are not written, so the 0 has to be checked before they are read.
    return 0;
}

std::int32_t XLayerPlugInObjects::GetObjectOwnValues(APIEHostContext*, std::int32_t, void*, std::int32_t,
                                                     const std::int16_t*, std::int32_t*) {
    return 0;
}

std::int32_t XLayerPlugInObjects::GetPlugInDataPoint(std::int32_t, double&, double&) { return 0; }

std::int32_t XLayerPlugInObjects::GetPlugInCellCorners(std::int32_t, double*, double*) { return 0; }

// Null says that no object was made; the rectangle reference keeps what the caller had in it.
void* XLayerPlugInObjects::NewPlugInContour(APIEHostContext*, std::int32_t, const double*, ARealRect&) {
    return nullptr;
}

void* XLayerPlugInObjects::NewPlugInPolygon(APIEHostContext*, std::int32_t, const double*, ARealRect&) {
    return nullptr;
}

// The editing calls and notices from here on do nothing by default, so a kind that hands out
// objects needs its own versions for changes to take effect.
void XLayerPlugInObjects::InsertPlugInObject(std::int32_t, void*, std::int32_t) {}

void XLayerPlugInObjects::RemovePlugInObject(std::int32_t, void*, std::int32_t) {}

void XLayerPlugInObjects::DeletePlugInObject(std::int32_t, void*) {}

void XLayerPlugInObjects::PlugInObjectHook(std::int32_t, void*) {}

void XLayerPlugInObjects::PlugInObjectsChanged(std::int32_t, std::int32_t) {}

void XLayerPlugInObjects::SetPlugInScatteredData(const VLMArg*) {}

void XLayerPlugInObjects::FillPlugInScatteredData(const VLMArg*) {}

void XLayerPlugInObjects::SetPlugInGriddedData(const VLMArg*) {}

// --- Samples and notices ---

template <class Values>
void ALayer::LayerParameterValuesAt(const std::string& name, std::span<const double> xs,
                                    std::span<const double> ys, Values& values) {
    // Only layer parameters are searched. When the parameter or its expression is missing, the
    // function returns before clear(), so values keeps its earlier contents.
    const AParameterInfo* parameter = FindParameter(kLayerParameters, name);
    AExpression* expression = parameter != nullptr ? parameter->GetExpression() : nullptr;
    if (expression == nullptr) return;
    AEvaluateContext& context = GetEvaluateContext();
    values.clear();
    // The shorter span decides: five x and three y coordinates give three values.
    const std::size_t n = std::min(xs.size(), ys.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The context is changed in place, so it still holds the last point's coordinates after
        // the loop.
        context.fX = xs[i];
        context.fY = ys[i];
        GeneralValue value;
        context.Evaluate(value, expression);
        // A special value ("$NaN", "$NA" ...) has no number: it is no value.
        if (value.IsSpecial()) {
            values.push_back(std::nan(""));
        } else if (value.Type() == valuetype::kReal) {
            values.push_back(value.RealValue());
        } else {
            GeneralValue real;
            ADataHandler* handler = value.Handler();
            // A missing handler, a failed conversion and a special result each give NaN. Every
            // point adds exactly one entry, which keeps values[i] matched to point i.
            if (handler == nullptr || handler->ToReal(value, real, &context, 0) == 0 || real.IsSpecial()) {
                values.push_back(std::nan(""));
            } else {
                // ToReal may leave an integer in the result, so the number is read according to
                // the type it really has.
                values.push_back(real.Type() == valuetype::kInteger ? real.IntegerValue() : real.RealValue());
            }
        }
    }
}

// The template's body is visible only in this source file, so another container type used
// elsewhere needs its own instantiation here. It must offer clear() and push_back() for doubles.
template void ALayer::LayerParameterValuesAt(const std::string&, std::span<const double>, std::span<const double>,
                                             std::vector<double>&);
template void ALayer::LayerParameterValuesAt(const std::string&, std::span<const double>, std::span<const double>,
                                             AValueArray&);

void ALayer::NotifyDocumentPIE(void* object, std::int32_t event) {
    // The single object is passed as a list of one, using the address of the parameter itself;
    // that address is valid only during the call. Without a document the notice is dropped.
    if (XLayerDocument* document = GetLayerDocument()) document->NotifyPlugInObjects(this, 1, &object, event);
}

void ALayer::NotifyDocumentPIEEvent(const std::vector<void*>& objects, std::int32_t event) {
    // An empty list is still passed on, with count 0, so the receiver must not read a first object
    // unasked.
    if (XLayerDocument* document = GetLayerDocument())
        document->NotifyPlugInObjects(this, static_cast<std::int32_t>(objects.size()), objects.data(), event);
}
