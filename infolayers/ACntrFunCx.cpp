/*
 * Computes what an expression asks about the contour it is evaluated for, and registers each
 * function by name in the constructor. The property functions run inside WithContour, which finds
 * the contour and turns failures into special values; the aggregates look it up themselves and
 * hand its polygon on. The bodies of the compiled evaluation go through ContourNumberAt instead,
 * which gives a plain double and answers false where no number can be given. Both routes share the
 * small helpers for area, length, type and vertex index, so a change there alters both alike.
 */
#include "infolayers/ACntrFunCx.h"

#include <cmath>
#include <cstdint>

#include "document/functions/ALayerParamHandler.h"
#include "document/functions/ParameterAggregates.h"
#include "document/layers/ALayer.h"
#include "expression/ExpressionValues.h"
#include "geometry/AContour.h"
#include "geometry/APolygon.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/ContourFunctionSupport.h"

using namespace expr;
using contourfunctions::CurrentContour;
using contourfunctions::RunQuietly;

namespace {

// One parameter list for the whole-call functions, so that their addresses all fit
// RegisterFunction and RegisterAggregateFunction. The names it introduces (arguments, functions,
// context, result) are the ones the bodies use.
#define VELMO_CONTOUR_ARGS                                                                              \
    [[maybe_unused]] const double *, [[maybe_unused]] GeneralValueList &arguments, ALWFunctionDesc &, \
        std::intptr_t, [[maybe_unused]] AStringMapFunCx &functions, AEvaluateContext &context, GeneralValue &result

// A property of the contour of the evaluation: "$N/A" without one, "$NaN"
// for one without vertices or an error inside.
template <class Body>
void WithContour(AStringMapFunCx& functions, AEvaluateContext& context, GeneralValue& result, Body body) {
    // The lookup stays outside RunQuietly, so the handler below that sets "$NaN" does not cover
    // it.
    AContour* contour = CurrentContour(functions.GetLayer(), context);
    if (contour == nullptr) {
        SetNotAvailable(result);
        return;
    }
    RunQuietly(
        result,
        [&] {
            // This test must come before the body: NthVertex divides by the vertex count in
            // VertexIndex and relies on it not being zero.
            if (contour->VertexCount() == 0) {
                SetNaN(result);
                return;
            }
            body(*contour);
        },
        [](GeneralValue& value) { SetNaN(value); });
}

// The properties of a contour that the functions give, for the whole calls
// and the compiled evaluation's bodies alike.
double AreaOfContour(const AContour& c) { return c.IsClosed() ? std::fabs(c.GetPolygon().Area()) : 0.0; }
double LengthOfContour(const AContour& c) { return c.GetPolygon().Length(); }
std::int32_t TypeOfContour(const AContour& c) { return c.IsPoint() ? 1 : c.IsClosed() ? 3 : 2; }

void ContourArea(VELMO_CONTOUR_ARGS) {
    WithContour(functions, context, result,
                [&](AContour& c) { SetReal(result, AreaOfContour(c)); });
}

void ContourLength(VELMO_CONTOUR_ARGS) {
    WithContour(functions, context, result, [&](AContour& c) { SetReal(result, LengthOfContour(c)); });
}

void ContourIcon(VELMO_CONTOUR_ARGS) {
    WithContour(functions, context, result, [&](AContour& c) {
        // The cast is unchecked, so these functions must be bound to an AContourLayer. IsOverriden
        // relies on the same.
        auto& layer = static_cast<AContourLayer&>(*functions.GetLayer());
        SetInteger(result, layer.EnsureContourFamily().GetContourIcon(&c));
    });
}

void ContourName(VELMO_CONTOUR_ARGS) {
    WithContour(functions, context, result, [&](AContour& c) {
        // A contour that is not an AGraphicContour has no name to ask for and gives the empty
        // string, not an error.
        auto* graphic = dynamic_cast<AGraphicContour*>(&c);
        SetString(result, graphic != nullptr ? graphic->GetName() : std::string());
    });
}

void ContourType(VELMO_CONTOUR_ARGS) {
    WithContour(functions, context, result,
                [&](AContour& c) { SetInteger(result, TypeOfContour(c)); });
}

void NumVertices(VELMO_CONTOUR_ARGS) {
    WithContour(functions, context, result, [&](AContour& c) { SetInteger(result, c.VertexCount()); });
}

// Vertex n of c stored vertices counted from 1, taken round the contour
// either way: 0 is the last, -1 the one before it, c + 1 the first.
int VertexIndex(std::int32_t n, int count) {
    // The sum is done in 64 bits because n - 1 would overflow for the smallest 32-bit n.
    const std::int64_t c = count;
    // The remainder of a negative number is negative or zero in C++, so c is added and the
    // remainder taken again. With 4 vertices, n = 0 gives -1, then 3, the last index; n = -1 gives
    // -2, then 2; n = 5 gives 4, then 0, the first. The count must be above zero.
    return static_cast<int>(((static_cast<std::int64_t>(n) - 1) % c + c) % c);
}

// One body serves both coordinates: kY false gives x, true gives y.
template <bool kY>
void NthVertex(VELMO_CONTOUR_ARGS) {
    WithContour(functions, context, result, [&](AContour& c) {
        // The vertex number is read from the end of the list, so an argument before it has no
        // effect here. The list must not be empty.
        const ARealPoint p = c.GetPolygon().GetVertex(VertexIndex(IntOf(arguments.back()), c.VertexCount()));
        SetReal(result, kY ? p.y : p.x);
    });
}

// The bodies of the compiled evaluation: a number of the contour of the
// evaluation, as the function gives it, the arguments being exact integers
// (the vertex number the last); false without a contour, for one without
// vertices or for anything but a finite number.
template <class Property>
bool ContourNumberAt(AStringMapFunCx& functions, const double* arguments, std::int32_t count,
                     AEvaluateContext& context, double& result, Property property) {
    // Without arguments n stays 0, which does no harm to properties that ignore it.
    std::int32_t n = 0;
    // The check applies to the last argument even where the property ignores it: an area asked for
    // with 2.5 as its last argument answers false.
    if (count > 0 && !ExactInteger(arguments[count - 1], n)) return false;
    AContour* contour = CurrentContour(functions.GetLayer(), context);
    // No vertices means false here, where the whole call gives "$NaN". The test also keeps
    // VertexIndex from dividing by zero.
    if (contour == nullptr || contour->VertexCount() == 0) return false;
    const double value = property(*contour, n);
    if (!std::isfinite(value)) return false;
    // The result is written only after every check has passed, so on false the caller's variable
    // is left as it was.
    result = value;
    return true;
}

bool ContourAreaAt(AStringMapFunCx& functions, const double* arguments, std::int32_t count,
                   AEvaluateContext& context, double& result) {
    return ContourNumberAt(functions, arguments, count, context, result,
                           [](AContour& c, std::int32_t) { return AreaOfContour(c); });
}

bool ContourLengthAt(AStringMapFunCx& functions, const double* arguments, std::int32_t count,
                     AEvaluateContext& context, double& result) {
    return ContourNumberAt(functions, arguments, count, context, result,
                           [](AContour& c, std::int32_t) { return LengthOfContour(c); });
}

bool ContourTypeAt(AStringMapFunCx& functions, const double* arguments, std::int32_t count,
                   AEvaluateContext& context, double& result) {
    return ContourNumberAt(functions, arguments, count, context, result,
                           [](AContour& c, std::int32_t) { return TypeOfContour(c); });
}

bool NumVerticesAt(AStringMapFunCx& functions, const double* arguments, std::int32_t count,
                   AEvaluateContext& context, double& result) {
    return ContourNumberAt(functions, arguments, count, context, result,
                           [](AContour& c, std::int32_t) { return c.VertexCount(); });
}

template <bool kY>
bool NthVertexAt(AStringMapFunCx& functions, const double* arguments, std::int32_t count,
                 AEvaluateContext& context, double& result) {
    // The count is tested first because a missing vertex number would leave n at 0, which
    // VertexIndex takes as the last vertex, and the call would return a coordinate nobody asked
    // for.
    return count > 0 && ContourNumberAt(functions, arguments, count, context, result, [](AContour& c, std::int32_t n) {
               const ARealPoint p = c.GetPolygon().GetVertex(VertexIndex(n, c.VertexCount()));
               return kY ? p.y : p.x;
           });
}

// With an argument it answers for that one parameter, without one for all parameters of the layer.
// Being inside WithContour, it gives "$NaN" for a contour without vertices even if values are
// stored for it.
void IsOverriden(VELMO_CONTOUR_ARGS) {
    WithContour(functions, context, result, [&](AContour& c) {
        auto& layer = static_cast<AContourLayer&>(*functions.GetLayer());
        AGraphicContourFamily& family = layer.EnsureContourFamily();
        if (!arguments.empty()) {
            // Override values are kept per layer, so a parameter of another layer has no answer
            // here and gives "$NaN".
            if (ALayerParamHandler::LayerOf(arguments[0]) != &layer) {
                SetNaN(result);
                return;
            }
            AExpression* parameter = ALayerParamHandler::ExpressionOf(arguments[0]);
            // The family answers the opposite question, so its 0 (overridden) becomes 1 here.
            SetInteger(result, family.ContourValueIsNotOverridden(parameter, &c) == 0 ? 1 : 0);
            return;
        }
        const std::int32_t count = layer.CountParameters(ALayer::kAllParameters);
        for (std::int32_t i = 0; i < count; ++i) {
            // The first overridden parameter settles the answer, and the rest are not looked at.
            if (family.ContourValueIsNotOverridden(layer.GetParameterExpression(ALayer::kAllParameters, i), &c) ==
                0) {
                SetInteger(result, 1);
                return;
            }
        }
        SetInteger(result, 0);
    });
}

// The integral of a parameter over a closed contour; 0 over any other.
void EffectiveValue(VELMO_CONTOUR_ARGS) {
    // The lookup is done here and not by WithContour, so an error inside the aggregate is not
    // turned into "$NaN", and a contour without vertices is not singled out.
    AContour* contour = CurrentContour(functions.GetLayer(), context);
    if (contour == nullptr) {
        SetNotAvailable(result);
        return;
    }
    // Only a closed contour reaches the aggregate. An open line or a point answers 0 before the
    // arguments are looked at.
    if (!contour->IsClosed()) {
        SetReal(result, 0.0);
        return;
    }
    AggregateEffectiveValue(result, contour->GetPolygon(), arguments, context, functions);
}

// The object aggregates over the contour's outline, closed or not; their
// errors pass to the caller.
template <void (*kAggregate)(GeneralValue&, const APolygon&, GeneralValueList&, AEvaluateContext&,
                             AStringMapFunCx&)>
void ObjectsInContour(VELMO_CONTOUR_ARGS) {
    // Unlike EffectiveValue, this makes no test for a closed contour, so the polygon of an open
    // line is passed on as it is.
    AContour* contour = CurrentContour(functions.GetLayer(), context);
    if (contour == nullptr) {
        SetNotAvailable(result);
        return;
    }
    kAggregate(result, contour->GetPolygon(), arguments, context, functions);
}

#undef VELMO_CONTOUR_ARGS

// The name lists end with a null pointer and the type lists with 0, so an entry added to one must
// go before its terminator.
const char* const kNoNames[] = {nullptr};
const char* const kVertexName[] = {"Vertex_Number", nullptr};
const std::int32_t kOneInteger[] = {kIntegerType, 0};
const std::int32_t kTwoIntegers[] = {kIntegerType, kIntegerType, 0};
const std::int32_t kOneReference[] = {kLayerParamType, 0};

}  // namespace

ACntrFunCx::ACntrFunCx(ALayer* layer) : AStringMapFunCx(layer) {
    SetFlagsMask(ALayer::kLayerParameters);
    // The aggregates differ in the kind given with them: an integral for EffectiveValue, a count
    // for CountObjectsInContour, and kObjects for the sum, weighted sum, average and deviation.
    RegisterAggregateFunction(*this, "EffectiveValue", &EffectiveValue, AggregateKind::kIntegral);
    RegisterAggregateFunction(*this, "CountObjectsInContour", &ObjectsInContour<&AggregateCountObjects>,
                              AggregateKind::kCount);
    RegisterAggregateFunction(*this, "SumObjectsInContour", &ObjectsInContour<&AggregateSumObjects>,
                              AggregateKind::kObjects);
    RegisterAggregateFunction(*this, "WSumObjectsInContour", &ObjectsInContour<&AggregateWeightedSumObjects>,
                              AggregateKind::kObjects);
    RegisterAggregateFunction(*this, "AverageObjectsInContour", &ObjectsInContour<&AggregateAverageObjects>,
                              AggregateKind::kObjects);
    RegisterAggregateFunction(*this, "SDevObjectsInContour", &ObjectsInContour<&AggregateSDevObjects>,
                              AggregateKind::kObjects);
    RegisterFunction("ContourArea", &ContourArea, kRealType, 0, 1, kNoNames, kOneInteger, nullptr, 0);
    RegisterFunction("ContourLength", &ContourLength, kRealType, 0, 1, kNoNames, kOneInteger, nullptr, 0);
    RegisterFunction("ContourIcon", &ContourIcon, kIntegerType, 0, 1, kNoNames, kOneInteger, nullptr, 0);
    RegisterFunction("ContourName", &ContourName, kStringType, 0, 1, kNoNames, kOneInteger, nullptr, 0);
    RegisterFunction("ContourType", &ContourType, kIntegerType, 0, 1, kNoNames, kOneInteger, nullptr, 0);
    RegisterFunction("NumVertices", &NumVertices, kIntegerType, 0, 1, kNoNames, kOneInteger, nullptr, 0);
    // Both coordinates come from one template, so the false and true here must agree with the X
    // and Y of the names, and again where the compiled bodies are set below.
    RegisterFunction("NthVertexX", &NthVertex<false>, kRealType, 1, 1, kVertexName, kTwoIntegers, nullptr, 0);
    RegisterFunction("NthVertexY", &NthVertex<true>, kRealType, 1, 1, kVertexName, kTwoIntegers, nullptr, 0);
    RegisterFunction("IsOverriden", &IsOverriden, kBooleanType, 0, 1, kNoNames, kOneReference, nullptr, 0);
    // These calls attach the compiled bodies to functions registered above, under the same names.
    // ContourIcon, ContourName and IsOverriden are given none here and keep just their whole call.
    SetRealFunctionAt("ContourArea", &ContourAreaAt);
    SetRealFunctionAt("ContourLength", &ContourLengthAt);
    SetIntegerFunctionAt("ContourArea", &ContourAreaAt);
    SetIntegerFunctionAt("ContourLength", &ContourLengthAt);
    SetIntegerFunctionAt("ContourType", &ContourTypeAt);
    SetIntegerFunctionAt("NumVertices", &NumVerticesAt);
    SetIntegerFunctionAt("NthVertexX", &NthVertexAt<false>);
    SetIntegerFunctionAt("NthVertexY", &NthVertexAt<true>);
}

ACntrFunCx::~ACntrFunCx() = default;

void ACntrFunCx::CategoryName(std::string& out) { out = "Contour"; }
