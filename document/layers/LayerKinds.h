// The records of the program's layer kinds: what each kind is and does,
// without its factory and menu table.  The kind's own class registers a copy
// with those filled in (see WithClass); until its class is built, a
// stand-in registers the record as it is, with plain layers.
#pragma once

#include "document/layers/LayerTypeRegistry.h"

namespace layerkind {

ALayerTypeInfo Information();
ALayerTypeInfo Domain();
ALayerTypeInfo Data();
ALayerTypeInfo TriMesh();
ALayerTypeInfo QuadMesh();
ALayerTypeInfo Grid();
ALayerTypeInfo Maps();
ALayerTypeInfo Group();

// The record with the kind's own factory, menu table (or none), roles,
// owned commands and values windows.
ALayerTypeInfo WithClass(ALayerTypeInfo record, ALayerFactory factory,
                         AMenuCommandInfo* const* commandTable = nullptr, ALayerRoles roles = {},
                         std::vector<AOwnedCommand> ownedCommands = {},
                         std::vector<AValuesWindowCommand> valuesWindows = {});

}  // namespace layerkind
