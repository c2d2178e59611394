/*
 * Computes the count, sum, average, weighted sum, standard deviation and area integral of a layer
 * parameter over the contours that meet a polygon region. The first five share one path: Aggregate
 * runs Gather, which selects contours by kind and by relation to the region, and a small finishing
 * function picks its number from the Gathered record. The integral instead weights each contour's
 * value by its share of the region's area and fills the remaining area by the family's
 * interpretation method. Both paths find the parameter through ReferenceOf and take a contour's
 * value from ContourValue.
 */
#include "document/functions/ParameterAggregates.h"

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/functions/ALayerParamHandler.h"
#include "document/functions/ObjectFunctionSupport.h"
#include "document/layers/LayerTypeRegistry.h"
#include "document/layers/XLayerContourFamily.h"
#include "expression/AEvaluateContext.h"
#include "expression/AStringMapFunCx.h"
#include "expression/ExpressionValues.h"
#include "framework/base/ADataHandlerManager.h"
#include "geometry/AContour.h"
#include "geometry/AContourFamily.h"
#include "geometry/APolygon.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Each bit is 1 << kind for the kinds 0 to 3 of AggregateKindMask, so the values must stay in step
// with that shift.
constexpr std::int32_t kPoints = 1;
constexpr std::int32_t kLines = 2;
constexpr std::int32_t kClosed = 4;
constexpr std::int32_t kEnclosing = 8;

// The value as a real; false when it does not convert.  A special value
// converts to a real that keeps its mark and carries 0.
bool ToReal(const GeneralValue& value, AEvaluateContext& context, double& x, std::int32_t& mark) {
    // On failure x and mark keep whatever they held before, so a caller must not use them then.
    GeneralValue real;
    if (ADataHandlerManager::FindByCode(value.TypeCode())->ToReal(value, real, &context, 0) == 0) return false;
    mark = real.Mark();
    x = mark != 0 ? 0.0 : real.RealValue();
    return true;
}

// The referenced layer and parameter of argument 0, with the layer's first
// layer parameter for a reference that names only the layer.
struct Reference {
    ALayer* layer = nullptr;
    AExpression* expression = nullptr;
};

// Without arguments the layer stays null, which callers answer with NaN. The expression stays null
// when the layer has no layer parameter to fall back on; only counting can do without it.
Reference ReferenceOf(const GeneralValueList& arguments) {
    Reference reference;
    if (arguments.empty()) return reference;
    reference.layer = ALayerParamHandler::LayerOf(arguments[0]);
    reference.expression = ALayerParamHandler::ExpressionOf(arguments[0]);
    if (reference.layer != nullptr && reference.expression == nullptr &&
        reference.layer->CountParameters(ALayer::kLayerParameters) > 0) {
        reference.expression = reference.layer->GetParameterExpression(ALayer::kLayerParameters, 0);
    }
    return reference;
}

// A registered layer type whose values are not scattered data.
bool PassesLayerTest(ALayer* layer) {
    const std::string& type = layer->GetLayerInfoConst().GetTypeName();
    // The lookup comes first, so LayerKind is asked only about registered types.
    return FindLayerType(type) != nullptr && !LayerKind(type).scatteredData;
}

// The value of the parameter on one contour: its own override value, else
// the expression evaluated with the contour as the current object.
void ContourValue(GeneralValue& value, const Reference& reference, XLayerContourFamily& family, AContour* contour,
                  AEvaluateContext& context) {
    // Overrides are looked up by contour and expression together, so the reference must hold an
    // expression here; both callers check that beforehand.
    if (family.HasOverrideValue(contour, reference.expression) != 0) {
        family.GetContourValue(value, reference.layer, reference.expression, contour, 0);
        return;
    }
    // The work is done on a copy, so the layer, keys and overrides set for this contour do not
    // leak into the caller's context or the next contour.
    AEvaluateContext copy(context);
    copy.SetLayer(reference.layer);
    copy.fKey0 = 0;
    // The contour's address serves as the object key.
    copy.fKey1 = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(contour));
    copy.SetParameterContour(contour);
    copy.fOverrides = family.GetOverrideValues();
    copy.Evaluate(value, reference.expression);
}

// What the five object functions gather.
struct Gathered {
    // Counts every contour that passes the kind and relation tests, even one whose value does not
    // convert. With five accepted and one unconvertible, the average still divides by four, the
    // count kept in values.
    std::int32_t accepted = 0;
    objectfunctions::Moments values;  // of the converted values
    double weighted = 0.0;
};

// False when the call gives "$NaN"; an open region gathers nothing.
bool Gather(const APolygon& region, GeneralValueList& arguments, AEvaluateContext& context, bool wantValues,
            Gathered& gathered) {
    const Reference reference = ReferenceOf(arguments);
    // Tested before the region, so a bad reference gives NaN even for an open region, while a good
    // one gives zeros there.
    if (reference.layer == nullptr || !PassesLayerTest(reference.layer)) return false;
    if (region.IsClosed() == 0) return true;
    XLayerContourFamily* family = reference.layer->GetContourFamily();
    // Counting never evaluates the parameter, so it works on a layer without any.
    if (family == nullptr || (wantValues && reference.expression == nullptr)) return false;
    const std::int32_t mask = AggregateKindMask(arguments);
    AContourFamily& contours = family->Contours();
    for (int i = 0; i < contours.ContourCount(); ++i) {
        AContour* contour = contours.GetContour(i);
        const bool point = contour->IsPoint();
        // A point is never treated as closed, so the three kinds exclude each other.
        const bool closed = !point && contour->IsClosed();
        // The enclosing bit alone also selects closed contours, and those crossing or inside the
        // region then pass the next test too. What the bit adds over the closed bit is the contour
        // that contains the whole region.
        const bool selected = (point && (mask & kPoints) != 0) || (!point && !closed && (mask & kLines) != 0) ||
                              (closed && (mask & (kClosed | kEnclosing)) != 0);
        if (!selected) continue;
        const int relation = contour->RelationToPolygon(region);
        const bool accepted = relation == AContour::kCrossing || relation == AContour::kInside ||
                              (relation == AContour::kContains && (mask & kEnclosing) != 0);
        if (!accepted) continue;
        ++gathered.accepted;
        if (!wantValues) continue;
        GeneralValue value;
        ContourValue(value, reference, *family, contour, context);
        double x = 0.0;
        std::int32_t mark = 0;
        // The contour stays in the accepted count. A special value does convert, as 0, and takes
        // part in the average: 4, 8 and a special value average to 4, not 6.
        if (!ToReal(value, context, x, mark)) continue;
        gathered.values.Add(x);
        // A point has no length and weighs 1. A line with 3 units inside the region and the value
        // 2 adds 6.
        const double weight = point ? 1.0 : region.LengthInside(contour->GetPolygon());
        gathered.weighted += weight * x;
    }
    return true;
}

// Runs the gathering in a frame of its own and lets `finish` make the result
// of what was gathered (nothing for an open region).
template <class Finish>
void Aggregate(GeneralValue& result, const APolygon& region, GeneralValueList& arguments, AEvaluateContext& context,
               bool wantValues, Finish finish) {
    RunInOwnFrame(result, [&] {
        Gathered gathered;
        if (Gather(region, arguments, context, wantValues, gathered)) {
            finish(gathered, result);
        } else {
            expr::SetNaN(result);
        }
    });
}

// Passes wantValues as true, so a reference without an expression gives NaN here, although
// AggregateCountObjects accepts it.
template <class Finish>
void RealAggregate(GeneralValue& result, const APolygon& region, GeneralValueList& arguments,
                   AEvaluateContext& context, Finish finish) {
    Aggregate(result, region, arguments, context, true,
              [&](const Gathered& gathered, GeneralValue& out) { expr::SetReal(out, finish(gathered)); });
}

}  // namespace

std::int32_t AggregateKindMask(const GeneralValueList& arguments) {
    // Without kind arguments points, lines and closed contours count, but not a contour that
    // merely surrounds the region.
    if (arguments.size() <= 1) return kPoints | kLines | kClosed;
    std::int32_t mask = 0;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        // The second modulo brings negative remainders into 0 to 3, so the shift is always valid:
        // 5 becomes 1, and -1 becomes -1 + 4 = 3. Repeated kinds merge; kinds 0 and 2 give the
        // mask 1 | 4 = 5.
        const std::int32_t kind = ((arguments[i].IntegerValue() % 4) + 4) % 4;
        mask |= 1 << kind;
    }
    return mask;
}

void AggregateCountObjects(GeneralValue& result, const APolygon& region, GeneralValueList& arguments,
                           AEvaluateContext& context, AStringMapFunCx&) {
    Aggregate(result, region, arguments, context, false,
              [](const Gathered& gathered, GeneralValue& out) { expr::SetInteger(out, gathered.accepted); });
}

void AggregateSumObjects(GeneralValue& result, const APolygon& region, GeneralValueList& arguments,
                         AEvaluateContext& context, AStringMapFunCx&) {
    RealAggregate(result, region, arguments, context, [](const Gathered& g) { return g.values.Sum(); });
}

void AggregateAverageObjects(GeneralValue& result, const APolygon& region, GeneralValueList& arguments,
                             AEvaluateContext& context, AStringMapFunCx&) {
    // Gives 0, not NaN, when no contour yields a convertible value.
    RealAggregate(result, region, arguments, context,
                  [](const Gathered& g) { return g.values.Average(); });
}

void AggregateWeightedSumObjects(GeneralValue& result, const APolygon& region, GeneralValueList& arguments,
                                 AEvaluateContext& context, AStringMapFunCx&) {
    // The sum is not divided by the total weight, so it grows with the length inside the region.
    RealAggregate(result, region, arguments, context, [](const Gathered& g) { return g.weighted; });
}

void AggregateSDevObjects(GeneralValue& result, const APolygon& region, GeneralValueList& arguments,
                          AEvaluateContext& context, AStringMapFunCx&) {
    RealAggregate(result, region, arguments, context,
                  [](const Gathered& g) { return g.values.PopulationDeviation(); });
}

// Integrates the parameter over the region as the sum of area times value. It reads only argument
// 0 and makes no use of a kind mask.
void AggregateEffectiveValue(GeneralValue& result, const APolygon& region, GeneralValueList& arguments,
                             AEvaluateContext& context, AStringMapFunCx&) {
    RunInOwnFrame(result, [&] {
        const Reference reference = ReferenceOf(arguments);
        if (reference.layer == nullptr) {
            expr::SetNaN(result);
            return;
        }
        double x = 0.0;
        std::int32_t mark = 0;
        if (!PassesLayerTest(reference.layer)) {
            // The layer test fails for two reasons; only scattered data goes on from here, and an
            // unregistered type of any other kind ends as NaN.
            if (!reference.layer->GetLayerInfoConst().Kind().scatteredData) {
                expr::SetNaN(result);
                return;
            }
            GeneralValue value;
            reference.layer->EvaluateExpression(value, context, reference.expression);
            // One value stands for the whole region. An unconvertible or special value counts as
            // 0, so this branch always gives a real.
            if (!ToReal(value, context, x, mark)) x = 0.0;
            expr::SetReal(result, x * region.Area());
            return;
        }
        XLayerContourFamily* family = reference.layer->GetContourFamily();
        // AreaShares fills contours and weights in parallel, and rest with the area that no
        // contour accounts for.
        AContourBlock contours;
        ABlock<double> weights;
        double rest = 0.0;
        if (family == nullptr || reference.expression == nullptr ||
            family->Contours().AreaShares(region, contours, weights, rest) == 0) {
            expr::SetNaN(result);
            return;
        }
        double integral = 0.0;
        double unenclosedSum = 0.0;
        std::int32_t unenclosed = 0;
        // One NaN value spoils the whole result; otherwise a single unmarked value is enough for a
        // real one. If neither occurs, as when nothing converts, the result is not available.
        bool noValidValue = true;
        bool failed = false;
        auto note = [&](std::int32_t valueMark) {
            if (valueMark == 0) noValidValue = false;
            if (valueMark == valuetype::kNaN) failed = true;
        };
        for (int i = 0; i < contours.Count(); ++i) {
            GeneralValue value;
            ContourValue(value, reference, *family, contours[i], context);
            // An unconvertible value is left out of the integral, the unenclosed mean and the
            // marks alike.
            if (!ToReal(value, context, x, mark)) continue;
            const double weight = weights[i];
            // The size of a weight is the area, and its negative sign only marks an unenclosed
            // contour. Weights 2 and -3 with values 5 and 4 give 10 + 12 = 22, and only the 4
            // enters unenclosedSum.
            integral += std::fabs(weight) * x;
            if (weight < 0.0) {
                unenclosedSum += x;
                ++unenclosed;
            }
            note(mark);
        }
        if (rest > 0.0) {
            GeneralValue fill;
            const std::int32_t method = family->GetInterpretationMethod();
            if (method == XLayerContourFamily::kNearest && unenclosed > 0) {
                // A plain mean, not weighted by area, so it needs the finished loop above.
                // Continuing with the mean 4 and a rest of 1.5, the integral grows by 6 to 28.
                fill.SetReal(unenclosedSum / unenclosed);
            } else if (method == XLayerContourFamily::kExact) {
                AEvaluateContext copy(context);
                copy.SetLayer(reference.layer);
                // No contour is the current object here, and overrides are ignored, so the
                // expression gives its general value for the uncovered area.
                copy.fKey0 = 0;
                copy.fKey1 = 0;
                copy.fIgnoreOverrides = 1;
                copy.Evaluate(fill, reference.expression);
            } else {
                // Interpolate, Nearest without an outermost contour on the
                // region, and the plug-in methods: the family's value here.
                family->EvaluateAt(fill, reference.layer, context, reference.expression);
            }
            // The fill counts toward the marks like a contour's value: a NaN fill makes the result
            // NaN, and a valid one makes it real even when no contour had a valid value.
            if (ToReal(fill, context, x, mark)) {
                note(mark);
                integral += rest * x;
            }
        }
        // Tested first because both flags are set when every value is NaN.
        if (failed) {
            expr::SetNaN(result);
        } else if (noValidValue) {
            expr::SetNotAvailable(result);
        } else {
            expr::SetReal(result, integral);
        }
    });
}

void RegisterAggregateFunction(AStringMapFunCx& functions, const char* name, FunctionCallback callback,
                               AggregateKind kind) {
    static const char* const kNames[] = {"Parameter_Name", nullptr};
    static const std::int32_t kTypes[] = {kLayerParamType, kIntegerType, kIntegerType, kIntegerType, kIntegerType, 0};
    // Must agree with the callbacks: AggregateCountObjects sets an integer, the others a real.
    const std::int32_t resultType = kind == AggregateKind::kCount ? kIntegerType : kRealType;
    // The four optional integers are contour kinds for AggregateKindMask; the integral takes the
    // reference alone.
    const std::int32_t optional = kind == AggregateKind::kIntegral ? 0 : 4;
    functions.RegisterFunction(name, callback, resultType, 1, optional, kNames, kTypes, nullptr, 0);
}
