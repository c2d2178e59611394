#include "overlays/AOverlayKindRegistry.h"

#include "overlays/AOverlay.h"
#include "picture/APictPostProc.h"

namespace {

// Made on first use and never freed: kinds register during static
// initialisation, in any order of the units.
AOverlayKindMap& Registry() {
    static auto* registry = new AOverlayKindMap;
    return *registry;
}

}  // namespace

int RegisterOverlayKind(AOverlayKindRecord* record) {
    if (record != nullptr) Registry()[record->kindName] = record;
    return 1;
}

const AOverlayKindRecord* FindOverlayKind(const std::string& kindName) {
    const AOverlayKindMap& registry = Registry();
    auto found = registry.find(kindName);
    return found != registry.end() ? found->second : nullptr;
}

bool AOverlayKindAvailable(const std::string& kindName, ALayer* layer) {
    const AOverlayKindRecord* record = FindOverlayKind(kindName);
    if (record == nullptr) return false;
    return record->available == nullptr || record->available(layer);
}

void ListOverlayKinds(std::vector<std::string>& names) {
    for (const auto& [name, record] : Registry()) names.push_back(name);
}

AOverlay* NewOverlayOfKind(const std::string& kindName, ALayer* layer) {
    const AOverlayKindRecord* record = FindOverlayKind(kindName);
    if (record == nullptr || record->factory == nullptr) return nullptr;
    AOverlay* overlay = record->factory();
    if (overlay != nullptr) overlay->SetLayer(layer);
    return overlay;
}

APictPostProc* NewPictPostProcForOverlay(ALayer* layer, AOverlay* overlay) {
    const ARealRect rect = overlay != nullptr ? overlay->GetBoundRect() : ARealRect(0.0, 0.0, 0.0, 0.0);
    return new APictPostProc(layer, overlay, rect);
}

AOverlayKindMap SavedOverlayKinds() { return Registry(); }

void RestoreOverlayKinds(const AOverlayKindMap& saved) { Registry() = saved; }
