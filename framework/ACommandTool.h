// Palette buttons that act at once on the current layer (smooth, refine),
// and their static registration records.
#pragma once

#include <string>
#include <vector>

#include "framework/base/AObject.h"

class ACommandTool;
class ALayerBase;
class AToolManager;
struct ACommandToolRecord;

using ACommandToolFactory = ACommandTool* (*)(AToolManager* manager, const ACommandToolRecord* record);

// For command tools only equal names and "*" admit a layer type.
struct ACommandToolRecord {
    std::string name;
    ACommandToolFactory factory = nullptr;
    std::string buttonId;
    std::vector<std::string> layerTypes;
};

bool CommandToolApplies(const std::vector<std::string>& layerTypes, const std::string& layerType);

void RegisterCommandTool(const ACommandToolRecord& record);
std::vector<const ACommandToolRecord*> CommandToolRecords();
void UnregisterCommandTool(const std::string& name);

class ACommandTool : public AObject {
public:
    ACommandTool(AToolManager* manager, const ACommandToolRecord* record) : fManager(manager), fRecord(record) {}

    virtual void BindLayer(ALayerBase* layer) { fLayer = layer; }
    virtual void Unbind() { fLayer = nullptr; }
    virtual int HasLayer() { return fLayer != nullptr ? 1 : 0; }
    virtual int IsUsable() { return 1; }
    // The tool's work (a subclass posts its command).
    virtual void Run() {}
    virtual ALayerBase* GetLayer() { return fLayer; }

    const ACommandToolRecord* GetRecord() const { return fRecord; }

protected:
    ALayerBase* fLayer = nullptr;
    AToolManager* fManager = nullptr;
    const ACommandToolRecord* fRecord = nullptr;
};

template <class T>
ACommandTool* MakeCommandTool(AToolManager* manager, const ACommandToolRecord* record) {
    return new T(manager, record);
}
