// The layer menus: which items the current layer enables, shows and labels
// (with the items that plug-ins add), and the commands that its menu choices
// and keys make.
#include "document/layers/ALayer.h"

#include "document/commands/AClearCommand.h"
#include "document/project/AEditTimeTableCommand.h"
#include "document/project/ASetCurrentTimeCommand.h"
#include "document/commands/AExportLayerCommand.h"
#include "document/commands/AGotoPosCommand.h"
#include "document/commands/AImportLayerCommand.h"
#include "document/commands/ALayerCopyCommand.h"
#include "document/commands/ALayerCutCommand.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/LayerCommands.h"
#include "document/layers/LayerTypeRegistry.h"
#include "document/commands/ALayerPasteCommand.h"
#include "document/layers/AMenuCommandInfo.h"
#include "document/commands/AScaleCommand.h"
#include "document/commands/ASelectionCommand.h"
#include "document/commands/ExportByTemplateMaker.h"
#include "document/layers/LayerRoles.h"
#include "document/layers/XLayerDocument.h"
#include "document/layers/XValuesTable.h"
#include "document/project/AShowValuesWindowCommand.h"
#include "expression/XPlugInHost.h"
#include "framework/AFile.h"
#include "framework/AMenuManager.h"
#include "framework/Commands.h"
#include "framework/SystemServices.h"
#include "kit/core/keys.h"
#include "kit/events/event.h"


namespace {

// The position in this list is what ties a menu item to its plug-in: item i gets the first command
// number plus i, and a choice lists the descriptors again and subtracts that first number. The
// host therefore has to list them in the same order while the items exist. Without a host the list
// is empty.
std::vector<const APIEDescriptor*> Descriptors(std::int32_t category) {
    std::vector<const APIEDescriptor*> list;
    if (XPlugInHost* host = XPlugInHost::Installed()) host->ListPIEsOfCategory(category, list);
    return list;
}

// The type name of the document-type record of the plug-in that made the
// project; "" for a project without one.
std::string DocumentTypeName(ALayer& layer) {
    XLayerDocument* project = layer.GetLayerDocument();
    XPlugInHost* host = XPlugInHost::Installed();
    if (project == nullptr || host == nullptr) return {};
    const std::string pie = project->GetDocumentTypePIEName();
    if (pie.empty()) return {};
    // The project knows only the name of its plug-in; the type name that menu records are compared
    // with comes from that plug-in's record.
    const APIEDescriptor* descriptor = host->FindPIEByName(kAPIEDocumentType, pie);
    if (descriptor == nullptr || descriptor->record == nullptr) return {};
    const auto* record = static_cast<const DocumentTypeRecord*>(descriptor->record);
    return record->name != nullptr ? record->name : std::string();
}

// A null text counts as empty, so a record without a document type name matches a project whose
// type name is "".
bool SameText(const char* text, const std::string& other) { return (text != nullptr ? text : "") == other; }

// The values windows of the layer's kind, each enabled while its table has
// rows.
void EnableValuesWindowCommands(ALayer& layer) {
    XValuesTable* values = ValuesTableOf(&layer);
    // A layer without values tables leaves the state of the menu items as it is.
    if (values == nullptr) return;
    for (const AValuesWindowCommand& entry : layer.GetLayerInfoConst().Kind().valuesWindows) {
        const AValuesTable table = values->DescribeValuesTable(entry.word);
        EnableMenuCommand(entry.command, table.shown && table.rows > 0);
    }
}

// The values window that the command of the layer's kind opens, or none.
const AValuesWindowCommand* ValuesWindowOfCommand(ALayer& layer, std::int32_t number) {
    for (const AValuesWindowCommand& entry : layer.GetLayerInfoConst().Kind().valuesWindows) {
        if (entry.command == number) return &entry;
    }
    return nullptr;
}

}  // namespace

// Works out the edit flags that SetUpMenus then puts into the menus, from the counts of all and of
// selected objects. The effective handler must not be null here.
void ALayer::UpdateMenuState() {
    XSelectionHandler* handler = GetEffectiveHandler();
    const auto total = static_cast<std::uint32_t>(handler->CountObjects());
    const auto selected = static_cast<std::uint32_t>(handler->CountSelected());
    const int deletable = selected != 0 ? handler->CanDeleteSelection() : 0;
    fClearEnabled = selected != 0 && deletable != 0 ? 1 : 0;
    fExportEnabled = total != 0 && fCanExport != 0 ? 1 : 0;
    // Select All needs something left to select: with 10 objects and 3 selected it is on, with all
    // 10 selected or no objects at all it is off.
    fSelectAllEnabled = total != 0 && total > selected ? 1 : 0;
    fCopyEnabled = selected != 0 && fCanCopy != 0 ? 1 : 0;
    // Cut is copy and clear together, so both flags have to be set before this line.
    fCutEnabled = fCopyEnabled != 0 && fClearEnabled != 0 ? 1 : 0;
    // Paste reads the clipboard's text: without any it has nothing to do.
    fPasteEnabled = fCanImport != 0 && (selected == 0 || deletable != 0) && !GetClipboardText().empty() ? 1 : 0;
}

void ALayer::SetUpMenus() {
    // Only the current layer changes the items below; the base class gets its turn for other
    // layers too.
    if (IsCurrent() != 0) {
        // The export, clear, copy, cut, paste and Select All flags read below are fresh only after
        // this call.
        UpdateMenuState();
        bool importPresent = false;
        bool exportPresent = false;
        const std::string& name = GetName();
        if (fCanImport == 0 && fCanImportDXF == 0) {
            SetMenuCommandLabel(cmd::kImportMenu, "Import...");
            EnableMenuCommand(cmd::kImportLayer, false);
            EnableMenuCommand(cmd::kImportDXF, false);
        } else {
            SetMenuCommandLabel(cmd::kImportMenu, "Import " + name + "...");
            EnableMenuCommand(cmd::kImportLayer, fCanImport != 0);
            EnableMenuCommand(cmd::kImportDXF, fCanImportDXF != 0);
            importPresent = true;
        }
        if (fCanExportByTemplate != 0) EnableMenuCommand(cmd::kTemplateEditor, true);
        if (fExportEnabled != 0) {
            SetMenuCommandLabel(cmd::kExportLayer, "Export " + name + "...");
            EnableMenuCommand(cmd::kExportLayer, true);
            exportPresent = true;
            if (fCanExportByTemplate != 0 && !fInfo.GetTemplateText().empty()) {
                EnableMenuCommand(cmd::kExportByTemplate, true);
            }
        } else {
            SetMenuCommandLabel(cmd::kExportLayer, "Export...");
            EnableMenuCommand(cmd::kExportLayer, false);
            EnableMenuCommand(cmd::kExportByTemplate, false);
        }
        EnableMenuCommand(cmd::kClear, fClearEnabled != 0);
        EnableMenuCommand(cmd::kCopy, fCopyEnabled != 0);
        EnableMenuCommand(cmd::kCut, fCutEnabled != 0);
        EnableMenuCommand(cmd::kPaste, fPasteEnabled != 0);
        EnableMenuCommand(cmd::kSelectAll, fSelectAllEnabled != 0);
        SetMenuCommandVisible(cmd::kSelectAll, true);
        EnableMenuCommand(cmd::kFindNext, fCommand121Enabled != 0);
        EnableMenuCommand(cmd::kScale, true);
        EnableMenuCommand(cmd::kGotoPosition, true);
        SetMenuCommandSeparatorAfter(cmd::kLayerViewOption2, false);
        // Where colouring is available the range items are shown, but they stay disabled until the
        // layer is coloured by a parameter.
        if (fColoringAvailable != 0) {
            SetMenuCommandVisible(cmd::kColorRange, true);
            SetMenuCommandVisible(cmd::kAutoColorRange, true);
            EnableMenuCommand(cmd::kColorRange, fColoredByParameter != 0);
            EnableMenuCommand(cmd::kAutoColorRange, fColoredByParameter != 0);
        }
        SetMenuCommandVisible(cmd::kColorTable, fColoringAvailable != 0);
        EnableMenuCommand(cmd::kColorTable, fColoringAvailable != 0 && fColoredByParameter != 0);
        SetMenuCommandSeparatorAfter(cmd::kAutoColorRange, true);
        // The two export anchors mark where the plug-in exports are inserted; they are hidden
        // because they are positions in the menu, not choices for the user.
        for (std::int32_t hidden : {cmd::kLayerViewOption, cmd::kLayerViewOption2, cmd::kExportAnchor2,
                                    cmd::kExportAnchor}) {
            SetMenuCommandVisible(hidden, false);
        }

        // Without a layer manager the code is 0, which no layer mask can match, so every plug-in
        // item below stays hidden.
        const std::int32_t layerCode = fLayerManager != nullptr ? fInfo.LayerTypeCode() : 0;
        const std::string documentType = DocumentTypeName(*this);
        const std::vector<const APIEDescriptor*> exports = Descriptors(kAPIEExportCommand);
        // The export items are inserted once, and the first number tells whether that has
        // happened. Later calls only change which of them are shown.
        if (!HasMenuCommand(cmd::kFirstPlugInExport)) {
            for (std::size_t i = 0; i < exports.size(); ++i) {
                const auto* record = static_cast<const ExportCommandRecord*>(exports[i]->record);
                // Exports meant for one document type go after one anchor and the general ones
                // after the other, which keeps the two groups apart.
                const std::int32_t after =
                    (record->flags & kPIEExportForDocumentType) != 0 ? cmd::kExportAnchor : cmd::kExportAnchor2;
                InsertMenuCommandAfter(cmd::kFirstPlugInExport + static_cast<std::int32_t>(i), after,
                                       record->label != nullptr ? record->label : "", true, true, 0, 0, false);
            }
        }
        // This runs on every call, since the items stay in the menu while the current layer, and
        // with it the set that applies, changes.
        for (std::size_t i = 0; i < exports.size(); ++i) {
            const auto* record = static_cast<const ExportCommandRecord*>(exports[i]->record);
            const std::int32_t number = cmd::kFirstPlugInExport + static_cast<std::int32_t>(i);
            // The layer's code has to share a bit with the record's mask: mask 6 with code 4 gives
            // 4 and passes, with code 1 it gives 0 and the item is hidden. An export bound to a
            // document type must match the project's type as well.
            const bool shown = (record->layerTypeMask & layerCode) != 0 &&
                               ((record->flags & kPIEExportForDocumentType) == 0 ||
                                SameText(record->documentTypeName, documentType));
            SetMenuCommandVisible(number, shown);
            if (shown) {
                EnableMenuCommand(number, fExportEnabled != 0);
                exportPresent = true;
            }
        }

        SetMenuCommandVisible(cmd::kImportAnchor2, false);
        SetMenuCommandVisible(cmd::kImportAnchor, false);
        // Unlike the exports, the plug-in imports are taken out after both anchors and inserted
        // anew on each call.
        RemoveMenuCommandRange(cmd::kImportAnchor2, cmd::kFirstPlugInImport, cmd::kLastPlugInImportRange);
        RemoveMenuCommandRange(cmd::kImportAnchor, cmd::kFirstPlugInImport, cmd::kLastPlugInImportRange);
        const std::vector<const APIEDescriptor*> imports = Descriptors(kAPIEFileCommand);
        if (!HasMenuCommand(cmd::kFirstPlugInImport)) {
            for (std::size_t i = 0; i < imports.size(); ++i) {
                const auto* record = static_cast<const FileCommandRecord*>(imports[i]->record);
                // Commands that are always enabled share the anchor of those bound to a document
                // type; the remaining ones go after the other anchor.
                const std::int32_t after = (record->flags & (kPIEFileForDocumentType | kPIEFileAlwaysEnabled)) != 0
                                               ? cmd::kImportAnchor
                                               : cmd::kImportAnchor2;
                InsertMenuCommandAfter(cmd::kFirstPlugInImport + static_cast<std::int32_t>(i), after,
                                       record->label != nullptr ? record->label : "", true, true, 0, 0, false);
            }
        }
        for (std::size_t i = 0; i < imports.size(); ++i) {
            const auto* record = static_cast<const FileCommandRecord*>(imports[i]->record);
            const std::int32_t number = cmd::kFirstPlugInImport + static_cast<std::int32_t>(i);
            const bool shown = (record->layerTypeMask & layerCode) != 0 &&
                               ((record->flags & kPIEFileForDocumentType) == 0 ||
                                SameText(record->documentTypeName, documentType));
            SetMenuCommandVisible(number, shown);
            if (shown) {
                // A command flagged as always enabled can be chosen even on a layer that cannot
                // import.
                EnableMenuCommand(number, fCanImport != 0 || (record->flags & kPIEFileAlwaysEnabled) != 0);
                importPresent = true;
            }
        }
        // This waits until the plug-in loops are done, because one shown plug-in item is enough to
        // open the menu: a layer that can import nothing itself still gets its import menu for a
        // plug-in command.
        if (importPresent) EnableMenuCommand(cmd::kImportMenu, true);
        if (exportPresent) EnableMenuCommand(cmd::kExportMenu, true);
        // This call may insert items that the menu bar lacks, so it comes before the steps that
        // set the state of the kind's commands.
        ShowOwnedCommands();
        EnableValuesWindowCommands(*this);
        if (fLayerManager != nullptr) SetUpTypeMenuCommands(*this, *fLayerManager);
    }
    ALayerBase::SetUpMenus();
}

void ALayer::ShowOwnedCommands() {
    // Every kind's own items go, whichever layer was current before; the
    // kind of this layer shows its own, bringing in those the menu bar
    // lacks.
    for (const auto& [typeName, record] : LayerTypes()) {
        for (const AOwnedCommand& owned : record->ownedCommands) SetMenuCommandVisible(owned.command, false);
    }
    for (const AOwnedCommand& owned : fInfo.Kind().ownedCommands) {
        // An entry without a label is never inserted; it relies on an item that the menu bar has
        // already.
        if (!HasMenuCommand(owned.command) && owned.label != nullptr) {
            InsertMenuCommandAfter(owned.command, owned.after, owned.label, true, false, 0,
                                   owned.checkable ? 1 : 0, false);
        }
        // Showing comes after the loop that hides, so a command that this kind shares with another
        // one ends up visible.
        SetMenuCommandVisible(owned.command, true);
    }
}

void ALayer::DoMenuCommand(std::int32_t command) {
    // Only the low 16 bits are the command's number: 0x10079 gives 0x79, which is 121. The base
    // class is still handed the full value.
    const std::int32_t n = command & 0xFFFF;
    // Values windows are looked up before the test for the current layer, so they open for other
    // layers too. This choice returns at once and does not reach the base class.
    if (const AValuesWindowCommand* window = ValuesWindowOfCommand(*this, n)) {
        PostCommand(new AShowValuesWindowCommand(n, this, window->word, 1, nullptr));
        return;
    }
    if (IsCurrent() != 0) {
        switch (n) {
            case cmd::kCut: PostCommand(new ALayerCutCommand(n, this)); break;
            case cmd::kCopy: PostCommand(new ALayerCopyCommand(n, this)); break;
            case cmd::kPaste: PostCommand(new ALayerPasteCommand(n, this)); break;
            case cmd::kClear: PostCommand(new AClearCommand(this)); break;
            case cmd::kSelectAll: {
                XSelectionHandler* handler = GetEffectiveHandler();
                // The command is made while the old selection still stands and posted when the new
                // one is in place; made later, its constructor could see only the new selection.
                auto* selection = new ASelectionCommand(this, handler);
                handler->DeselectAll(this, 0);
                handler->SelectAll(this);
                PostCommand(selection);
                break;
            }
            case cmd::kAutoColorRange: {
                // Both limits start from the present range, so a limit that GetAutoRange leaves
                // alone keeps its value. The new range applies at once, without a posted command.
                double minimum = fColorMinimum;
                double maximum = fColorMaximum;
                GetAutoRange(minimum, maximum);
                SetColorRange(minimum, maximum);
                if (ColorsShown() != 0) Changed(1);
                break;
            }
            case cmd::kColorRange: ColorRangeDialog(); break;
            case cmd::kColorTable: ColorTableDialog(); break;
            case cmd::kScale: PostCommand(new AScaleCommand(n, this)); break;
            case cmd::kGotoPosition: PostCommand(new AGotoPosCommand(n, this)); break;
            case cmd::kImportLayer: PostCommand(new AImportLayerCommand(n, this)); break;
            case cmd::kImportDXF: {
                AFile* file = NewFileForCommand(*this, n);
                if (file == nullptr) break;
                if (file->ChooseExistingFile("Choose DXF file to import:", std::string()) == 0) {
                    // The chosen file belongs to this function until an import command is made
                    // with it, so it is deleted here when the user cancels and below when no
                    // command results.
                    delete file;
                    break;
                }
                EVENT_Update();
                if (ACommand* import = MakeDXFImportCommand(n, this, file)) {
                    PostCommand(import);
                } else {
                    delete file;
                }
                break;
            }
            case cmd::kExportLayer:
                // The layer is prepared before the export command is made and posted.
                PrepareExport();
                PostCommand(new AExportLayerCommand(n, this));
                break;
            case cmd::kExportByTemplate:
                // The two 1s stand where RunPlugInExport passes its flags: both the dialog and the
                // question for a file are wanted.
                if (ACommand* run = MakeExportByTemplateCommand(n, GetNextHandler(), this, std::string(), 1, 1))
                    PostCommand(run);
                break;
            case cmd::kTimeTable: PostCommand(new AEditTimeTableCommand(n, this)); break;
            case cmd::kCurrentTime: PostCommand(new ASetCurrentTimeCommand(n, this)); break;
            default:
                // Plug-in commands take up ranges of numbers, so they are told apart here rather
                // than by a case each.
                if (n >= cmd::kFirstPlugInExport && n <= cmd::kLastPlugInExport) {
                    RunPlugInExport(n);
                } else if (n >= cmd::kFirstPlugInImport && n <= cmd::kLastPlugInImport) {
                    const std::vector<const APIEDescriptor*> imports = Descriptors(kAPIEFileCommand);
                    // The number turns back into a position in the list. The list has just been
                    // fetched again and may be shorter than when the menu was built, hence the
                    // bounds test below.
                    const auto i = static_cast<std::size_t>(n - cmd::kFirstPlugInImport);
                    XPlugInHost* host = XPlugInHost::Installed();
                    if (i < imports.size() && host != nullptr) {
                        PostCommand(dynamic_cast<ACommand*>(host->NewImportCommand(imports[i], this)));
                    }
                }
                break;
        }
    }
    // Commands handled in the switch come here as well, so the base class sees them after this
    // layer has acted.
    ALayerBase::DoMenuCommand(command);
}

// Asks the plug-in's own function for a text and runs it through the export by template. A number
// past the list, a record without a function or a null text ends the export quietly.
void ALayer::RunPlugInExport(std::int32_t n) {
    const std::vector<const APIEDescriptor*> exports = Descriptors(kAPIEExportCommand);
    const auto i = static_cast<std::size_t>(n - cmd::kFirstPlugInExport);
    if (i >= exports.size()) return;
    const auto* record = static_cast<const ExportCommandRecord*>(exports[i]->record);
    if (record->command == nullptr) return;
    APIEHostContext context = XPlugInHost::HostContextOfLayer(this);
    const char* text = nullptr;
    record->command(&context, &text);
    if (text == nullptr) return;
    // The record's flags say what to leave out while the arguments say what to do, so each is
    // turned round: a clear no-dialog flag passes 1.
    ACommand* run = MakeExportByTemplateCommand(n, GetNextHandler(), this, text,
                                                (record->flags & kPIEExportNoDialog) == 0 ? 1 : 0,
                                                (record->flags & kPIEExportNoFileAsked) == 0 ? 1 : 0);
    if (run != nullptr) PostCommand(run);
}

int ALayer::HandleKey(int keyCode, int character) {
    if (IsCurrent() != 0 && (keyCode == kit::kKeyBackspace || keyCode == kit::kKeyDelete)) {
        // The menu item's state decides, as it would for a choice with the mouse. The key counts
        // as handled even when Clear is disabled, so it does not travel on to the base class.
        if (IsMenuCommandEnabled(cmd::kClear)) DoMenuCommand(cmd::kClear);
        return 1;
    }
    return ALayerBase::HandleKey(keyCode, character);
}
