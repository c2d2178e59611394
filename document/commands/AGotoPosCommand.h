// "Go to Position" (command 703): the user types a point within the drawing
// area and the layer marks it.  Not undoable.
#pragma once

#include <cstdint>
#include <string>

#include "framework/ACommand.h"
#include "framework/ADialogBox.h"
#include "geometry/ARealRect.h"

class ALayer;

// "dGotoPosDBox": accepts only numbers within the drawing area, its bounds
// included.
class AGotoPosDialog : public ADialogBox {
public:
    AGotoPosDialog(ACommandHandler* nextHandler, const ARealRect& extent);
    int ValidateValues() override;

private:
    ARealRect fExtent;
};

class AGotoPosCommand : public ACommand {
public:
    static constexpr std::int32_t kNumber = 703;

    AGotoPosCommand(std::int32_t number, ALayer* layer);
    void DoIt() override;

private:
    ALayer* fLayer = nullptr;
};
