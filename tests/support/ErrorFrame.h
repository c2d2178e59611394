// Runs test code in a catching frame, as the program's frames do.
#pragma once

#include "kit/core/err.h"

#include <optional>

namespace testsupport {

// The error the body raised, or none; the error is ended in this frame.
template <class Body>
std::optional<kit::ErrorRecord> RaisedBy(Body body) {
    std::optional<kit::ErrorRecord> raised;
    kit::CatchFrame(body, [&](const kit::ErrorRecord& record) { raised = record; });
    return raised;
}

}  // namespace testsupport
