// What the contour function contexts share: the contour that an evaluation
// is about, and a frame that ends a function's error quietly.
#pragma once

#include "expression/AEvaluateContext.h"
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

// Runs the body; an error raised inside, or one that an arithmetic node
// noted and ended there (a division by zero), gives the result that
// `failed` makes.  The error ends here without a report: the pending error
// is what it was before.
// While it lives, the errors of a function end quietly: it starts with no
// pending error and puts back the one from before when it goes.
class QuietErrors {
public:
    QuietErrors();
    ~QuietErrors();
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;
    // Whether an error is pending now.
    bool Noted() const;

private:
    kit::ErrorRecord before_;
    bool inError_;
};

template <class Body, class Failed>
void RunQuietly(GeneralValue& result, Body body, Failed failed) {
    QuietErrors quiet;
    const bool ran = kit::CatchFrame(body);
    if (!ran || quiet.Noted()) failed(result);
}

}  // namespace contourfunctions
