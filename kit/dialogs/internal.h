// Services of the dialogs room for the other rooms of the kit (not for the
// program).
#pragma once

namespace kit::detail {

// Forgets queued answers and records of the kit's dialogs (tests).
void ResetDialogs();

}  // namespace kit::detail
