// The selection of a contour family at one moment: the selected contours
// and, at the same index, each one's vertex selection marks.  Rectangle and
// polygon selections treat the contours it holds as selected, and the family
// brings the selection back from it.  The clear and drag records of the
// family build on it.
#pragma once

#include <string>
#include <vector>

#include "document/layers/ADragSelectInfo.h"

class AGraphicContour;
class AGraphicContourFamily;
class APolygon;

class AContourSelectionInformation : public ADragSelectInfo {
public:
    AContourSelectionInformation() = default;

    // Appends the contour with its present marks.
    virtual void AddContour(AGraphicContour* contour);
    // Every selected contour of the family.
    virtual void CollectSelectedContours(AGraphicContourFamily& family);
    int CountContours() const { return fObjects.Count(); }
    AGraphicContour* ContourAt(int i) const;
    const std::string& MarksAt(int i) const { return marks_[static_cast<std::size_t>(i)]; }
    // The index of the contour, or -1.
    int IndexOf(const AGraphicContour* contour) const;

    // Every contour of the family that is selected or held here selects (or
    // toggles) its vertices inside the real polygon and is selected when it
    // then has selected vertices; any other contour lying inside the polygon
    // is selected (or toggled).
    virtual void SelectInPolygon(AView* view, AGraphicContourFamily& family, const std::vector<ALocalPoint>& screenPath,
                                 const APolygon& polygon, const ALocalRect& screenBounds, const ARealRect& realBounds,
                                 int toggle);

    // A selection moves nothing.
    int Accepts(AView*, ALocalPoint) override { return 0; }
    void MoveObjects(AView*, ALocalPoint, const ARealPoint&, int) override {}

private:
    std::vector<std::string> marks_;
};
