/*
 * Writes a layer's selected objects as export text and puts it on the clipboard; the text comes
 * from a free function, which cut calls as well.
 */
#include "document/commands/ALayerCopyCommand.h"

#include "document/commands/AExportLayerCommand.h"
#include "document/layers/ALayer.h"
#include "framework/SystemServices.h"

#include <locale>
#include <sstream>

std::string SelectionExportText(ALayer& layer) {
    std::ostringstream out;
    // The classic locale keeps a decimal point in numbers, and paste reads with the same locale.
    out.imbue(std::locale::classic());
    out.precision(AExportLayerCommand::kPrecision);
    layer.WriteExport(out, 0, 1, 1);
    return out.str();
}

ALayerCopyCommand::ALayerCopyCommand(std::int32_t number, ALayer* layer) : fLayer(layer) {
    ACommandHandler* next = layer != nullptr ? layer->GetNextHandler() : nullptr;
    InitCommand(number, next, false, false, next);
}

void ALayerCopyCommand::DoIt() {
    if (fLayer != nullptr) PutClipboardText(SelectionExportText(*fLayer));
}
