// The arrow field's settings dialog "dArrowInfoDBox": the common chart
// controls, the two component values, the colouring, the thickness and the
// scale factor, computed or entered.
#include "overlays/AArrowsOverlay.h"

#include "document/layers/ALayer.h"
#include "framework/ADialogBox.h"
#include "framework/Alerts.h"
#include "framework/DialogFrame.h"
#include "overlays/OverlayLineThickness.h"

#include <cmath>

namespace {

constexpr const char* kDialogName = "dArrowInfoDBox";
constexpr const char* kColorCombo = "Color";
constexpr const char* kThicknessCombo = "Thickness";
// This label and the next are both put into the colour combo by SetUpValueFields and compared with
// its choice by InfoDialog, so both places have to use the same constants.
constexpr const char* kNone = "None";
constexpr const char* kByLength = "By Length";
constexpr const char* kNoData = "No Data";

// Switching to automatic empties the field. Switching to a typed factor only enables it, so the
// caller must then fill in a number, as both callers here do.
void ShowFactorField(ADialogBox& dialog, bool automatic) {
    if (automatic) {
        dialog.SetFieldText("Factor", "");
        dialog.DisableChild("Factor*TField");
    } else {
        dialog.EnableChild("Factor*TField");
    }
}

}  // namespace

void AArrowsOverlay::SetUpValueFields(ADialogBox& dialog, std::int32_t) {
    for (const char* combo : {"XValue", "YValue", kColorCombo}) FillParameterCBox(dialog, combo);
    // Without parameters the colours still offer "None" and "By Length".
    if (dialog.GetComboLabel(kColorCombo) == kNoData) dialog.RemoveComboItem(kColorCombo, kNoData);
    dialog.EnableChild("Color*CBox");
    dialog.AddComboItem(kColorCombo, kByLength, 0);
    dialog.AddComboItem(kColorCombo, kNone, 0);
    if (!fXValueName.empty()) dialog.SelectComboLabel("XValue", fXValueName);
    if (!fYValueName.empty()) dialog.SelectComboLabel("YValue", fYValueName);
    // Colouring by length goes before a colour value name, and an empty name without it shows as
    // "None".
    dialog.SelectComboLabel(kColorCombo, fColorByLength != 0       ? std::string(kByLength)
                                         : fColorValueName.empty() ? std::string(kNone)
                                                                   : fColorValueName);
}

// Turning the button off offers a computed factor as the starting value to edit. It goes into the
// dialog's field, and InfoDialog takes it into fFactor only once the dialog is accepted.
void AArrowsOverlay::AutoCalcToggled(ADialogBox& dialog) {
    const bool automatic = dialog.IsButtonSelected("AutoCalc") != 0;
    ShowFactorField(dialog, automatic);
    if (automatic) return;
    double factor = 0.0;
    ALayer* source = FindSourceLayer();
    // Components already held are used, by passing null, only while the source found bears the
    // overlay's source name. Otherwise they are evaluated from the parameters now chosen in the
    // combos.
    if (source != nullptr && source->GetName() == GetSourceLayerName() && !fVX.empty()) {
        ComputeAutoFactor(factor, nullptr, nullptr);
    } else if (source != nullptr) {
        // Evaluate gives values at the source points, so these must be there first. The qualified
        // call runs the base class's Compute and not this class's override.
        if (GetSourceX().Count() == 0) AOverlay::Compute(GetLayer(), 0, nullptr);
        const std::vector<double> vx = Evaluate(source, dialog.GetComboLabel("XValue"));
        const std::vector<double> vy = Evaluate(source, dialog.GetComboLabel("YValue"));
        ComputeAutoFactor(factor, &vx, &vy);
    }
    // Without a source layer the field shows 0.
    dialog.SetFieldReal("Factor", factor);
}

bool AArrowsOverlay::InfoDialog(ALayer* layer) {
    bool ok = false;
    WithOpenDialog(*new ADialogBox(nullptr, 0, kDialogModule, kDialogName), [&](ADialogBox& open) {
        ADialogBox* dialog = &open;
        ChartDialogSetUp(*dialog);
        ADialogBox* d = dialog;
        dialog->SetChildHandler("AutoCalc*TButton", this,
                                AChildAction([this, d](AOIWidget*, std::intptr_t) { AutoCalcToggled(*d); }),
                                AOIWidget::kChildClick);
        overlaylines::SetUpThicknessChoice(*dialog, kThicknessCombo, fThickness);
        dialog->HideChild("KeepProp*TButton");
        dialog->SetButtonSelected("AutoCalc", fAutoFactor);
        // The stored factor is shown here, not one computed as in AutoCalcToggled. It is written
        // after this call, which empties the field when automatic.
        ShowFactorField(*dialog, fAutoFactor != 0);
        if (fAutoFactor == 0) dialog->SetFieldReal("Factor", fFactor);
        ok = dialog->RunModal() == 1;
        if (ok) {
            ChartDialogApply(*dialog);
            // Without a source layer the value names and the colouring stay as they were.
            if (FindSourceLayer() != nullptr) {
                fXValueName = dialog->GetComboLabel("XValue");
                fYValueName = dialog->GetComboLabel("YValue");
                const std::string color = dialog->GetComboLabel(kColorCombo);
                if (color == kByLength) {
                    SetColorByLength(true);
                } else if (color == kNone) {
                    fColorByLength = 0;
                    fColorValueName.clear();
                } else {
                    fColorByLength = 0;
                    fColorValueName = color;
                }
            }
            SetThickness(overlaylines::ChosenThickness(*dialog, kThicknessCombo));
            // This needs the colouring taken in above. It only turns the legend off and never back
            // on.
            if (!IsColored()) SetShowLegend(0);
            const std::int32_t autoBefore = fAutoFactor;
            const double factorBefore = fFactor;
            fAutoFactor = dialog->IsButtonSelected("AutoCalc") != 0 ? 1 : 0;
            if (fAutoFactor == 0) {
                double factor = fFactor;
                // A field that gives no number, or one that is not finite, leaves the earlier
                // factor in place.
                if (dialog->GetFieldReal("Factor", factor) != 0 && std::isfinite(factor)) fFactor = factor;
            }
            ALayer* host = layer != nullptr ? layer : GetLayer();
            // The extent tested next must be that of the arrows with the new factor, so the
            // computing comes first.
            Compute(host, 0, nullptr);
            // Arrows so long that their tips leave the coordinates a project
            // keeps could never be saved: the factor typed is refused with a
            // word, and the arrows keep the one they had.
            if (fAutoFactor == 0 && fFactor != factorBefore && !GetExtent().IsStorable()) {
                InfoAlert(kFactorTooLargeText);
                // With automatic on and fFactor 2.5, typing 1e300 sets the flag to 0 and fFactor
                // to 1e300; a refusal brings back 1 and 2.5 and computes again. The other choices
                // stay, and the result is still true.
                fAutoFactor = autoBefore;
                fFactor = factorBefore;
                Compute(host, 0, nullptr);
            }
        }
    });
    return ok;
}
