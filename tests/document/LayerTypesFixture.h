// The eight layer kinds as their own code registers them, for tests of the
// questions about layer types.
#pragma once

#include <array>

#include "document/layers/LayerKinds.h"
#include "tests/support/ScopedLayerTypes.h"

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
    using namespace layerkind;
    static ALayerTypeInfo records[] = {
        WithClass(Information(), nullptr, Table(1)), WithClass(Domain(), nullptr, Table(1)),
        Grid(),                                      WithClass(TriMesh(), nullptr, Table(0)),
        Data(),                                      WithClass(QuadMesh(), nullptr, Table(0)),
        Maps(),                                      Group(),
    };
    for (int i = 0; i < 8; ++i) RegisterLayerType(Names()[i], &records[i]);
}

// The eight kinds registered as above for as long as it lives; then the
// registry is as it was.
class Registration {
public:
    Registration() { RegisterAll(); }

private:
    ScopedLayerTypes scope_;
};

}  // namespace layertypes
