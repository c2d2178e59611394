// The registry of layer kinds: every kind enters its type name with a record
// during static initialisation, and the layer manager answers every question
// about a type name from these records.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class ACommandHandler;
class ALayer;
class ALayerManager;
struct AMenuCommandInfo;

// Creates a layer of the kind under the parent: (parent's next handler,
// parent, type name, layer manager).
using ALayerFactory = ALayer* (*)(ACommandHandler*, ALayer*, const std::string&, ALayerManager*);

struct ALayerTypeInfo {
    // Kind codes.
    static constexpr std::int32_t kInformation = 0;
    static constexpr std::int32_t kDomain = 1;
    static constexpr std::int32_t kGrid = 2;
    static constexpr std::int32_t kTriMesh = 3;
    static constexpr std::int32_t kData = 4;
    static constexpr std::int32_t kQuadMesh = 5;
    static constexpr std::int32_t kMaps = 6;
    static constexpr std::int32_t kGroup = 7;

    ALayerFactory factory = nullptr;
    // The kind's layers take their values through an interpretation method.
    std::int32_t valueSource = 0;
    // The kind's layers carry parameters.
    std::int32_t parameters = 0;
    std::int32_t kindCode = kInformation;
    std::string displayName;
    // The kind's layer menu commands, ended by a null row; or null.
    AMenuCommandInfo* const* commandTable = nullptr;
};

// Enters the record under the exact type name, replacing an earlier record
// of that name.  The record must live as long as the program.
void RegisterLayerType(const std::string& typeName, ALayerTypeInfo* info);
// The record of the type name, null when none is registered; never adds an
// entry.
const ALayerTypeInfo* FindLayerType(const std::string& typeName);
// Every registered type in byte order of the names.
const std::map<std::string, ALayerTypeInfo*>& LayerTypes();

// A new layer of the type under the parent, made by the type's factory with
// the parent's next handler; it then takes its managers from the parent.  A
// type without a factory (or not registered at all) gets a plain layer of
// that type name, so that a layer text naming an unknown kind still gives a
// layer.
ALayer* CreateLayerOfType(const std::string& typeName, ALayer* parent, ALayerManager* manager);
