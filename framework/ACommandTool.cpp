/*
 * Keeps the command tool records in a map by name and decides which layer types a tool admits.
 */
#include "framework/ACommandTool.h"

#include <map>

namespace {

// Built on first use, so records can be registered from other files' static initialisation in
// whatever order.
std::map<std::string, ACommandToolRecord>& Registry() {
    static std::map<std::string, ACommandToolRecord> registry;
    return registry;
}

}  // namespace

bool CommandToolApplies(const std::vector<std::string>& layerTypes, const std::string& layerType) {
    for (const std::string& entry : layerTypes) {
        if (entry.empty()) break;
        if (entry == layerType || entry == "*") return true;
    }
    return false;
}

void RegisterCommandTool(const ACommandToolRecord& record) { Registry()[record.name] = record; }

std::vector<const ACommandToolRecord*> CommandToolRecords() {
    std::vector<const ACommandToolRecord*> records;
    // The pointers refer into the registry and end with UnregisterCommandTool.
    for (const auto& [name, record] : Registry()) records.push_back(&record);
    return records;
}

void UnregisterCommandTool(const std::string& name) { Registry().erase(name); }
