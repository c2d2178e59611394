#include "document/layers/LayerInformationDialog.h"

#include "document/layers/AScaleManager.h"
#include "framework/ADialogBox.h"

std::int32_t RunLayerInformationDialog(const char* module, const char* name,
                                       const std::function<void(ADialogBox&)>& fill) {
    auto* dialog = new ADialogBox(nullptr, 0, module, name);
    std::int32_t answer = 0;
    try {
        dialog->OpenWindow();
        fill(*dialog);
        answer = dialog->RunModal();
    } catch (...) {
        dialog->Close(0);
        throw;
    }
    dialog->Close(0);
    return answer;
}

void FillScaleFields(ADialogBox& dialog, AScaleManager* scales) {
    if (scales == nullptr) return;
    dialog.SetAreaText("RulerUnits", scales->UnitName());
    dialog.SetAreaReal("Scale", scales->GetScaleRatio());
    dialog.SetAreaReal("Zoom", scales->GetZoom());
}
