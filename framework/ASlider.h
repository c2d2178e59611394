// The wrapper of a kit slider ("*Slider"): its value is the thumb position.
#pragma once

#include <cstdint>

#include "framework/AOIWidget.h"

class ASlider : public AOIWidget {
public:
    virtual std::int32_t GetValue();
    virtual void SetValue(std::int32_t value);
};
