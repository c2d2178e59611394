// Whether a context evaluates a parameter's formula itself or through the
// override values' stored values, for a pass over many objects that asks
// once instead of at every object.
#pragma once

class AEvaluateContext;

namespace expr {

// True when AEvaluateContext::Evaluate, for an expression that the context's
// override values hold no value of, evaluates the expression itself in the
// context.  It depends on the context's layer and override values alone.
bool EvaluatesDirectly(const AEvaluateContext& context);

}  // namespace expr
