// The palette tool that adds quadrilaterals to "QuadMesh" layers: a click
// or a drag starts a quadrilateral at the press ("QuadElementCreateTool").
#pragma once

#include "meshlayers/AElementCreateTool.h"

class AQuadElementCreateTool : public AElementCreateTool {
public:
    using AElementCreateTool::AElementCreateTool;

    int DoClick(ALocalPoint point) override { return DoDrag(point); }
    // Posts a new quadrilateral tracker at the point.
    int DoDrag(ALocalPoint point) override;
};
