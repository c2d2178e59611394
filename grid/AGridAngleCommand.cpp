/*
 * Asks for a grid angle in degrees and turns the grid to it as a command. The constructor takes
 * the grid's present angle as both old and new value, Ask replaces the new one, and DoIt applies
 * it, so Ask comes first. Angles are kept in radians and converted only at the dialog. Without a
 * layer or grid, asking and applying do nothing.
 */
#include "grid/AGridAngleCommand.h"

#include "document/project/AMeshDocument.h"
#include "framework/ACommandHandler.h"
#include "framework/Alerts.h"
#include "framework/DialogFrame.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"
#include "grid/ALinePosDialog.h"
#include "grid/GridResources.h"

namespace {

constexpr const char* kAngle = "Angle";
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;
// Grows the drawing area so that it holds the rectangle.
constexpr std::int32_t kIncludeGrowing = 1;

// "dGridAngleDBox": OK only with a finite number of degrees.
class AGridAngleDialog : public ADialogBox {
public:
    AGridAngleDialog() : ADialogBox(nullptr, 0, gridres::kModule, "dGridAngleDBox") {}
    // Returns 1 to accept the entry; otherwise it shows the alert and returns 0.
    int ValidateValues() override {
        double degrees = 0.0;
        if (ALinePosDialog::ReadPosition(*this, kAngle, degrees)) return 1;
        InfoAlert(ALinePosDialog::kNotANumber);
        return 0;
    }
};

}  // namespace

AGridAngleCommand::AGridAngleCommand(AGridLayer* layer)
    : fLayer(layer), fGrid(layer != nullptr ? layer->GetGraphicGrid() : nullptr) {
    // The document hears it done, undone and redone: it is marked changed.
    ACommandHandler* document = layer != nullptr ? layer->GetNextHandler() : nullptr;
    InitCommand(0, document, true, true, document);
    if (fGrid != nullptr) fOldAngle = fNewAngle = fGrid->GetAngle();
}

int AGridAngleCommand::RunDialog(ADialogBox& dialog) { return dialog.RunModal(); }

bool AGridAngleCommand::Ask() {
    if (fGrid == nullptr) return false;
    int answer = 0;
    double degrees = 0.0;
    WithOpenDialog(*new AGridAngleDialog, [&](ADialogBox& dialog) {
        dialog.SetFieldReal(kAngle, fNewAngle * kDegreesPerRadian);
        answer = RunDialog(dialog);
        // The dialog keeps no parsed value, so the field is read again while it is open. A failed
        // read counts as a cancel.
        if (answer == 1 && !ALinePosDialog::ReadPosition(dialog, kAngle, degrees)) answer = 0;
    });
    if (answer != 1) return false;
    fNewAngle = degrees * kRadiansPerDegree;
    return true;
}

void AGridAngleCommand::DoIt() {
    if (fGrid == nullptr) return;
    if (!Confirmed()) return;
    RedoIt();
    // The stored angle, as SetAngle normalised it.
    fNewAngle = fGrid->GetAngle();
    if (auto* document = dynamic_cast<AMeshDocument*>(fLayer->GetNextHandler())) {
        // A turned grid can reach beyond the drawing area, so its new bounds are included, after
        // the angle is applied.
        document->IncludeInDrawingArea(fGrid->GridRectToWorldBounds(fGrid->GetExtent()), kIncludeGrowing);
    }
}

void AGridAngleCommand::SetAngle(double angle) {
    if (fGrid == nullptr) return;
    ALocalRect bounds;
    // The bounds are taken before and after the turn, because the two areas differ and both need
    // redrawing.
    fGrid->GetBounds(fLayer, bounds);
    fLayer->InvalidateScreenRect(bounds);
    fGrid->SetAngle(angle);
    fGrid->GetBounds(fLayer, bounds);
    fLayer->InvalidateScreenRect(bounds);
}

void AGridAngleCommand::GetName(std::string& name, bool) const { name = "Set Grid Angle"; }
