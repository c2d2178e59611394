/*
 * Registers the wrapper for kit children of class "Palette", passes selection calls to the kit
 * widget, and turns a child's activation into a change announcement.
 */
#include "framework/APalette.h"

#include "kit/widgets/palet.h"

namespace {

const AWidgetClassRegistrar gPaletteClass("Palette", &CreatePanelWrapper<APalette>);

}  // namespace

int APalette::ChildActivated(const std::string&, AOIWidget* widget, int code) {
    Changed(code, AsChangeData(widget));
    return 1;
}

void APalette::SetSelected(int index) { PALET_SetSelected(GetKitWidget(), index); }

int APalette::GetSelected() { return PALET_GetSelected(GetKitWidget()); }
