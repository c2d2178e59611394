// Whether elements that an edit is about to create or deform may stand:
// simple outlines, no overlaps, and angles within the project's limits.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "document/layers/ALayer.h"
#include "document/layers/APreferences.h"
#include "document/project/AMeshDocument.h"
#include "framework/base/AErrorState.h"
#include "geometry/AElement.h"
#include "geometry/APolygon.h"
#include "geometry/ARealRect.h"
#include "meshlayers/AGraphicMesh.h"

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

// Three significant digits, padded to six characters: 0.5236 radians is about 30 degrees and gives
// "30" after four spaces.
std::string DegreesText(double radians) {
    char text[32];
    std::snprintf(text, sizeof text, "%6.3g", radians * kDegreesPerRadian);
    return text;
}

ARealRect BoundsOf(const AGraphicElement* handle) {
    ARealRect bounds;
    handle->GetElement()->Bounds(bounds);
    return bounds;
}

// Whether any element of `tested` overlaps an element of `against` (itself
// excluded); only pairs whose bounds meet are tested.  The candidates of
// `against` are sorted by their left edge so that each tested element meets
// only those that can reach it.
bool AnyOverlap(const std::vector<AGraphicElement*>& tested, const std::vector<AGraphicElement*>& against) {
    if (tested.empty() || against.empty()) return false;
    ARealRect reach;
    // The joint bounds of the tested elements rule out distant candidates before the sort.
    for (const AGraphicElement* handle : tested) reach.IncludeRect(BoundsOf(handle));
    struct Candidate {
        ARealRect bounds;
        const AGraphicElement* handle;
    };
    std::vector<Candidate> candidates;
    // The greatest candidate width tells how far left of a tested element a candidate may begin
    // and still reach it.
    double widest = 0.0;
    for (const AGraphicElement* handle : against) {
        const ARealRect bounds = BoundsOf(handle);
        if (!bounds.Intersects(reach)) continue;
        candidates.push_back({bounds, handle});
        widest = std::max(widest, bounds.width);
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.bounds.x < b.bounds.x; });
    for (const AGraphicElement* handle : tested) {
        const ARealRect bounds = BoundsOf(handle);
        // With a widest candidate of 4 and a tested element from 10 to 12, the walk starts at left
        // edge 6, since one beginning at 5 ends by 9. It stops once a left edge passes 12.
        auto at = std::lower_bound(candidates.begin(), candidates.end(), bounds.x - widest,
                                   [](const Candidate& c, double x) { return c.bounds.x < x; });
        for (; at != candidates.end() && at->bounds.x <= bounds.x + bounds.width; ++at) {
            // The same list may be given twice, so an element meets itself here and must be passed
            // over.
            if (at->handle == handle || !at->bounds.Intersects(bounds)) continue;
            if (handle->GetElement()->Overlaps(*at->handle->GetElement())) return true;
        }
    }
    return false;
}

}  // namespace

// Takes the angle limits from the document's preferences. Without a layer, or with a document of
// another kind, the default preferences apply.
std::int32_t AGraphicMesh::ValidateNewElements(ALayer* layer, const std::vector<AGraphicElement*>& others,
                                               const std::vector<AGraphicElement*>& moved,
                                               const std::vector<AGraphicElement*>& reshaped) {
    const APreferences defaults;
    const APreferences* preferences = &defaults;
    if (auto* document = dynamic_cast<AMeshDocument*>(layer != nullptr ? layer->GetDocument() : nullptr)) {
        preferences = &document->GetPreferences();
    }
    return ValidateNewElements(layer, others, moved, reshaped, preferences->minAngle, preferences->maxAngle);
}

// Checks outlines first, then overlaps, then angles; the first failure sets the error state and
// returns 0. Outlines and angles are checked for reshaped elements alone. Moved ones are compared
// with the others and the reshaped, but not with each other.
std::int32_t AGraphicMesh::ValidateNewElements(ALayer*, const std::vector<AGraphicElement*>& others,
                                               const std::vector<AGraphicElement*>& moved,
                                               const std::vector<AGraphicElement*>& reshaped, double minAngle,
                                               double maxAngle) {
    for (const AGraphicElement* handle : reshaped) {
        APolygon polygon;
        handle->GetElement()->BuildPolygon(polygon);
        if (polygon.IsSimple() == 0) {
            AErrorState::Set(2, kRefusedCode, kOverlapping);
            return 0;
        }
    }
    if (AnyOverlap(reshaped, others) || AnyOverlap(reshaped, reshaped) || AnyOverlap(moved, others) ||
        AnyOverlap(moved, reshaped)) {
        AErrorState::Set(2, kRefusedCode, kOverlapping);
        return 0;
    }
    // The cosine falls as an angle grows from 0 to 180 degrees, so the largest cosine marks the
    // sharpest corner. With a limit of 30 degrees (0.866), a corner of 20 degrees (0.940) is
    // refused. With no reshaped elements, -1 passes.
    double largestCosine = -1.0;
    for (const AGraphicElement* handle : reshaped) {
        largestCosine = std::max(largestCosine, handle->GetElement()->MaxCornerCosine());
    }
    if (largestCosine > std::cos(minAngle)) {
        AErrorState::Set(2, kRefusedCode, kTooAcute, DegreesText(minAngle));
        return 0;
    }
    // Reached with cosine 1 only when the lower limit's own cosine is 1, as for a limit of 0: the
    // comparison above is strict and lets a fully closed corner through.
    if (largestCosine == 1.0) {
        AErrorState::Set(3, kRefusedCode, kDegenerate);
        return 0;
    }
    double largestAngle = 0.0;
    for (AGraphicElement* handle : reshaped) {
        AElement* element = handle->GetElement();
        // This check can alter the element: its orientation is settled before the widest corner is
        // measured, and that stays so even if the angles are then refused.
        element->FixOrientation();
        bool reflex = false;
        // Rounding can push a cosine slightly past -1 or 1, where acos would give no number.
        double angle = std::acos(std::clamp(element->MinCornerCosine(reflex), -1.0, 1.0));
        // acos ends at 180 degrees, so a reflex corner is taken from the full turn: cosine 0 means
        // 90 degrees, or 270 when reflex.
        if (reflex) angle = 2.0 * std::numbers::pi - angle;
        largestAngle = std::max(largestAngle, angle);
    }
    if (largestAngle > maxAngle) {
        AErrorState::Set(2, kRefusedCode, kTooObtuse, DegreesText(maxAngle));
        return 0;
    }
    return 1;
}
