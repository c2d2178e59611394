// The registry of layer kinds: every kind enters its type name with a record
// during static initialisation, and every question about a type name is
// answered from these records.  Nothing outside a kind's own files asks
// which kind a layer is: it asks the kind's record what the kind does.
#pragma once

#include "document/layers/AParameterInfo.h"
#include "document/layers/LayerRoles.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class ACommandHandler;
class ALayer;
class ALayerManager;
struct AMenuCommandInfo;

// Creates a layer of the kind under the parent: (parent's next handler,
// parent, type name, layer manager).
using ALayerFactory = ALayer* (*)(ACommandHandler*, ALayer*, const std::string&, ALayerManager*);

// A layer menu command that a kind owns: every layer hides it, and it shows
// while a layer of the kind is current (the kind's menu code may hide it
// again, enable and check it).  A command that the menu bar lacks comes in
// with the label after the anchor item the first time it shows, checkable
// when asked: a kind adds its items without an edit to the resource file.
struct AOwnedCommand {
    std::int32_t command = 0;
    const char* label = nullptr;
    std::int32_t after = 0;
    bool checkable = false;
};

// A values window of a kind: the layer menu command that opens it and the
// word by which the kind's values-table role knows its table
// (XValuesTable.h).
struct AValuesWindowCommand {
    std::int32_t command = 0;
    std::intptr_t word = 0;
};

// What a layer kind is and does, as the rest of the program asks it.  A kind
// fills in only what differs from the defaults, by designated initialisers
// (see layerkind:: in LayerKinds.h for the program's kinds).
struct ALayerTypeInfo {
    // The kind as plug-ins see it: the layer type code and the bits of the
    // layer type masks of plug-in records.
    static constexpr std::int32_t kPlugInTriMesh = 1;
    static constexpr std::int32_t kPlugInQuadMesh = 2;
    static constexpr std::int32_t kPlugInInformation = 4;
    static constexpr std::int32_t kPlugInGrid = 8;
    static constexpr std::int32_t kPlugInData = 16;
    static constexpr std::int32_t kPlugInMaps = 32;
    static constexpr std::int32_t kPlugInDomain = 64;
    static constexpr std::int32_t kPlugInGroup = 128;

    // The class of a search request of the kind's layers.
    static constexpr std::int32_t kSearchMesh = 0;
    static constexpr std::int32_t kSearchGrid = 2;
    static constexpr std::int32_t kSearchOther = 3;

    ALayerFactory factory = nullptr;
    std::string displayName;
    // The kind's layer menu commands, ended by a null row (see
    // MakeCommandTable); or null.
    AMenuCommandInfo* const* commandTable = nullptr;
    // The roles the kind's class takes on (LayerRoles.h).
    ALayerRoles roles = {};
    // The layer menu commands the kind owns, named in its library's
    // Commands header: only its layers show them.
    std::vector<AOwnedCommand> ownedCommands = {};
    // The kind's values windows, in the order a project read from a file
    // opens them again; the layer base runs them through the kind's
    // values-table role.
    std::vector<AValuesWindowCommand> valuesWindows = {};

    // The kind's layers take their values through an interpretation method.
    bool valueSource = false;
    // The kind's layers carry parameters.
    bool parameters = false;
    std::int32_t plugInTypeCode = 0;
    std::int32_t searchClass = kSearchOther;
    // What the cells of the kind's layers are, as a parameter kind: blocks
    // or elements.  Their override values are edited with the parameters of
    // that kind, and a plug-in editing them meets that object kind.
    std::int32_t cellKind = AParameterInfo::kBlockKind;

    // The kind's values lie on contours: its layer parameter's units follow
    // the layer's units, and it may serve other layers as domain or density
    // layer.
    bool contourValues = false;
    // Its first layer parameter carries the layer's name.
    bool parameterTakesLayerName = false;
    // Of the contour kinds, the one that outlines the domain: it takes over
    // as domain layer of the layers whose domain layer goes.
    bool outlinesDomain = false;
    // Its values are scattered data: a reference to the layer evaluates to a
    // real at the point, and sums over a region weigh it by the area.
    bool scatteredData = false;
    // Its layers carry the grid's direction and centring flags in the layer
    // text.
    bool gridFlags = false;
    // Its layers are drawn in the colours of the imported drawing: the DXF
    // colour panel shows while one is current.
    bool drawingColors = false;
    // The scale command offers to scale its selection.
    bool scalable = false;
    // One of its layers may become the current layer.
    bool selectable = true;
    // The one other kind an existing layer of the kind may turn into in the
    // layers dialog (its values kept as the other kind's); null for none.
    const char* turnsInto = nullptr;

    // --- Layers window ---
    // The kind's picture in the layers window, an icon of "IconsMod"; its
    // grey twin, for a layer without objects, has "Dimmed" before "Icon".
    const char* windowIcon = "iTypeMapsLayerIcon";
    // Its layers gather the layers that follow them, up to the next such
    // layer; the layers window opens and closes them.
    bool gathersFollowing = false;
    // The layers window shows its layers' interpolation method and whether
    // their contours may intersect.
    bool showsInterpolation = false;
    // --- end of layers window ---
};

// Enters the record under the exact type name, replacing an earlier record
// of that name.  The record must live as long as the program.
void RegisterLayerType(const std::string& typeName, ALayerTypeInfo* info);
// The record of the type name, null when none is registered; never adds an
// entry.
const ALayerTypeInfo* FindLayerType(const std::string& typeName);
// The record of the type name; a type nobody registered answers with the
// defaults of a record (no parameters, no values, no plug-in code).
const ALayerTypeInfo& LayerKind(const std::string& typeName);
// Every registered type in byte order of the names.
const std::map<std::string, ALayerTypeInfo*>& LayerTypes();
// Puts back a registry answered earlier by LayerTypes(): names registered
// since then are gone and replaced records come back.  For tests.
void RestoreLayerTypes(const std::map<std::string, ALayerTypeInfo*>& types);

// A new layer of the type under the parent, made by the type's factory with
// the parent's next handler; it then takes its managers from the parent.  A
// type without a factory (or not registered at all) gets a plain layer of
// that type name, so that a layer text naming an unknown kind still gives a
// layer.
ALayer* CreateLayerOfType(const std::string& typeName, ALayer* parent, ALayerManager* manager);
