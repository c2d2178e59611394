// The magic wand ("MagicWandTool", button "MagicWandButton"): a click on a
// closed contour of the layer's domain layer asks the layer to generate
// over it (a mesh in a mesh layer, a grid in a grid layer; each layer kind
// answers for itself).  Usable where the layer can generate and its domain
// layer holds a closed contour; the palette then returns to its default
// tool.
#pragma once

#include "framework/ACursorTool.h"

class AContourLayer;
class AGraphicContour;
class ALayer;

class AMagicWandTool : public ACursorTool {
public:
    static constexpr const char* kName = "MagicWandTool";
    static constexpr const char* kModule = "Mesh";
    static constexpr const char* kActiveCursor = "crActiveWand";
    static constexpr const char* kInactiveCursor = "crInactiveWand";

    using ACursorTool::ACursorTool;

    int IsUsable() override;
    void AdjustCursor(ALocalPoint point, int duringTracking) override;
    // Away from every domain outline it beeps.
    int DoClick(ALocalPoint point) override;

    // The closed domain contour under a screen point of the layer, or none.
    AGraphicContour* FindDomainContour(ALocalPoint point);
    // The domain layer the tool's layer names, or none.
    AContourLayer* DomainLayer();

private:
    ALayer* Layer();
};
