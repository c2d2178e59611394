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
#include "document/commands/ALayerPasteCommand.h"
#include "document/layers/AMenuCommandInfo.h"
#include "document/commands/AScaleCommand.h"
#include "document/commands/ASelectionCommand.h"
#include "document/commands/StandInCommands.h"
#include "document/layers/XLayerDocument.h"
#include "expression/XPlugInHost.h"
#include "framework/AFile.h"
#include "framework/AMenuManager.h"
#include "framework/Commands.h"
#include "kit/core/keys.h"
#include "kit/events/event.h"


namespace {

namespace menu {
constexpr std::int32_t kCut = 101;
constexpr std::int32_t kCopy = 102;
constexpr std::int32_t kPaste = 103;
constexpr std::int32_t kClear = 104;
constexpr std::int32_t kSelectAll = 109;
constexpr std::int32_t kSelectAcute = 110;
constexpr std::int32_t kSelectAdjoining = 111;
constexpr std::int32_t kReadFromLayer = 115;
constexpr std::int32_t kReadMeshFromGrid = 116;
constexpr std::int32_t kFindNext = 121;
constexpr std::int32_t kExportAnchor = 430;
constexpr std::int32_t kImportAnchor = 440;
constexpr std::int32_t kHiddenLayerItem = 540;
constexpr std::int32_t kSeparatorAfter1 = 564;
constexpr std::int32_t kColorRange = 570;
constexpr std::int32_t kAutoColorRange = 575;
constexpr std::int32_t kHidden580 = 580;
constexpr std::int32_t kHidden585 = 585;
constexpr std::int32_t kScale = 619;
constexpr std::int32_t kHiddenPosition1 = 701;
constexpr std::int32_t kHiddenPosition2 = 702;
constexpr std::int32_t kGotoPosition = 703;
constexpr std::int32_t kHiddenPosition4 = 704;
constexpr std::int32_t kHiddenPosition5 = 705;
constexpr std::int32_t kHidden713 = 713;
constexpr std::int32_t kHidden750 = 750;
constexpr std::int32_t kImportMenu = 1515;
constexpr std::int32_t kExportMenu = 1535;
constexpr std::int32_t kImportLayer = 15151;
constexpr std::int32_t kImportDXF = 15152;
constexpr std::int32_t kImportAnchor2 = 15153;
constexpr std::int32_t kFirstPlugInImport = 15155;
constexpr std::int32_t kLastPlugInImport = 15198;
constexpr std::int32_t kLastPlugInImportRange = 15199;
constexpr std::int32_t kExportLayer = 15351;
constexpr std::int32_t kExportByTemplate = 15352;
constexpr std::int32_t kExportAnchor2 = 15353;
constexpr std::int32_t kTemplateEditor = 15355;
constexpr std::int32_t kFirstPlugInExport = 15360;
constexpr std::int32_t kLastPlugInExport = 15399;
}  // namespace menu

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
    const APIEDescriptor* descriptor = host->FindPIEByName(kAPIEDocumentType, pie);
    if (descriptor == nullptr || descriptor->record == nullptr) return {};
    const auto* record = static_cast<const DocumentTypeRecord*>(descriptor->record);
    return record->name != nullptr ? record->name : std::string();
}

bool SameText(const char* text, const std::string& other) { return (text != nullptr ? text : "") == other; }

}  // namespace

void ALayer::UpdateMenuState() {
    XSelectionHandler* handler = GetEffectiveHandler();
    const auto total = static_cast<std::uint32_t>(handler->CountObjects());
    const auto selected = static_cast<std::uint32_t>(handler->CountSelected());
    const int deletable = selected != 0 ? handler->CanDeleteSelection() : 0;
    fClearEnabled = selected != 0 && deletable != 0 ? 1 : 0;
    fExportEnabled = total != 0 && fCanExport != 0 ? 1 : 0;
    fSelectAllEnabled = total != 0 && total > selected ? 1 : 0;
    fCopyEnabled = selected != 0 && fCanCopy != 0 ? 1 : 0;
    fCutEnabled = fCopyEnabled != 0 && fClearEnabled != 0 ? 1 : 0;
    fPasteEnabled = fCanImport != 0 && (selected == 0 || deletable != 0) ? 1 : 0;
}

void ALayer::SetUpMenus() {
    if (IsCurrent() != 0) {
        UpdateMenuState();
        bool importPresent = false;
        bool exportPresent = false;
        const std::string& name = GetName();
        if (fCanImport == 0 && fCanImportDXF == 0) {
            SetMenuCommandLabel(menu::kImportMenu, "Import...");
            EnableMenuCommand(menu::kImportLayer, false);
            EnableMenuCommand(menu::kImportDXF, false);
        } else {
            SetMenuCommandLabel(menu::kImportMenu, "Import " + name + "...");
            EnableMenuCommand(menu::kImportLayer, fCanImport != 0);
            EnableMenuCommand(menu::kImportDXF, fCanImportDXF != 0);
            importPresent = true;
        }
        if (fCanExportByTemplate != 0) EnableMenuCommand(menu::kTemplateEditor, true);
        if (fExportEnabled != 0) {
            SetMenuCommandLabel(menu::kExportLayer, "Export " + name + "...");
            EnableMenuCommand(menu::kExportLayer, true);
            exportPresent = true;
            if (fCanExportByTemplate != 0 && !fInfo.GetTemplateText().empty()) {
                EnableMenuCommand(menu::kExportByTemplate, true);
            }
        } else {
            SetMenuCommandLabel(menu::kExportLayer, "Export...");
            EnableMenuCommand(menu::kExportLayer, false);
            EnableMenuCommand(menu::kExportByTemplate, false);
        }
        EnableMenuCommand(menu::kClear, fClearEnabled != 0);
        EnableMenuCommand(menu::kCopy, fCopyEnabled != 0);
        EnableMenuCommand(menu::kCut, fCutEnabled != 0);
        EnableMenuCommand(menu::kPaste, fPasteEnabled != 0);
        EnableMenuCommand(menu::kSelectAll, fSelectAllEnabled != 0);
        SetMenuCommandVisible(menu::kSelectAll, true);
        for (std::int32_t hidden : {menu::kSelectAcute, menu::kSelectAdjoining, menu::kReadFromLayer,
                                    menu::kReadMeshFromGrid}) {
            SetMenuCommandVisible(hidden, false);
        }
        EnableMenuCommand(menu::kFindNext, fCommand121Enabled != 0);
        EnableMenuCommand(menu::kScale, true);
        EnableMenuCommand(menu::kGotoPosition, true);
        for (std::int32_t hidden : {menu::kHiddenPosition5, menu::kHiddenPosition2, menu::kHiddenPosition1,
                                    menu::kHiddenPosition4, menu::kHiddenLayerItem}) {
            SetMenuCommandVisible(hidden, false);
        }
        SetMenuCommandSeparatorAfter(menu::kHidden585, false);
        SetMenuCommandSeparatorAfter(menu::kSeparatorAfter1, true);
        SetMenuCommandVisible(menu::kHidden713, false);
        if (fColoringAvailable != 0) {
            SetMenuCommandVisible(menu::kColorRange, true);
            SetMenuCommandVisible(menu::kAutoColorRange, true);
            EnableMenuCommand(menu::kColorRange, fColoredByParameter != 0);
            EnableMenuCommand(menu::kAutoColorRange, fColoredByParameter != 0);
        }
        SetMenuCommandSeparatorAfter(menu::kAutoColorRange, true);
        for (std::int32_t hidden : {menu::kHidden580, menu::kHidden585, menu::kHidden750, menu::kExportAnchor2,
                                    menu::kExportAnchor}) {
            SetMenuCommandVisible(hidden, false);
        }

        const std::int32_t layerCode = fLayerManager != nullptr ? fInfo.LayerTypeCode(*fLayerManager) : 0;
        const std::string documentType = DocumentTypeName(*this);
        const std::vector<const APIEDescriptor*> exports = Descriptors(kAPIEExportCommand);
        if (!HasMenuCommand(menu::kFirstPlugInExport)) {
            for (std::size_t i = 0; i < exports.size(); ++i) {
                const auto* record = static_cast<const ExportCommandRecord*>(exports[i]->record);
                const std::int32_t after =
                    (record->flags & kPIEExportForDocumentType) != 0 ? menu::kExportAnchor : menu::kExportAnchor2;
                InsertMenuCommandAfter(menu::kFirstPlugInExport + static_cast<std::int32_t>(i), after,
                                       record->label != nullptr ? record->label : "", true, true, 0, 0, false);
            }
        }
        for (std::size_t i = 0; i < exports.size(); ++i) {
            const auto* record = static_cast<const ExportCommandRecord*>(exports[i]->record);
            const std::int32_t number = menu::kFirstPlugInExport + static_cast<std::int32_t>(i);
            const bool shown = (record->layerTypeMask & layerCode) != 0 &&
                               ((record->flags & kPIEExportForDocumentType) == 0 ||
                                SameText(record->documentTypeName, documentType));
            SetMenuCommandVisible(number, shown);
            if (shown) {
                EnableMenuCommand(number, fExportEnabled != 0);
                exportPresent = true;
            }
        }

        SetMenuCommandVisible(menu::kImportAnchor2, false);
        SetMenuCommandVisible(menu::kImportAnchor, false);
        RemoveMenuCommandRange(menu::kImportAnchor2, menu::kFirstPlugInImport, menu::kLastPlugInImportRange);
        RemoveMenuCommandRange(menu::kImportAnchor, menu::kFirstPlugInImport, menu::kLastPlugInImportRange);
        const std::vector<const APIEDescriptor*> imports = Descriptors(kAPIEFileCommand);
        if (!HasMenuCommand(menu::kFirstPlugInImport)) {
            for (std::size_t i = 0; i < imports.size(); ++i) {
                const auto* record = static_cast<const FileCommandRecord*>(imports[i]->record);
                const std::int32_t after = (record->flags & (kPIEFileForDocumentType | kPIEFileAlwaysEnabled)) != 0
                                               ? menu::kImportAnchor
                                               : menu::kImportAnchor2;
                InsertMenuCommandAfter(menu::kFirstPlugInImport + static_cast<std::int32_t>(i), after,
                                       record->label != nullptr ? record->label : "", true, true, 0, 0, false);
            }
        }
        for (std::size_t i = 0; i < imports.size(); ++i) {
            const auto* record = static_cast<const FileCommandRecord*>(imports[i]->record);
            const std::int32_t number = menu::kFirstPlugInImport + static_cast<std::int32_t>(i);
            const bool shown = (record->layerTypeMask & layerCode) != 0 &&
                               ((record->flags & kPIEFileForDocumentType) == 0 ||
                                SameText(record->documentTypeName, documentType));
            SetMenuCommandVisible(number, shown);
            if (shown) {
                EnableMenuCommand(number, fCanImport != 0 || (record->flags & kPIEFileAlwaysEnabled) != 0);
                importPresent = true;
            }
        }
        if (importPresent) EnableMenuCommand(menu::kImportMenu, true);
        if (exportPresent) EnableMenuCommand(menu::kExportMenu, true);
        if (fLayerManager != nullptr) SetUpTypeMenuCommands(*this, *fLayerManager);
    }
    ALayerBase::SetUpMenus();
}

void ALayer::DoMenuCommand(std::int32_t command) {
    const std::int32_t n = command & 0xFFFF;
    if (IsCurrent() != 0) {
        switch (n) {
            case menu::kCut: PostCommand(new ALayerCutCommand(n, this)); break;
            case menu::kCopy: PostCommand(new ALayerCopyCommand(n, this)); break;
            case menu::kPaste: PostCommand(new ALayerPasteCommand(n, this)); break;
            case menu::kClear: PostCommand(new AClearCommand(this)); break;
            case menu::kSelectAll: {
                XSelectionHandler* handler = GetEffectiveHandler();
                auto* selection = new ASelectionCommand(this, handler);
                handler->DeselectAll(this, 0);
                handler->SelectAll(this);
                PostCommand(selection);
                break;
            }
            case menu::kAutoColorRange: {
                double minimum = fColorMinimum;
                double maximum = fColorMaximum;
                GetAutoRange(minimum, maximum);
                SetColorRange(minimum, maximum);
                if (ColorsShown() != 0) Changed(1);
                break;
            }
            case menu::kColorRange: ColorRangeDialog(); break;
            case menu::kScale: PostCommand(new AScaleCommand(n, this)); break;
            case menu::kGotoPosition: PostCommand(new AGotoPosCommand(n, this)); break;
            case menu::kImportLayer: PostCommand(new AImportLayerCommand(n, this)); break;
            case menu::kImportDXF: {
                AFile* file = NewFileForCommand(*this, n);
                if (file == nullptr) break;
                if (file->ChooseExistingFile("Choose DXF file to import:", std::string()) == 0) {
                    delete file;
                    break;
                }
                EVENT_Update();
                PostCommand(new ADXFImpCommand(n, this, file));
                break;
            }
            case menu::kExportLayer:
                PrepareExport();
                PostCommand(new AExportLayerCommand(n, this));
                break;
            case menu::kExportByTemplate:
                PostCommand(new AExportLayerByTemplateCommand(n, GetNextHandler(), this, std::string(), 1, 1));
                break;
            case cmd::kTimeTable: PostCommand(new AEditTimeTableCommand(n, this)); break;
            case cmd::kCurrentTime: PostCommand(new ASetCurrentTimeCommand(n, this)); break;
            default:
                if (n >= menu::kFirstPlugInExport && n <= menu::kLastPlugInExport) {
                    RunPlugInExport(n);
                } else if (n >= menu::kFirstPlugInImport && n <= menu::kLastPlugInImport) {
                    const std::vector<const APIEDescriptor*> imports = Descriptors(kAPIEFileCommand);
                    const auto i = static_cast<std::size_t>(n - menu::kFirstPlugInImport);
                    XPlugInHost* host = XPlugInHost::Installed();
                    if (i < imports.size() && host != nullptr) {
                        PostCommand(dynamic_cast<ACommand*>(host->NewImportCommand(imports[i], this)));
                    }
                }
                break;
        }
    }
    ALayerBase::DoMenuCommand(command);
}

void ALayer::RunPlugInExport(std::int32_t n) {
    const std::vector<const APIEDescriptor*> exports = Descriptors(kAPIEExportCommand);
    const auto i = static_cast<std::size_t>(n - menu::kFirstPlugInExport);
    if (i >= exports.size()) return;
    const auto* record = static_cast<const ExportCommandRecord*>(exports[i]->record);
    if (record->command == nullptr) return;
    APIEHostContext context = XPlugInHost::HostContextOfLayer(this);
    const char* text = nullptr;
    record->command(&context, &text);
    if (text == nullptr) return;
    PostCommand(new AExportLayerByTemplateCommand(n, GetNextHandler(), this, text,
                                                  (record->flags & kPIEExportNoDialog) == 0 ? 1 : 0,
                                                  (record->flags & kPIEExportNoFileAsked) == 0 ? 1 : 0));
}

int ALayer::HandleKey(int keyCode, int character) {
    if (IsCurrent() != 0 && (keyCode == kit::kKeyBackspace || keyCode == kit::kKeyDelete)) {
        if (IsMenuCommandEnabled(menu::kClear)) DoMenuCommand(menu::kClear);
        return 1;
    }
    return ALayerBase::HandleKey(keyCode, character);
}
