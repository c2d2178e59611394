// The program's plug-in host as the expression language and the document
// see it: the descriptors come from a plug-in manager, the host callback is
// PIEHostCallback; a root layer gets an APIEFunCx of its project's document
// type, a layer menu's file command an AImportPIECommand.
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
    AFunctionContext* NewFunctionContext(ALayer* rootLayer) override;
    AObject* NewImportCommand(const APIEDescriptor* descriptor, ALayer* layer) override;
    // The project of the layer (an AMeshDocument), or null.
    void* DocumentOfLayer(ALayer* layer) override;

private:
    const APIEManager* fManager;
};
