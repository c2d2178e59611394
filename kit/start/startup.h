// Start-up and end of the kit.
//
// GW_LibInstall chooses the backend: KIT_BACKEND=headless or sdl forces one;
// unset, the SDL backend when it is built in and reaches a display, else
// headless.  A start that falls back to headless without a script
// (KIT_SCRIPT) cannot take any input: it raises kit::StartupError, which
// kit::RunMain reports in one line with a non-zero status.  The hand-driven
// clock runs headless, the monotonic clock with a display.
// GW_LibLoadInit loads the script named by KIT_SCRIPT, if any.
#pragma once

#include "kit/core/err.h"

#include <functional>

// First calls of the program; nothing to do on Linux.
void CORE_SetNDApp();
void MSWOS_SetInstance(void* instance);

void GW_LibInstall();
void GW_LibLoadInit();

namespace kit {

// Runs the program's body as the outermost frame: an escaping kit::Failure
// is reported once, as is input that cannot come (kit::NoInput: a script
// that failed or ended without quitting) and a start-up that cannot work;
// each answers a non-zero status.  The kit is shut down at the end.
int RunMain(const std::function<int()>& body);

// Closes every window and empties the event queue.
void Shutdown();

}  // namespace kit
