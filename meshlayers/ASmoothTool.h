// The smooth button of the tool palette ("SmoothTool", "SmoothButton") for
// triangle and quadrilateral mesh layers: usable while the layer's mesh has
// a selected node and more than one element; a press posts a smoothing
// command for the layer.
#pragma once

#include "framework/ACommandTool.h"

class AMeshLayer;

class ASmoothTool : public ACommandTool {
public:
    using ACommandTool::ACommandTool;

    int IsUsable() override;
    void Run() override;

private:
    AMeshLayer* MeshLayer();
};
