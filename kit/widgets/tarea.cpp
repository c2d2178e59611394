#include "kit/widgets/tarea.h"

#include <string>
#include <vector>

#include "kit/draw/TextWrap.h"
#include "kit/draw/Look.h"
#include "kit/draw/font.h"
#include "kit/objects/wgt.h"

namespace kit {
namespace {

[[maybe_unused]] const bool gRegistered = RegisterWidgetClassOf<TextArea>("textarea");

}  // namespace

TextArea::TextArea() : Widget("textarea") {}

void TextArea::Draw() {
    look::InPort(this, [this](cairo_t* cr) {
        std::string shown = text.empty() ? ShownLabel(label) : text;
        // An area with room for more than one line breaks a text wider than
        // itself between words; a one-line area shows what fits.
        look::FontOf(this)->Apply(cr);
        if (box.h >= 2 * look::LineHeightIn(cr)) {
            const std::vector<std::string> lines = WrapText(shown, look::FontOf(this), box.w);
            shown.clear();
            for (std::size_t i = 0; i < lines.size(); ++i) shown += (i == 0 ? "" : "\n") + lines[i];
        }
        look::ShowText(cr, this, shown, 0, 0, box.w, box.h, look::Align::Left, false);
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
