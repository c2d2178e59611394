// Runs test code in a catching frame, as the program's frames do.
#pragma once

#include "kit/core/err.h"

#include <optional>

namespace testsupport {

// The error the body raised, or none; the error is ended in this frame.
template <class Body>
std::optional<kit::ErrorRecord> RaisedBy(Body body) {
    try {
        body();
    } catch (const kit::Failure& failure) {
        ERR_Catched();
        ERR_Recover();
        return failure.Record();
    }
    return std::nullopt;
}

}  // namespace testsupport
