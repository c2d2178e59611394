#include "infolayers/AContourLayerStrFunCx.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "document/functions/ALayerParamHandler.h"
#include "document/layers/ALayer.h"
#include "expression/AEvaluateContext.h"
#include "expression/ExpressionValues.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "geometry/AContour.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/ContourFunctionSupport.h"
#include "infolayers/ContourOverrideKeys.h"

using namespace expr;
using contourfunctions::RunQuietly;

namespace {

#define VELMO_CONTOUR_LAYER_ARGS                                                                        \
    [[maybe_unused]] const double *, GeneralValueList &arguments, ALWFunctionDesc &, std::intptr_t, \
        AStringMapFunCx &functions, AEvaluateContext &context, GeneralValue &result

// The family of the bound layer, or null.
AGraphicContourFamily* FamilyOf(AStringMapFunCx& functions) {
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
    if (contour->VertexCount() > 0) {
        ARealPoint first;
        contour->GetVertex(first, 0);
        context.fX = first.x;
        context.fY = first.y;
    }
    family.BindOverrides(context);
    return context;
}

void Evaluate(const GeneralValue& argument, AEvaluateContext& context, GeneralValue& out) {
    UnevaluatedNode(argument)->Evaluate(out, context);
}

bool IsTrue(const GeneralValue& value, AEvaluateContext& context) {
    if (value.IsSpecial()) return false;
    return ADataHandlerManager::FindByCode(value.TypeCode())->IsTrue(value, &context) != 0;
}

// The value as a real; a special value, or one that does not convert, is 0.
double NumberOf(const GeneralValue& value, AEvaluateContext& context) {
    if (value.IsSpecial()) return 0.0;
    GeneralValue real;
    if (ADataHandlerManager::FindByCode(value.TypeCode())->ToReal(value, real, &context, 0) == 0 ||
        real.IsSpecial()) {
        return 0.0;
    }
    return real.Type() == valuetype::kInteger ? real.IntegerValue() : real.RealValue();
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
        const std::int32_t index = IntOf(arguments[0]);
        if (index < 0 || index >= family.ContourCount()) {
            SetNotAvailable(result);
            return;
        }
        AEvaluateContext contourContext =
            ContourContext(context, functions.GetLayer(), family, family.GetContour(index));
        GeneralValue value;
        Evaluate(arguments[1], contourContext, value);
        if (value.TypeCode() == kLayerParamType) {
            ALayer* referenced = ALayerParamHandler::LayerOf(value);
            if (referenced != nullptr && referenced != contourContext.GetLayer()) {
                referenced->SetEvaluateContext(&contourContext, 0, 1);
            }
            ALayerParamHandler::Resolve(result, value, contourContext);
            return;
        }
        result = value;
    });
}

// What the aggregates gather over the contours that meet the condition:
// the count, and the mean and the sum of squared deviations (Welford).
struct Moments {
    std::int64_t count = 0;
    double sum = 0.0;
    double mean = 0.0;
    double squares = 0.0;
};

Moments Gather(AStringMapFunCx& functions, AGraphicContourFamily& family, AEvaluateContext& context,
               GeneralValueList& arguments, bool withValues) {
    Moments moments;
    for (int i = 0; i < family.ContourCount(); ++i) {
        AEvaluateContext contourContext = ContourContext(context, functions.GetLayer(), family, family.GetContour(i));
        GeneralValue condition;
        Evaluate(arguments[0], contourContext, condition);
        if (!IsTrue(condition, contourContext)) continue;
        ++moments.count;
        if (!withValues) continue;
        GeneralValue value;
        Evaluate(arguments[1], contourContext, value);
        const double x = NumberOf(value, contourContext);
        moments.sum += x;
        const double delta = x - moments.mean;
        moments.mean += delta / static_cast<double>(moments.count);
        moments.squares += delta * (x - moments.mean);
    }
    return moments;
}

void CountContours(VELMO_CONTOUR_LAYER_ARGS) {
    OverContours(functions, result, [&](AGraphicContourFamily& family) {
        SetInteger(result, static_cast<std::int32_t>(Gather(functions, family, context, arguments, false).count));
    });
}

void SumContours(VELMO_CONTOUR_LAYER_ARGS) {
    OverContours(functions, result, [&](AGraphicContourFamily& family) {
        SetReal(result, Gather(functions, family, context, arguments, true).sum);
    });
}

void AverageContours(VELMO_CONTOUR_LAYER_ARGS) {
    OverContours(functions, result, [&](AGraphicContourFamily& family) {
        const Moments m = Gather(functions, family, context, arguments, true);
        SetReal(result, m.count > 0 ? m.sum / static_cast<double>(m.count) : 0.0);
    });
}

// The population standard deviation; rounding cannot make it negative.
void SDevContours(VELMO_CONTOUR_LAYER_ARGS) {
    OverContours(functions, result, [&](AGraphicContourFamily& family) {
        const Moments m = Gather(functions, family, context, arguments, true);
        SetReal(result, m.count > 0 ? std::sqrt(std::max(0.0, m.squares / static_cast<double>(m.count))) : 0.0);
    });
}

#undef VELMO_CONTOUR_LAYER_ARGS

// The result type of CalcAtContour: that of its expression, a referenced
// parameter's own value type for a reference.
ADataHandler* ExpressionResult(std::int32_t, ParseNodeBlock& arguments) {
    if (arguments.Count() < 2 || arguments.At(0) == nullptr || arguments.At(1) == nullptr) return nullptr;
    AParseNode* expression = arguments.At(1);
    ADataHandler* handler = expression->ResultHandler();
    if (handler != nullptr && handler->GetTypeCode() == kLayerParamType) return HandlerFor(expression->ResultType());
    return handler;
}

const char* const kCalcNames[] = {"Contour_Index", "Contour_Expression", nullptr};
const char* const kAggregateNames[] = {"Condition", "Contour_Expression", nullptr};
const char* const kConditionName[] = {"Condition", nullptr};
const std::int32_t kCalcTypes[] = {kIntegerType, kUnevaluatedArgument, 0};
const std::int32_t kTwoUnevaluated[] = {kUnevaluatedArgument, kUnevaluatedArgument, 0};
const std::int32_t kOneUnevaluated[] = {kUnevaluatedArgument, 0};
// Keeps CalcAtContour out of the expression editor's list.
constexpr std::int32_t kHidden = 1;

}  // namespace

AContourLayerStrFunCx::AContourLayerStrFunCx(ALayer* layer) : AStringMapFunCx(layer) {
    SetFlagsMask(kKindMask);
    RegisterFunction("CalcAtContour", &CalcAtContour, kRealType, 2, 0, kCalcNames, kCalcTypes, &ExpressionResult,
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
