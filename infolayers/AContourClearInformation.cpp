/*
 * Keeps a saved polygon and marks beside each contour of a deletion, and frees the contours that
 * were taken out whole.
 */
#include "infolayers/AContourClearInformation.h"

#include "infolayers/AGraphicContour.h"

// This must run here: in the base destructor a virtual call would no longer reach the DeleteObject
// below.
AContourClearInformation::~AContourClearInformation() { DeleteAllIfActive(); }

void AContourClearInformation::SavePolygon(int i, const APolygon& polygon, const std::string& marks) {
    savedPolygons_[static_cast<std::size_t>(i)] = polygon;
    savedMarks_[static_cast<std::size_t>(i)] = marks;
}

void AContourClearInformation::AddContour(AGraphicContour* contour) {
    AContourSelectionInformation::AddContour(contour);
    // Empty entries keep the indexes in step with the contours; an empty polygon means taken out
    // whole.
    savedPolygons_.emplace_back();
    savedMarks_.emplace_back();
}

void AContourClearInformation::DeleteObject(XGraphicObject* object) {
    const int i = fObjects.IndexOf(object);
    if (i >= 0 && !IsReshaped(i)) delete static_cast<AGraphicContour*>(object);
}
