// The program's plug-in host as the expression language and the document
// see it: the descriptors come from a plug-in manager.  The host callback,
// the plug-in function context and the import command are not offered yet:
// the callback of host contexts answers 0 to every code.
#pragma once

#include "expression/XPlugInHost.h"

class APIEManager;

class APlugInHost : public XPlugInHost {
public:
    explicit APlugInHost(const APIEManager& manager) : fManager(&manager) {}

    // Installs a host of the manager that lives until the process ends
    // (once; later calls keep the first).
    static void InstallFor(const APIEManager& manager);

    PIEHostCallbackFn HostCallback() override { return nullptr; }
    void ListPIEsOfCategory(std::int32_t category, std::vector<const APIEDescriptor*>& descriptors) override;
    const APIEDescriptor* FindPIEByName(std::int32_t category, const std::string& name) override;
    AFunctionContext* NewFunctionContext(ALayer*) override { return nullptr; }
    AObject* NewImportCommand(const APIEDescriptor*, ALayer*) override { return nullptr; }
    void* DocumentOfLayer(ALayer*) override { return nullptr; }

private:
    const APIEManager* fManager;
};
