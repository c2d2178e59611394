/*
 * Turns the text of layer, parameter, tag and template blocks into settings on layer and parameter
 * objects. Each parser's RegisterKeys ties keywords to handlers, and a handler receives the
 * keyword's value plus an untyped target to write to. Nested blocks arrive as a value and are run
 * through ParseKeywordText with the parser for that block, so a layer's PARAMETER value fills an
 * AParameterInfo, and TAG values in either block fill an ATagText. Domain and density layers are
 * only remembered by name while parsing, so ResolveLayers has to be called afterwards to link
 * them. The handlers defined here all return 1, even when a value is not recognised.
 */
#include "document/layers/ALayerBlockParser.h"

#include "document/layers/ALayer.h"
#include "document/layers/ALayerInfo.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AParameterInfo.h"
#include "expression/AExpression.h"
#include "expression/XPlugInHost.h"
#include "framework/Alerts.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AResourceParser.h"

#include <algorithm>

namespace {

// The cast from void pointer is unchecked, so a layer block must be parsed with an ALayerInfo as
// its target, and a parameter block with an AParameterInfo.
ALayerInfo& InfoOf(void* target) { return *static_cast<ALayerInfo*>(target); }
AParameterInfo& ParameterOf(void* target) { return *static_cast<AParameterInfo*>(target); }

std::int32_t YesFlag(const std::string& value) { return IsYesValue(value) ? 1 : 0; }

// Shared by the layer and parameter TAG handlers. The nested parser fills a local ATagText, so the
// owner gets its tag in one AddTag call once both name and value have been read.
ATagText ParseTag(const std::string& block) {
    ATagText tag;
    ParseKeywordText<ATagBlockParser>(block, tag);
    return tag;
}

}  // namespace

// Case is folded before comparing, so "True" and "y" both count as yes. Text outside these five
// words, such as "ON", counts as no and not as an error.
bool IsYesValue(const std::string& value) {
    const std::string upper = UpperCaseKeyword(value);
    return upper == "YES" || upper == "Y" || upper == "TRUE" || upper == "T" || upper == "1";
}

// --- Layer block ---

ALayerBlockParser::ALayerBlockParser(ALayerManager* manager, std::int32_t insertPosition)
    : fManager(manager), fInsertPosition(insertPosition) {}

// A new layer keyword needs an entry here as well as a handler with the same signature as the
// others.
void ALayerBlockParser::RegisterKeys() {
    RegisterKey("NAME", &ALayerBlockParser::HandleName);
    RegisterKey("UNITS", &ALayerBlockParser::HandleUnits);
    RegisterKey("TYPE", &ALayerBlockParser::HandleType);
    RegisterKey("VISIBLE", &ALayerBlockParser::HandleVisible);
    RegisterKey("ALLOW INTERSECTION", &ALayerBlockParser::HandleIgnored);
    RegisterKey("INTERPRETATION METHOD", &ALayerBlockParser::HandleInterpretation);
    RegisterKey("INTERPOLATION PIE", &ALayerBlockParser::HandleInterpolationPIE);
    RegisterKey("REVERSE GRID X DIRECTION", &ALayerBlockParser::HandleReverseX);
    RegisterKey("REVERSE GRID Y DIRECTION", &ALayerBlockParser::HandleReverseY);
    RegisterKey("GRID BLOCK CENTERED", &ALayerBlockParser::HandleBlockCentered);
    RegisterKey("DOMAIN LAYER", &ALayerBlockParser::HandleDomain);
    RegisterKey("DENSITY LAYER", &ALayerBlockParser::HandleDensity);
    RegisterKey("LOCK", &ALayerBlockParser::HandleLock);
    RegisterKey("TAG", &ALayerBlockParser::HandleTag);
    RegisterKey("PARAMETER", &ALayerBlockParser::HandleParameter);
    RegisterKey("TEMPLATE", &ALayerBlockParser::HandleTemplate);
}

// Call this after the block has been parsed, since the lookup uses the names saved by HandleDomain
// and HandleDensity. Waiting until then lets it find a layer added to the manager in the meantime.
void ALayerBlockParser::ResolveLayers(ALayerInfo& info) const {
    auto resolve = [this](const std::string& name) -> XLayerInfoOwner* {
        return fManager != nullptr ? fManager->FindLayerByName(name) : nullptr;
    };
    // The flags separate a missing keyword from a failed lookup. Without the keyword the existing
    // link stays as it is; with a name that is not found, or with no manager, the link is set to
    // null.
    if (fHasDomain) info.SetDomainLayer(resolve(fDomainName));
    if (fHasDensity) info.SetDensityLayer(resolve(fDensityName));
}

int ALayerBlockParser::HandleName(const std::string&, const std::string& value, void* target, AResourceParser&) {
    InfoOf(target).SetName(UnescapeText(value));
    return 1;
}

int ALayerBlockParser::HandleUnits(const std::string&, const std::string& value, void* target, AResourceParser&) {
    InfoOf(target).SetUnits(UnescapeText(value));
    return 1;
}

int ALayerBlockParser::HandleType(const std::string&, const std::string& value, void* target, AResourceParser&) {
    InfoOf(target).SetTypeName(value);
    return 1;
}

int ALayerBlockParser::HandleVisible(const std::string&, const std::string& value, void* target, AResourceParser&) {
    InfoOf(target).SetVisible(YesFlag(value));
    return 1;
}

int ALayerBlockParser::HandleInterpretation(const std::string&, const std::string& value, void* target,
                                            AResourceParser&) {
    // Starts from nearest, so any value other than the two exact spellings below selects it. The
    // comparison does not fold case, unlike IsYesValue.
    std::int32_t method = ALayerInfo::kNearest;
    if (value == "EXACT") method = ALayerInfo::kExact;
    if (value == "INTERPOLATE") method = ALayerInfo::kInterpolate;
    InfoOf(target).SetInterpretationMethod(method);
    return 1;
}

int ALayerBlockParser::HandleInterpolationPIE(const std::string&, const std::string& value, void* target,
                                              AResourceParser&) {
    XPlugInHost* host = XPlugInHost::Installed();
    const APIEDescriptor* descriptor = host != nullptr ? host->FindPIEByName(kAPIEInterpolation, value) : nullptr;
    // A missing host and an unknown name end up here alike. The user is told, the layer's current
    // interpolation setting is left untouched, and parsing is not failed.
    if (descriptor == nullptr) {
        InfoAlert("The interpolation PIE '" + value + "' is not available. Usign the default interpolation.");
        return 1;
    }
    // Stores the name held by the descriptor that was found, not the text from the block.
    InfoOf(target).SetInterpolationPIE(descriptor->name);
    return 1;
}

int ALayerBlockParser::HandleReverseX(const std::string&, const std::string& value, void*, AResourceParser&) {
    // The grid direction and centering flags go to fExtra, not to the layer. When fExtra is null
    // the keyword is accepted and its value dropped.
    if (fExtra != nullptr) fExtra->reverseX = YesFlag(value);
    return 1;
}

int ALayerBlockParser::HandleReverseY(const std::string&, const std::string& value, void*, AResourceParser&) {
    if (fExtra != nullptr) fExtra->reverseY = YesFlag(value);
    return 1;
}

int ALayerBlockParser::HandleBlockCentered(const std::string&, const std::string& value, void*, AResourceParser&) {
    if (fExtra != nullptr) fExtra->blockCentered = YesFlag(value);
    return 1;
}

int ALayerBlockParser::HandleDomain(const std::string&, const std::string& value, void*, AResourceParser&) {
    // Only the name is kept here, for ResolveLayers. If the keyword is repeated, the last name
    // wins.
    fDomainName = value;
    fHasDomain = true;
    return 1;
}

int ALayerBlockParser::HandleDensity(const std::string&, const std::string& value, void*, AResourceParser&) {
    fDensityName = value;
    fHasDensity = true;
    return 1;
}

int ALayerBlockParser::HandleLock(const std::string&, const std::string& value, void* target, AResourceParser&) {
    InfoOf(target).SetLockFlags(ALayerInfo::ParseLockFlags(UnescapeText(value)));
    return 1;
}

int ALayerBlockParser::HandleTag(const std::string&, const std::string& value, void* target, AResourceParser&) {
    const ATagText tag = ParseTag(value);
    InfoOf(target).AddTag(tag.name, tag.value, -1);
    return 1;
}

// Adds an empty parameter first and then lets the nested parser fill it in place. Position is the
// index the new parameter will have, and it defaults to the end of the list.
int ALayerBlockParser::HandleParameter(const std::string&, const std::string& value, void* target,
                                       AResourceParser&) {
    ALayerInfo& info = InfoOf(target);
    const std::int32_t count = info.CountParameters(ALayerInfo::kAllKinds);
    std::int32_t position = count;
    if (fInsertPosition < count) {
        // Below -1 (only a plug-in can ask so) counts as the front.
        const std::int32_t after = std::max(fInsertPosition, -1);
        // Moving fInsertPosition along keeps successive blocks in file order. With 3 parameters
        // and a start of 0, the first new one lands at index 1 and the next at 2; without the
        // update the second would go in ahead of the first.
        position = after + 1;
        fInsertPosition = position;
    }
    // InsertParameter takes the index to insert after, hence position - 1, which is -1 for the
    // front. GetParameter then uses the new parameter's own index.
    info.InsertParameter(ALayerInfo::kAllKinds, position - 1, "");
    AParameterInfo* parameter = info.GetParameter(ALayerInfo::kAllKinds, position);
    ParseKeywordText<AParameterBlockParser>(value, *parameter);
    return 1;
}

int ALayerBlockParser::HandleTemplate(const std::string&, const std::string& value, void* target, AResourceParser&) {
    std::string text;
    // Text starts empty and collects the LINE entries, then replaces the layer's template as a
    // whole.
    ParseKeywordText<ATemplateBlockParser>(value, text);
    InfoOf(target).SetTemplateText(std::move(text));
    return 1;
}

// --- Parameter block ---

void AParameterBlockParser::RegisterKeys() {
    RegisterKey("NAME", &AParameterBlockParser::HandleName);
    RegisterKey("UNITS", &AParameterBlockParser::HandleUnits);
    RegisterKey("VALUE TYPE", &AParameterBlockParser::HandleValueType);
    RegisterKey("VALUE", &AParameterBlockParser::HandleValue);
    RegisterKey("PARAMETER TYPE", &AParameterBlockParser::HandleKind);
    RegisterKey("LOCK", &AParameterBlockParser::HandleLock);
    RegisterKey("TAG", &AParameterBlockParser::HandleTag);
}

int AParameterBlockParser::HandleName(const std::string&, const std::string& value, void* target, AResourceParser&) {
    ParameterOf(target).SetName(UnescapeText(value));
    return 1;
}

int AParameterBlockParser::HandleUnits(const std::string&, const std::string& value, void* target,
                                       AResourceParser&) {
    ParameterOf(target).SetUnits(UnescapeText(value));
    return 1;
}

int AParameterBlockParser::HandleValueType(const std::string&, const std::string& value, void* target,
                                           AResourceParser&) {
    // An unknown type name is skipped silently, and the parameter keeps the handler it already
    // had.
    if (ADataHandler* handler = ADataHandlerManager::FindByName(value)) ParameterOf(target).SetHandler(handler);
    return 1;
}

int AParameterBlockParser::HandleValue(const std::string&, const std::string& value, void* target,
                                       AResourceParser&) {
    // A parameter without an expression ignores the value.
    if (AExpression* expression = ParameterOf(target).GetExpression()) expression->SetText(UnescapeText(value));
    return 1;
}

int AParameterBlockParser::HandleKind(const std::string&, const std::string& value, void* target, AResourceParser&) {
    // The kind is set even when no name matches, so an unlisted value overwrites the earlier kind
    // with 0.
    std::int32_t kind = 0;
    if (value == "LAYER") kind = AParameterInfo::kLayerKind;
    if (value == "ELEMENT") kind = AParameterInfo::kElementKind;
    if (value == "NODE") kind = AParameterInfo::kNodeKind;
    if (value == "BLOCK") kind = AParameterInfo::kBlockKind;
    if (value == "VERTEX") kind = AParameterInfo::kVertexKind;
    ParameterOf(target).SetKind(kind);
    return 1;
}

int AParameterBlockParser::HandleLock(const std::string&, const std::string& value, void* target, AResourceParser&) {
    ParameterOf(target).SetLockFlags(AParameterInfo::ParseLockFlags(UnescapeText(value)));
    return 1;
}

int AParameterBlockParser::HandleTag(const std::string&, const std::string& value, void* target, AResourceParser&) {
    const ATagText tag = ParseTag(value);
    ParameterOf(target).AddTag(tag.name, tag.value, -1);
    return 1;
}

// --- Tag and template blocks ---

void ATagBlockParser::RegisterKeys() {
    RegisterKey("NAME", &ATagBlockParser::HandleName);
    RegisterKey("VALUE", &ATagBlockParser::HandleValue);
}

int ATagBlockParser::HandleName(const std::string&, const std::string& value, void* target, AResourceParser&) {
    static_cast<ATagText*>(target)->name = UnescapeText(value);
    return 1;
}

int ATagBlockParser::HandleValue(const std::string&, const std::string& value, void* target, AResourceParser&) {
    static_cast<ATagText*>(target)->value = UnescapeText(value);
    return 1;
}

void ATemplateBlockParser::RegisterKeys() { RegisterKey("LINE", &ATemplateBlockParser::HandleLine); }

// Runs once per LINE keyword and appends to the shared string, so the order of the entries is the
// order of the template. Every line gets a newline, including the last: entries "a" and "b" give
// four characters.
int ATemplateBlockParser::HandleLine(const std::string&, const std::string& value, void* target, AResourceParser&) {
    std::string& text = *static_cast<std::string*>(target);
    text += UnescapeText(value);
    text += '\n';
    return 1;
}
