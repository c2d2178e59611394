#include "expression/AEvaluateContext.h"

#include "expression/AExpression.h"
#include "expression/DirectEvaluation.h"
#include "framework/base/GeneralValue.h"

namespace {

XEvaluateServices* gServices = nullptr;

}  // namespace

XEvaluateServices::~XEvaluateServices() = default;

XEvaluateServices* XEvaluateServices::Installed() { return gServices; }

XEvaluateServices* XEvaluateServices::Install(XEvaluateServices* services) {
    XEvaluateServices* previous = gServices;
    gServices = services;
    return previous;
}

// Contexts are copied for every sub-evaluation and never have dependents.
AEvaluateContext::AEvaluateContext() { fFlags |= kNoDependents; }

AEvaluateContext::AEvaluateContext(double x, double y, std::int32_t quiet) : AEvaluatePosition(x, y), fQuiet(quiet) {
    fFlags |= kNoDependents;
}

AEvaluateContext::AEvaluateContext(const AEvaluateContext& other) = default;

AEvaluateContext& AEvaluateContext::operator=(const AEvaluateContext& other) = default;

AEvaluateContext::~AEvaluateContext() = default;

void AEvaluateContext::SetLayer(ALayer* layer) {
    fLayer = layer;
    if (layer == nullptr || gServices == nullptr) return;
    ATimeRecord time(0.0);
    if (gServices->CurrentTimeOf(layer, time)) fTime = time;
}

int AEvaluateContext::UsesOverride(AExpression* expression) {
    if (fIgnoreOverrides != 0 || fOverrides == nullptr || gServices == nullptr) return 0;
    return gServices->IsNotOverridden(fOverrides, expression, fKey0, fKey1) == 0 ? 1 : 0;
}

bool expr::EvaluatesDirectly(const AEvaluateContext& context) {
    return context.fLayer == nullptr || context.fOverrides == nullptr || gServices == nullptr ||
           gServices->AutomaticUpdate(context.fLayer);
}

void AEvaluateContext::Evaluate(GeneralValue& result, AExpression* expression, std::int32_t explicitKey0,
                                std::int64_t explicitKey1) {
    if (UsesOverride(expression) != 0) {
        gServices->GetOverrideValue(fOverrides, result, expression, fKey0, fKey1, *this, 1, explicitKey0,
                                    explicitKey1);
        return;
    }
    if (expr::EvaluatesDirectly(*this)) {
        GeneralValue value;
        expression->Evaluate(*this, value);
        result = value;
        return;
    }
    gServices->GetOverrideValue(fOverrides, result, expression, fKey0, fKey1, *this, 1, explicitKey0, explicitKey1);
}
