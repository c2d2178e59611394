/*
 * Measures how much of the evaluation's contour lies inside the context's clip polygon, as a
 * length or as an area. Both functions go through Measured, which finds the contour and the clip
 * polygon, runs the measure and stores the result. The function context plays no part in a call:
 * layer, contour and clip polygon all come from the evaluation context.
 */
#include "infolayers/ACntrIntersectFunCx.h"

#include <cmath>

#include "expression/ExpressionValues.h"
#include "geometry/AContour.h"
#include "geometry/APolygon.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/ContourFunctionSupport.h"

using namespace expr;
using contourfunctions::CurrentContour;
using contourfunctions::RunQuietly;

namespace {

#define VELMO_INTERSECT_ARGS                                                                            \
    [[maybe_unused]] const double *, [[maybe_unused]] GeneralValueList &, ALWFunctionDesc &, std::intptr_t, \
        AStringMapFunCx &, AEvaluateContext &context, GeneralValue &result

// The measure of the contour inside the clip polygon: 0 without a contour
// or a clip polygon, "$NaN" for an error inside.
template <class Measure>
void Measured(AEvaluateContext& context, GeneralValue& result, Measure measure) {
    // The layer is taken from the evaluation context because the function context may be bound to
    // none.
    AContour* contour = CurrentContour(context.GetLayer(), context);
    // A missing contour gives 0 here and not "$N/A", so a sum over such results still works.
    if (contour == nullptr || context.fClipPolygon == nullptr) {
        SetReal(result, 0.0);
        return;
    }
    RunQuietly(
        result, [&] { SetReal(result, measure(*contour, *context.fClipPolygon)); },
        [](GeneralValue& value) { SetNaN(value); });
}

void ContourIntersectLength(VELMO_INTERSECT_ARGS) {
    Measured(context, result,
             [](AContour& contour, const APolygon& clip) { return clip.LengthInside(contour.GetPolygon()); });
}

void ContourIntersectArea(VELMO_INTERSECT_ARGS) {
    Measured(context, result, [&](AContour& contour, const APolygon& clip) {
        // The absolute value drops the sign of the intersection, so that the islands below can be
        // subtracted as plain amounts.
        double area = std::fabs(clip.IntersectionArea(contour.GetPolygon()));
        // The islands of a domain outline are not part of its area.
        AContourFamily& family = *static_cast<AContourLayer*>(context.GetLayer())->FindContourFamily();
        for (int i = 0; i < family.ContourCount(); ++i) {
            AContour* other = family.GetContour(i);
            // Only direct children are taken off; a contour inside an island has the island as its
            // parent and is passed over. Each island counts with its part inside the clip polygon:
            // 100 for the outline with islands of 10 and 5 gives 85.
            if (other->GetParent() == &contour) area -= std::fabs(clip.IntersectionArea(other->GetPolygon()));
        }
        return area;
    });
}

#undef VELMO_INTERSECT_ARGS

const char* const kNoNames[] = {nullptr};
const std::int32_t kNoTypes[] = {0};

}  // namespace

ACntrIntersectFunCx::ACntrIntersectFunCx(ALayer* layer) : AStringMapFunCx(layer) {
    SetFlagsMask(kKindMask);
    // Both functions are registered with no arguments, so the name and type lists hold just their
    // terminators.
    RegisterFunction("ContourIntersectLength", &ContourIntersectLength, kRealType, 0, 0, kNoNames, kNoTypes,
                     nullptr, 0);
    RegisterFunction("ContourIntersectArea", &ContourIntersectArea, kRealType, 0, 0, kNoNames, kNoTypes, nullptr,
                     0);
}

ACntrIntersectFunCx::~ACntrIntersectFunCx() = default;

void ACntrIntersectFunCx::CategoryName(std::string& out) { out = "Contour Intersection"; }
