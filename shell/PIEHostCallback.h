// The host callback: the one function through which a plug-in asks the
// program for anything.  Every call into a plug-in carries a host context
// whose first word is this function; the plug-in calls it back with that
// context, a code (kPIEVersion ... kPIEEvaluateAt of the plug-in interface)
// and the code's argument slots.  Unknown codes answer 0 and do nothing.
//
// The context's document word is the project (an AMeshDocument), its layer
// word an ALayer, its owner command word the running plug-in command (an
// AObject that creates objects through XPlugInObjectCreator) or null.
#pragma once

#include "pluginapi/PlugInInterface.h"

#include <cstdint>

intptr_t PIEHostCallback(APIEHostContext* context, int32_t code, const VLMArg* args);

namespace hostcb {

// What the keep-alive code runs when it lets the interface breathe: the
// kit's update of pending drawing unless replaced (null puts it back).
void SetKeepAliveUpdate(void (*update)());
// The kit's confirmation answers (2 yes, 1 no, 3 cancel) as plug-ins know
// them (1 yes, 2 no, 3 cancel); 0 for any other.
int32_t ConfirmAnswer(int kitAnswer);
// Forgets the time of the last keep-alive call, as at start-up.
void ResetKeepAliveClock();

}  // namespace hostcb
