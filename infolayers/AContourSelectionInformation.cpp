/*
 * Records contours together with their selection marks and applies a polygon selection to a
 * family. CollectSelectedContours fills the record through AddContour; SelectInPolygon then looks
 * contours up in it to decide whether the polygon acts within a contour or on the contour as a
 * whole.
 */
#include "infolayers/AContourSelectionInformation.h"

#include <cassert>

#include "geometry/APolygon.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/AGraphicContourFamily.h"

// Duplicates are not refused; IndexOf finds the first entry.
void AContourSelectionInformation::AddContour(AGraphicContour* contour) {
    assert(contour != nullptr);
    AddObject(contour);
    marks_.push_back(contour->GetSelectionMarks());
}

void AContourSelectionInformation::CollectSelectedContours(AGraphicContourFamily& family) {
    for (int i = 0; i < family.ContourCount(); ++i) {
        AGraphicContour* contour = family.GraphicContourAt(i);
        if (contour->IsSelected() != 0) AddContour(contour);
    }
}

// The index must be in range, and the unchecked cast needs every recorded object to be an
// AGraphicContour.
AGraphicContour* AContourSelectionInformation::ContourAt(int i) const {
    return static_cast<AGraphicContour*>(fObjects[i]);
}

int AContourSelectionInformation::IndexOf(const AGraphicContour* contour) const {
    for (int i = 0; i < CountContours(); ++i) {
        if (ContourAt(i) == contour) return i;
    }
    return -1;
}

void AContourSelectionInformation::SelectInPolygon(AView* view, AGraphicContourFamily& family,
                                                   const std::vector<ALocalPoint>& screenPath, const APolygon& polygon,
                                                   const ALocalRect& screenBounds, const ARealRect& realBounds,
                                                   int toggle) {
    for (int i = 0; i < family.ContourCount(); ++i) {
        AGraphicContour* contour = family.GraphicContourAt(i);
        // A recorded contour is still handled by its parts after it has lost its selection.
        if (contour->IsSelected() != 0 || IndexOf(contour) >= 0) {
            contour->SelectInPolygon(view, screenPath, polygon, screenBounds, realBounds, toggle, this);
            if (contour->HasSelectedVertices() != 0) contour->Select(view);
        } else if (contour->RelationToPolygon(polygon) == AContour::kInside) {
            toggle != 0 ? contour->ToggleSelect(view) : contour->Select(view);
        }
    }
}
