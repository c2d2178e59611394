// The palette tool that draws new contours on information layers
// ("ContourCreateTool") and domain layers ("GeoContourCreateTool").  The
// variant chosen in its button's pop-up decides the kind: 1 a closed
// contour, 3 a point, any other an open line.
#pragma once

#include "framework/ACursorTool.h"

class AContourCreateTool : public ACursorTool {
public:
    // Variants of the tool's button (any other is an open line).
    static constexpr int kClosedVariant = 1;
    static constexpr int kOpenVariant = 2;
    static constexpr int kPointVariant = 3;

    using ACursorTool::ACursorTool;

    // Over an existing vertex that a new one would snap to, the vertex
    // cursor.
    void AdjustCursor(ALocalPoint point, int duringTracking) override;
    // A click draws as a drag does.
    int DoClick(ALocalPoint point) override { return DoDrag(point); }
    // Posts a new contour tracker at the point.
    int DoDrag(ALocalPoint point) override;
};
