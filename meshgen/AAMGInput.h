// What the generate-mesh command hands a mesh generator for one domain: the
// layer that receives the mesh, the project's generator settings, the
// domain's contours with their densities, the wells, the name shown while
// meshing and the two transforms between real and the generator's scaled
// coordinates.  The lists belong to the command.
#pragma once

#include <functional>
#include <string>

#include "framework/base/ABlock.h"
#include "geometry/ARealPoint.h"

class AGraphicContour;
class AMeshLayer;
class APreferences;
class AXformMatrix;

using AGraphicContourPtrBlock = ABlock<AGraphicContour*>;
using ARealPointBlock = ABlock<ARealPoint>;

struct AAMGInput {
    AMeshLayer* meshLayer = nullptr;
    APreferences* prefs = nullptr;
    // A: the domain outline first, then the inner geometry contours.
    AGraphicContourPtrBlock* geometryContours = nullptr;
    // B and C: the contours that carry densities, the outline first, and
    // one density each.
    AGraphicContourPtrBlock* densityContours = nullptr;
    ARealBlock* densityValues = nullptr;
    // D and E: well positions (real coordinates) and one element size each.
    ARealPointBlock* wellPositions = nullptr;
    ARealBlock* wellSizes = nullptr;
    std::string domainName;
    // Real to scaled coordinates, and back.
    const AXformMatrix* toLocal = nullptr;
    const AXformMatrix* toReal = nullptr;
    // Called as the new mesh goes into the layer: the layer gives up the
    // elements the new mesh replaces, which until then stay and are drawn.
    std::function<void()> makeRoom;
};
