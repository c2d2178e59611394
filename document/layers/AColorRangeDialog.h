// "dMinMaxDBox": the colour range of a layer.  Both bounds must be numbers
// and the minimum not above the maximum; "Auto" fills in the layer's
// automatic range.
#pragma once

#include "framework/ADialogBox.h"

class ALayer;

class AColorRangeDialog : public ADialogBox {
public:
    AColorRangeDialog(ACommandHandler* nextHandler, ALayer* layer);
    int ValidateValues() override;
    // The handler of "Auto*TButton".
    virtual void AutoRange(AOIWidget* child, std::intptr_t value);

private:
    ALayer* fLayer = nullptr;
};
