// "Export by template", the template editor and the DXF import as the menus
// and the plug-in export commands ask for them.  The commands live with the
// export templates, above the layer model: they install their makers here
// when the program starts.
#pragma once

#include <cstdint>
#include <string>

class ACommand;
class ACommandHandler;
class AFile;
class ALayer;

// Makes the command that runs a template on the layer: the template text,
// or the layer's own when the text is empty; whether it asks for the export
// options and for the export file.
using AExportByTemplateMaker = ACommand* (*)(std::int32_t number, ACommandHandler* handler, ALayer* layer,
                                            const std::string& templateText, std::int32_t askOptions,
                                            std::int32_t askFile);

// Installs the maker (null removes it); answers the one it replaced.
AExportByTemplateMaker SetExportByTemplateMaker(AExportByTemplateMaker maker);
AExportByTemplateMaker GetExportByTemplateMaker();

// The installed maker's command, or null when none is installed.
ACommand* MakeExportByTemplateCommand(std::int32_t number, ACommandHandler* handler, ALayer* layer,
                                      const std::string& templateText, std::int32_t askOptions,
                                      std::int32_t askFile);

// The template editor's command (15355) on a layer, installed the same way;
// none until the editor is installed.
using ATemplateEditorMaker = ACommand* (*)(std::int32_t number, ACommandHandler* handler, ALayer* layer);
ATemplateEditorMaker SetTemplateEditorMaker(ATemplateEditorMaker maker);
ACommand* MakeTemplateEditorCommand(std::int32_t number, ACommandHandler* handler, ALayer* layer);

// The DXF import (15152) of the chosen file into the layer; the command owns
// the file.  Null (the caller keeps the file) until the import is installed.
using ADXFImportMaker = ACommand* (*)(std::int32_t number, ALayer* layer, AFile* file);
ADXFImportMaker SetDXFImportMaker(ADXFImportMaker maker);
ACommand* MakeDXFImportCommand(std::int32_t number, ALayer* layer, AFile* file);
