/*
 * Keeps two pieces of program-wide state: the installed host, and the set of memory blocks handed
 * out and not yet taken back. Host contexts are filled from the first, so their callback depends
 * on which host is installed when they are made. NewBlock and ReleaseBlock keep the second in step
 * with the heap.
 */
#include "expression/XPlugInHost.h"

#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace {

XPlugInHost* gHost = nullptr;

std::unordered_set<const void*>& HostBlocks() {
    static std::unordered_set<const void*> blocks;
    return blocks;
}

intptr_t NoHostCallback(APIEHostContext* context, int32_t, const VLMArg*) {
    if (context != nullptr) context->message[0] = '\0';
    return 0;
}

}  // namespace

XPlugInHost::~XPlugInHost() = default;

XPlugInHost* XPlugInHost::Installed() { return gHost; }

XPlugInHost* XPlugInHost::Install(XPlugInHost* host) {
    // Neither host is deleted here, so a caller can put the previous one back with a second call.
    XPlugInHost* previous = gHost;
    gHost = host;
    return previous;
}

PIEHostCallbackFn XPlugInHost::CurrentHostCallback() {
    PIEHostCallbackFn callback = gHost != nullptr ? gHost->HostCallback() : nullptr;
    // Covers both a missing host and a host whose own callback is null, so a new context can
    // always be called through.
    return callback != nullptr ? callback : &NoHostCallback;
}

APIEHostContext XPlugInHost::NewHostContext(ALayer* layer, void* document) {
    APIEHostContext context;
    std::memset(&context, 0, sizeof(context));
    context.callback = CurrentHostCallback();
    context.layer = layer;
    context.document = document;
    return context;
}

APIEHostContext XPlugInHost::HostContextOfLayer(ALayer* layer) {
    return NewHostContext(layer, gHost != nullptr && layer != nullptr ? gHost->DocumentOfLayer(layer) : nullptr);
}

void* XPlugInHost::NewBlock(std::size_t size) {
    // A block of 0 bytes is still a block of its own.
    void* block = std::malloc(size > 0 ? size : 1);
    if (block != nullptr) HostBlocks().insert(block);
    return block;
}

bool XPlugInHost::IsHostBlock(const void* block) { return block != nullptr && HostBlocks().contains(block); }

bool XPlugInHost::ReleaseBlock(void* block) {
    // The erase is both the test and the removal: releasing the same block twice in a row frees it
    // once and answers false the second time.
    if (block == nullptr || HostBlocks().erase(block) == 0) return false;
    std::free(block);
    return true;
}
