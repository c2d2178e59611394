/*
 * Reads and sets a kit slider's thumb position directly, keeping no copy of the value in the
 * wrapper.
 */
#include "framework/ASlider.h"

#include "kit/widgets/slidr.h"

namespace {

const AWidgetClassRegistrar gSliderClass("Slider", &CreateWidgetWrapper<ASlider>);

}  // namespace

std::int32_t ASlider::GetValue() { return SLIDR_GetThumbPos(GetKitWidget()); }

void ASlider::SetValue(std::int32_t value) { SLIDR_SetThumbPos(GetKitWidget(), value); }
