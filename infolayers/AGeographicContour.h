// The contour of a domain layer: an outline, a well (a point) or, when the
// family's sorting found it inside another contour, an island.  An island
// draws with its own pen (and pattern when closed) and goes along when its
// outline is moved or deleted whole.
#pragma once

#include "infolayers/AGraphicContour.h"

class AGeographicContour : public AGraphicContour {
public:
    AGeographicContour() = default;
    explicit AGeographicContour(const APolygon& polygon) : AGraphicContour(polygon) {}

    // 1 when the contour lies inside another one.
    virtual int IsIsland() const { return GetParent() != nullptr ? 1 : 0; }
    // An island also takes part when its outline is selected, unless only
    // the outline's vertices are dragged.
    int IsDragged(int vertexDrag) const override;
    // "pnIsland" for an island, else "pnGeographic".
    const APen& GetPen() const override;
    // "ptIsland" for a closed island, else the empty pattern.
    const APattern& GetPattern() const override;
    // An island is filled when the layer fills closed contours.
    int IsFilled() const override { return IsIsland(); }

    AStreamTag StreamTag() const override;

    // Loads the pens and the pattern of domain contours.
    static void LoadDomainResources();
};
