/*
 * Draws a widget as its whole box filled with the line colour, so the box's size sets the
 * thickness.
 */
#include "kit/widgets/sepr.h"

#include "kit/draw/Look.h"

namespace kit {
namespace {

[[maybe_unused]] const bool gRegistered = RegisterWidgetClassOf<Separator>("separator");

}  // namespace

Separator::Separator() : Widget("separator") {}

void Separator::Draw() {
    look::InPort(this, [this](cairo_t* cr) { look::FillBox(cr, 0, 0, box.w, box.h, look::kLineColor); });
}

}  // namespace kit
