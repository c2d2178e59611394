// The eight layer kinds as their own code registers them, for tests of the
// questions about layer types.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "document/layers/LayerTypeRegistry.h"

namespace layertypes {

// Two command tables of one row and the null row each: the mesh kinds share
// one, Information and Domain the other.
inline AMenuCommandInfo* const* Table(int which) {
    static AMenuCommandInfo* rows[2][2] = {{reinterpret_cast<AMenuCommandInfo*>(0x10), nullptr},
                                           {reinterpret_cast<AMenuCommandInfo*>(0x20), nullptr}};
    return rows[which];
}

inline const std::array<const char*, 8>& Names() {
    static const std::array<const char*, 8> names = {"Information", "Domain", "Grid", "Mesh",
                                                     "Data",        "QuadMesh", "Maps", "Group"};
    return names;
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
    for (int i = 0; i < 8; ++i) RegisterLayerType(Names()[i], &records[i]);
}

// The eight kinds registered as above for as long as it lives; then the
// names take back the records they had, so that later tests of the same
// process meet the program's own kinds and menu tables again.
class Registration {
public:
    Registration() {
        for (const char* name : Names()) saved_.emplace_back(name, FindLayerType(name));
        RegisterAll();
    }
    ~Registration() {
        for (const auto& [name, info] : saved_) {
            if (info != nullptr) RegisterLayerType(name, const_cast<ALayerTypeInfo*>(info));
        }
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

private:
    std::vector<std::pair<std::string, const ALayerTypeInfo*>> saved_;
};

}  // namespace layertypes
