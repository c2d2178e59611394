// The wrapper of the palette of a pop-up palette window: it announces the
// notifications of its children to its dependents and reads and sets the
// palette's selection.
#pragma once

#include <string>

#include "framework/AOIPanel.h"

class APalette : public AOIPanel {
public:
    APalette() = default;

    // Announces change `code` with the widget as data; answers 1.
    virtual int ChildActivated(const std::string& name, AOIWidget* widget, int code);
    virtual void SetSelected(int index);
    virtual int GetSelected();
};
