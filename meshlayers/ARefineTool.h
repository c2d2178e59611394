// The refine button of the tool palette ("RefineTool", "RefineButton") for
// triangle mesh layers: usable while the layer's mesh has a selected
// element; a press posts a refinement of the selection.
#pragma once

#include "framework/ACommandTool.h"

class AMeshLayer;

class ARefineTool : public ACommandTool {
public:
    using ACommandTool::ACommandTool;

    int IsUsable() override;
    void Run() override;

private:
    AMeshLayer* MeshLayer();
};
