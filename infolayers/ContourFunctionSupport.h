// What the contour function contexts share: the contour that an evaluation
// is about, and a frame that ends a function's error quietly.
#pragma once

#include "expression/AEvaluateContext.h"
#include "framework/base/AErrorState.h"
#include "framework/base/GeneralValue.h"
#include "kit/core/err.h"

class AContour;
class AContourLayer;
class ALayer;

namespace contourfunctions {

// The family member that the context's object names in the layer (an
// information or domain layer), or null: no layer, no such contour, or an
// object that is no contour of it.
AContour* CurrentContour(ALayer* layer, const AEvaluateContext& context);

// Runs the body; an error raised inside gives the result that `failed`
// makes and is cleared without a report.
template <class Body, class Failed>
void RunQuietly(GeneralValue& result, Body body, Failed failed) {
    if (kit::CatchFrame(body)) return;
    AErrorState::Clear();
    failed(result);
}

}  // namespace contourfunctions
