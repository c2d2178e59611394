/*
 * Makes an import command that cannot be undone, with the layer's next handler as its context, and
 * deletes the file with it.
 */
#include "document/commands/StandInCommands.h"

#include "document/layers/ALayer.h"
#include "framework/AFile.h"

ADXFImpCommand::ADXFImpCommand(std::int32_t number, ALayer* layer, AFile* file) : fLayer(layer), fFile(file) {
    ACommandHandler* next = layer != nullptr ? layer->GetNextHandler() : nullptr;
    InitCommand(number, next, false, true, next);
}

ADXFImpCommand::~ADXFImpCommand() { delete fFile; }
