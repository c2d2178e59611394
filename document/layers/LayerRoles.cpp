#include "document/layers/LayerRoles.h"

#include "document/layers/ALayer.h"
#include "document/layers/LayerTypeRegistry.h"

namespace {

template <class Role>
Role* RoleOf(ALayer* layer, ALayerRoleAccess<Role> ALayerRoles::* access) {
    if (layer == nullptr) return nullptr;
    const ALayerRoleAccess<Role> of = layer->GetLayerInfoConst().Kind().roles.*access;
    return of != nullptr ? of(*layer) : nullptr;
}

}  // namespace

XOverlaySource* OverlaySourceOf(ALayer* layer) { return RoleOf(layer, &ALayerRoles::overlaySource); }
