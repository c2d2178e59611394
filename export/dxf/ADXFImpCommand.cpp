/*
 * The undoable command that imports a DXF drawing into a layer. DoIt converts the whole file to
 * text in memory first, checks the converter's outcome, and only then hands the text to
 * ImportIntoLayer, so a refused or stopped drawing leaves the layer untouched. The import state
 * and selection that come back are kept in the command, and UndoIt and RedoIt work from them. The
 * progress display is fed by a callback that the converter calls while it runs.
 */
#include "export/dxf/ADXFImpCommand.h"

#include <sstream>

#include "document/commands/AImportLayerCommand.h"
#include "document/commands/ExportByTemplateMaker.h"
#include "document/layers/ALayer.h"
#include "document/layers/APreferences.h"
#include "document/layers/XSelectionHandler.h"
#include "document/project/AMeshDocument.h"
#include "infolayers/dxf/ADXFConverter.h"
#include "framework/AFile.h"
#include "framework/Alerts.h"
#include "framework/base/XProgress.h"
#include "kit/files/input.h"

namespace {

// Registers Make while the program's static objects are initialised. The comma expression only
// serves to give the constant a value.
const bool gMakerInstalled = (SetDXFImportMaker(&ADXFImpCommand::Make), true);

constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr double kDefaultArcStep = 18.0;
constexpr const char* kProgressTitle = "Converting DXF...";
// The progress bar moves at most once per this many pulses.
constexpr unsigned kPulsesPerStep = 1024;

// The context passed through the converter's untyped pointer. It lives on DoIt's stack, which
// outlasts the conversion.
struct ConversionProgress {
    XProgress* display = nullptr;
    unsigned pulses = 0;
};

bool StepConversion(void* context, std::uint64_t position) {
    auto* progress = static_cast<ConversionProgress*>(context);
    // Between steps the answer is to go on, without asking the display. A request to stop is
    // therefore noticed at the next multiple of 1024 pulses.
    if (++progress->pulses % kPulsesPerStep != 0) return true;
    progress->display->SetValue(static_cast<double>(position), 0);
    return !progress->display->AbortRequested();
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

}  // namespace

ADXFImpCommand::ADXFImpCommand(std::int32_t number, ALayer* layer, AFile* file) : fLayer(layer), fFile(file) {
    (void)gMakerInstalled;
    // A command without a layer can still be built; DoIt, UndoIt and RedoIt then do nothing.
    ACommandHandler* next = layer != nullptr ? layer->GetNextHandler() : nullptr;
    InitCommand(number, next, false, true, next);
}

// The command owns the file and whatever DoIt left in the two other fields. The layer is not its
// own and stays.
ADXFImpCommand::~ADXFImpCommand() {
    delete fFile;
    delete fImportState;
    delete fSelection;
}

ACommand* ADXFImpCommand::Make(std::int32_t number, ALayer* layer, AFile* file) {
    return new ADXFImpCommand(number, layer, file);
}

double ADXFImpCommand::ArcStepOf(ALayer& layer) {
    if (auto* project = dynamic_cast<AMeshDocument*>(layer.GetNextHandler())) {
        // The preference is in radians and the converter wants degrees. Where no mesh document
        // follows the layer, the default of 18 degrees cuts a circle into 20 steps.
        return project->GetPreferences().arcSpliceAngle * kRadiansToDegrees;
    }
    return kDefaultArcStep;
}

void ADXFImpCommand::DoIt() {
    if (fLayer == nullptr || fFile == nullptr) return;
    const std::string path = fFile->GetPath();
    // A drawing that cannot be read whole is named to the user and nothing
    // changes; one that never ends (a named pipe, a device) is not opened.
    kit::files::InputFile in(path);
    if (!in) {
        CriticalOkAlert("Couldn't open the file " + Quoted(path) + " for import. " + in.Reason() + ".");
        return;
    }
    // The size is the full range of the progress bar, against which the reader's position is
    // shown. The stream must be back at the start before the conversion.
    in.seekg(0, std::ios::end);
    const auto size = static_cast<double>(in.tellg());
    in.seekg(0, std::ios::beg);
    const std::int32_t sectioned = fLayer->AcceptsSectionText() != 0 ? 1 : 0;
    ADXFConverter converter(in, sectioned != 0, ArcStepOf(*fLayer));
    ConversionProgress progress{OpenProgress(kProgressTitle, 1, 0)};
    if (progress.display != nullptr) {
        progress.display->SetRange(0.0, size, 100.0);
        // Without a display no callback is set, and the conversion then cannot be stopped by the
        // user.
        converter.SetProgress(&StepConversion, &progress);
    }
    try {
        converter.Convert();
    } catch (...) {
        // Closes the display before the exception travels on, as nothing else here would do it.
        if (progress.display != nullptr) progress.display->Close(0);
        throw;
    }
    if (progress.display != nullptr) progress.display->Close(0);
    // Broken off with Ctrl-C: nothing was imported, the project is as it
    // was, and the person is told so.
    if (converter.Aborted()) {
        // The command changed nothing, so it must not count as a change to the document.
        SetCausesChange(false);
        InfoAlert("The import of the DXF drawing " + Quoted(path) +
                  " was stopped. The layer holds what it held before.");
        return;
    }
    // These tests come before the text is used, because the converter produces text even after a
    // failure: a number too large, for example, stands in it as 0.
    if (converter.Reader().OverLimit()) {
        CriticalOkAlert("Couldn't import " + Quoted(path) + ": " + converter.Reader().OverLimitText() + ".");
        return;
    }
    if (converter.Overflowed()) {
        CriticalOkAlert("Couldn't import " + Quoted(path) + ": its insertions carry coordinates past the largest number.");
        return;
    }
    if (!converter.Complete()) {
        CriticalOkAlert("Couldn't import " + Quoted(path) + ": it is not a DXF drawing, or it ends early.");
        return;
    }
    // Entities of kinds that the import does not convert are named, never
    // dropped in silence.
    const std::string unconverted = converter.UnconvertedText();
    const std::string nothing = "The DXF drawing " + Quoted(path) + " holds nothing that this layer can import" +
                                (unconverted.empty() ? "." : ": " + unconverted + ".");
    if (converter.ObjectCount() == 0) {
        InfoAlert(nothing);
        return;
    }
    std::istringstream text(converter.Text());
    const ALayerImportResult result =
        ImportIntoLayer(*fLayer, text, 0, 0, -std::int64_t{converter.ObjectCount()}, &path, "imported", "Import",
                        sectioned);
    // Both objects belong to the command from here on and are freed by its destructor.
    fImportState = result.importState;
    fSelection = result.selection;
    // A layer that took nothing (one without a reader of the text) says so
    // rather than leaving the person to wonder, and keeps its selection.
    if (fImportState == nullptr) {
        // The selection is restored from the snapshot before that is deleted. Setting the pointer
        // to null afterwards keeps the destructor from deleting it again.
        fLayer->GetEffectiveHandler()->RestoreSnapshot(fLayer, fSelection);
        delete fSelection;
        fSelection = nullptr;
        InfoAlert(nothing);
        return;
    }
    if (!unconverted.empty()) InfoAlert("From the DXF drawing " + Quoted(path) + ", " + unconverted + ".");
}

void ADXFImpCommand::UndoIt() {
    if (fLayer != nullptr) UndoLayerImport(*fLayer, fImportState, fSelection);
}

void ADXFImpCommand::RedoIt() {
    // Works from the kept state, so the drawing is not read or converted again and may have
    // changed or gone since.
    if (fLayer != nullptr) RedoLayerImport(*fLayer, fImportState);
}

void ADXFImpCommand::GetName(std::string& name, bool) const { name = "Import DXF"; }
