/*
 * Lets the user type a column and a row and checks them against the grid's size. The check and the
 * getters read the fields through the same ReadWhole, so what was accepted is what the caller
 * gets.
 */
#include "grid/AGotoCellDialog.h"

#include "framework/Alerts.h"
#include "grid/GridResources.h"

#include <charconv>
#include <string>

AGotoCellDialog::AGotoCellDialog(ACommandHandler* parent, std::int32_t columns, std::int32_t rows)
    : ADialogBox(parent, 0, gridres::kModule, "dGotoBlockDBox"), fColumns(columns), fRows(rows) {}

void AGotoCellDialog::RestoreValues() {
    SetAreaText("ColRange", "1..." + std::to_string(fColumns));
    SetAreaText("RowRange", "1..." + std::to_string(fRows));
    SetFieldInteger("Col", 1);
    SetFieldInteger("Row", 1);
}

std::int32_t AGotoCellDialog::ReadWhole(const std::string& field) {
    std::string text;
    GetFieldText(field, text);
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    if (first == std::string::npos) return 0;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // from_chars does not accept a leading plus, so it is skipped by hand.
    if (*begin == '+') ++begin;
    std::int32_t value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // " +12 " gives 12, while "12a" stops early and gives 0, as does a number too large for 32
    // bits. ValidateValues refuses 0, since blocks count from 1.
    return error == std::errc() && stop == end ? value : 0;
}

std::int32_t AGotoCellDialog::GetColumn() { return ReadWhole("Col"); }

std::int32_t AGotoCellDialog::GetRow() { return ReadWhole("Row"); }

int AGotoCellDialog::ValidateValues() {
    const std::int32_t column = GetColumn();
    const std::int32_t row = GetRow();
    if (column > 0 && column <= fColumns && row > 0 && row <= fRows) return 1;
    InfoAlert(kOutOfRange);
    return 0;
}
