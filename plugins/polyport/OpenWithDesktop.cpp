/*
 * Starts the desktop's opener; the callback holds its own copy of the text, since it may run after
 * this call returned.
 */
#include "plugins/polyport/OpenWithDesktop.h"

#include "kit/dialogs/alrtw.h"
#include "kit/platform/process.h"
#include "plugins/polyport/VlmCallbacks.h"

void OpenOrTell(APIEHostContext* ctx, const std::string& path, const std::string& failure) {
    const kit::StartResult result =
        kit::OpenWithSystem(path, [failure] { ALRTW_Process(ALRTW_DefInfoAlrtW, failure); });
    if (!result.started) VlmMessage(ctx, failure.c_str());
}
