#include "kit/widgets/tarea.h"

#include "kit/objects/wgt.h"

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
