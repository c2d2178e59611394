// What the contour function contexts share: the contour that an evaluation
// is about, and the frame that ends a function's error quietly.
#pragma once

#include "document/functions/QuietErrors.h"
#include "expression/AEvaluateContext.h"

class AContour;
class ALayer;

namespace contourfunctions {

// The family member that the context's object names in the layer (an
// information or domain layer), or null: no layer, no such contour, or an
// object that is no contour of it.
AContour* CurrentContour(ALayer* layer, const AEvaluateContext& context);

using ::QuietErrors;
using ::RunQuietly;

}  // namespace contourfunctions
