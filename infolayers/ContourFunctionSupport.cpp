/*
 * Looks up the context's fKey1 in the layer's contour family; a layer of another type or without a
 * family gives null.
 */
#include "infolayers/ContourFunctionSupport.h"

#include "infolayers/AContourLayer.h"

namespace contourfunctions {

AContour* CurrentContour(ALayer* layer, const AEvaluateContext& context) {
    auto* contours = dynamic_cast<AContourLayer*>(layer);
    if (contours == nullptr || contours->FindContourFamily() == nullptr) return nullptr;
    return contours->FindContourFamily()->MemberOfKey(context.fKey1);
}

}  // namespace contourfunctions
