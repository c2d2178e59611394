#include "kit/widgets/slidr.h"

#include "kit/objects/wgt.h"

std::int32_t SLIDR_GetThumbPos(kit::Widget* slider) { return WGT_GetValue(slider); }

void SLIDR_SetThumbPos(kit::Widget* slider, std::int32_t position) { WGT_SetValue(slider, position); }
