/*
 * Turns an expression's outcome into something that can be counted or added: its result type, its
 * value in an object's context, the truth of a condition and a plain double. In GatherMoments the
 * path is to evaluate, test with ConditionHolds, convert with ConvertToReal and add to a Moments,
 * which PopulationDeviation then reads.
 */
#include "document/functions/ObjectFunctionSupport.h"

#include <algorithm>
#include <cmath>

#include "document/functions/ALayerParamHandler.h"
#include "document/layers/ALayer.h"
#include "expression/AEvaluateContext.h"
#include "expression/ExpressionValues.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"

namespace objectfunctions {

ADataHandler* ExpressionResultType(std::int32_t, ParseNodeBlock& arguments) {
    if (arguments.Count() < 2 || arguments.At(0) == nullptr || arguments.At(1) == nullptr) return nullptr;
    AParseNode* expression = arguments.At(1);
    ADataHandler* handler = expression->ResultHandler();
    if (handler != nullptr && handler->GetTypeCode() == kLayerParamType) {
        return expr::HandlerFor(expression->ResultType());
    }
    // May still be null, when the expression has no result handler of its own.
    return handler;
}

void EvaluateForObject(GeneralValue& result, const GeneralValue& expression, AEvaluateContext& context) {
    GeneralValue value;
    UnevaluatedNode(expression)->Evaluate(value, context);
    if (value.TypeCode() != kLayerParamType) {
        result = value;
        return;
    }
    ALayer* referenced = ALayerParamHandler::LayerOf(value);
    if (referenced != nullptr && referenced != context.GetLayer()) referenced->SetEvaluateContext(&context, 0, 1);
    ALayerParamHandler::Resolve(result, value, context);
}

bool ConditionHolds(const GeneralValue& value, AEvaluateContext& context) {
    if (value.IsSpecial()) return false;
    return ADataHandlerManager::FindByCode(value.TypeCode())->IsTrue(value, &context) != 0;
}

bool ConvertToReal(const GeneralValue& value, AEvaluateContext& context, double& x) {
    x = 0.0;
    if (value.IsSpecial()) return true;
    GeneralValue real;
    // On failure x keeps the 0.0 set above, which GatherMoments adds as a zero when
    // unconvertedAsZero is set.
    if (ADataHandlerManager::FindByCode(value.TypeCode())->ToReal(value, real, &context, 0) == 0) return false;
    if (real.IsSpecial()) return true;
    // The converted value can still be of integer or boolean type, and its number is then read
    // through IntegerValue.
    x = real.Type() == valuetype::kInteger || real.Type() == valuetype::kBoolean
            ? static_cast<double>(real.IntegerValue())
            : real.RealValue();
    return true;
}

double Moments::PopulationDeviation() const {
    if (count_ == 0) return 0.0;
    // The clamp keeps a sum rounded below zero out of sqrt. For 2 and 4, squares_ is 2 and the
    // result is sqrt(2 / 2) = 1.
    return std::sqrt(std::max(0.0, squares_ / static_cast<double>(count_)));
}

}  // namespace objectfunctions
