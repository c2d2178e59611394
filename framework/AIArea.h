// The wrapper of a kit icon area (an icon shown in a dialog).
#pragma once

#include "framework/AOIWidget.h"

class AIArea : public AOIWidget {
public:
    void SetColors(const AColor& foreground, const AColor& background) override;
    // Every notification gets the kit's handling only.
    std::intptr_t Notify(int code) override { return DefaultNotify(code); }
};
