// A modal dialog that shows a list of texts and answers the text and index
// chosen, or the indexes of every selected row.  It lives for one run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ADialogBox.h"

class AListWindow : public ADialogBox {
public:
    AListWindow(const std::vector<std::string>& items, int multiple);
    AListWindow(const std::vector<std::string>& items, const std::string& title, const std::string& prompt,
                int multiple);

    // Run the dialog and close it; answer 1 for OK, 0 for Cancel.
    virtual int RunForSelection(std::vector<std::int32_t>& selection);
    virtual int RunForChoice(std::string& text, std::int32_t& index);
    // A click (or double click) on the list.
    virtual void ListClicked(AOIWidget* list, std::intptr_t value);

    void OpenWindow() override;
    void ApplyValues() override;

private:
    kit::Widget* List();
    // The item shown in a row, without its leading blanks.
    std::string ChoiceOfRow(int row) const;

    std::vector<std::string> fItems;
    std::string fTitle;
    std::string fPrompt;
    std::string fChosenText;
    std::int32_t fChosenIndex = -1;
    std::vector<std::int32_t> fSelection;
    int fMultiple = 0;
};
