// The roles a layer kind may take on beside what every layer is (its
// stream, tree, information, parameters and drawing).  A role is a small
// interface that the kind's class derives from; the kind's registry record
// names each role it takes by an accessor made with layerrole::Of, and the
// rest of the program reaches a role through the functions below, never by
// casting a layer to its kind.  A layer whose kind does not take a role
// answers null.
#pragma once

class ALayer;
class XLayerColoring;
class XLayerPlugInObjects;
class XObjectContext;
class XOverlaySource;
class XStoredData;
class XValuesTable;

template <class Role>
using ALayerRoleAccess = Role* (*)(ALayer&);

// The roles of a kind, each null when the kind does not take it.
struct ALayerRoles {
    // Sample points, their topology and the values of any parameter at them
    // (XOverlaySource.h).
    ALayerRoleAccess<XOverlaySource> overlaySource = nullptr;
    // An evaluation context put on one of its objects (XObjectContext.h).
    ALayerRoleAccess<XObjectContext> objectContext = nullptr;
    // Its objects as plug-ins count, read, write and create them
    // (XLayerPlugInObjects.h).
    ALayerRoleAccess<XLayerPlugInObjects> plugInObjects = nullptr;
    // What may colour it and over what range (XLayerColoring.h).
    ALayerRoleAccess<XLayerColoring> coloring = nullptr;
    // The cells of its values window (XValuesTable.h).
    ALayerRoleAccess<XValuesTable> valuesWindow = nullptr;
    // Values stored rather than computed (XStoredData.h).
    ALayerRoleAccess<XStoredData> storedData = nullptr;
};

namespace layerrole {

// The accessor of a role that the kind's class takes on.  It answers null
// for a layer of the type name that is not of the class (a plain layer
// that a damaged file named so).
template <class Kind, class Role>
Role* Of(ALayer& layer) {
    return dynamic_cast<Kind*>(&layer);
}

}  // namespace layerrole

// The roles of a layer, as its kind's record names them; null for a null
// layer or a kind without the role.
XOverlaySource* OverlaySourceOf(ALayer* layer);
XObjectContext* ObjectContextOf(ALayer* layer);
XLayerPlugInObjects* PlugInObjectsOf(ALayer* layer);
XLayerColoring* ColoringOf(ALayer* layer);
XValuesTable* ValuesTableOf(ALayer* layer);
XStoredData* StoredDataOf(ALayer* layer);
// The object kinds an evaluation context can be put on in the layer (a mask
// of plug-in object kinds); 0 without the object-context role.
int ContextObjectKindsOf(ALayer* layer);
