// "dGotoBlockDBox": a block typed by its column and row, each within the
// grid; OK refuses numbers outside it and keeps the dialog open.
#pragma once

#include "framework/ADialogBox.h"

#include <cstdint>
#include <string>

class AGotoCellDialog : public ADialogBox {
public:
    static constexpr const char* kOutOfRange = "Please type numbers within the valid range";

    AGotoCellDialog(ACommandHandler* parent, std::int32_t columns, std::int32_t rows);

    // Shows the ranges "1...n" and column and row 1.
    void RestoreValues() override;
    // Both fields integers, 0 < column <= columns and 0 < row <= rows.
    int ValidateValues() override;
    // The typed numbers; 0 when a field holds anything but one whole
    // number (blanks around it aside).
    std::int32_t GetColumn();
    std::int32_t GetRow();

private:
    std::int32_t ReadWhole(const std::string& field);

    std::int32_t fColumns;
    std::int32_t fRows;
};
