#include "expression/XPlugInHost.h"

namespace {

XPlugInHost* gHost = nullptr;

intptr_t NoHostCallback(APIEHostContext* context, int32_t, const VLMArg*) {
    if (context != nullptr) context->message[0] = '\0';
    return 0;
}

}  // namespace

XPlugInHost::~XPlugInHost() = default;

XPlugInHost* XPlugInHost::Installed() { return gHost; }

XPlugInHost* XPlugInHost::Install(XPlugInHost* host) {
    XPlugInHost* previous = gHost;
    gHost = host;
    return previous;
}

PIEHostCallbackFn XPlugInHost::CurrentHostCallback() {
    PIEHostCallbackFn callback = gHost != nullptr ? gHost->HostCallback() : nullptr;
    return callback != nullptr ? callback : &NoHostCallback;
}
