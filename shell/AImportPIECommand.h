// A plug-in file command (category 2) run from the layer menu (commands
// 15155 and on): it asks for a file and a target layer when the plug-in
// wants them, calls the plug-in with a host context that names the command
// as its owner, and keeps the contours and picture polygons that the plug-in
// creates through the host callback, so that the whole import is undone and
// redone as one step ("Undo Import").
//
// Created objects stay out of their layers (and the layers' updates stay
// suspended) until the plug-in has finished: then they go in, or, when the
// plug-in answers 0 (record version 3 on) or the user refuses the extent,
// they are taken out again and the import cannot be undone.
#pragma once

#include "document/layers/XPlugInObjects.h"
#include "framework/ACommand.h"
#include "geometry/ARealRect.h"
#include "pluginapi/PlugInInterface.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class ALayer;

class AImportPIECommand : public ACommand, public XPlugInObjectCreator {
public:
    // The object kinds it records.
    static constexpr std::int32_t kContour = 1;
    static constexpr std::int32_t kPicturePolygon = 16;

    // The objects created in one layer, in creation order.
    struct CreatedObjects {
        std::vector<void*> objects;
        std::vector<std::int32_t> kinds;
    };

    AImportPIECommand(std::int32_t number, ALayer* layer, const FileCommandRecord* record);
    ~AImportPIECommand() override;
    AImportPIECommand(const AImportPIECommand&) = delete;
    AImportPIECommand& operator=(const AImportPIECommand&) = delete;

    void Commit() override;
    void DoIt() override;
    void RedoIt() override;
    void UndoIt() override;
    // Only an import that put objects in can be undone.
    bool CanUndo() const override;
    void GetName(std::string& name, bool done) const override;
    // The project hears of the command only when the plug-in ran and did not
    // refuse: a cancelled dialog or a refused import leaves it unchanged.
    void NotifyChange() override;

    void* CreateContour(ALayer* layer, std::int32_t count, const double* xy) override;
    void* CreatePolygon(ALayer* layer, std::int32_t count, const double* xy) override;

    // Each touched layer in turn, updates suspended around the work.
    virtual void InsertObjects(std::int32_t redo);
    virtual void RemoveObjects(std::int32_t flag);
    // The layers delete, or take for good, what was created; the command
    // forgets it.
    virtual void DeleteObjects();
    virtual void KeepObjects();

    const ARealRect& GetImportExtent() const { return fExtent; }
    const std::vector<std::pair<ALayer*, CreatedObjects>>& GetCreatedObjects() const { return fCreated; }

private:
    void Run();
    // The picked layer among those of the target mask, or null.
    ALayer* ChooseTarget();
    void* Create(ALayer* layer, std::int32_t count, const double* xy, std::int32_t kind);

    ALayer* fLayer = nullptr;
    const FileCommandRecord* fRecord = nullptr;
    std::vector<std::pair<ALayer*, CreatedObjects>> fCreated;
    ARealRect fExtent{0.0, 0.0, -1.0, -1.0};
    bool fPlugInAnswered = false;
};
