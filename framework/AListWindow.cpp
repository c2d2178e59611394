/*
 * Runs a modal list dialog and hands back what the user picked. RunForChoice and RunForSelection
 * open the window, which fills the list, then run it modally, copy the result members and close.
 * In single mode ListClicked and ApplyValues both store the choice; in multiple mode only
 * ApplyValues gathers the selected rows. List rows count from 1, while the indexes handed out
 * count from 0.
 */
#include "framework/AListWindow.h"

#include "kit/events/event.h"
#include "kit/widgets/lbox.h"

namespace {

constexpr const char* kListName = "List*ListBox";

}  // namespace

AListWindow::AListWindow(const std::vector<std::string>& items, int multiple)
    : AListWindow(items, std::string(), std::string(), multiple) {}

AListWindow::AListWindow(const std::vector<std::string>& items, const std::string& title, const std::string& prompt,
                         int multiple)
    : ADialogBox(nullptr, 0, "DialogMod", "dListWindowDBox"),
      fItems(items),
      fTitle(title),
      fPrompt(prompt),
      fMultiple(multiple != 0 ? 1 : 0) {
    if (fMultiple != 0) {
        // Adds one bit to the selection flags and keeps the others the list already has.
        if (kit::Widget* list = List()) LBOX_SetSelFlags(list, LBOX_GetSelFlags(list) | 1u);
    }
}

kit::Widget* AListWindow::List() {
    AOIWidget* list = FindChild(kListName);
    return list != nullptr ? list->GetKitWidget() : nullptr;
}

std::string AListWindow::ChoiceOfRow(int row) const {
    if (row < 1 || row > static_cast<int>(fItems.size())) return {};
    // Row 1 is fItems[0]; an item "  Roman" gives "Roman", and one of blanks alone gives an empty
    // text.
    const std::string& item = fItems[static_cast<std::size_t>(row - 1)];
    const std::size_t first = item.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : item.substr(first);
}

void AListWindow::OpenWindow() {
    ADialogBox::OpenWindow();
    if (!fTitle.empty()) SetTitle(fTitle, fTitle);
    if (!fPrompt.empty()) SetAreaText("Prompt", fPrompt);
    SetChildHandlerSelf(kListName, &AListWindow::ListClicked, kChildClick | kChildDoubleClick);
    kit::Widget* list = List();
    if (list == nullptr) return;
    for (std::size_t i = 0; i < fItems.size(); ++i) {
        LBOX_GoColRow(list, 1, static_cast<int>(i) + 1);
        // The row gets the address of a string inside fItems, so the vector must not change while
        // the list is in use.
        LBOX_CurSetClientData(list, &fItems[i]);
    }
    if (!fItems.empty()) {
        LBOX_GoColRow(list, 1, 1);
        LBOX_CurSelect(list);
    }
}

void AListWindow::ListClicked(AOIWidget*, std::intptr_t) {
    if (fMultiple != 0) return;
    kit::Widget* list = List();
    if (list == nullptr) return;
    const int row = LBOX_CurQueryCell(list).row;
    fChosenIndex = row - 1;
    fChosenText = ChoiceOfRow(row);
    if (EVENT_MouseUserIsClickDouble()) DoOK(nullptr, 0);
}

void AListWindow::ApplyValues() {
    kit::Widget* list = List();
    if (list == nullptr) return;
    if (fMultiple != 0) {
        // Starting empty keeps indexes of an earlier call out; selected rows 2 and 4 give 1 and 3.
        fSelection.clear();
        for (int row = 1; row <= LBOX_GetUsedRows(list); ++row) {
            LBOX_GoColRow(list, 1, row);
            if (LBOX_IsCurSelected(list)) fSelection.push_back(row - 1);
        }
        return;
    }
    const int row = LBOX_CurQueryCell(list).row;
    fChosenIndex = row - 1;
    if (row >= 1 && row <= static_cast<int>(fItems.size())) fChosenText = ChoiceOfRow(row);
}

int AListWindow::RunForChoice(std::string& text, std::int32_t& index) {
    OpenWindow();
    const int result = RunModal();
    // The results are copied before Close because the dialog lives for one run. They are written
    // after Cancel too, so callers must check the answer.
    text = fChosenText;
    index = fChosenIndex;
    Close(0);
    return result;
}

int AListWindow::RunForSelection(std::vector<std::int32_t>& selection) {
    OpenWindow();
    const int result = RunModal();
    selection = fSelection;
    Close(0);
    return result;
}
