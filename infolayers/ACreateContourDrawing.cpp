// The pens of the contour-drawing tracker's rubber bands.
#include "framework/AKitResources.h"
#include "infolayers/ACreateContour.h"

namespace {

// The kit's pen of the closing edge's rubber band.
constexpr int kClosingPen = 3;

}  // namespace

kit::Pen* ACreateContour::GetClosingPen() {
    static const APen pen = APen::APenById(kClosingPen);
    return pen.Get();
}
