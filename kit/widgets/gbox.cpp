/*
 * Draws a group box in one of three looks chosen by the widget's style. The label is resolved
 * once, before the port is opened, and all three looks use that one string. The sunken and title
 * looks put the label inside the full frame; a style matching neither gets the plain frame, whose
 * top line is broken by the label.
 */
#include "kit/widgets/gbox.h"

#include "kit/core/char.h"
#include "kit/draw/Look.h"
#include "kit/draw/font.h"

#include <cairo.h>

namespace kit {
namespace {

[[maybe_unused]] const bool gRegistered = RegisterWidgetClassOf<GroupBox>("groupbox");

// The gap between a group frame's line and its label.
constexpr double kLabelGap = 3;
// Where a group's label begins, from the frame's left edge.
constexpr double kLabelInset = 8;

}  // namespace

GroupBox::GroupBox() : Widget("groupbox") {}

void GroupBox::Draw() {
    const std::string shown = ShownLabel(label);
    look::InPort(this, [&](cairo_t* cr) {
        switch (style) {
            case kGroupSunken:
                look::FrameBox(cr, 0, 0, box.w, box.h, look::kBorderColor);
                // Two one-pixel lines just inside the top and left border make the field look
                // sunken.
                look::FillBox(cr, 1, 1, box.w - 1, 1, look::kDimmedColor);
                look::FillBox(cr, 1, 1, 1, box.h - 1, look::kDimmedColor);
                look::ShowText(cr, this, shown, 2, 0, box.w - 4, box.h, look::Align::Left, true);
                break;
            case kGroupTitle:
                look::FillBox(cr, 0, 0, box.w, box.h, look::kFaceColor);
                look::FrameBox(cr, 0, 0, box.w, box.h, look::kBorderColor);
                look::ShowText(cr, this, shown, 4, 0, box.w - 8, box.h, look::Align::Left, true);
                break;
            default: {
                // The frame's top line runs through the middle of the label.
                const double line = look::LineHeight(look::FontOf(this));
                // Cut to a whole pixel: a line height of 15 puts the frame's top at 7, and the
                // frame's height shrinks by the same 7, so its bottom edge stays on the box.
                const double top = static_cast<int>(line / 2);
                look::FrameBox(cr, 0, top, box.w, box.h - top, look::kBorderColor);
                if (!shown.empty()) {
                    // The font must be set before measuring, as cairo measures with the font
                    // current in cr.
                    look::FontOf(this)->Apply(cr);
                    cairo_text_extents_t te;
                    cairo_text_extents(cr, CHAR_ToUtf8(shown).c_str(), &te);
                    // The patch hides the frame line and so comes after FrameBox and before the
                    // text. A label 40 wide is drawn from 8 to 48, and the patch reaches from 5 to
                    // 53.
                    look::FillBox(cr, kLabelInset - kLabelGap, 0, te.x_advance + 2 * kLabelGap + 2, line,
                                  look::kWindowColor);
                    look::ShowText(cr, this, shown, kLabelInset, 0, box.w - 2 * kLabelInset, line,
                                   look::Align::Left, false);
                }
                break;
            }
        }
    });
}

}  // namespace kit
