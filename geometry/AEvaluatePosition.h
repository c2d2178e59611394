// Where a value is wanted: the position of one evaluation.  The geometry's
// interpolation reads nothing else of an evaluation; the expression
// language's evaluation context derives from this and adds the object,
// layer, time and document.  Interpolators and contour families hand the
// caller's object on to their value callbacks unchanged, so a callback may
// cast it back to the class the caller built.
#pragma once

#include "framework/base/AObject.h"

class AEvaluatePosition : public AObject {
public:
    AEvaluatePosition();
    AEvaluatePosition(double x, double y);
    AEvaluatePosition(const AEvaluatePosition& other) = default;
    AEvaluatePosition& operator=(const AEvaluatePosition& other) = default;
    ~AEvaluatePosition() override;

    // Position in real-world coordinates.
    double fX = 0.0;
    double fY = 0.0;
};
