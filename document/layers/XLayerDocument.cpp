/*
 * Makes a new file object whose kind follows from the command's low 16 bits.
 */
#include "document/layers/XLayerDocument.h"

#include "document/layers/ALoomwrightFile.h"

AFile* XLayerDocument::MakeFileForCommand(std::int32_t command) {
    return new ALoomwrightFile(ALoomwrightFile::KindForCommand(command & 0xFFFF));
}
