// SLIDR_ sliders: a thumb on a horizontal track; the thumb position is the
// slider's value, from 0 to the slider's maximum (the resource's style; 0
// stands for 100), one tick a step.  A press on the track puts the thumb
// at the step under the pointer; Left and Right (Down and Up) step it by
// one.  Either tells the slider 150 (activation) when the value changed.
#pragma once

#include "kit/objects/object.h"

#include <cstdint>

namespace kit {

class Slider : public Widget {
public:
    Slider();
    void Draw() override;
    std::intptr_t HandleInput(int code) override;

    // The largest value.
    std::int32_t Maximum() const;
    // The value of the step nearest to a point of the widget.
    std::int32_t ValueAt(int x) const;
    // The x of the thumb's centre for a value.
    double ThumbCentre(std::int32_t position) const;

private:
    void MoveTo(std::int32_t position);
};

}  // namespace kit

std::int32_t SLIDR_GetThumbPos(kit::Widget* slider);
void SLIDR_SetThumbPos(kit::Widget* slider, std::int32_t position);
