/*
 * Runs a plug-in's file command as one undoable import. Run collects the file name and target
 * layer, then calls the plug-in, which comes back through CreateContour and CreatePolygon; Create
 * records each new object by layer in fCreated and widens fExtent. Only after the plug-in returns
 * are the objects put into their layers or dropped. Undo and redo move the same recorded objects
 * out and in, until Commit leaves them to the layers or the destructor deletes them.
 */
#include "shell/AImportPIECommand.h"

#include "document/commands/AImportLayerCommand.h"
#include "document/layers/ALayer.h"
#include "document/layers/LayerRoles.h"
#include "document/layers/XLayerPlugInObjects.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/XLayerDocument.h"
#include "expression/XPlugInHost.h"
#include "framework/AFile.h"
#include "framework/AListWindow.h"
#include "kit/core/err.h"

#include <memory>

namespace {

// Resuming the updates also recomputes the layer.
constexpr std::int32_t kResumeAfterInsert = ALayer::kResumeUpdates | 0x04;
constexpr std::int32_t kResumeAfterRemove = ALayer::kResumeUpdates | 0x08;

}  // namespace

AImportPIECommand::AImportPIECommand(std::int32_t number, ALayer* layer, const FileCommandRecord* record)
    : fLayer(layer), fRecord(record) {
    ACommandHandler* project = layer != nullptr ? layer->GetNextHandler() : nullptr;
    InitCommand(number, project, true, true, project);
}

AImportPIECommand::~AImportPIECommand() {
    kit::QuietFrame([this] { DeleteObjects(); });
}

// A negative size marks an import that put nothing in: the extent starts at -1 by -1 and a failed
// or refused import sets it back, while a zero width or height still counts.
bool AImportPIECommand::CanUndo() const { return fExtent.width >= 0.0 && fExtent.height >= 0.0; }

void AImportPIECommand::GetName(std::string& name, bool) const { name = "Import"; }

void AImportPIECommand::NotifyChange() {
    if (fPlugInAnswered) ACommand::NotifyChange();
}

void AImportPIECommand::Commit() { KeepObjects(); }

void AImportPIECommand::DoIt() {
    if (fLayer == nullptr || fRecord == nullptr || fRecord->command == nullptr) return;
    kit::CatchFrame([this] { Run(); },
                    [this] {
                        // The records stay in fCreated for the destructor to delete, and the error
                        // travels on to the caller.
                        RemoveObjects(1);
                        fExtent.width = -1.0;
                        fExtent.height = -1.0;
                        return kit::FrameEnd::Propagate;
                    });
}

void AImportPIECommand::Run() {
    std::string fileName;
    if ((fRecord->flags & kPIEFileAskFile) != 0) {
        std::unique_ptr<AFile> file(NewFileForCommand(*fLayer, AImportLayerCommand::kNumber));
        // Leaving here, or without a target below, keeps the extent negative and fPlugInAnswered
        // false, so there is nothing to undo and no change to report.
        if (file == nullptr || file->ChooseExistingFile("Choose file to import:", std::string()) == 0) return;
        fileName = file->GetPath();
    }
    ALayer* target = nullptr;
    if ((fRecord->flags & kPIEFileAskTarget) != 0) {
        target = ChooseTarget();
        if (target == nullptr) return;
    }
    XLayerDocument* project = fLayer->GetLayerDocument();
    // Read before the plug-in runs, so that it tells the state the import started from.
    const std::int32_t wasEmpty = project != nullptr ? project->IsProjectEmpty() : 0;

    APIEHostContext context = XPlugInHost::HostContextOfLayer(fLayer);
    context.ownerCommand = static_cast<AObject*>(this);
    std::int32_t result = fRecord->command(&context, fileName.c_str(), target);
    // The answer counts only from record version 3 on: a version 2 command returning 0 still has
    // its objects inserted if the extent is accepted.
    if (fRecord->version < 3) result = 1;
    fPlugInAnswered = result != 0;

    if (result != 0 && fLayer->FitImportExtent(fExtent, wasEmpty, "imported", "Import", "objects") != 0) {
        InsertObjects(0);
        return;
    }
    // Nothing has been inserted on this path, but the call is needed to resume the updates that
    // Create suspended.
    RemoveObjects(1);
    fExtent.width = -1.0;
    fExtent.height = -1.0;
}

ALayer* AImportPIECommand::ChooseTarget() {
    ALayerManager* manager = fLayer->GetLayerManager();
    std::vector<ALayer*> layers;
    std::vector<std::string> names;
    for (std::int32_t i = 0; manager != nullptr && i < manager->CountLayers(); ++i) {
        ALayer* layer = manager->GetLayer(i);
        if (layer == nullptr) continue;
        // Both lists skip the same layers, so the window's index addresses `layers`, not the
        // manager: with type codes 4, 8, 1 and mask 9, index 0 is the manager's layer 1.
        if ((layer->GetLayerInfoConst().LayerTypeCode() & fRecord->targetLayerTypeMask) == 0) continue;
        layers.push_back(layer);
        names.push_back(layer->GetName());
    }
    // The list window deletes itself when its run ends.
    auto* window = new AListWindow(names, 0);
    std::string text;
    std::int32_t index = -1;
    if (window->RunForChoice(text, index) == 0) return nullptr;
    if (index < 0 || static_cast<std::size_t>(index) >= layers.size()) return nullptr;
    return layers[static_cast<std::size_t>(index)];
}

void* AImportPIECommand::CreateContour(ALayer* layer, std::int32_t count, const double* xy) {
    return Create(layer, count, xy, kContour);
}

void* AImportPIECommand::CreatePolygon(ALayer* layer, std::int32_t count, const double* xy) {
    return Create(layer, count, xy, kPicturePolygon);
}

void* AImportPIECommand::Create(ALayer* layer, std::int32_t count, const double* xy, std::int32_t kind) {
    if (layer == nullptr) return nullptr;
    CreatedObjects* record = nullptr;
    for (auto& [owner, objects] : fCreated) {
        if (owner == layer) record = &objects;
    }
    if (record == nullptr) {
        fCreated.emplace_back(layer, CreatedObjects{});
        record = &fCreated.back().second;
        // Done once per layer, with its first object; InsertObjects or RemoveObjects resumes the
        // updates.
        layer->Changed(ALayer::kSuspendUpdates);
    }
    XLayerPlugInObjects* objects = PlugInObjectsOf(layer);
    if (objects == nullptr) return nullptr;
    APIEHostContext context = XPlugInHost::HostContextOfLayer(layer);
    ARealRect bounds;
    void* object = kind == kContour ? objects->NewPlugInContour(&context, count, xy, bounds)
                                    : objects->NewPlugInPolygon(&context, count, xy, bounds);
    // A refused object leaves the layer's record behind, perhaps empty, so that its updates are
    // still resumed later.
    if (object == nullptr) return nullptr;
    // The two vectors must grow together, since the loops below pair objects[i] with kinds[i].
    record->objects.push_back(object);
    record->kinds.push_back(kind);
    fExtent.IncludeRect(bounds);
    return object;
}

void AImportPIECommand::InsertObjects(std::int32_t redo) {
    for (auto& [layer, record] : fCreated) {
        layer->Changed(ALayer::kSuspendUpdates);
        XLayerPlugInObjects* objects = PlugInObjectsOf(layer);
        for (std::size_t i = 0; objects != nullptr && i < record.objects.size(); ++i) {
            objects->InsertPlugInObject(record.kinds[i], record.objects[i], redo);
        }
        // One notice per layer after the whole batch; its second argument is 1 on the first
        // insertion and 0 on redo.
        if (objects != nullptr && !record.objects.empty()) objects->PlugInObjectsChanged(1, redo != 0 ? 0 : 1);
        layer->Changed(kResumeAfterInsert);
    }
}

// Flag 0 comes from undo, 1 from a failed or refused import. The records are not cleared, so redo
// can insert the same objects again.
void AImportPIECommand::RemoveObjects(std::int32_t flag) {
    for (auto& [layer, record] : fCreated) {
        layer->Changed(ALayer::kSuspendUpdates);
        XLayerPlugInObjects* objects = PlugInObjectsOf(layer);
        for (std::size_t i = 0; objects != nullptr && i < record.objects.size(); ++i) {
            objects->RemovePlugInObject(record.kinds[i], record.objects[i], flag);
        }
        if (objects != nullptr && !record.objects.empty()) objects->PlugInObjectsChanged(0, 0);
        layer->Changed(kResumeAfterRemove);
    }
}

void AImportPIECommand::DeleteObjects() {
    for (auto& [layer, record] : fCreated) {
        layer->Changed(ALayer::kResumeUpdates);
        XLayerPlugInObjects* objects = PlugInObjectsOf(layer);
        for (std::size_t i = 0; objects != nullptr && i < record.objects.size(); ++i) {
            objects->DeletePlugInObject(record.kinds[i], record.objects[i]);
        }
    }
    fCreated.clear();
}

void AImportPIECommand::KeepObjects() {
    for (auto& [layer, record] : fCreated) {
        layer->Changed(ALayer::kSuspendUpdates);
        XLayerPlugInObjects* objects = PlugInObjectsOf(layer);
        for (std::size_t i = 0; objects != nullptr && i < record.objects.size(); ++i) {
            objects->PlugInObjectHook(record.kinds[i], record.objects[i]);
        }
        layer->Changed(ALayer::kResumeUpdates);
    }
    // Forgetting the objects completes the handover: left in the list, they would be deleted by
    // the destructor.
    fCreated.clear();
}

void AImportPIECommand::RedoIt() { InsertObjects(1); }

void AImportPIECommand::UndoIt() { RemoveObjects(0); }
