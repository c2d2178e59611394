/*
 * Fills a function context once, in its constructor, with the plug-in functions that suit the
 * project's document type. Descriptors come from the installed host, BelongsTo filters them, and
 * RegisterPlugInFunction takes the rest.
 */
#include "shell/APIEFunCx.h"

#include "expression/XPlugInHost.h"

#include <vector>

namespace {

constexpr std::int32_t kEveryExpressionKind = 0x7fff;

}  // namespace

APIEFunCx::APIEFunCx(ALayer* rootLayer, const std::string& documentTypeName) : AStringMapFunCx(rootLayer) {
    SetFlagsMask(kEveryExpressionKind);
    std::vector<const APIEDescriptor*> functions;
    // Without an installed host the list stays empty and no function is registered.
    if (XPlugInHost* host = XPlugInHost::Installed()) host->ListPIEsOfCategory(kAPIEFunction, functions);
    for (const APIEDescriptor* descriptor : functions) {
        const auto* record = static_cast<const PlugInFunctionRecord*>(descriptor->record);
        if (record == nullptr || record->name == nullptr || record->function == nullptr) continue;
        if (!BelongsTo(*record, documentTypeName)) continue;
        // Flags are looked at only from record version 2 on, so a version 1 function is not
        // hidden.
        const std::int32_t hidden = record->version >= 2 && (record->flags & kPIEFunctionHidden) != 0 ? 1 : 0;
        RegisterPlugInFunction(record->name, record->function, record->resultType, record->requiredCount,
                               record->optionalCount, record->argumentNames, record->argumentTypes, hidden);
    }
}

APIEFunCx::~APIEFunCx() = default;

void APIEFunCx::CategoryName(std::string& out) { out = "PIEs"; }

// A restricted record passes only on an exact, case-sensitive name.
bool APIEFunCx::BelongsTo(const PlugInFunctionRecord& record, const std::string& documentTypeName) {
    if (record.version < 2 || (record.flags & kPIEFunctionForDocumentType) == 0) return true;
    return record.documentTypeName != nullptr && documentTypeName == record.documentTypeName;
}
