/*
 * Finds the role interfaces of a layer through the accessors in its kind's registry record. The
 * public functions differ only in the member of ALayerRoles they pass to RoleOf, so a new role
 * needs a member there and one more line here.
 */
#include "document/layers/LayerRoles.h"

#include "document/layers/ALayer.h"
#include "document/layers/LayerTypeRegistry.h"
#include "document/layers/XObjectContext.h"

namespace {

template <class Role>
Role* RoleOf(ALayer* layer, ALayerRoleAccess<Role> ALayerRoles::* access) {
    if (layer == nullptr) return nullptr;
    // The member pointer picks one accessor from the record. It is null when the kind lacks the
    // role, so it is tested before the call.
    const ALayerRoleAccess<Role> of = layer->GetLayerInfoConst().Kind().roles.*access;
    return of != nullptr ? of(*layer) : nullptr;
}

}  // namespace

XOverlaySource* OverlaySourceOf(ALayer* layer) { return RoleOf(layer, &ALayerRoles::overlaySource); }
XObjectContext* ObjectContextOf(ALayer* layer) { return RoleOf(layer, &ALayerRoles::objectContext); }
XLayerPlugInObjects* PlugInObjectsOf(ALayer* layer) { return RoleOf(layer, &ALayerRoles::plugInObjects); }
XLayerColoring* ColoringOf(ALayer* layer) { return RoleOf(layer, &ALayerRoles::coloring); }
XValuesTable* ValuesTableOf(ALayer* layer) { return RoleOf(layer, &ALayerRoles::valuesWindow); }
XStoredData* StoredDataOf(ALayer* layer) { return RoleOf(layer, &ALayerRoles::storedData); }

int ContextObjectKindsOf(ALayer* layer) {
    XObjectContext* objects = ObjectContextOf(layer);
    return objects != nullptr ? objects->ContextObjectKinds() : 0;
}
