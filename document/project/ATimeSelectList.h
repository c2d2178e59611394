// The list of the current-time dialog ("List*TimeSelectList"): one row for
// each time step of each repetition of each period of the project's time
// table, with the period's name, the repetition and step and the time the
// step begins.  It starts on the time manager's current selection; the
// chosen row is what the current-time command reads back.
#pragma once

#include "framework/AListBox.h"

#include <string>
#include <vector>

class AMeshDocument;
class ATimeManager;

class ATimeSelectList : public AListBox {
public:
    ATimeSelectList(ACommandHandler* nextHandler, AView* superView, kit::Widget* list);

    virtual void LoadFromDocument(AMeshDocument& document);
    // The chosen entry, counted from 0; -1 when none.
    virtual std::int32_t GetChosenEntry();

    // The rows' texts for a time table.
    static std::vector<std::string> StepTexts(const ATimeManager& manager);
};
