// The contours of a domain layer: outlines with their islands and wells.
// Open contours may lie inside outlines; nothing may touch or lie inside an
// island.
#pragma once

#include "infolayers/AGraphicContourFamily.h"

class AGeographicFamily : public AGraphicContourFamily {
public:
    // For the stream factory.
    AGeographicFamily();
    AGeographicFamily(ALayer* layer, std::int32_t allowIntersection);

    AGraphicContour* NewContour(const APolygon& polygon) const override;
    // A well on an outline, or within its tolerance, lies on it: meshing
    // makes it a node of the outline.
    bool PointsNeverCross() const override;
    using AGraphicContourFamily::NoContourCrossesPolygon;
    // The rule of every family, and the polygon keeps clear of every island.
    PlacementConflict FindPlacementConflict(const APolygon& polygon, int closed, int point,
                                            std::span<AContour* const> candidates) const override;
    // Islands are known by their nesting.
    int PlacementNeedsNesting() const override { return 1; }
    // 0 when an island holds a contour.
    int NestingIsValid() const override;

    AStreamTag StreamTag() const override;
};
