// The document's "Template Editor..." command (15355): edits the current
// layer's export template in the template editor.  OK stores the edited
// template in the layer; Cancel leaves it as it was.
#pragma once

#include "framework/ACommand.h"

#include <cstdint>
#include <string>

class ACommandHandler;
class ALayer;

class AEditExpTmplateCommand : public ACommand {
public:
    static constexpr const char* kParseErrorText = "An error ocured when parsing the export template:\n";

    // Not undoable; it changes the document, which is its context and the
    // object told of the change.
    AEditExpTmplateCommand(std::int32_t number, ACommandHandler* handler, ALayer* layer);
    // The maker that the document's menu uses.
    static ACommand* Make(std::int32_t number, ACommandHandler* handler, ALayer* layer);

    // Opens the editor on the layer's template; the messages of lines it
    // could not read are shown first.  False when the editor is cancelled;
    // the text confirmed is kept for DoIt.
    bool Ask() override;
    // The layer takes the text confirmed, after the editor when it was not
    // asked yet.
    void DoIt() override;
    // The alert with the parser's messages.
    static void ReportParseError(const std::string& errors);
    ALayer* GetLayer() const { return fLayer; }

private:
    ALayer* fLayer = nullptr;
    std::string fText;
};
