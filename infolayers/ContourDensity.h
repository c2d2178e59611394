// A contour's density: the value it takes for the first parameter of its
// layer, as a real.  The mesh and grid generators grade their elements and
// lines by it.
#pragma once

class AGraphicContour;
class ALayer;

// A special value ("$NaN", "$N/A"), text that is no number and NaN count as
// 0.
double ContourDensity(AGraphicContour& contour, ALayer& layer);
