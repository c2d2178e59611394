/*
 * Lets the user type the origin and extent of the drawing area and hands them to the scale
 * manager. The dialog runs again after each refused entry, until it is cancelled or the manager
 * takes the rectangle.
 */
#include "document/project/ADoDrawingSizeDialogCommand.h"

#include "document/project/AMeshDocument.h"
#include "document/layers/AScaleManager.h"
#include "framework/ADialogBox.h"
#include "framework/Alerts.h"

#include <vector>

void ADoDrawingSizeDialogCommand::DoIt() {
    AMeshDocument* document = GetDocument();
    AScaleManager* scale = document != nullptr ? document->GetProjectScaleManager() : nullptr;
    if (scale == nullptr) return;
    bool accepted = false;
    WithDialog(AMeshDocument::kWindowModule, "dDrawingSizeDialogBox", [&](ADialogBox& dialog) {
        for (;;) {
            // Fetched on each pass, so a refused entry gives way to the area in force.
            const ARealRect drawing = scale->GetDrawingArea();
            ShowNumbers(dialog, {"HOrigin", "VOrigin", "Horizontal", "Vertical"},
                        {drawing.x, drawing.y, drawing.width, drawing.height});
            if (RunDialog(dialog) == 0) return;
            std::vector<double> v;
            if (!ReadNumbers(dialog, {"HOrigin", "VOrigin", "Horizontal", "Vertical"}, v)) {
                InfoAlert("Please type a valid number");
                continue;
            }
            // Only the extent must be positive: origin -5, 0 with size 20 by 10 passes, a width of
            // 0 does not.
            if (v[2] <= 0.0 || v[3] <= 0.0) {
                InfoAlert("Please type a positive number");
                continue;
            }
            if (scale->SetDrawingArea(ARealRect(v[0], v[1], v[2], v[3])) == 0) {
                InfoAlert(kTooLarge);
                continue;
            }
            accepted = true;
            return;
        }
    });
    if (accepted) ShowNewDrawingSize();
}
