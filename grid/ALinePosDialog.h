// "dLinePosDialogBox": a grid line's position typed between its neighbours.
// OK is refused, with an alert, for text that is no finite number and for a
// position on or beyond a neighbour.
#pragma once

#include "framework/ADialogBox.h"

class ALinePosDialog : public ADialogBox {
public:
    static constexpr const char* kNotANumber = "Please enter a valid number";

    // The limits are absolute positions, both excluded.
    ALinePosDialog(ACommandHandler* parent, std::intptr_t options, const std::string& module,
                   const std::string& name, double lower, double upper);

    int ValidateValues() override;

    // The typed position: false for text that is no finite number.
    static bool ReadPosition(ADialogBox& dialog, const std::string& field, double& value);

private:
    double fLower;
    double fUpper;
};
