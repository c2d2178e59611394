/*
 * Maps type names to layer kind records and creates layers through them. The map holds plain
 * pointers and deletes none of them, so each record must outlive its entry.
 */
#include "document/layers/LayerTypeRegistry.h"

#include "document/layers/ALayer.h"

#include <cassert>

namespace {

// Built on first call, so kinds that register during static initialisation find a constructed map
// whatever the order of the source files.
std::map<std::string, ALayerTypeInfo*>& Registry() {
    static std::map<std::string, ALayerTypeInfo*> registry;
    return registry;
}

}  // namespace

void RegisterLayerType(const std::string& typeName, ALayerTypeInfo* info) {
    assert(info != nullptr);
    Registry()[typeName] = info;
}

const ALayerTypeInfo* FindLayerType(const std::string& typeName) {
    const auto& registry = Registry();
    const auto found = registry.find(typeName);
    return found != registry.end() ? found->second : nullptr;
}

const std::map<std::string, ALayerTypeInfo*>& LayerTypes() { return Registry(); }

ALayer* CreateLayerOfType(const std::string& typeName, ALayer* parent, ALayerManager* manager) {
    assert(parent != nullptr && manager != nullptr);
    const ALayerTypeInfo* info = FindLayerType(typeName);
    ALayer* layer = info != nullptr && info->factory != nullptr
                        ? info->factory(parent->GetNextHandler(), parent, typeName, manager)
                        : new ALayer(parent->GetNextHandler(), parent, ALocalPoint{}, typeName, manager);
    // Done here for both branches, so a factory need not do it.
    layer->InheritManagers();
    return layer;
}
