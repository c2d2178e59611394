/*
 * Registers the icon area wrapper under the class name "IArea" and passes colours on to its kit
 * widget.
 */
#include "framework/AIArea.h"

#include "kit/objects/wgt.h"

namespace {

const AWidgetClassRegistrar gRegisterIArea("IArea", &CreateWidgetWrapper<AIArea>);

}  // namespace

void AIArea::SetColors(const AColor& foreground, const AColor& background) {
    if (fKitWidget == nullptr) return;
    WGT_SetFgColor(fKitWidget, foreground.Get());
    WGT_SetBgColor(fKitWidget, background.Get());
}
