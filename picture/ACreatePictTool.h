// The six drawing tools of "Maps" layers (offered on no other layer kind):
//     "CreatePPPTool"     button "CreatePPPButton"     overlay frames
//     "CreatePTextTool"   button "CreatePTextButton"   font texts (variant 1),
//                                                      vector texts (2)
//     "CreatePPolyTool"   button "CreatePPolyButton"   polygons (1), polylines
//     "CreatePCircleTool" button "CreatePCircleButton" circles (1), arcs
//     "CreatePRectTool"   button "CreatePRectButton"   rectangles
//     "CreatePLineTool"   button "CreatePLineButton"   lines
// A press on the layer posts the tool's create command there; the pointer
// is "ThinCross" of module "Curs".
#pragma once

#include <string>

#include "framework/ACursorTool.h"

class ACommand;
class APictLayer;

class ACreatePictTool : public ACursorTool {
public:
    using ACursorTool::ACursorTool;
    void AdjustCursor(ALocalPoint point, int duringTracking) override;
    // Posts the tool's command for the layer and the point.
    int DoDrag(ALocalPoint point) override;
    // The tool's create command on the layer from the pixel, or null.
    virtual ACommand* MakeCommand(APictLayer* layer, ALocalPoint point) = 0;

    APictLayer* GetPictLayer();
};

class ACreatePPPTool : public ACreatePictTool {
public:
    static constexpr std::int32_t kOverlayParameterKinds = 208;
    using ACreatePictTool::ACreatePictTool;
    // Some layer of the project has a topology, objects and a parameter
    // that an overlay can show.
    int IsUsable() override;
    // The overlay kind of the icon (its name without the first character)
    // must be available for the layer.
    int IsVariantEnabled(int iconIndex, const std::string& iconName) override;
    // What the kind of the icon needs before it can be placed.
    std::string VariantHint(int iconIndex, const std::string& iconName) override;
    ACommand* MakeCommand(APictLayer* layer, ALocalPoint point) override;
    // The overlay kind that the tool's button shows now.
    std::string ChosenKind();
};

class ACreatePTextTool : public ACreatePictTool {
public:
    static constexpr int kVectorTextVariant = 2;
    using ACreatePictTool::ACreatePictTool;
    ACommand* MakeCommand(APictLayer* layer, ALocalPoint point) override;
};

class ACreatePPolyTool : public ACreatePictTool {
public:
    static constexpr int kClosedVariant = 1;
    using ACreatePictTool::ACreatePictTool;
    // A click starts a polygon as a drag does.
    int DoClick(ALocalPoint point) override { return DoDrag(point); }
    ACommand* MakeCommand(APictLayer* layer, ALocalPoint point) override;
};

class ACreatePCircleTool : public ACreatePictTool {
public:
    static constexpr int kCircleVariant = 1;
    using ACreatePictTool::ACreatePictTool;
    ACommand* MakeCommand(APictLayer* layer, ALocalPoint point) override;
};

class ACreatePRectTool : public ACreatePictTool {
public:
    using ACreatePictTool::ACreatePictTool;
    ACommand* MakeCommand(APictLayer* layer, ALocalPoint point) override;
};

class ACreatePLineTool : public ACreatePictTool {
public:
    using ACreatePictTool::ACreatePictTool;
    ACommand* MakeCommand(APictLayer* layer, ALocalPoint point) override;
};
