// What the expression language and the document need of the plug-in host,
// which lives in the shell above them.  The shell installs its host at
// start-up; with none installed there are no plug-ins and the host callback
// of a host context answers 0 to every code.
#pragma once

#include "pluginapi/PlugInInterface.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class AFunctionContext;
class ALayer;
class AObject;

class XPlugInHost {
public:
    virtual ~XPlugInHost();

    // The callback that goes into word 0 of every host context.
    virtual PIEHostCallbackFn HostCallback() = 0;
    // The loaded descriptors of a category, in registry order.
    virtual void ListPIEsOfCategory(std::int32_t category, std::vector<const APIEDescriptor*>& descriptors) = 0;
    // The first descriptor in registry order of the category whose name
    // equals the name with ASCII letters a-z upper-cased; null when none.
    virtual const APIEDescriptor* FindPIEByName(std::int32_t category, const std::string& name) = 0;
    // A new context of the plug-in functions for a root layer.
    virtual AFunctionContext* NewFunctionContext(ALayer* rootLayer) = 0;
    // A new command that runs a category-2 plug-in on a layer.
    virtual AObject* NewImportCommand(const APIEDescriptor* descriptor, ALayer* layer) = 0;
    // The document that a layer belongs to, for word 6 of host contexts.
    virtual void* DocumentOfLayer(ALayer* layer) = 0;

    // The installed host, or null.
    static XPlugInHost* Installed();
    // Installs the host (null removes it); answers the previous one.
    static XPlugInHost* Install(XPlugInHost* host);
    // The installed host's callback, or one that answers 0 to every code.
    static PIEHostCallbackFn CurrentHostCallback();
    // A host context of zeros but the current host callback, the layer and
    // the document.
    static APIEHostContext NewHostContext(ALayer* layer = nullptr, void* document = nullptr);
    // The same for the layer and the document the installed host finds for it.
    static APIEHostContext HostContextOfLayer(ALayer* layer);

    // Host blocks that plug-ins ask for (host code 6): the host remembers
    // them, so that it frees only its own when a plug-in hands a text over
    // for the host to free; the text may as well be a literal or memory of
    // the plug-in's.  NewBlock answers null when the memory cannot be had.
    static void* NewBlock(std::size_t size);
    // Whether the host handed the block out and has not taken it back.
    static bool IsHostBlock(const void* block);
    // Frees the block and answers true when the host handed it out;
    // anything else is left alone.
    static bool ReleaseBlock(void* block);
};
