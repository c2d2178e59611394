/*
 * Runs the owner's action within the mouse press itself, between two drawings of the button's
 * frame, and registers the wrapper class during static initialisation.
 */
#include "overlays/A3DTButton.h"

#include "framework/AOIResource.h"
#include "kit/draw/draw.h"
#include "kit/objects/object.h"

namespace {

const AWidgetClassRegistrar gRegister3DTButton("3DTButton", &CreateWidgetWrapper<A3DTButton>);
// The frame of a held button: the kit's foreground colour.
constexpr int kFrameColor = 1;

}  // namespace

void A3DTButton::EnsureRegistered() { (void)gRegister3DTButton; }

void A3DTButton::FrameBox() {
    kit::Widget* port = GetPort();
    if (port == nullptr) return;
    const AColor color = AColor::AColorById(kFrameColor);
    DRAW_SetColors(port, color.Get(), color.Get());
    DRAW_Rect(port, kit::Rect{0, 0, port->box.w, port->box.h});
}

std::intptr_t A3DTButton::MouseDownHook(int) {
    FrameBox();
    // The action runs inside this call, so a repeating one holds back the second FrameBox until it
    // ends.
    ChildNotify(GetName(), this, 0, kChildClick);
    FrameBox();
    return 1;
}
