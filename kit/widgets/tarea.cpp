#include "kit/widgets/tarea.h"

#include "kit/draw/Look.h"
#include "kit/objects/wgt.h"

namespace kit {
namespace {

[[maybe_unused]] const bool gRegistered = RegisterWidgetClassOf<TextArea>("textarea");

}  // namespace

TextArea::TextArea() : Widget("textarea") {}

void TextArea::Draw() {
    look::InPort(this, [this](cairo_t* cr) {
        look::ShowText(cr, this, text.empty() ? ShownLabel(label) : text, 0, 0, box.w, box.h, look::Align::Left,
                       false);
    });
}

}  // namespace kit

std::string TAREA_GetLabel(kit::Widget* area) {
    if (!area) return {};
    return area->text.empty() ? area->label : area->text;
}

void TAREA_SetLabel(kit::Widget* area, const std::string& text) {
    if (!area) return;
    if (area->label == text && area->text.empty()) return;
    // The label is the area's one text from now on.
    area->label = text;
    area->text.clear();
    WGT_Inval(area, nullptr);
}
