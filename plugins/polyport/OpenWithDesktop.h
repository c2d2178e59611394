// Files the plug-in hands to the desktop's "open" action.
#pragma once

#include "pluginapi/PlugInInterface.h"

#include <string>

// Opens the file with the desktop's "open" action.  When nothing can open
// it the user is told with the text: at once when no opener starts, or
// later, from the program's event loop, when the opener that started gives
// up (the context may be gone by then: the kit's alert tells it).
void OpenOrTell(APIEHostContext* ctx, const std::string& path, const std::string& failure);
