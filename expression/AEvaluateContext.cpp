#include "expression/AEvaluateContext.h"

#include "expression/AExpression.h"
#include "expression/DirectEvaluation.h"
#include "framework/base/GeneralValue.h"

XEvaluateServices::~XEvaluateServices() = default;

XEvaluateServices* XEvaluateServices::Install(XEvaluateServices* services) {
    XEvaluateServices* previous = sInstalled;
    sInstalled = services;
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
    XEvaluateServices* services = XEvaluateServices::Installed();
    if (layer == nullptr || services == nullptr) return;
    ATimeRecord time(0.0);
    if (services->CurrentTimeOf(layer, time)) fTime = time;
}

int AEvaluateContext::UsesOverride(AExpression* expression) {
    XEvaluateServices* services = XEvaluateServices::Installed();
    if (fIgnoreOverrides != 0 || fOverrides == nullptr || services == nullptr) return 0;
    return services->IsNotOverridden(fOverrides, expression, fKey0, fKey1) == 0 ? 1 : 0;
}

bool expr::EvaluatesDirectly(const AEvaluateContext& context) {
    XEvaluateServices* services = XEvaluateServices::Installed();
    return context.fLayer == nullptr || context.fOverrides == nullptr || services == nullptr ||
           services->AutomaticUpdate(context.fLayer);
}

void AEvaluateContext::Evaluate(GeneralValue& result, AExpression* expression, std::int32_t explicitKey0,
                                std::int64_t explicitKey1) {
    if (UsesOverride(expression) != 0) {
        XEvaluateServices::Installed()->GetOverrideValue(fOverrides, result, expression, fKey0, fKey1, *this, 1,
                                                         explicitKey0, explicitKey1);
        return;
    }
    if (expr::EvaluatesDirectly(*this)) {
        GeneralValue value;
        expression->Evaluate(*this, value);
        result = value;
        return;
    }
    XEvaluateServices::Installed()->GetOverrideValue(fOverrides, result, expression, fKey0, fKey1, *this, 1,
                                                     explicitKey0, explicitKey1);
}
