#include "shell/APlugInHost.h"

#include "shell/APIEManager.h"

void APlugInHost::InstallFor(const APIEManager& manager) {
    static APlugInHost* host = nullptr;
    if (host != nullptr) return;
    host = new APlugInHost(manager);
    XPlugInHost::Install(host);
}

void APlugInHost::ListPIEsOfCategory(std::int32_t category, std::vector<const APIEDescriptor*>& descriptors) {
    fManager->ListPIEsOfCategory(category, descriptors);
}

const APIEDescriptor* APlugInHost::FindPIEByName(std::int32_t category, const std::string& name) {
    return fManager->FindPIEByName(category, name);
}
