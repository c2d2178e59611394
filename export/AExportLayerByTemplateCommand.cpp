/*
 * Runs an export template on a layer in two stages that share the command's fields. Ask checks the
 * template and collects delimiter, wrap width and output file; DoIt needs them confirmed, runs the
 * template and then writes and counts any messages. Preferences supplies the starting options and
 * takes back the confirmed ones. The command owns the file object between the stages.
 */
#include "export/AExportLayerByTemplateCommand.h"

#include "document/commands/AImportLayerCommand.h"
#include "document/commands/ExportByTemplateMaker.h"
#include "document/layers/ALayer.h"
#include "document/layers/ALayerInfo.h"
#include "document/layers/LayerCommands.h"
#include "document/project/AMeshDocument.h"
#include "export/AExportTemplate.h"
#include "framework/ADialogBox.h"
#include "framework/AFile.h"
#include "framework/Alerts.h"
#include "framework/DialogFrame.h"
#include "framework/base/AErrorState.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// The initializer runs at program start and registers Make, so the layer menus can create the
// command without depending on this class. The comma expression only supplies a value for the
// constant.
const bool gMakerInstalled = (SetExportByTemplateMaker(&AExportLayerByTemplateCommand::Make), true);

// The four delimiter choices of the options dialog: one is on.
constexpr const char* kDelimiterButtons[] = {"Tab", "Space", "Comma", "Other"};

}  // namespace

AExportLayerByTemplateCommand::AExportLayerByTemplateCommand(std::int32_t number, ACommandHandler* handler,
                                                             ALayer* layer, const std::string& templateText,
                                                             std::int32_t askOptions, std::int32_t askFile)
    : fLayer(layer), fTemplateText(templateText), fAskOptions(askOptions), fAskFile(askFile) {
    (void)gMakerInstalled;
    InitCommand(number, handler, false, true, handler);
}

// Frees the file of a command that was asked but never run; after a run the pointer is null.
AExportLayerByTemplateCommand::~AExportLayerByTemplateCommand() { delete fFile; }

ACommand* AExportLayerByTemplateCommand::Make(std::int32_t number, ACommandHandler* handler, ALayer* layer,
                                              const std::string& templateText, std::int32_t askOptions,
                                              std::int32_t askFile) {
    return new AExportLayerByTemplateCommand(number, handler, layer, templateText, askOptions, askFile);
}

bool AExportLayerByTemplateCommand::Ask() {
    if (fLayer == nullptr) return false;
    // The template is parsed once just for this check, so that nobody fills in the dialogs for a
    // template that cannot run.
    if (!AExportTemplate(TemplateText()).IsValid()) {
        CriticalOkAlert(kInvalidTemplateText);
        return false;
    }
    const APreferences& preferences = Preferences();
    // The options are copied, so cancelling a later dialog leaves the stored ones alone, and a
    // command that does not ask still runs with them.
    fDelimiter = preferences.exportSeperator;
    fWrap = preferences.exportWrap;
    if (fAskOptions != 0 && !AskOptions(fDelimiter, fWrap)) return false;
    if (fAskFile != 0) {
        // Ask may be called again, so an earlier choice is freed first.
        delete fFile;
        fFile = NewFileForCommand(*fLayer, cmd::kExportByTemplate);
        if (fFile == nullptr) return false;
        if (fFile->ChooseNewFile("Enter export file name:", fLayer->GetName() + ".exp") == 0) {
            delete fFile;
            // The null pointer keeps the destructor from freeing the file a second time.
            fFile = nullptr;
            return false;
        }
    }
    return true;
}

void AExportLayerByTemplateCommand::DoIt() {
    if (fLayer == nullptr) return;
    if (!Confirmed()) return;
    AExportTemplate exportTemplate(TemplateText());
    // Options that were not asked came from the preferences unchanged and need no storing.
    if (fAskOptions != 0) {
        APreferences& preferences = Preferences();
        preferences.exportSeperator = fDelimiter;
        preferences.exportWrap = fWrap;
    }
    // The path is copied because the file object is freed before the messages are written, which
    // still needs the folder.
    const std::string path = fFile != nullptr ? fFile->GetPath() : std::string();
    exportTemplate.Run(fLayer, path, fDelimiter, fWrap);
    delete fFile;
    fFile = nullptr;
    if (!exportTemplate.GetErrors().empty()) WriteErrors(exportTemplate.GetErrors(), path);
}

// Reads the layer when no text was given, so callers must have checked fLayer for null.
std::string AExportLayerByTemplateCommand::TemplateText() const {
    return fTemplateText.empty() ? fLayer->GetLayerInfo().GetTemplateText() : fTemplateText;
}

// Returns a reference so that DoIt can store through it. For a layer outside a project that
// changes only this command's own defaults.
APreferences& AExportLayerByTemplateCommand::Preferences() {
    // The options are the project's; a layer outside a project runs with
    // the defaults.
    if (auto* project = dynamic_cast<AMeshDocument*>(fLayer->GetNextHandler())) return project->GetPreferences();
    return fDefaults;
}

bool AExportLayerByTemplateCommand::AskOptions(std::string& delimiter, std::int32_t& wrap) {
    bool accepted = false;
    WithOpenDialog(*new ADialogBox(nullptr, 0, kModule, kOptionsDialog), [&](ADialogBox& dialog) {
        for (const char* unused : {"Template*Panel", "Diff*TButton", "Diff*TArea", "Generic*Panel", "Prefix*Panel"}) {
            dialog.HideChild(unused);
        }
        // The delimiter choices are radio buttons: choosing one clears the
        // others.
        for (const char* button : kDelimiterButtons) {
            // The name is copied into the handler, which is called long after this loop has moved
            // on.
            const std::string chosen = button;
            dialog.SetChildHandler(
                chosen + "*TButton", &dialog,
                AChildAction([&dialog, chosen](AOIWidget*, std::intptr_t) {
                    for (const char* other : kDelimiterButtons)
                        if (other != chosen) dialog.SetButtonSelected(other, 0);
                    dialog.SetButtonSelected(chosen, 1);
                }),
                AOIWidget::kChildClick);
        }
        dialog.SetFieldInteger("Wrap", wrap);
        const char first = delimiter.empty() ? '\0' : delimiter[0];
        // The numbers are positions in kDelimiterButtons. Only the first byte decides, and an
        // empty delimiter ends at Other.
        const int selected = first == '\t' ? 0 : first == ' ' ? 1 : first == ',' ? 2 : 3;
        for (int i = 0; i < 4; ++i) dialog.SetButtonSelected(kDelimiterButtons[i], i == selected ? 1 : 0);
        if (selected == 3) dialog.SetFieldText("Other", delimiter);

        // Both parameters are written only after this point, so a cancelled dialog leaves them as
        // they were.
        if (dialog.RunModal() != 1) return;
        accepted = true;
        std::int32_t entered = 0;
        // An entry that is no number counts as 0, and so does a negative one.
        if (dialog.GetFieldInteger("Wrap", entered) == 0) entered = 0;
        wrap = entered < 0 ? 0 : entered;
        if (dialog.IsButtonSelected("Tab") != 0) {
            delimiter = "\t";
        } else if (dialog.IsButtonSelected("Comma") != 0) {
            delimiter = ",";
        } else if (dialog.IsButtonSelected("Space") != 0) {
            delimiter = " ";
        } else {
            dialog.GetFieldText("Other", delimiter);
        }
    });
    return accepted;
}

std::int32_t AExportLayerByTemplateCommand::CountMessages(const std::string& errors) {
    std::int32_t count = 0;
    std::size_t at = 0;
    while (at < errors.size()) {
        if (errors.compare(at, 5, "Line ") == 0) {
            std::size_t digit = at + 5;
            while (digit < errors.size() && errors[digit] >= '0' && errors[digit] <= '9') ++digit;
            if (digit > at + 5 && errors.compare(digit, 2, ":\n") == 0) ++count;
        }
        const std::size_t feed = errors.find('\n', at);
        if (feed == std::string::npos) break;
        at = feed + 1;
    }
    return count;
}

void AExportLayerByTemplateCommand::WriteErrors(const std::string& errors, const std::string& exportPath) {
    const std::size_t slash = exportPath.find_last_of('/');
    // "/data/run.exp" gives "/data/Export.err"; a path without a slash gives the bare name.
    const std::string path =
        (slash == std::string::npos ? std::string() : exportPath.substr(0, slash + 1)) + kErrorFileName;
    // A short write need not set errno, so it is cleared first, and a reason of 0 is reported as
    // EIO.
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool written = file != nullptr && std::fwrite(errors.data(), 1, errors.size(), file) == errors.size();
    int reason = written ? 0 : errno;
    // Buffered data may fail only when the file is closed, so closing counts as part of writing.
    // An earlier failure keeps its own reason.
    if (file != nullptr && std::fclose(file) != 0 && written) {
        written = false;
        reason = errno;
    }
    if (!written) {
        AErrorState::Raise(AErrorState::kCritical, 2006, AExportTemplate::kOutputErrorMessage, path,
                           std::strerror(reason != 0 ? reason : EIO));
    }
    const std::int32_t count = CountMessages(errors);
    InfoAlert("The export left " + std::to_string(count) + (count == 1 ? " message" : " messages") + " in \"" +
              path + "\".");
}
