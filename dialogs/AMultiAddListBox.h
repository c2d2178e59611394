// The list of the multiple add of the layers dialog, and of the dialogs that
// read from another layer ("Parameters*MAListBox"): rows of several layers,
// each layer's own row (in the title font) above its parameters; several
// rows may be selected.  Up and Down move the selection as a click does, and
// the owner hears of each step as of a click.
#pragma once

#include "framework/AListBox.h"

class AMultiAddListBox : public AListBox {
public:
    AMultiAddListBox(ACommandHandler* nextHandler, AView* superView, kit::Widget* list);
    ~AMultiAddListBox() override;

    void DrawFocusMark(ACell, int) override {}
    void EraseFocusMark(ACell, int) override {}
};
