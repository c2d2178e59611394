/*
 * Asks the contour for its layer value, converts it through the handler for reals and unwraps the
 * result, falling back to 0 at each step that yields no number.
 */
#include "infolayers/ContourDensity.h"

#include <cmath>

#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/GeneralValue.h"
#include "infolayers/AGraphicContour.h"

double ContourDensity(AGraphicContour& contour, ALayer& layer) {
    GeneralValue value;
    contour.ValueOfLayerParameter(value, &layer);
    if (value.IsSpecial()) return 0.0;
    ADataHandler* handler = ADataHandlerManager::FindByCode(valuetype::kReal);
    GeneralValue real;
    if (handler == nullptr || handler->ToReal(value, real, nullptr, 0) == 0 || real.IsSpecial()) return 0.0;
    // The converted value can still be tagged as an integer, so the tag decides which accessor is
    // read.
    const double out = real.Type() == valuetype::kInteger ? real.IntegerValue() : real.RealValue();
    return std::isnan(out) ? 0.0 : out;
}
