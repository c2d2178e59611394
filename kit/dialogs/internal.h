// Services of the dialogs room for the other rooms of the kit (not for the
// program).
#pragma once

#include <cstdint>

namespace kit::detail {

// Forgets queued answers and records of the kit's dialogs (tests).
void ResetDialogs();
// Print jobs fail to write once this many bytes of a PDF went out (a full
// disk); negative: never.
void FailPrintWritesAfter(std::int64_t bytes);

}  // namespace kit::detail
