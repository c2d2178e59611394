// The layers window's tool bar as a layer sets it up.
#include "document/layers/ALayer.h"
#include "document/layers/LayerCommands.h"
#include "framework/AOIToolbar.h"
#include "kit/widgets/tbar.h"

void ALayer::SetUpLayersToolbar(AOIToolbar& toolbar) {
    kit::Widget* bar = toolbar.GetKitWidget();
    if (bar == nullptr) return;
    const bool hasObjects = IsEmpty() == 0;
    const bool editable = ContentEditable() != 0;
    for (int i = 0; i < TBAR_GetNumButtons(bar); ++i) {
        // TBAR_GoIndex selects the button that the TBAR_CurGet calls below read, so it has to come
        // first in each pass.
        TBAR_GoIndex(bar, i);
        // Separators and breaks carry no command.
        if (TBAR_CurGetButtonType(bar) > 1) continue;
        bool enabled = true;
        switch (TBAR_CurGetId(bar)) {
            // A hidden layer gets no select-all, even when it holds objects.
            case cmd::kSelectAll: enabled = hasObjects && IsVisible() != 0; break;
            case cmd::kColorRange: enabled = IsColoredByParameter() != 0; break;
            case cmd::kImportLayer: enabled = editable; break;
            case cmd::kExportLayer: enabled = hasObjects; break;
            // A button with another command keeps the true set above and is switched on.
            default: break;
        }
        toolbar.SetButtonState(TBAR_CurGetId(bar), 1, enabled ? 1 : 0, 0);
    }
    // Comes last because the separators are updated after the button states are set.
    toolbar.UpdateSeparators();
}
