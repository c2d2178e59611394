/*
 * Edits the export template text of a layer in a modal dialog. Ask fills the dialog and keeps the
 * accepted text in fText; DoIt writes it to the layer info, only if the command was confirmed.
 * Other code creates the command through the maker installed here.
 */
#include "export/AEditExpTmplateCommand.h"

#include "document/commands/ExportByTemplateMaker.h"
#include "document/layers/ALayer.h"
#include "document/layers/ALayerInfo.h"
#include "document/project/AMeshDocument.h"
#include "export/AExportDialog.h"
#include "framework/Alerts.h"

namespace {

// The comma expression installs the maker during static initialisation and yields true.
const bool gMakerInstalled = (SetTemplateEditorMaker(&AEditExpTmplateCommand::Make), true);

}  // namespace

AEditExpTmplateCommand::AEditExpTmplateCommand(std::int32_t number, ACommandHandler* handler, ALayer* layer)
    : fLayer(layer) {
    (void)gMakerInstalled;
    InitCommand(number, handler, false, true, handler);
}

ACommand* AEditExpTmplateCommand::Make(std::int32_t number, ACommandHandler* handler, ALayer* layer) {
    return new AEditExpTmplateCommand(number, handler, layer);
}

void AEditExpTmplateCommand::ReportParseError(const std::string& errors) { CriticalOkAlert(kParseErrorText + errors); }

bool AEditExpTmplateCommand::Ask() {
    if (fLayer == nullptr) return false;
    ALayerInfo& info = fLayer->GetLayerInfo();
    auto* document = dynamic_cast<AMeshDocument*>(GetContext());
    // The second choice when the context is not a mesh document; document may still be null
    // afterwards and is passed on as such.
    if (document == nullptr) document = dynamic_cast<AMeshDocument*>(fLayer->GetNextHandler());
    // The dialog closes however the edit ends.
    struct Closer {
        AExportDialog* dialog;
        // Runs on each return from Ask after this point, so the text must be fetched from the
        // dialog before returning.
        ~Closer() { dialog->Close(0); }
    } closer{new AExportDialog(document, fLayer)};
    AExportDialog& dialog = *closer.dialog;
    dialog.OpenWindow();
    std::string errors;
    if (dialog.SetTemplateText(info.GetTemplateText(), errors) == 0) {
        // Lines the editor could not read would be lost by OK: the user
        // learns of them now and is asked again before they go.
        ReportParseError(errors);
        dialog.SetOpenedWithRejectedLines(true);
    }
    // Any result but 1 leaves fText unchanged.
    if (dialog.RunModal() != 1) return false;
    fText = dialog.GetTemplateText();
    return true;
}

void AEditExpTmplateCommand::DoIt() {
    if (fLayer == nullptr) return;
    if (!Confirmed()) return;
    fLayer->GetLayerInfo().SetTemplateText(fText);
}
