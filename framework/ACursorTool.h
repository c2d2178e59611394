// Mouse tools of the tool palette (arrow, lasso, zoom, the creation and
// editing tools of the layer kinds) and their static registration records.
//
// Every tool is described by a record that its source file registers during
// static initialisation; each project's tool manager makes one tool per
// record and binds the tools that apply to the current layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/AView.h"
#include "framework/base/AObject.h"

class ACursorTool;
class ALayerBase;
class AToolManager;
struct ACursorToolRecord;

// A modifier combination ((Shift ? 4 : 0) + (Control ? 2 : 0) + (Alt ? 1 :
// 0)), the mouse-event kinds it applies to, and the tool it switches to.
struct AToolModifierEntry {
    AToolModifierEntry(std::int32_t modifierCode, const std::string& tool)
        : code(modifierCode), toolName(tool) {}
    AToolModifierEntry(std::int32_t modifierCode, std::int32_t mask, const std::string& tool)
        : code(modifierCode), kindMask(mask), toolName(tool) {}
    std::int32_t code = 0;
    std::int32_t kindMask = 255;
    std::string toolName;
};

// A tool's button: its id and variant.
struct AToolButtonRef {
    AToolButtonRef() = default;
    AToolButtonRef(const std::string& buttonId, std::int16_t buttonVariant) : id(buttonId), variant(buttonVariant) {}
    std::string id;
    std::int16_t variant = 0;
};

using ACursorToolFactory = ACursorTool* (*)(AToolManager* manager, const ACursorToolRecord* record);

// Layer type lists: a type name, "*" (every type) or "-" and a type name
// (not that type); the first entry that decides wins, the end of the list
// means unavailable.  An empty entry ends a list too.
struct ACursorToolRecord {
    std::string name;
    ACursorToolFactory factory = nullptr;
    AToolButtonRef button;
    std::int32_t sticky = 0;
    std::int32_t isDefault = 0;
    std::vector<std::string> layerTypes;
    // Ended by the end of the list or by the entry {0, 255, ""}.
    std::vector<AToolModifierEntry> modifierTable;

    void Assign(const ACursorToolRecord& other) { *this = other; }
};

// Whether a cursor tool's type list admits a layer type.
bool CursorToolApplies(const std::vector<std::string>& layerTypes, const std::string& layerType);

// Enters the record under its name (a later one replaces an earlier one).
void RegisterCursorTool(const ACursorToolRecord& record);
// The registered records in name order.
std::vector<const ACursorToolRecord*> CursorToolRecords();
const ACursorToolRecord* FindCursorToolRecord(const std::string& name);
// Takes a record out of the registry (tests that register their own).
void UnregisterCursorTool(const std::string& name);

class ACursorTool : public AObject {
public:
    ACursorTool(AToolManager* manager, const ACursorToolRecord* record) : fManager(manager), fRecord(record) {}

    // The layer's activation (5200) and deactivation (5201) go on to the
    // tool's dependents as 5700 and 5701 with the layer.
    void Update(std::int32_t what, AObject* sender, AChangeData data) override;

    virtual void BindLayer(ALayerBase* layer) { fLayer = layer; }
    virtual void Unbind() { fLayer = nullptr; }
    virtual int HasLayer() { return fLayer != nullptr ? 1 : 0; }
    virtual int IsUsable() { return 1; }
    virtual int IsVariantEnabled(int iconIndex, const std::string& iconName);
    // What would make a variant that may not be chosen available, said to
    // the user; empty in the base.
    virtual std::string VariantHint(int iconIndex, const std::string& iconName);
    virtual void MouseMoved(ALocalPoint& point, int duringTracking);
    // A click or a drag: the tool's work, then, when it handled the event,
    // the manager hears that the tool was used.
    virtual int Click(ALocalPoint point);
    virtual int Drag(ALocalPoint point);
    virtual int DoubleClick(ALocalPoint point);
    virtual int WantsMouseMoved() { return 1; }
    // A turn of the idle loop while the tool tracks in its layer.
    virtual void DoIdle() {}
    // The default cursor of the program.
    virtual void AdjustCursor(ALocalPoint point, int duringTracking);
    virtual int DoClick(ALocalPoint) { return 0; }
    virtual int DoDrag(ALocalPoint) { return 0; }
    virtual int DoDoubleClick(ALocalPoint) { return 0; }
    virtual int ModifierBit3();
    virtual int ModifierBit4();
    virtual int ModifierBit5();
    virtual ALayerBase* GetLayer() { return fLayer; }
    virtual AObject* GetToolObject() { return fToolObject; }
    virtual int HasToolObject() { return fToolObject != nullptr ? 1 : 0; }
    virtual std::int16_t GetVariant();

    const ACursorToolRecord* GetRecord() const { return fRecord; }
    AToolManager* GetManager() const { return fManager; }

protected:
    ALayerBase* fLayer = nullptr;
    AObject* fToolObject = nullptr;
    AToolManager* fManager = nullptr;
    const ACursorToolRecord* fRecord = nullptr;
};

// A new tool of class T for the manager and the record (a record's factory).
template <class T>
ACursorTool* MakeCursorTool(AToolManager* manager, const ACursorToolRecord* record) {
    return new T(manager, record);
}
