// The program's plug-in host as the expression language and the document
// see it: the descriptors come from a plug-in manager, the host callback is
// PIEHostCallback.  The plug-in function context and the import command are
// not offered yet.
#pragma once

#include "expression/XPlugInHost.h"

class APIEManager;

class APlugInHost : public XPlugInHost {
public:
    explicit APlugInHost(const APIEManager& manager) : fManager(&manager) {}

    // Installs a host of the manager that lives until the process ends
    // (once; later calls keep the first).
    static void InstallFor(const APIEManager& manager);

    PIEHostCallbackFn HostCallback() override;
    void ListPIEsOfCategory(std::int32_t category, std::vector<const APIEDescriptor*>& descriptors) override;
    const APIEDescriptor* FindPIEByName(std::int32_t category, const std::string& name) override;
    AFunctionContext* NewFunctionContext(ALayer*) override { return nullptr; }
    AObject* NewImportCommand(const APIEDescriptor*, ALayer*) override { return nullptr; }
    // The project of the layer (an AMeshDocument), or null.
    void* DocumentOfLayer(ALayer* layer) override;

private:
    const APIEManager* fManager;
};
