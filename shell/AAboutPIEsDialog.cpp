/*
 * Shows the recorded plug-in libraries in a modal list, with the information text of the picked
 * one. Make swaps the list box factory while the dialog is constructed, so that its list can
 * colour single rows. RestoreValues fills the list from the manager and hands over the row numbers
 * of libraries that are not kept, which DrawCellText looks up for the cell being drawn. RowPicked
 * uses the row's text, a file name, as the key back into the manager.
 */
#include "shell/AAboutPIEsDialog.h"

#include "kit/draw/color.h"
#include "kit/draw/Look.h"
#include "kit/draw/draw.h"
#include "shell/APIEManager.h"

#include <vector>

namespace {

AOIWidget* CreateModuleList(ACommandHandler* nextHandler, AOIWidget* parent, kit::Widget* child, std::intptr_t) {
    return new APIEsListBox(nextHandler, parent, child);
}

// While a dialog is loaded its list boxes are wrapped as APIEsListBox; the
// list boxes of every other window keep their wrapper.
class ModuleListWrapping {
public:
    ModuleListWrapping() {
        // The record is copied because the destructor must put it back after the class has been
        // registered anew.
        if (const AWidgetFactory* previous = FindWidgetClass("ListBox")) fPrevious = *previous;
        RegisterWidgetClass("ListBox", AWidgetFactory{&CreateModuleList, 0});
    }
    ~ModuleListWrapping() { RegisterWidgetClass("ListBox", fPrevious); }
    ModuleListWrapping(const ModuleListWrapping&) = delete;
    ModuleListWrapping& operator=(const ModuleListWrapping&) = delete;

private:
    AWidgetFactory fPrevious;
};

}  // namespace

void APIEsListBox::DrawCellText(const std::string& text) {
    kit::Widget* list = GetKitWidget();
    const int color = RowColor(LBOX_CurQueryCell(list).row);
    if (color < 0) {
        AListBox::DrawCellText(text);
        return;
    }
    kit::Rect cell, clip;
    LBOX_CurQueryRects(list, cell, clip);
    kit::Color* on = DRAW_GetOnColor(list);
    kit::Color* off = DRAW_GetOffColor(list);
    // The list carries another on-colour while the text is drawn; this reference holds the old one
    // for the restoring call below.
    kit::Ref(on);
    kit::Color* shade = COLOR_LoadById(color);
    DRAW_SetColors(list, shade, off);
    if (DRAW_ClipRect(list, clip)) {
        const kit::Rect inside{static_cast<std::int16_t>(cell.x + kit::kFieldTextInset), cell.y,
                               static_cast<std::int16_t>(cell.w - 2 * kit::kFieldTextInset), cell.h};
        DRAW_MultiLineText(list, text, inside, kit::kTextMiddle);
    }
    DRAW_ClipEnd(list);
    DRAW_SetColors(list, on, off);
    kit::Unref(shade);
    kit::Unref(on);
}

AAboutPIEsDialog* AAboutPIEsDialog::Make(const APIEManager& manager) {
    // Must live until the constructor has returned, since the list is looked up there by its
    // wrapped type.
    ModuleListWrapping wrapping;
    return new AAboutPIEsDialog(manager);
}

AAboutPIEsDialog::AAboutPIEsDialog(const APIEManager& manager)
    : ADialogBox(nullptr, 0, "DialogMod", "dPIEsListDBox"), fManager(&manager) {
    fList = dynamic_cast<APIEsListBox*>(ListChild("PIEs"));
    SetChildHandlerSelf("PIEs*ListBox", &AAboutPIEsDialog::RowPicked, kChildClick);
}

void AAboutPIEsDialog::RestoreValues() {
    std::vector<std::string> names;
    std::set<int> removed;
    for (const auto& [fileName, module] : fManager->Modules()) {
        names.push_back(fileName);
        // The name is already in the vector, so rows count from 1: with the second of three
        // modules not kept, the set is {2} and RowColor(2) gives 4.
        if (!module->IsKept()) removed.insert(static_cast<int>(names.size()));
    }
    ResetList("PIEs");
    SetListStrings("PIEs", names);
    if (fList != nullptr) fList->SetRemovedRows(std::move(removed));
}

void AAboutPIEsDialog::RowPicked(AOIWidget*, std::intptr_t) {
    std::vector<std::string> picked;
    GetListStrings("PIEs", picked, 1);
    // With nothing picked the field keeps its text, while a name unknown to the manager empties
    // it.
    if (picked.empty()) return;
    const APIEModule* module = fManager->FindPIEModule(picked.front());
    SetFieldText("Information", module != nullptr ? module->InfoText() : std::string());
}

void ShowAboutPIEsDialog() { ShowAboutPIEsDialog(APIEManager::Program()); }

void ShowAboutPIEsDialog(const APIEManager& manager) {
    AAboutPIEsDialog* dialog = AAboutPIEsDialog::Make(manager);
    dialog->OpenWindow();
    dialog->RunModal();
    dialog->Close(0);
}
