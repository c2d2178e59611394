// The go-to dialog of the mesh layers ("dGotoDBox" of module "Mesh"): which
// element or node to show, within the range of the mesh's numbers.
#pragma once

#include <cstdint>
#include <string>

#include "framework/ADialogBox.h"

class AGotoElemNodeDialog : public ADialogBox {
public:
    static constexpr const char* kOutOfRange = "Please type a number within the valid range";

    // Shows the title, the range "min...max" and min in "Num" once opened;
    // "Num" has the keyboard focus.
    AGotoElemNodeDialog(const std::string& title, std::int32_t minimum, std::int32_t maximum);

    void OpenWindow() override;
    // A number outside the range (or no number) alerts and keeps the
    // dialog open.
    int ValidateValues() override;

    std::int32_t GetNumber() const { return number_; }

private:
    std::string title_;
    std::int32_t minimum_ = 0;
    std::int32_t maximum_ = 0;
    std::int32_t number_ = 0;
};
