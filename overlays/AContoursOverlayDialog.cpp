// The contour map's settings dialog "dContoursInfoDBox": the common chart
// controls, the contoured value, the algorithm, automatic or manual levels
// with a proposal for the manual ones, colour and thickness, and the copy of
// the level lines to the clipboard.
#include "overlays/AContoursOverlay.h"

#include "document/layers/ALayer.h"
#include "framework/ADialogBox.h"
#include "overlays/OverlayLineThickness.h"
#include "framework/DialogFrame.h"
#include "framework/SystemServices.h"

#include <limits>

namespace {

constexpr const char* kDialogName = "dContoursInfoDBox";
constexpr const char* kValueCombo = "Value";
constexpr const char* kAlgorithmCombo = "Algorithm";
constexpr const char* kThicknessCombo = "Thickness";
constexpr const char* kLevelsPanel = "minmax*Panel";
constexpr const char* kRealFormat = "%9lg";

void ShowLevels(ADialogBox& dialog, double minimum, double maximum, double delta) {
    dialog.EnableChild(kLevelsPanel);
    dialog.SetFieldReal("Min", minimum, kRealFormat);
    dialog.SetFieldReal("Max", maximum, kRealFormat);
    dialog.SetFieldReal("Delta", delta, kRealFormat);
}

// The fields are emptied as well as disabled, so no old manual levels show while the levels are
// automatic.
void HideLevels(ADialogBox& dialog) {
    dialog.DisableChild(kLevelsPanel);
    for (const char* field : {"Min", "Max", "Delta"}) dialog.SetFieldText(field, "");
}

// The value starts at 0, so a field from which the call stores nothing counts as 0. The result of
// the call is not looked at, unlike for "Delta" in InfoDialog.
double FieldReal(ADialogBox& dialog, const char* name) {
    double value = 0.0;
    dialog.GetFieldReal(name, value);
    return value;
}

}  // namespace

void AContoursOverlay::SetUpValueFields(ADialogBox& dialog, std::int32_t) {
    FillParameterCBox(dialog, kValueCombo);
    if (!fValueParameter.empty()) dialog.SelectComboLabel(kValueCombo, fValueParameter);
}

// Fills the manual fields with a proposal when the automatic mode is switched off. The stored
// minimum, maximum and delta are not touched here; InfoDialog takes them from the fields on OK.
void AContoursOverlay::AutoCalcClicked(ADialogBox& dialog) {
    if (dialog.IsButtonSelected("AutoCalc") != 0) return HideLevels(dialog);
    double minimum = 0.0;
    // Without source points these figures are the proposal: 0 to 100 in steps of 10.
    double maximum = 100.0;
    double delta = 10.0;
    if (GetSourceX().Count() > 0) {
        if (ALayer* source = FindSourceLayer()) {
            const std::vector<double> x(GetSourceX().begin(), GetSourceX().end());
            const std::vector<double> y(GetSourceY().begin(), GetSourceY().end());
            std::vector<double> values;
            // The parameter comes from the combo rather than from fValueParameter, so the proposal
            // fits a choice that has not been confirmed yet.
            SourceValuesAt(source, dialog.GetComboLabel(kValueCombo), x, y, values);
            fValues = std::move(values);
        }
        // The proposal follows the stored conditions, which the dialog
        // shows again.
        const AOverlayValidRangInfo& conditions = GetConditions();
        dialog.SelectComboIndex("ExcludeWhat1", conditions.GetType1());
        dialog.SelectComboIndex("ExcludeWhat2", conditions.GetType2());
        dialog.SetFieldReal("Exclude1", conditions.GetValue1());
        dialog.SetFieldReal("Exclude2", conditions.GetValue2());
        ComputeValueRange(fValues, minimum, maximum);
        // The step is derived from the range, so the range has to be computed first.
        delta = DeltaOfRange(minimum, maximum);
    }
    ShowLevels(dialog, minimum, maximum, delta);
}

void AContoursOverlay::CopyContours(ADialogBox& dialog) {
    // Levels that exist are copied as they stand, whatever the dialog shows by now. Only without
    // levels are the dialog's choices stored and the map computed, and the choices must be stored
    // before Compute runs.
    if (fLevels.empty()) {
        fValueParameter = dialog.GetComboLabel(kValueCombo);
        fAlgorithm = dialog.GetComboLabel(kAlgorithmCombo);
        ChartDialogApply(dialog);
        Compute(GetLayer(), 1, nullptr);
    }
    PutClipboardText(LevelsText());
}

// Sets the controls from the fields, runs the dialog and takes the controls back only when
// RunModal gives 1. On any other result the code after it stores nothing and the method returns
// false.
bool AContoursOverlay::InfoDialog(ALayer* layer) {
    bool ok = false;
    WithOpenDialog(*new ADialogBox(nullptr, 0, kDialogModule, kDialogName), [&](ADialogBox& open) {
        ADialogBox* dialog = &open;
        ChartDialogSetUp(*dialog);
        ADialogBox* d = dialog;
        const int click = AOIWidget::kChildClick;
        dialog->SetChildHandler("AutoCalc*TButton", this,
                                AChildAction([this, d](AOIWidget*, std::intptr_t) { AutoCalcClicked(*d); }), click);
        dialog->SetChildHandler("Copy*TButton", this,
                                AChildAction([this, d](AOIWidget*, std::intptr_t) { CopyContours(*d); }), click);
        dialog->HideChild("ShowValues*TButton");
        // "ShowValues" is hidden, yet it is still set from fShowValues below and read back on OK,
        // which carries the flag through the dialog.
        dialog->SetButtonSelected("AutoCalc", fAutoCalc);
        if (fAutoCalc != 0) {
            HideLevels(*dialog);
        } else {
            ShowLevels(*dialog, fMinimum, fMaximum, fDelta);
        }
        dialog->SetButtonSelected("Color", fShowColor);
        dialog->SetButtonSelected("ShowValues", fShowValues);
        overlaylines::SetUpThicknessChoice(*dialog, kThicknessCombo, fThickness);
        // The list is emptied before it is filled, so no algorithm appears twice, and the label is
        // selected last because it must be in the list by then.
        dialog->RemoveAllComboItems(kAlgorithmCombo);
        for (const char* algorithm : {kOwnTriangulation, kLayerTriangulation, kLinear})
            dialog->AddComboItem(kAlgorithmCombo, algorithm, 0);
        dialog->SelectComboLabel(kAlgorithmCombo, fAlgorithm);
        ok = dialog->RunModal() == 1;
        if (ok) {
            ChartDialogApply(*dialog);
            fAlgorithm = dialog->GetComboLabel(kAlgorithmCombo);
            fValueParameter = dialog->GetComboLabel(kValueCombo);
            fAutoCalc = dialog->IsButtonSelected("AutoCalc") != 0 ? 1 : 0;
            // In automatic mode the three fields are blank, so reading them would replace the
            // stored levels with zeros.
            if (fAutoCalc == 0) {
                fMinimum = FieldReal(*dialog, "Min");
                fMaximum = FieldReal(*dialog, "Max");
                double delta = 0.0;
                // An unreadable delta is passed on as NaN, which keeps it apart from a typed 0.
                if (dialog->GetFieldReal("Delta", delta) == 0) delta = std::numeric_limits<double>::quiet_NaN();
                SetDelta(delta);
            }
            fShowColor = dialog->IsButtonSelected("Color") != 0 ? 1 : 0;
            fSmooth = 0;
            fShowValues = dialog->IsButtonSelected("ShowValues") != 0 ? 1 : 0;
            if (fShowColor == 0) SetShowLegend(0);
            SetThickness(overlaylines::ChosenThickness(*dialog, kThicknessCombo));
            // Compute comes last because it has to work with the settings stored above.
            Compute(layer != nullptr ? layer : GetLayer(), 1, nullptr);
        }
    });
    return ok;
}
