#include "grid/AGotoCellDialog.h"

#include "framework/Alerts.h"
#include "grid/GridResources.h"

#include <string>

AGotoCellDialog::AGotoCellDialog(ACommandHandler* parent, std::int32_t columns, std::int32_t rows)
    : ADialogBox(parent, 0, gridres::kModule, "dGotoBlockDBox"), fColumns(columns), fRows(rows) {}

void AGotoCellDialog::RestoreValues() {
    SetAreaText("ColRange", "1..." + std::to_string(fColumns));
    SetAreaText("RowRange", "1..." + std::to_string(fRows));
    SetFieldInteger("Col", 1);
    SetFieldInteger("Row", 1);
}

std::int32_t AGotoCellDialog::GetColumn() {
    std::int32_t column = 0;
    return GetFieldInteger("Col", column) != 0 ? column : 0;
}

std::int32_t AGotoCellDialog::GetRow() {
    std::int32_t row = 0;
    return GetFieldInteger("Row", row) != 0 ? row : 0;
}

int AGotoCellDialog::ValidateValues() {
    const std::int32_t column = GetColumn();
    const std::int32_t row = GetRow();
    if (column > 0 && column <= fColumns && row > 0 && row <= fRows) return 1;
    InfoAlert(kOutOfRange);
    return 0;
}
