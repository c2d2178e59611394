/*
 * Asks for the export options and a file name, then has the layer write its objects to that file.
 * Backing out of either question ends the command before any file is created.
 */
#include "document/commands/AExportLayerCommand.h"

#include "document/commands/AImportLayerCommand.h"
#include "document/layers/ALayer.h"
#include "document/layers/XLayerDocument.h"
#include "framework/AFile.h"
#include "framework/Alerts.h"
#include "kit/core/err.h"

#include <cstdio>
#include <fstream>
#include <locale>

AExportLayerCommand::AExportLayerCommand(std::int32_t number, ALayer* layer) : fLayer(layer) {
    ACommandHandler* next = layer != nullptr ? layer->GetNextHandler() : nullptr;
    InitCommand(number, next, false, false, next);
}

AExportLayerCommand::~AExportLayerCommand() { delete fFile; }

void AExportLayerCommand::DoIt() {
    if (fLayer == nullptr) return;
    std::int32_t kind = 0;
    if (fLayer->ExportOptions(kind) == 0) return;
    fFile = NewFileForCommand(*fLayer, GetCommandNumber());
    // The destructor frees the file object, also when the export ends with an error.
    if (fFile == nullptr) return;
    if (fFile->ChooseNewFile("Enter export file name:", fLayer->GetName() + ".exp") == 0) {
        delete fFile;
        fFile = nullptr;
        return;
    }
    const std::string path = fFile->GetPath();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        CriticalOkAlert("Couldn't create the file \"" + path + "\" for export.");
        return;
    }
    // The classic locale keeps the decimal point a point and leaves out digit grouping, whatever
    // the user's settings.
    out.imbue(std::locale::classic());
    out.precision(kPrecision);
    try {
        fLayer->WriteExport(out, kind, 0, 0);
    } catch (const kit::Failure&) {
        // A writer that stops (the user's break) leaves no partial file.
        out.close();
        // The stream is closed first because Windows won't remove a file that is open.
        std::remove(path.c_str());
        throw;
    }
    // Buffered text may fail to be written only at the close, so the stream is tested after it.
    out.close();
    if (!out) CriticalOkAlert("Couldn't write the file \"" + path + "\" completely.");
}
