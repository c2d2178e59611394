#include "document/project/ASetPrintAreaDialogCommand.h"

#include "document/project/AMeshDocument.h"
#include "document/layers/AScaleManager.h"
#include "framework/ADialogBox.h"
#include "framework/Alerts.h"

#include <vector>

void ASetPrintAreaDialogCommand::DoIt() {
    AMeshDocument* document = GetDocument();
    AScaleManager* scale = document != nullptr ? document->GetProjectScaleManager() : nullptr;
    if (scale == nullptr) return;
    bool accepted = false;
    ARealRect area;
    WithDialog("DialogMod", "dPrintAreaDBox", [&](ADialogBox& dialog) {
        for (;;) {
            const ARealRect drawing = scale->GetDrawingArea();
            const ARealRect print = scale->GetPrintArea();
            ShowNumbers(dialog, {"PrintHOri", "PrintVOri", "PrintHExt", "PrintVExt"},
                        {print.x, print.y, print.width, print.height});
            ShowNumbers(dialog, {"DocHOri", "DocVOri", "DocHExt", "DocVExt"},
                        {drawing.x, drawing.y, drawing.width, drawing.height});
            if (RunDialog(dialog) == 0) return;
            std::vector<double> v;
            if (!ReadNumbers(dialog, {"PrintHOri", "PrintVOri", "PrintHExt", "PrintVExt"}, v)) {
                InfoAlert("Please type a valid number");
                continue;
            }
            area = ARealRect(v[0], v[1], v[2], v[3]);
            if (area.width <= 0.0 || area.height <= 0.0) {
                InfoAlert("Please type a positive number");
                continue;
            }
            if (!drawing.Contains(area)) {
                InfoAlert("Print area must be contained inside the document area.");
                continue;
            }
            accepted = true;
            return;
        }
    });
    if (accepted) scale->SetPrintArea(area, document->GetDrawingScroller());
}

ACommand* AScaleManager::NewPrintAreaDialogCommand(ACommandHandler* document) {
    auto* project = dynamic_cast<AMeshDocument*>(document);
    return project != nullptr ? new ASetPrintAreaDialogCommand(ASetPrintAreaDialogCommand::kNumber, project) : nullptr;
}
