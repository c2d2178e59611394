#include "kit/widgets/tbut.h"

#include "kit/events/event.h"
#include "kit/objects/wgt.h"

namespace kit {

TextButton::TextButton() : Widget("button") {}

std::intptr_t TextButton::DefaultNotify(int code) {
    if (code != kNfyPress) return Widget::DefaultNotify(code);
    auto over = [this] {
        const Point p = EVENT_GetCurAbsLoc();
        const Point o = AbsOrigin();
        return p.x >= o.x && p.y >= o.y && p.x < o.x + box.w && p.y < o.y + box.h;
    };
    bool released = false;
    bool inside = over();
    EVENT_TrackDownBegin(this);
    while (EVENT_TrackDown()) {
        inside = over();
        released = (EVENT_KbUserGetMods() & kModButtons) == 0;
    }
    EVENT_TrackDownEnd();
    if (!released || !inside || !IsEffectivelyEnabled()) return 0;
    if (style == 1) value = value != 0 ? 0 : 1;
    if (style == 2) value = 1;
    Notify(kNfyButtonActivate);
    return 1;
}

}  // namespace kit

void TBUT_SetSelected(kit::Widget* button, int selected) { WGT_SetValue(button, selected != 0 ? 1 : 0); }

int TBUT_IsSelected(kit::Widget* button) { return WGT_GetValue(button) != 0 ? 1 : 0; }

void TBUT_SetLabel(kit::Widget* button, const std::string& label) { WGT_SetLabel(button, label); }

std::string TBUT_GetLabel(kit::Widget* button) { return WGT_GetLabel(button); }
