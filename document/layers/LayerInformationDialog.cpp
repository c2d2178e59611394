/*
 * Runs an information dialog with fields set by the caller's function, and offers FillScaleFields
 * for the drawing's scale fields, meant to be called from such a function while the dialog is
 * open.
 */
#include "document/layers/LayerInformationDialog.h"

#include "document/layers/AScaleManager.h"
#include "framework/ADialogBox.h"
#include "framework/DialogFrame.h"

std::int32_t RunLayerInformationDialog(const char* module, const char* name,
                                       const std::function<void(ADialogBox&)>& fill) {
    std::int32_t answer = 0;
    WithOpenDialog(*new ADialogBox(nullptr, 0, module, name), [&](ADialogBox& dialog) {
        // The fields must be set before RunModal, which returns only once the dialog is answered.
        fill(dialog);
        answer = dialog.RunModal();
    });
    return answer;
}

void FillScaleFields(ADialogBox& dialog, AScaleManager* scales) {
    if (scales == nullptr) return;
    dialog.SetAreaText("RulerUnits", scales->UnitName());
    dialog.SetAreaReal("Scale", scales->GetScaleRatio());
    dialog.SetAreaReal("Zoom", scales->GetZoom());
}
