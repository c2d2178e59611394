/*
 * Lets the user pick a whole number by placing a thumb on a horizontal track. ThumbCentre turns a
 * value into an x and ValueAt does the reverse, over the same span, so a press lands on the step
 * drawn there. Presses and arrow keys both go through MoveTo, which limits, stores, redraws and
 * notifies.
 */
#include "kit/widgets/slidr.h"

#include "kit/core/keys.h"
#include "kit/draw/Look.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

[[maybe_unused]] const bool gRegistered = RegisterWidgetClassOf<Slider>("slider");

constexpr std::int32_t kDefaultMaximum = 100;
constexpr double kThumbWidth = 8;
// Steps closer than this many pixels get no ticks.
constexpr double kLeastTickGap = 4;

}  // namespace

Slider::Slider() : Widget("slider") {}

std::int32_t Slider::Maximum() const { return style != 0 ? static_cast<std::int32_t>(style) : kDefaultMaximum; }

double Slider::ThumbCentre(std::int32_t position) const {
    // The thumb's centre stays half a thumb from each end. At width 108 the span is 100, so value
    // 25 of 100 lies at x 29, and ValueAt(29) gives 25 again. The minimum of 1 keeps ValueAt from
    // dividing by zero.
    const double span = std::max(1.0, box.w - kThumbWidth);
    const std::int32_t shown = std::clamp(position, 0, Maximum());
    return kThumbWidth / 2 + span * shown / Maximum();
}

std::int32_t Slider::ValueAt(int x) const {
    const double span = std::max(1.0, box.w - kThumbWidth);
    const double step = std::round((x - kThumbWidth / 2) * Maximum() / span);
    return static_cast<std::int32_t>(std::clamp(step, 0.0, static_cast<double>(Maximum())));
}

void Slider::Draw() {
    look::InPort(this, [this](cairo_t* cr) {
        using namespace look;
        const double middle = std::floor(box.h / 2.0);
        FillBox(cr, kThumbWidth / 2, middle - 1, std::max(0.0, box.w - kThumbWidth), 3, kLineColor);
        // Width 108 with maximum 20 leaves 5 pixels a step and gets ticks; maximum 50 leaves 2 and
        // gets none.
        const double gap = (box.w - kThumbWidth) / Maximum();
        for (std::int32_t i = 0; gap >= kLeastTickGap && i <= Maximum(); ++i) {
            FillBox(cr, std::floor(ThumbCentre(i)), box.h - 4, 1, 4, kBorderColor);
        }
        const double left = std::floor(ThumbCentre(value) - kThumbWidth / 2);
        FillBox(cr, left, 1, kThumbWidth, box.h - 6, enabled ? kFaceColor : kLineColor);
        FrameBox(cr, left, 1, kThumbWidth, box.h - 6, kBorderColor);
    });
}

void Slider::MoveTo(std::int32_t position) {
    position = std::clamp(position, 0, Maximum());
    // Pressing the current step or stepping past an end changes nothing, so no activation is sent.
    if (position == value) return;
    // Stored before Notify, so that a handler reads the new value.
    value = position;
    WGT_Inval(this, nullptr);
    Notify(kNfyButtonActivate);
}

std::intptr_t Slider::HandleInput(int code) {
    if (code == kNfyPress) {
        WGT_GainFocus(this);
        MoveTo(ValueAt(WGT_QueryUserEventLoc(this).x));
        return 1;
    }
    if (code == kNfyKey || code == kNfyNavKey) {
        const int key = EVENT_KbUserGetCode();
        const int step = key == kKeyRight || key == kKeyUp ? 1 : key == kKeyLeft || key == kKeyDown ? -1 : 0;
        if (step == 0) return Widget::HandleInput(code);
        MoveTo(value + step);
        WGT_KeyHandled(this);
        return 1;
    }
    return Widget::HandleInput(code);
}

}  // namespace kit

std::int32_t SLIDR_GetThumbPos(kit::Widget* slider) { return WGT_GetValue(slider); }

void SLIDR_SetThumbPos(kit::Widget* slider, std::int32_t position) { WGT_SetValue(slider, position); }
