// The kit resources of module "Contour" that the information layer, its
// contours and its tools share: cursors, the contour pen, the label fonts
// on screen and in print and the label colour.  Loaded once the resource
// file is open.
#pragma once

#include "framework/AOIResource.h"

struct ContourResources {
    ACursor normal;
    ACursor aboveVertex;
    ACursor createContour;
    ACursor createVertexContour;
    ACursor addVertexEnabled;
    ACursor addVertexDisabled;
    ACursor removeSegmentEnabled;
    ACursor removeSegmentDisabled;
    APen pen;
    AFont numberFont;
    AFont numberFontPrint;
    AColor textColor;
    bool loaded = false;
};

// Loads the resources (again).
void LoadContourResources();
// The resources, loaded first when they are not.
const ContourResources& GetContourResources();
