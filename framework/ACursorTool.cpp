/*
 * Keeps the registry of cursor tool records and gives cursor tools their base behaviour. The
 * records are entered by name and matched against layer types. A tool bound to a layer passes the
 * layer's activation on to its own dependents, sets the cursor there, and reports handled clicks
 * and drags to its manager.
 */
#include "framework/ACursorTool.h"

#include <map>

#include "framework/ALayerBase.h"
#include "framework/AKitResources.h"
#include "framework/AToolManager.h"
#include "kit/core/keys.h"
#include "kit/events/event.h"

namespace {

// Change codes: the bound layer was activated or deactivated, and what the
// tool tells its dependents then.
constexpr std::int32_t kLayerActivated = 5200;
constexpr std::int32_t kLayerDeactivated = 5201;
constexpr std::int32_t kToolLayerActivated = 5700;
constexpr std::int32_t kToolLayerDeactivated = 5701;

std::map<std::string, ACursorToolRecord>& Registry() {
    static std::map<std::string, ACursorToolRecord> registry;
    return registry;
}

}  // namespace

// The order of the entries matters: {"-Grid", "*"} admits every type but Grid, while {"*",
// "-Grid"} admits Grid too, because "*" decides first.
bool CursorToolApplies(const std::vector<std::string>& layerTypes, const std::string& layerType) {
    for (const std::string& entry : layerTypes) {
        if (entry.empty()) break;
        if (entry == layerType) return true;
        if (entry[0] == '-' && entry.compare(1, std::string::npos, layerType) == 0) return false;
        if (entry == "*") return true;
    }
    return false;
}

// Registering a name again overwrites the record in place, so pointers already handed out then
// show the new contents.
void RegisterCursorTool(const ACursorToolRecord& record) { Registry()[record.name] = record; }

std::vector<const ACursorToolRecord*> CursorToolRecords() {
    std::vector<const ACursorToolRecord*> records;
    for (const auto& [name, record] : Registry()) records.push_back(&record);
    return records;
}

const ACursorToolRecord* FindCursorToolRecord(const std::string& name) {
    const auto it = Registry().find(name);
    return it != Registry().end() ? &it->second : nullptr;
}

// Pointers to this record, such as a tool's fRecord, must no longer be used afterwards.
void UnregisterCursorTool(const std::string& name) { Registry().erase(name); }

void ACursorTool::Update(std::int32_t what, AObject* sender, AChangeData) {
    // Changes from senders other than the bound layer are ignored, also when the tool still
    // depends on an earlier layer.
    if (fLayer == nullptr || sender != static_cast<AObject*>(fLayer)) return;
    if (what == kLayerActivated) Changed(kToolLayerActivated, AsChangeData(fLayer));
    if (what == kLayerDeactivated) Changed(kToolLayerDeactivated, AsChangeData(fLayer));
}

int ACursorTool::IsVariantEnabled(int, const std::string&) { return 1; }

std::string ACursorTool::VariantHint(int, const std::string&) { return {}; }

void ACursorTool::MouseMoved(ALocalPoint& point, int duringTracking) { AdjustCursor(point, duringTracking); }

int ACursorTool::Click(ALocalPoint point) {
    const int handled = DoClick(point);
    if (handled != 0 && fManager != nullptr) fManager->ToolUsed();
    return handled;
}

int ACursorTool::Drag(ALocalPoint point) {
    const int handled = DoDrag(point);
    if (handled != 0 && fManager != nullptr) fManager->ToolUsed();
    return handled;
}

// Unlike Click and Drag, a handled double click is not reported to the manager as a use of the
// tool.
int ACursorTool::DoubleClick(ALocalPoint point) { return DoDoubleClick(point); }

void ACursorTool::AdjustCursor(ALocalPoint, int) {
    if (fLayer == nullptr) return;
    // The kit keeps the resource once it is built; the fetch is cheap.
    const ACursor cursor("LoomwrightMod", "crDefaultCursor");
    fLayer->SetCursor(cursor.Get());
}

int ACursorTool::ModifierBit3() { return (EVENT_KbUserGetMods() & kit::kModShift) != 0 ? 1 : 0; }
int ACursorTool::ModifierBit4() { return (EVENT_KbUserGetMods() & kit::kModControl) != 0 ? 1 : 0; }
int ACursorTool::ModifierBit5() { return (EVENT_KbUserGetMods() & kit::kModAlt) != 0 ? 1 : 0; }

// Without a manager the variant is 0.
std::int16_t ACursorTool::GetVariant() { return fManager != nullptr ? fManager->GetButtonVariant() : 0; }
