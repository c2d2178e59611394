// Separators: a line across the widget's box.
#pragma once

#include "kit/objects/object.h"

namespace kit {

class Separator : public Widget {
public:
    Separator();
    void Draw() override;
};

}  // namespace kit
