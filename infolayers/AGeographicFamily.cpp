/*
 * Makes the contours of a domain layer and adds the island rules to the checks of the general
 * family. Both rules read the parent links between contours, so the nesting must be up to date
 * before they are asked.
 */
#include "infolayers/AGeographicFamily.h"

#include "infolayers/AGeographicContour.h"

namespace {

XSaveable* MakeDomainFamily() { return new AGeographicFamily; }
const int gRegistered = RegisterStreamFactory(&MakeDomainFamily, AStreamTag("gecf"));

}  // namespace

AGeographicFamily::AGeographicFamily() { domain_ = 1; }

AGeographicFamily::AGeographicFamily(ALayer* layer, std::int32_t allowIntersection)
    : AGraphicContourFamily(layer, allowIntersection) {
    domain_ = 1;
}

AGraphicContour* AGeographicFamily::NewContour(const APolygon& polygon) const {
    return new AGeographicContour(polygon);
}

bool AGeographicFamily::PointsNeverCross() const { return true; }

AGraphicContourFamily::PlacementConflict AGeographicFamily::FindPlacementConflict(
    const APolygon& polygon, int closed, int point, std::span<AContour* const> candidates) const {
    // The general rule goes first and its conflict wins; islands are looked at only when it finds
    // none.
    const PlacementConflict conflict = AGraphicContourFamily::FindPlacementConflict(polygon, closed, point, candidates);
    if (conflict.reason != kNoConflict) return conflict;
    for (const AContour* contour : candidates) {
        if (contour->GetParent() != nullptr && contour->RelationToPolygon(polygon) != AContour::kApart) {
            return {kMeetsInner, contour};
        }
    }
    return {};
}

// Two levels are allowed. If A holds B and B holds C, then C's parent B has a parent itself, and
// the result is 0.
int AGeographicFamily::NestingIsValid() const {
    for (int i = 0; i < ContourCount(); ++i) {
        const AContour* owner = GetContour(i)->GetParent();
        if (owner != nullptr && owner->GetParent() != nullptr) return 0;
    }
    return 1;
}

AStreamTag AGeographicFamily::StreamTag() const { return AStreamTag("gecf"); }
