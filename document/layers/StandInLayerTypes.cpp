// The layer kinds whose classes live in libraries above this one
// (infolayers, grid, picture), registered with their records so that a
// program of the lower libraries alone (the document library's own tests)
// can make the layers of a new project; there their layers are plain
// layers.  A kind whose own class is linked registers its own record, which
// this list never replaces, whichever registers first.
#include "document/layers/ALayer.h"
#include "document/layers/LayerKinds.h"

namespace {

ALayer* MakePlainLayer(ACommandHandler* nextHandler, ALayer* parent, const std::string& typeName,
                       ALayerManager* manager) {
    return new ALayer(nextHandler, parent, ALocalPoint{}, typeName, manager);
}

const bool gRegistered = [] {
    using namespace layerkind;
    static ALayerTypeInfo records[] = {
        WithClass(Information(), &MakePlainLayer), WithClass(Domain(), &MakePlainLayer),
        WithClass(Grid(), &MakePlainLayer), WithClass(Maps(), &MakePlainLayer)};
    const char* names[] = {"Information", "Domain", "Grid", "Maps"};
    static_assert(std::size(names) == std::size(records));
    for (std::size_t i = 0; i < std::size(names); ++i) {
        if (FindLayerType(names[i]) == nullptr) RegisterLayerType(names[i], &records[i]);
    }
    return true;
}();

}  // namespace
