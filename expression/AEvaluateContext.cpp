/*
 * Chooses where the value of a parameter's expression comes from for one object: the override
 * table or a run of the expression itself. Evaluate asks first whether the table holds a value for
 * the context's two key words, then whether the layer evaluates directly, and leaves the remaining
 * case to the table's stored values. Questions about the layer model go through the one installed
 * XEvaluateServices, a pointer shared by every context; without it the expression is simply run.
 */
#include "expression/AEvaluateContext.h"

#include "expression/AExpression.h"
#include "expression/DirectEvaluation.h"
#include "framework/base/GeneralValue.h"

XEvaluateServices::~XEvaluateServices() = default;

// Hands back the previous pointer so that a caller can put it back later. Nothing is deleted here,
// so whoever installed the services still owns them.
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

// With a null layer, no services or a layer without a project, fTime keeps the value it had
// before.
void AEvaluateContext::SetLayer(ALayer* layer) {
    fLayer = layer;
    XEvaluateServices* services = XEvaluateServices::Installed();
    if (layer == nullptr || services == nullptr) return;
    ATimeRecord time(0.0);
    if (services->CurrentTimeOf(layer, time)) fTime = time;
}

namespace {

// UsesOverride and EvaluatesDirectly with the services given: kept inline
// where Evaluate takes them (public functions of a position-independent
// library are calls otherwise).
[[gnu::always_inline]] inline int UsesOverrideWith(XEvaluateServices* services, const AEvaluateContext& context,
                                                   AExpression* expression) {
    // The null tests come first, so the services are asked only when there is a table.
    // IsNotOverridden answers 0 for a value that exists, hence the reversal to 1.
    if (context.fIgnoreOverrides != 0 || context.fOverrides == nullptr || services == nullptr) return 0;
    return services->IsNotOverridden(context.fOverrides, expression, context.fKey0, context.fKey1) == 0 ? 1 : 0;
}

[[gnu::always_inline]] inline bool EvaluatesDirectlyWith(XEvaluateServices* services,
                                                         const AEvaluateContext& context) {
    return context.fLayer == nullptr || context.fOverrides == nullptr || services == nullptr ||
           services->AutomaticUpdate(context.fLayer);
}

}  // namespace

int AEvaluateContext::UsesOverride(AExpression* expression) {
    return UsesOverrideWith(XEvaluateServices::Installed(), *this, expression);
}

bool expr::EvaluatesDirectly(const AEvaluateContext& context) {
    return EvaluatesDirectlyWith(XEvaluateServices::Installed(), context);
}

void AEvaluateContext::Evaluate(GeneralValue& result, AExpression* expression, std::int32_t explicitKey0,
                                std::int64_t explicitKey1) {
    // An override wins even where the project updates automatically, so this test has to precede
    // the direct one.
    if (UsesOverrideWith(XEvaluateServices::Installed(), *this, expression) != 0) {
        XEvaluateServices::Installed()->GetOverrideValue(fOverrides, result, expression, fKey0, fKey1, *this, 1,
                                                         explicitKey0, explicitKey1);
        return;
    }
    if (EvaluatesDirectlyWith(XEvaluateServices::Installed(), *this)) {
        // The value is gathered apart, so result stays untouched if the expression throws.
        GeneralValue value;
        expression->Evaluate(*this, value);
        result = value;
        return;
    }
    // Layer, table and services are all non-null here, since EvaluatesDirectlyWith answers true
    // when one is missing.
    XEvaluateServices::Installed()->GetOverrideValue(fOverrides, result, expression, fKey0, fKey1, *this, 1,
                                                     explicitKey0, explicitKey1);
}
