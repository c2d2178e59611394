// "Export by template": runs a layer's export template, or the template
// text a layer-export plug-in returned, after asking for the export options
// (delimiter and wrap width) and the export file, and leaves the run's
// messages in "Export.err" beside the export file.
#pragma once

#include "document/layers/APreferences.h"
#include "framework/ACommand.h"

#include <cstdint>
#include <string>

class ACommandHandler;
class ADialogBox;
class AFile;
class ALayer;

class AExportLayerByTemplateCommand : public ACommand {
public:
    // The dialog of the export options and its module.
    static constexpr const char* kModule = "Mesh";
    static constexpr const char* kOptionsDialog = "dExportDBox";
    static constexpr const char* kInvalidTemplateText =
        "Template syntax is incorrect and cannot be executed.\nPlease check it again!";
    static constexpr const char* kErrorFileName = "Export.err";

    // An empty template text runs the layer's own template.
    AExportLayerByTemplateCommand(std::int32_t number, ACommandHandler* handler, ALayer* layer,
                                  const std::string& templateText, std::int32_t askOptions, std::int32_t askFile);
    ~AExportLayerByTemplateCommand() override;
    AExportLayerByTemplateCommand(const AExportLayerByTemplateCommand&) = delete;
    AExportLayerByTemplateCommand& operator=(const AExportLayerByTemplateCommand&) = delete;

    // The maker that the layer menus use.
    static ACommand* Make(std::int32_t number, ACommandHandler* handler, ALayer* layer, const std::string& templateText,
                          std::int32_t askOptions, std::int32_t askFile);

    // The template checked, then the options and the file asked as the
    // command was made to: false when the template cannot run or the user
    // cancels.
    bool Ask() override;
    // Runs the template with what was asked, after asking when that was not
    // done yet; the options confirmed become the project's.
    void DoIt() override;

    ALayer* GetLayer() const { return fLayer; }
    const std::string& GetTemplateText() const { return fTemplateText; }
    std::int32_t GetAskOptions() const { return fAskOptions; }
    std::int32_t GetAskFile() const { return fAskFile; }

    // The message count of a run's message text: each message begins with
    // a line "Line n:".
    static std::int32_t CountMessages(const std::string& errors);

private:
    // Shows the options with the values given; false when the user
    // cancelled, else the values the user chose.
    bool AskOptions(std::string& delimiter, std::int32_t& wrap);
    // Writes the messages beside the export file (in the current folder
    // without one) and tells the user where.
    void WriteErrors(const std::string& errors, const std::string& exportPath);
    // The text run: the one given, else the layer's template.
    std::string TemplateText() const;
    // The project's options, or the defaults outside a project.
    APreferences& Preferences();

    ALayer* fLayer = nullptr;
    AFile* fFile = nullptr;
    std::string fTemplateText;
    std::int32_t fAskOptions = 1;
    std::int32_t fAskFile = 1;
    APreferences fDefaults;
    std::string fDelimiter;
    std::int32_t fWrap = 0;
};
