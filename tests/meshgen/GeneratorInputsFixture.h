// A generator run's inputs built by hand: geometry and density contours,
// wells, an identity scaling, and the state that reads them.
#pragma once

#include <memory>
#include <vector>

#include "geometry/APolygon.h"
#include "geometry/AXformMatrix.h"
#include "infolayers/AGraphicContour.h"
#include "meshgen/AQuendAMG.h"

namespace meshgentest {

struct GeneratorInputs {
    GeneratorInputs() {
        identity.SetIdentity();
        s.toLocal = identity;
        s.toReal = identity;
        s.input.geometryContours = &geometry;
        s.input.densityContours = &density;
        s.input.densityValues = &densityValues;
        s.input.wellPositions = &wellPositions;
        s.input.wellSizes = &wellSizes;
        s.growth = 1.2;
        s.qualityFactor = 1.0;
        s.minimalSize = 1e19;
    }
    AGraphicContour* Geometry(const APolygon& polygon) {
        geometry.InsertAt(Own(polygon));
        return geometry.Last();
    }
    AGraphicContour* Density(const APolygon& polygon, double value) {
        density.InsertAt(Own(polygon));
        densityValues.InsertAt(value);
        return density.Last();
    }
    void Well(double x, double y, double size) {
        wellPositions.InsertAt(ARealPoint{x, y});
        wellSizes.InsertAt(size);
    }

    std::vector<std::unique_ptr<AGraphicContour>> owned;
    AGraphicContourPtrBlock geometry;
    AGraphicContourPtrBlock density;
    ARealBlock densityValues;
    ARealPointBlock wellPositions;
    ARealBlock wellSizes;
    AXformMatrix identity;
    AMGState s;

private:
    AGraphicContour* Own(const APolygon& polygon) {
        owned.push_back(std::make_unique<AGraphicContour>(polygon));
        return owned.back().get();
    }
};

// The size terms with the wells on and the four distance switches as given.
inline ASizeTerms Switches(int wellToWell, int contourToWell, int contourToContour, int smallSegments) {
    ASizeTerms terms;
    terms.wellToWell = wellToWell;
    terms.contourToWell = contourToWell;
    terms.contourToContour = contourToContour;
    terms.smallSegments = smallSegments;
    return terms;
}

// A closed axis-parallel rectangle, counter-clockwise from (x, y).
inline APolygon Box(double x, double y, double w, double h) {
    return APolygon{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
}

}  // namespace meshgentest
