// "Export by template" as the layer menus and the plug-in export commands
// ask for it.  The command itself lives with the export templates, above
// the layer model: it installs its maker here when the program starts.
#pragma once

#include <cstdint>
#include <string>

class ACommand;
class ACommandHandler;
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
