/*
 * Keeps one process-wide table from type code to handler and answers lookups by code or by name.
 * Registration, lookups and listings all reach it through Registry(), so whichever caller comes
 * first builds it. The stream functions store a handler as its short type code, and reading turns
 * that code back into a handler through the same lookup by code.
 */
#include "framework/base/ADataHandlerManager.h"

#include "framework/base/ABoolHandler.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/AFloatHandler.h"
#include "framework/base/AIntHandler.h"
#include "framework/base/AStream.h"
#include "framework/base/AStringHandler.h"

#include <map>
#include <utility>

namespace {

struct HandlerRecord {
    std::string name;
    ADataHandler* handler;
};

// Folds only a to z, whatever the locale: other bytes, such as those of accented letters, must
// match exactly.
std::string UpperCased(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// Created on first use, so that static initialisers may register in any
// order; it starts with the handlers of the basic types.  The handlers live
// until the program ends.
std::map<std::int32_t, HandlerRecord>& Registry() {
    static std::map<std::int32_t, HandlerRecord>* registry = [] {
        auto* map = new std::map<std::int32_t, HandlerRecord>;
        (*map)[valuetype::kBoolean] = {"Boolean", new ABoolHandler};
        (*map)[valuetype::kInteger] = {"Integer", new AIntHandler};
        (*map)[valuetype::kReal] = {"Real", new AFloatHandler};
        (*map)[valuetype::kString] = {"String", new AStringHandler};
        return map;
    }();
    return *registry;
}

}  // namespace

void ADataHandlerManager::RegisterHandler(std::int32_t code, std::string name,
                                          ADataHandler* handler) {
    // Registering a code again replaces its name and handler; the earlier handler is not deleted.
    // The code is stored as given, while FindByCode searches for TypeOf(code), so it must be
    // registered without a special mark to be found.
    Registry()[code] = {std::move(name), handler};
}

ADataHandler* ADataHandlerManager::FindByCode(std::int32_t code) {
    auto& registry = Registry();
    auto found = registry.find(valuetype::TypeOf(code));
    if (found != registry.end() && found->second.handler != nullptr) return found->second.handler;
    return registry[valuetype::kReal].handler;
}

ADataHandler* ADataHandlerManager::FindByName(const std::string& name) {
    std::string wanted = UpperCased(name);
    for (const auto& [code, record] : Registry()) {
        if (UpperCased(record.name) == wanted) return record.handler;
    }
    return nullptr;
}

void ADataHandlerManager::ListTypeNames(std::vector<std::string>& names) {
    for (const auto& [code, record] : Registry()) names.push_back(record.name);
}

void ADataHandlerManager::ListTypeNames(AStringBlock& names) {
    for (const auto& [code, record] : Registry()) names.InsertAt(record.name, -1);
}

ADataHandler* HandlerForCode(std::int32_t code) { return ADataHandlerManager::FindByCode(code); }

ADataHandler* HandlerForName(const char* name) {
    return name == nullptr ? nullptr : ADataHandlerManager::FindByName(name);
}

void WriteHandlerCode(AStream& stream, const ADataHandler* handler) {
    // A null handler is written as 0, so that the record keeps its length.
    stream.WriteShort(static_cast<std::int16_t>(handler != nullptr ? handler->GetTypeCode() : 0));
}

void ReadHandlerCode(AStream& stream, ADataHandler*& handler) {
    std::int16_t code = 0;
    // The short is taken from old streams too, though its value is then ignored; skipping the read
    // would leave the stream two bytes behind.
    stream.ReadShort(code);
    handler = ADataHandlerManager::FindByCode(stream.GetVersion().DataVersion() < 46
                                                  ? valuetype::kReal
                                                  : code);
}
