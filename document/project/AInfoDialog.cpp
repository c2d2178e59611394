#include "document/project/AInfoDialog.h"

#include "kit/widgets/lbox.h"

AInfoDialog::AInfoDialog(ACommandHandler* nextHandler, const std::string& module, const std::string& resourceName)
    : ADialogBox(nextHandler, 0, module, resourceName) {}

void AInfoDialog::SetRows(const std::vector<AParameterEntry>& rows) {
    fRows = rows;
    RedrawRows();
}

void AInfoDialog::GetRows(std::vector<AParameterEntry>& rows) {
    if (fCancelled == 0) rows = fRows;
}

void AInfoDialog::EndRowEditing() {
    kit::Widget* list = ChildWidget("LayersData", "*LayersDataList");
    if (list == nullptr) return;
    LBOX_EndEdit(list);
    LBOX_AllUnselect(list);
}

void AInfoDialog::RedrawRows() { InvalidateChild(kRowsList); }

void AInfoDialog::DoCancel(AOIWidget* child, std::intptr_t value) {
    fCancelled = 1;
    ADialogBox::DoCancel(child, value);
}
