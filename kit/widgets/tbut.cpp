/*
 * Draws and runs push buttons, check boxes and radio buttons, with style choosing between them. A
 * mouse click, the Space key and the label's marked letter all end in Press, which updates the
 * value and then notifies, so the three ways act alike. The selected state is the widget's value,
 * which Draw reads and the TBUT_ functions set and query.
 */
#include "kit/widgets/tbut.h"

#include "kit/draw/Look.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"

#include <cairo.h>
#include <algorithm>
#include <cctype>
#include <cmath>

namespace kit {

namespace {

[[maybe_unused]] const bool gRegistered = RegisterWidgetClassOf<TextButton>("button");

}  // namespace

TextButton::TextButton() : Widget("button") {}

void TextButton::Draw() {
    look::InPort(this, [this](cairo_t* cr) {
        using namespace look;
        const double width = box.w, height = box.h;
        const MarkedLabel shown = ParseMarkedLabel(ShownLabel(label));
        if (style == kButtonCheck || style == kButtonRadio) {
            // The mark is 13 pixels, or less in a low box. In a height of 20, top is floor(3.5) =
            // 3; whole pixels keep the edges sharp.
            const double size = std::min(13.0, height);
            const double top = std::floor((height - size) / 2);
            if (style == kButtonCheck) {
                FillBox(cr, 0, top, size, size, kFieldColor);
                FrameBox(cr, 0, top, size, size, kBorderColor);
                if (value) {
                    Set(cr, enabled ? kTextColor : kDimmedColor);
                    cairo_set_line_width(cr, 2);
                    // At size 13 the tick runs from (3, 6.5) to (6, 9.5) and up to (10, 3),
                    // measured from the top of the box.
                    cairo_move_to(cr, 3, top + size / 2);
                    cairo_line_to(cr, size / 2 - 0.5, top + size - 3.5);
                    cairo_line_to(cr, size - 3, top + 3);
                    cairo_stroke(cr);
                }
            } else {
                Set(cr, kFieldColor);
                // The half pixel off the radius keeps the 1 pixel outline within the mark. The
                // fill preserves the path so that the stroke can use it again.
                cairo_arc(cr, size / 2, top + size / 2, size / 2 - 0.5, 0, 2 * M_PI);
                cairo_fill_preserve(cr);
                Set(cr, kBorderColor);
                cairo_set_line_width(cr, 1);
                cairo_stroke(cr);
                if (value) {
                    Set(cr, enabled ? kTextColor : kDimmedColor);
                    cairo_arc(cr, size / 2, top + size / 2, size / 4, 0, 2 * M_PI);
                    cairo_fill(cr);
                }
            }
            ShowText(cr, this, shown.text, size + 5, 0, width - size - 5, height, Align::Left, true, shown.mark);
            Window* window = GetWindow();
            if (window != nullptr && window->focus == this && enabled) {
                // The keyboard's place: a dotted frame around the label.
                const double dash = 1.0;
                Set(cr, kTextColor);
                cairo_set_line_width(cr, 1);
                cairo_set_dash(cr, &dash, 1, 0);
                // A button narrower than its mark would give a negative width, hence the lower
                // bound of 0.
                cairo_rectangle(cr, size + 2.5, 0.5, std::max(0.0, width - size - 3), std::max(0.0, height - 1));
                cairo_stroke(cr);
                cairo_set_dash(cr, nullptr, 0, 0);
            }
            return;
        }
        FillBox(cr, 0, 0, width, height, value ? kPressedColor : kFaceColor);
        FrameBox(cr, 0, 0, width, height, kBorderColor);
        if (style == kButtonDefault) {
            FrameBox(cr, 0, 0, width, height, kTextColor);
            FrameBox(cr, 1, 1, width - 2, height - 2, kBorderColor);
        }
        ShowText(cr, this, shown.text, 2, 1, width - 4, height - 2, Align::Center, true, shown.mark);
    });
}

bool TextButton::TakeMnemonic(int ch) {
    const char mnemonic = ParseMarkedLabel(ShownLabel(label)).Mnemonic();
    // The range check comes before tolower, which is defined only for unsigned char values and
    // EOF. Case is ignored: "&Save" answers to both s and S. False means that the button did not
    // take the letter.
    if (mnemonic == 0 || ch <= 0 || ch >= 256 || !IsShown() || !IsEffectivelyEnabled() ||
        std::tolower(static_cast<unsigned char>(mnemonic)) != std::tolower(ch))
        return false;
    Press();
    return true;
}

void TextButton::Press() {
    // A check box or radio button that changes shows its new state.
    if (style == kButtonCheck) WGT_SetValue(this, value != 0 ? 0 : 1);
    // Pressing a radio button again leaves it selected; clearing the others of its group is up to
    // the program.
    if (style == kButtonRadio) WGT_SetValue(this, 1);
    // Comes last, so a handler that asks for the value gets the new one.
    Notify(kNfyButtonActivate);
}

std::intptr_t TextButton::HandleInput(int code) {
    // Push buttons don't take Space here; for them the key goes on to the default handling, as
    // does Space with Control or Alt.
    if (code == kNfyKey && (style == kButtonCheck || style == kButtonRadio) && EVENT_KbUserGetCode() == kKeyChar &&
        EVENT_KbUserGetAsciiChar() == ' ' && (EVENT_KbUserGetMods() & (kModControl | kModAlt)) == 0) {
        Press();
        WGT_KeyHandled(this);
        return 1;
    }
    if (code != kNfyPress) return Widget::HandleInput(code);
    // Released elsewhere, the press changes nothing and tells nothing.
    if (!EVENT_TrackPressOver(this)) return 0;
    Press();
    return 1;
}

}  // namespace kit

void TBUT_SetSelected(kit::Widget* button, int selected) { WGT_SetValue(button, selected != 0 ? 1 : 0); }

int TBUT_IsSelected(kit::Widget* button) { return WGT_GetValue(button) != 0 ? 1 : 0; }

void TBUT_SetLabel(kit::Widget* button, const std::string& label) { WGT_SetLabel(button, label); }

std::string TBUT_GetLabel(kit::Widget* button) { return WGT_GetLabel(button); }
