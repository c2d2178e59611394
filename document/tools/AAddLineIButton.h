// The palette button of the grid's add-line tool
// ("CreateLine*AddLineIButton"), a button of every project window: its value
// chooses column lines (0) or row lines (2).  Its frame tells the two apart
// while it is chosen: the thick kit pen 15 for row lines, the thin pen 14 for
// column lines.
#pragma once

#include "framework/AToolButton.h"

class AAddLineIButton : public AToolButton {
public:
    // The kit pens of the frame: row lines, column lines.
    static constexpr int kRowLinesPen = 15;
    static constexpr int kColumnLinesPen = 14;

    using AToolButton::AToolButton;

    // The pen of the value first, then the tool button's click.
    void Click(int code) override;
    // The tool button's look; a chosen button keeps the pen of its value.
    void UpdateLook() override;

    // The frame pen for the button's value.
    int ValuePen();
};
