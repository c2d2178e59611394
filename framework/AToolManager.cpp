/*
 * Decides which tool is active in a document and keeps the palette buttons in step with it. Global
 * registries describe the buttons; the constructor matches them to the document's windows and
 * creates the tools from their records. SetEnabledTools then binds the tools that fit a layer
 * type, and UpdateButtons adjusts their buttons to what is usable. Clicks arrive through
 * SelectToolButton, which sets the current button and tool together, and ToolUsed falls back to
 * the default tool. The manager owns its tools but only borrows the buttons.
 */
#include "framework/AToolManager.h"

#include <map>

#include "framework/ACommandButton.h"
#include "framework/ADocument.h"
#include "framework/AToolButton.h"
#include "kit/core/keys.h"
#include "kit/events/event.h"

namespace {

// A local static is built at first use, so a registration made during static initialisation finds
// the map ready, whatever the order of the source files.
std::map<std::string, AToolButtonRecord>& ToolButtonRegistry() {
    static std::map<std::string, AToolButtonRecord> registry;
    return registry;
}

std::map<std::string, ACommandButtonRecord>& CommandButtonRegistry() {
    static std::map<std::string, ACommandButtonRecord> registry;
    return registry;
}

// The modifier code of a tool: Shift 4, Control 2, Alt 1.
std::int32_t ModifierCode() {
    const int mods = EVENT_KbUserGetMods();
    // The codes add up: Shift with Alt gives 4 + 1 = 5. GetTool compares the whole sum, so Shift
    // alone does not match an entry for 5.
    return ((mods & kit::kModShift) != 0 ? 4 : 0) + ((mods & kit::kModControl) != 0 ? 2 : 0) +
           ((mods & kit::kModAlt) != 0 ? 1 : 0);
}

}  // namespace

// A second record with the same id replaces the first in place, so pointers to it stay valid and
// show the new contents.
void RegisterToolButton(const AToolButtonRecord& record) { ToolButtonRegistry()[record.id] = record; }
void RegisterCommandButton(const ACommandButtonRecord& record) { CommandButtonRegistry()[record.id] = record; }

// The pointers lead into the registry, in the order of the ids, and hold until the record is
// unregistered.
std::vector<const AToolButtonRecord*> ToolButtonRecords() {
    std::vector<const AToolButtonRecord*> records;
    for (const auto& [id, record] : ToolButtonRegistry()) records.push_back(&record);
    return records;
}

std::vector<const ACommandButtonRecord*> CommandButtonRecords() {
    std::vector<const ACommandButtonRecord*> records;
    for (const auto& [id, record] : CommandButtonRegistry()) records.push_back(&record);
    return records;
}

const AToolButtonRecord* FindToolButtonRecord(const std::string& id) {
    const auto it = ToolButtonRegistry().find(id);
    return it != ToolButtonRegistry().end() ? &it->second : nullptr;
}

const ACommandButtonRecord* FindCommandButtonRecord(const std::string& id) {
    const auto it = CommandButtonRegistry().find(id);
    return it != CommandButtonRegistry().end() ? &it->second : nullptr;
}

// Erasing ends the life of the record, so pointers got earlier from ToolButtonRecords or
// FindToolButtonRecord must not be used afterwards.
void UnregisterToolButton(const std::string& id) { ToolButtonRegistry().erase(id); }
void UnregisterCommandButton(const std::string& id) { CommandButtonRegistry().erase(id); }

AToolManager::AToolManager(ADocument* document) : fDocument(document) {
    // Buttons come before tools because the default tool's PressButton below looks its button up
    // in fToolButtons.
    for (const AToolButtonRecord* record : ToolButtonRecords()) {
        auto* button = document != nullptr ? dynamic_cast<AToolButton*>(document->FindNamedWindow(record->widgetName))
                                           : nullptr;
        // A record whose widget is missing from the document, or is of another class, gets no
        // entry; later lookups of its id give null.
        if (button == nullptr) continue;
        fToolButtons.Lookup(record->id) = button;
        button->SetToolManager(this);
        button->SetToolName(record->id);
    }
    for (const ACursorToolRecord* record : CursorToolRecords()) {
        if (record->factory == nullptr) continue;
        fTools.Lookup(record->name) = record->factory(this, record);
        if (record->isDefault != 0) {
            // The fields are set directly, as SelectToolButton would search by a layer type that
            // SetEnabledTools has yet to set.
            fCurrentButton = record->button.id;
            fCurrentTool = fDefaultTool = record->name;
            PressButton(record->button.id);
        }
    }
    for (const ACommandButtonRecord* record : CommandButtonRecords()) {
        auto* button = document != nullptr
                           ? dynamic_cast<ACommandButton*>(document->FindNamedWindow(record->widgetName))
                           : nullptr;
        if (button == nullptr) continue;
        fCommandButtons.Lookup(record->id) = button;
        button->SetCommandTarget(this);
        button->SetCommandName(record->id);
    }
    for (const ACommandToolRecord* record : CommandToolRecords()) {
        if (record->factory != nullptr) fCommandTools.Lookup(record->name) = record->factory(this, record);
    }
}

AToolManager::~AToolManager() {
    // The manager deletes what the record factories returned, so a factory must hand over an
    // object made with new.
    for (AMapIter it(fTools); it.Next();) delete it.Value();
    for (AMapIter it(fCommandTools); it.Next();) delete it.Value();
    // The buttons outlive the manager in their window: they forget it.
    ForgetButtons();
}

// Clears the tool pointer as well as the manager, since the destructor has already deleted the
// tools the buttons point to. The maps are emptied last, because the loops need them.
void AToolManager::ForgetButtons() {
    for (AMapIter it(fToolButtons); it.Next();) {
        it.Value()->SetToolManager(nullptr);
        it.Value()->SetTool(nullptr);
    }
    for (AMapIter it(fCommandButtons); it.Next();) it.Value()->SetCommandTarget(nullptr);
    fToolButtons.RemoveAll();
    fCommandButtons.RemoveAll();
}

ACursorTool* AToolManager::FindTool(const std::string& name) {
    ACursorTool* const* tool = fTools.Get(name);
    return tool != nullptr ? *tool : nullptr;
}

AToolButton* AToolManager::FindToolButton(const std::string& id) {
    AToolButton* const* button = fToolButtons.Get(id);
    return button != nullptr ? *button : nullptr;
}

ACommandButton* AToolManager::FindCommandButton(const std::string& id) {
    ACommandButton* const* button = fCommandButtons.Get(id);
    return button != nullptr ? *button : nullptr;
}

AToolButton* AToolManager::ButtonOfTool(const ACursorTool* tool) {
    // Null for a tool without a record and for a button the document does not have; callers must
    // check.
    return tool != nullptr && tool->GetRecord() != nullptr ? FindToolButton(tool->GetRecord()->button.id) : nullptr;
}

// Works in two passes: first the buttons are disabled and, unless their record says otherwise,
// hidden; then the tools that fit the layer type get the layer and bring their buttons back. A
// button shared by several tools thus appears if one of them fits.
void AToolManager::SetEnabledTools(const std::string& layerType, ALayerBase* layer) {
    fLayerType = layerType;
    for (AMapIter it(fToolButtons); it.Next();) {
        AToolButton* button = it.Value();
        button->SetEnabled(0);
        const AToolButtonRecord* record = FindToolButtonRecord(it.Key());
        if (record != nullptr && record->alwaysShown != 0) {
            button->Show();
            // An always shown button may still look pressed from the previous layer.
            // fCurrentButton is not changed here.
            ReleaseButton(it.Key());
        } else {
            button->Hide();
        }
    }
    for (AMapIter it(fCommandButtons); it.Next();) {
        ACommandButton* button = it.Value();
        button->SetEnabled(0);
        const ACommandButtonRecord* record = FindCommandButtonRecord(it.Key());
        if (record != nullptr && record->alwaysShown != 0) {
            button->Show();
        } else {
            button->Hide();
        }
    }
    for (AMapIter it(fTools); it.Next();) {
        ACursorTool* tool = it.Value();
        const ACursorToolRecord* record = tool->GetRecord();
        // Unbinding comes before the test, so a tool that does not fit is left without a layer and
        // UpdateButtons passes over it.
        tool->Unbind();
        if (CursorToolApplies(record->layerTypes, layerType)) {
            tool->BindLayer(layer);
            if (AToolButton* button = ButtonOfTool(tool)) {
                button->SetEnabled(1);
                button->Show();
            }
            if (record->isDefault != 0) SelectTool(fDefaultTool);
        } else if (it.Key() == fCurrentTool) {
            // The current tool does not fit this layer type, so the default one takes over.
            SelectTool(fDefaultTool);
        }
    }
    for (AMapIter it(fCommandTools); it.Next();) {
        ACommandTool* tool = it.Value();
        tool->Unbind();
        if (!CommandToolApplies(tool->GetRecord()->layerTypes, layerType)) continue;
        tool->BindLayer(layer);
        if (ACommandButton* button = FindCommandButton(tool->GetRecord()->buttonId)) {
            button->SetEnabled(1);
            button->Show();
        }
    }
    // Comes last because it needs the bindings: a button enabled above is disabled again when its
    // tool is not usable.
    UpdateButtons();
}

// Gives the tool for the modifier keys held now without changing the current one. The first entry
// with the same code and a common bit in kindMask wins: an entry with mask 6 answers a kindMask of
// 2 but not of 1.
ACursorTool* AToolManager::GetTool(int kindMask) {
    std::string name = fCurrentTool;
    if (const ACursorToolRecord* record = FindCursorToolRecord(fCurrentTool)) {
        const std::int32_t code = ModifierCode();
        for (const AToolModifierEntry& entry : record->modifierTable) {
            // Both parts are tested because an entry with code 0 and a name is a real one, for no
            // modifier held.
            if (entry.code == 0 && entry.toolName.empty()) break;  // the end entry
            if (entry.code == code && (entry.kindMask & kindMask) != 0) {
                name = entry.toolName;
                break;
            }
        }
    }
    // A name from the table that has no tool here gives null, not the current tool.
    return FindTool(name);
}

// Goes through the button, so fCurrentTool is set by the search in SelectToolButton, which may
// find another tool sharing that button. An unknown name changes nothing.
void AToolManager::SelectTool(const std::string& name) {
    const ACursorToolRecord* record = FindCursorToolRecord(name);
    if (record == nullptr) return;
    if (record->isDefault != 0) fDefaultTool = name;
    SelectToolButton(record->button.id);
}

void AToolManager::SelectToolButton(const std::string& id) {
    if (id == fCurrentButton) {
        // Pressing again is needed after SetEnabledTools, which can release the button while
        // fCurrentButton still names it.
        PressButton(id);
        return;
    }
    if (!fCurrentButton.empty()) ReleaseButton(fCurrentButton);
    PressButton(id);
    fCurrentButton = id;
    // The first record that fits the layer type and the button decides, so the order of the
    // records matters. If none fits, fCurrentTool keeps its earlier value.
    for (const ACursorToolRecord* record : CursorToolRecords()) {
        if (!CursorToolApplies(record->layerTypes, fLayerType)) continue;
        if (record->button.id != fCurrentButton) continue;
        // Records for a particular variant are passed over; 0 and -1 are accepted.
        if (record->button.variant != 0 && record->button.variant != -1) continue;
        fCurrentTool = record->name;
        break;
    }
}

void AToolManager::ToolUsed() {
    const ACursorToolRecord* record = FindCursorToolRecord(fCurrentTool);
    // A sticky tool stays current after use, and the default tool has nothing to fall back to.
    if (record != nullptr && record->sticky == 0 && record->isDefault == 0) SelectTool(fDefaultTool);
}

std::int16_t AToolManager::GetButtonVariant() {
    AToolButton* button = FindToolButton(fCurrentButton);
    if (button == nullptr) return 0;
    const std::int32_t value = button->GetValue();
    const AToolButtonRecord* record = FindToolButtonRecord(fCurrentButton);
    // Two icons belong to one variant, and variants count from 1: values 0 and 1 give 1, values 2
    // and 3 give 2. The other buttons answer their plain value, and a missing button 0.
    if (record != nullptr && record->hasVariants != 0) return static_cast<std::int16_t>(value / 2 + 1);
    return static_cast<std::int16_t>(value);
}

void AToolManager::UpdateButtons() {
    for (AMapIter it(fTools); it.Next();) {
        ACursorTool* tool = it.Value();
        if (tool->HasLayer() == 0) continue;
        AToolButton* button = ButtonOfTool(tool);
        if (button == nullptr) continue;
        // Must come before IsIconEnabled below, which asks this tool. When bound tools share a
        // button, the one visited last sets its tool and state.
        button->SetTool(tool);
        const int usable = tool->IsUsable();
        button->SetEnabled(usable);
        const AToolButtonRecord* record = FindToolButtonRecord(tool->GetRecord()->button.id);
        // If the tool does not allow the variant now shown, the button goes back to icon 0.
        if (usable != 0 && record != nullptr && record->hasVariants != 0 &&
            button->IsIconEnabled(button->GetValue()) == 0) {
            button->SetValue(0);
        }
        button->Show();
    }
    for (AMapIter it(fCommandTools); it.Next();) {
        ACommandTool* tool = it.Value();
        if (tool->HasLayer() == 0) continue;
        if (ACommandButton* button = FindCommandButton(tool->GetRecord()->buttonId)) {
            button->SetEnabled(tool->IsUsable());
            button->Show();
        }
    }
}

// The first record with this id or "*" takes the click and ends the search even if it has no tool,
// so a "*" record hides those after it.
void AToolManager::RunCommandButton(const std::string& id) {
    for (const ACommandToolRecord* record : CommandToolRecords()) {
        if (record->buttonId != id && record->buttonId != "*") continue;
        ACommandTool* const* tool = fCommandTools.Get(record->name);
        if (tool != nullptr && *tool != nullptr) (*tool)->Run();
        return;
    }
}

int AToolManager::SetToolbarButtonState(const std::string& id, int visible, int enabled, int selected) {
    return fDocument != nullptr ? fDocument->SetToolbarButtonState(id, visible, enabled, selected) : 0;
}

int AToolManager::UpdateToolbarSeparators() {
    return fDocument != nullptr ? fDocument->UpdateToolbarSeparators() : 0;
}

void AToolManager::ReleaseButton(const std::string& id) {
    AToolButton* button = FindToolButton(id);
    if (button == nullptr) return;
    const AToolButtonRecord* record = FindToolButtonRecord(id);
    // With variants only the selection is cleared, so the chosen variant survives: SetSelected
    // turns value 5 into 4. SetValue(0) would lose it.
    if (record != nullptr && record->hasVariants != 0) {
        button->SetSelected(0);
    } else {
        button->SetValue(0);
    }
}

void AToolManager::PressButton(const std::string& id) {
    AToolButton* button = FindToolButton(id);
    if (button == nullptr) return;
    const AToolButtonRecord* record = FindToolButtonRecord(id);
    if (record != nullptr && record->hasVariants != 0) {
        button->SetSelected(1);
    } else if (!(button->GetIconCount() > 1 && button->GetValue() != 0)) {
        // A button with several icons that already has a value other than 0 keeps it; with one
        // icon, 1 is set in any case.
        button->SetValue(1);
    }
}
