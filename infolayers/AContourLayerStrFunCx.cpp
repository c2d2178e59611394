/*
 * Makes a set of text-named expression functions work on the contours of one layer. The
 * constructor registers them; a call then passes through OverContours, which finds the contour
 * family and runs the function's body on it. The body has its unevaluated arguments computed in a
 * context that ContourContext builds for one contour. CalcAtContour does this for a single index,
 * while the aggregates run Gather over the family and differ in the figure they take from its
 * moments. No state is kept between calls.
 */
#include "infolayers/AContourLayerStrFunCx.h"

#include <cstdint>

#include "document/functions/ObjectFunctionSupport.h"
#include "document/layers/ALayer.h"
#include "expression/AEvaluateContext.h"
#include "expression/ExpressionValues.h"
#include "geometry/AContour.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/ContourFunctionSupport.h"
#include "infolayers/ContourOverrideKeys.h"

using namespace expr;
using contourfunctions::RunQuietly;
using objectfunctions::ExpressionResultType;
using objectfunctions::GatherMoments;
using objectfunctions::Moments;
using objectfunctions::EvaluateForObject;

namespace {

// One parameter list for all the registered functions, so that their signatures stay alike. The
// bodies rely on the names it declares: functions, arguments, context and result.
#define VELMO_CONTOUR_LAYER_ARGS                                                                        \
    [[maybe_unused]] const double *, GeneralValueList &arguments, ALWFunctionDesc &, std::intptr_t, \
        AStringMapFunCx &functions, AEvaluateContext &context, GeneralValue &result

// The family of the bound layer, or null.
AGraphicContourFamily* FamilyOf(AStringMapFunCx& functions) {
    // The cast gives null for a null layer as well as for a layer of another class, so both end as
    // "$N/A" in OverContours.
    auto* layer = dynamic_cast<AContourLayer*>(functions.GetLayer());
    return layer != nullptr ? layer->FindContourFamily() : nullptr;
}

// The caller's context made the contour's: the contour as object (part 0),
// its first vertex as position, the family's contour values as overrides.
AEvaluateContext ContourContext(const AEvaluateContext& caller, ALayer* layer, AGraphicContourFamily& family,
                                AContour* contour) {
    AEvaluateContext context(caller);
    context.SetLayer(layer);
    context.fKey0 = 0;
    context.fKey1 = contourkeys::KeyOf(contour);
    // An empty contour has no vertex 0 to read; its context keeps the caller's fX and fY.
    if (contour->VertexCount() > 0) {
        ARealPoint first;
        contour->GetVertex(first, 0);
        context.fX = first.x;
        context.fY = first.y;
    }
    family.BindOverrides(context);
    return context;
}

// Runs the body over a family; "$N/A" without one or for an error inside.
template <class Body>
void OverContours(AStringMapFunCx& functions, GeneralValue& result, Body body) {
    AGraphicContourFamily* family = FamilyOf(functions);
    if (family == nullptr) {
        SetNotAvailable(result);
        return;
    }
    RunQuietly(result, [&] { body(*family); }, [](GeneralValue& value) { SetNotAvailable(value); });
}

void CalcAtContour(VELMO_CONTOUR_LAYER_ARGS) {
    OverContours(functions, result, [&](AGraphicContourFamily& family) {
        // Indices start at 0: with 3 contours, 0 to 2 are accepted, while -1 and 3 give "$N/A"
        // before GetContour is reached.
        const std::int32_t index = IntOf(arguments[0]);
        if (index < 0 || index >= family.ContourCount()) {
            SetNotAvailable(result);
            return;
        }
        AEvaluateContext contourContext =
            ContourContext(context, functions.GetLayer(), family, family.GetContour(index));
        // The expression arrives unevaluated, as kCalcTypes asks, and is computed here in the
        // contour's context instead of the caller's.
        EvaluateForObject(result, arguments[1], contourContext);
    });
}

// The count of the contours that meet the condition and the moments of
// the expression's values over them; a value that does not convert counts
// as 0.
Moments Gather(AStringMapFunCx& functions, AGraphicContourFamily& family, AEvaluateContext& caller,
               GeneralValueList& arguments, bool withValues) {
    return GatherMoments(
        family.ContourCount(), caller,
        [&](std::int32_t i, AEvaluateContext& context) {
            // The whole context is replaced, starting from the caller's each time, so nothing
            // carries over from contour i - 1. An empty contour thus sees the caller's position,
            // not the first vertex of the contour before it.
            context = ContourContext(caller, functions.GetLayer(), family, family.GetContour(i));
        },
        arguments, withValues, true);
}

void CountContours(VELMO_CONTOUR_LAYER_ARGS) {
    OverContours(functions, result, [&](AGraphicContourFamily& family) {
        // CountContours is registered with the condition alone, so there is no arguments[1]; false
        // says that no values are wanted.
        SetInteger(result, static_cast<std::int32_t>(Gather(functions, family, context, arguments, false).Count()));
    });
}

void SumContours(VELMO_CONTOUR_LAYER_ARGS) {
    OverContours(functions, result, [&](AGraphicContourFamily& family) {
        SetReal(result, Gather(functions, family, context, arguments, true).Sum());
    });
}

void AverageContours(VELMO_CONTOUR_LAYER_ARGS) {
    OverContours(functions, result, [&](AGraphicContourFamily& family) {
        SetReal(result, Gather(functions, family, context, arguments, true).Average());
    });
}

// The population standard deviation; rounding cannot make it negative.
void SDevContours(VELMO_CONTOUR_LAYER_ARGS) {
    OverContours(functions, result, [&](AGraphicContourFamily& family) {
        // Divides by the number of contours counted, not by one less: values 2 and 4 have the mean
        // 3 and give 1, where a sample deviation would give about 1.41.
        SetReal(result, Gather(functions, family, context, arguments, true).PopulationDeviation());
    });
}

#undef VELMO_CONTOUR_LAYER_ARGS

// The names stand in the order in which the functions index their arguments, and a null ends each
// list.
const char* const kCalcNames[] = {"Contour_Index", "Contour_Expression", nullptr};
const char* const kAggregateNames[] = {"Condition", "Contour_Expression", nullptr};
const char* const kConditionName[] = {"Condition", nullptr};
const std::int32_t kCalcTypes[] = {kIntegerType, kUnevaluatedArgument, 0};
// Both must stay unevaluated: a value computed before the call would be the same for every
// contour.
const std::int32_t kTwoUnevaluated[] = {kUnevaluatedArgument, kUnevaluatedArgument, 0};
const std::int32_t kOneUnevaluated[] = {kUnevaluatedArgument, 0};
// Keeps CalcAtContour out of the expression editor's list.
constexpr std::int32_t kHidden = 1;

}  // namespace

AContourLayerStrFunCx::AContourLayerStrFunCx(ALayer* layer) : AStringMapFunCx(layer) {
    SetFlagsMask(kKindMask);
    // The argument count must agree with the name and type lists passed beside it: two entries
    // before the terminator here, one for CountContours.
    RegisterFunction("CalcAtContour", &CalcAtContour, kRealType, 2, 0, kCalcNames, kCalcTypes, &ExpressionResultType,
                     kHidden);
    RegisterFunction("SDevContours", &SDevContours, kRealType, 2, 0, kAggregateNames, kTwoUnevaluated, nullptr, 0);
    RegisterFunction("AverageContours", &AverageContours, kRealType, 2, 0, kAggregateNames, kTwoUnevaluated,
                     nullptr, 0);
    RegisterFunction("SumContours", &SumContours, kRealType, 2, 0, kAggregateNames, kTwoUnevaluated, nullptr, 0);
    RegisterFunction("CountContours", &CountContours, kIntegerType, 1, 0, kConditionName, kOneUnevaluated, nullptr,
                     0);
}

AContourLayerStrFunCx::~AContourLayerStrFunCx() = default;

void AContourLayerStrFunCx::CategoryName(std::string& out) { out = "Contour Layer"; }
