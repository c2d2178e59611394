// The layer kinds whose own classes are not built yet, registered with
// their codes, flags and display names; their layers are plain layers.
// A kind whose own class is linked registers its own record, which this
// list never replaces, whichever registers first.
#include "document/layers/ALayer.h"
#include "document/layers/LayerTypeRegistry.h"

namespace {

ALayer* MakePlainLayer(ACommandHandler* nextHandler, ALayer* parent, const std::string& typeName,
                       ALayerManager* manager) {
    return new ALayer(nextHandler, parent, ALocalPoint{}, typeName, manager);
}

const bool gRegistered = [] {
    static ALayerTypeInfo records[] = {
        {&MakePlainLayer, 1, 1, ALayerTypeInfo::kInformation, "Information", nullptr},
        {&MakePlainLayer, 1, 1, ALayerTypeInfo::kDomain, "Domain", nullptr},
        {&MakePlainLayer, 1, 1, ALayerTypeInfo::kData, "Data", nullptr},
        {&MakePlainLayer, 0, 1, ALayerTypeInfo::kTriMesh, "Tri Mesh", nullptr},
        {&MakePlainLayer, 0, 1, ALayerTypeInfo::kQuadMesh, "Quad Mesh", nullptr},
        {&MakePlainLayer, 0, 1, ALayerTypeInfo::kGrid, "Grid", nullptr},
        {&MakePlainLayer, 0, 0, ALayerTypeInfo::kMaps, "Maps", nullptr},
    };
    const char* names[] = {"Information", "Domain", "Data", "Mesh", "QuadMesh", "Grid", "Maps"};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        if (FindLayerType(names[i]) == nullptr) RegisterLayerType(names[i], &records[i]);
    }
    return true;
}();

}  // namespace
