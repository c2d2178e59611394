/*
 * Makes a new file object with the filter and default extension that suit a command; the caller
 * owns it.
 */
#include "document/XLayerDocument.h"

#include "framework/AFile.h"

namespace {

constexpr std::int32_t kImportDXF = 15152;

}  // namespace

AFile* XLayerDocument::MakeFileForCommand(std::int32_t command) {
    auto* file = new AFile();
    if (command == kImportDXF) {
        file->AddFilter("*.dxf", "DXF Files (*.dxf)", 0, 1);
        file->SetDefaultExtension("dxf");
    } else {
        // Every command other than the DXF import gets the export format.
        file->AddFilter("*.exp", "Export Files (*.exp)", 0, 1);
        file->SetDefaultExtension("exp");
    }
    return file;
}
