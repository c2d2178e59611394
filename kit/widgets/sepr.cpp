#include "kit/widgets/sepr.h"

#include "kit/draw/Look.h"

namespace kit {
namespace {

std::unique_ptr<Widget> Make(const std::string&) { return std::make_unique<Separator>(); }

[[maybe_unused]] const bool gRegistered = RegisterWidgetClass("separator", &Make);

}  // namespace

Separator::Separator() : Widget("separator") {}

void Separator::Draw() {
    look::InPort(this, [this](cairo_t* cr) { look::FillBox(cr, 0, 0, box.w, box.h, look::kLineColor); });
}

}  // namespace kit
