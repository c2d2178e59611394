// The eight layer kinds as their own code registers them, for tests of the
// questions about layer types.
#pragma once

#include "document/LayerTypeRegistry.h"

namespace layertypes {

// Two command tables of one row and the null row each: the mesh kinds share
// one, Information and Domain the other.
inline AMenuCommandInfo* const* Table(int which) {
    static AMenuCommandInfo* rows[2][2] = {{reinterpret_cast<AMenuCommandInfo*>(0x10), nullptr},
                                           {reinterpret_cast<AMenuCommandInfo*>(0x20), nullptr}};
    return rows[which];
}

inline void RegisterAll() {
    static ALayerTypeInfo records[] = {
        {nullptr, 1, 1, ALayerTypeInfo::kInformation, "Information", Table(1)},
        {nullptr, 1, 1, ALayerTypeInfo::kDomain, "Domain", Table(1)},
        {nullptr, 0, 1, ALayerTypeInfo::kGrid, "Grid", nullptr},
        {nullptr, 0, 1, ALayerTypeInfo::kTriMesh, "Tri Mesh", Table(0)},
        {nullptr, 1, 1, ALayerTypeInfo::kData, "Data", nullptr},
        {nullptr, 0, 1, ALayerTypeInfo::kQuadMesh, "Quad Mesh", Table(0)},
        {nullptr, 0, 0, ALayerTypeInfo::kMaps, "Maps", nullptr},
        {nullptr, 0, 0, ALayerTypeInfo::kGroup, "Group", nullptr},
    };
    const char* names[] = {"Information", "Domain", "Grid", "Mesh", "Data", "QuadMesh", "Maps", "Group"};
    for (int i = 0; i < 8; ++i) RegisterLayerType(names[i], &records[i]);
}

}  // namespace layertypes
