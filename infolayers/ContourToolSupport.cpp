/*
 * Registers each contour tool twice, once per layer type, and answers what the tools need to know
 * about their layer.
 */
#include "infolayers/ContourToolSupport.h"

#include "framework/ALayerBase.h"
#include "infolayers/AContourLayer.h"

namespace contourtools {

void RegisterTwins(const std::string& toolName, const std::string& buttonName, ACursorToolFactory factory) {
    const struct {
        const char* prefix;
        const char* layerType;
    } twins[] = {{"", "Information"}, {"Geo", "Domain"}};
    // Tool "X" with button "Y" becomes X and Y for Information, GeoX and GeoY for Domain, both
    // made by the same factory.
    for (const auto& twin : twins) {
        ACursorToolRecord record;
        record.name = twin.prefix + toolName;
        record.factory = factory;
        record.button = AToolButtonRef(twin.prefix + buttonName, 0);
        record.sticky = 1;
        record.isDefault = 0;
        record.layerTypes = {twin.layerType};
        record.modifierTable = {{0, 255, ""}};
        RegisterCursorTool(record);
    }
}

// The cast gives null for a missing layer as well as for one of another type, so callers must test
// the result.
AContourLayer* ContourLayerOf(ACursorTool& tool) { return dynamic_cast<AContourLayer*>(tool.GetLayer()); }

bool HasEdges(AContourLayer* layer) {
    const AGraphicContourFamily* family = layer != nullptr ? layer->FindContourFamily() : nullptr;
    if (family == nullptr) return false;
    for (int i = 0; i < family->ContourCount(); ++i) {
        // A single vertex forms no edge, and the first longer contour settles the answer.
        if (family->GetContour(i)->VertexCount() > 1) return true;
    }
    return false;
}

}  // namespace contourtools
