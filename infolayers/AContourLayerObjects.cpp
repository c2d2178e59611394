// The information and domain layers' contours as objects an evaluation
// context is put on: the export loops over objects, the search and the
// kinds' self-test count and place them here, in the family's order.
#include "infolayers/AContourLayer.h"

#include "expression/AEvaluateContext.h"
#include "geometry/APolygon.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/AGraphicContourFamily.h"
#include "infolayers/ContourOverrideKeys.h"

namespace {

// The shape numbers that ContextObjectFacts reports.
constexpr std::int32_t kClosed = 0;
constexpr std::int32_t kOpen = 1;
constexpr std::int32_t kPoint = 2;

}  // namespace

std::int32_t AContourLayer::ContextObjectKinds() { return kPlugInContours; }

// Another kind, or a missing family, counts as zero objects. The methods below rely on this: their
// index check against the count then refuses every index, so they need no test of their own for
// kind or family.
std::int32_t AContourLayer::CountContextObjects(std::int32_t objectKind) {
    return objectKind == kPlugInContours && family_ ? family_->ContourCount() : 0;
}

bool AContourLayer::PlaceContextOn(AEvaluateContext& context, std::int32_t objectKind, std::int32_t index) {
    if (index < 0 || index >= CountContextObjects(objectKind)) return false;
    AContour* contour = family_->GetContour(index);
    family_->BindOverrides(context);
    context.fKey0 = 0;
    context.fKey1 = contourkeys::KeyOf(contour);
    const APolygon& polygon = contour->GetPolygon();
    // A contour without vertices leaves the context's position as it was, though the key and the
    // overrides are already set for it.
    if (polygon.VertexCount() > 0) {
        context.fX = polygon.GetVertex(0).x;
        context.fY = polygon.GetVertex(0).y;
    }
    return true;
}

// Objects are numbered from 1 while indices start at 0: index 0 is object 1.
std::int32_t AContourLayer::ContextObjectNumber(std::int32_t, std::int32_t index) { return index + 1; }

bool AContourLayer::ContextObjectTable(std::int32_t, std::int32_t&, std::int32_t&) { return false; }

bool AContourLayer::ContextObjectOutline(const AEvaluateContext&, std::int32_t, APolygon&) { return false; }

// The polygon still belongs to the contour, so the pointer must not be kept beyond the contour's
// life.
const APolygon* AContourLayer::ContextObjectShape(std::int32_t objectKind, std::int32_t index) {
    if (index < 0 || index >= CountContextObjects(objectKind)) return nullptr;
    return &family_->GetContour(index)->GetPolygon();
}

AObjectFacts AContourLayer::ContextObjectFacts(std::int32_t objectKind, std::int32_t index) {
    AObjectFacts facts;
    // A bad index returns the facts as constructed, without the three test flags set below.
    if (index < 0 || index >= CountContextObjects(objectKind)) return facts;
    AGraphicContour* contour = family_->GraphicContourAt(index);
    facts.tests = AObjectFacts::kNameTest | AObjectFacts::kIconTest | AObjectFacts::kShapeTest;
    facts.name = contour->GetName();
    facts.icon = family_->GetContourIcon(contour);
    // The single vertex is tested first, so such a contour is reported as a point whatever
    // IsClosed says.
    facts.shape = contour->VertexCount() == 1 ? kPoint : contour->IsClosed() ? kClosed : kOpen;
    return facts;
}

// Mode 0 replaces the selection, mode 2 takes the found contours out of it, and other modes add
// them to it.
void AContourLayer::SelectContextObjects(std::int32_t objectKind, const std::vector<std::int32_t>& found,
                                         std::int16_t mode) {
    if (objectKind != kPlugInContours || !family_) return;
    if (mode == 0) family_->DeselectAll(this, 0);
    for (const std::int32_t index : found) {
        // Indices outside the family are skipped and the rest still take effect.
        if (index < 0 || index >= family_->ContourCount()) continue;
        AGraphicContour* contour = family_->GraphicContourAt(index);
        if (mode == 2) {
            contour->Deselect(this);
        } else {
            contour->Select(this);
        }
    }
}

// ShowNextSelectedContour then starts again at the first contour.
void AContourLayer::RestartFindNext() { SetSearchResumeIndex(0); }
