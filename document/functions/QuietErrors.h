// A frame that ends a function's error quietly: the functions of the layer
// kinds report a failure in their result and show no alert.
#pragma once

#include "framework/base/GeneralValue.h"
#include "kit/core/err.h"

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

// Runs the body; an error raised inside, or one that an arithmetic node
// noted and ended there (a division by zero), gives the result that
// `failed` makes.  The error ends here without a report: the pending error
// is what it was before.  Memory that ran out is no value's failure: it
// passes on to the command's frames.
template <class Body, class Failed>
void RunQuietly(GeneralValue& result, Body body, Failed failed) {
    QuietErrors quiet;
    const bool ran = kit::CatchFrame(body, [](const kit::ErrorRecord& record) {
        return kit::IsOutOfMemory(record) ? kit::FrameEnd::Propagate : kit::FrameEnd::Recover;
    });
    if (!ran || quiet.Noted()) failed(result);
}
