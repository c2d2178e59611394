/*
 * Joins the expression language and the document to one plug-in manager. InstallFor creates the
 * single host, and descriptor lookups then pass straight through to that manager. The two New
 * methods return raw pointers to fresh objects that nothing here keeps: NewFunctionContext finds
 * the project through DocumentOfLayer, and NewImportCommand lists the file commands again to work
 * out a number.
 */
#include "shell/APlugInHost.h"

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/project/AMeshDocument.h"
#include "shell/AImportPIECommand.h"
#include "shell/APIEFunCx.h"
#include "shell/APIEManager.h"
#include "shell/PIEHostCallback.h"

#include <vector>

namespace {

constexpr std::int32_t kFirstImportCommand = 15155;

}  // namespace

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
    // The cast to AMeshDocument must come before the change to void*: NewFunctionContext casts the
    // pointer back with static_cast, which is valid only for the same type.
    return dynamic_cast<AMeshDocument*>(layer->GetDocument());
}

AFunctionContext* APlugInHost::NewFunctionContext(ALayer* rootLayer) {
    const auto* project = static_cast<AMeshDocument*>(DocumentOfLayer(rootLayer));
    // A layer that leads to no AMeshDocument itself may still reach one through its layer manager.
    if (project == nullptr && rootLayer != nullptr && rootLayer->GetLayerManager() != nullptr) {
        project = dynamic_cast<AMeshDocument*>(rootLayer->GetLayerManager()->GetDocument());
    }
    const DocumentTypeRecord* type = project != nullptr ? project->GetDocumentType() : nullptr;
    return new APIEFunCx(rootLayer, type != nullptr && type->name != nullptr ? type->name : "");
}

AObject* APlugInHost::NewImportCommand(const APIEDescriptor* descriptor, ALayer* layer) {
    if (descriptor == nullptr || descriptor->category != kAPIEFileCommand || descriptor->record == nullptr) {
        return nullptr;
    }
    // The layer menu's file commands are numbered from 15155 in registry order.
    std::vector<const APIEDescriptor*> commands;
    ListPIEsOfCategory(kAPIEFileCommand, commands);
    std::int32_t number = kFirstImportCommand;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        // The place in the list gives the number, so the third descriptor gets 15155 + 2 = 15157.
        if (commands[i] == descriptor) number = kFirstImportCommand + static_cast<std::int32_t>(i);
    }
    return new AImportPIECommand(number, layer, static_cast<const FileCommandRecord*>(descriptor->record));
}
