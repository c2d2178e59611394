// SLIDR_ sliders: the thumb position is the slider's value.
#pragma once

#include "kit/objects/object.h"

#include <cstdint>

std::int32_t SLIDR_GetThumbPos(kit::Widget* slider);
void SLIDR_SetThumbPos(kit::Widget* slider, std::int32_t position);
