#include "shell/APlugInHost.h"

#include "document/ALayer.h"
#include "document/AMeshDocument.h"
#include "shell/APIEManager.h"
#include "shell/PIEHostCallback.h"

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

PIEHostCallbackFn APlugInHost::HostCallback() { return &PIEHostCallback; }

void* APlugInHost::DocumentOfLayer(ALayer* layer) {
    if (layer == nullptr) return nullptr;
    return dynamic_cast<AMeshDocument*>(layer->GetDocument());
}
