// The path lines' drawing and their settings dialog.
#include "overlays/AFlowLinesOverlay.h"

#include "document/layers/ALayer.h"
#include "framework/ADialogBox.h"
#include "framework/DialogFrame.h"
#include "kit/draw/color.h"
#include "kit/draw/draw.h"
#include "kit/draw/patt.h"
#include "kit/draw/pen.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Thin, medium and thick solid pens by thickness 1, 2 and 3.
constexpr int kPens[] = {0, 6, 16};
// Handed to COLOR_LoadById, so it is a colour id and not a colour value.
constexpr int kLineColor = 3;
constexpr const char* kRealFormat = "%9lg";

// A value with its "Automatic" check box: when checked, the field is empty
// and disabled; else it is enabled.  Answers whether the box is checked.
bool ShowAutomatic(ADialogBox& dialog, const char* box, const char* field) {
    // The text is set through the bare field name, while enabling and disabling take the path with
    // "*TField" after it, as in "Factor*TField".
    const std::string child = std::string(field) + "*TField";
    if (dialog.IsButtonSelected(box) != 0) {
        dialog.SetFieldText(field, "");
        dialog.DisableChild(child);
        return true;
    }
    dialog.EnableChild(child);
    return false;
}

}  // namespace

// The lines are drawn first and the base Draw comes last, so what the base paints lies over them.
// Without a port the base is still called, and its own handling of the layer decides the rest.
void AFlowLinesOverlay::Draw(ALayer* layer, const ALocalRect& update, std::int32_t selected, std::int32_t flag) {
    ALayer* host = GetLayer() != nullptr ? GetLayer() : layer;
    kit::Widget* port = host != nullptr ? host->GetPort() : nullptr;
    if (port == nullptr) return AOverlay::Draw(layer, update, selected, flag);
    const SavedPortState saved(port);
    // Thickness counts from 1 and the table from 0: thickness 2 takes kPens[1], which is pen 6.
    // The thickness must be 1 to 3, or the index leaves the table.
    DRAW_SetPen(port, PEN_LoadById(kPens[GetThickness() - 1]));
    DRAW_SetPattern(port, PATT_Empty());
    DRAW_SetColors(port, COLOR_LoadById(kLineColor), COLOR_Transparent);
    // With no source points the lines are left out, even if GetLines still holds some.
    if (GetSourceX().Count() > 0) {
        for (const std::vector<ARealPoint>& line : GetLines()) {
            // One point makes no segment, and front() needs a line that is not empty.
            if (line.size() < 2) continue;
            ALocalPoint from = DataToScreen(host, line.front());
            for (std::size_t i = 1; i < line.size(); ++i) {
                const ALocalPoint to = DataToScreen(host, line[i]);
                host->DrawLine(from, to);
                // The end of one segment is the start of the next, so each point is converted
                // once.
                from = to;
            }
        }
    }
    AOverlay::Draw(layer, update, selected, flag);
}

// The lists must be filled before a label can be selected in them. An empty name leaves the choice
// in the box as the filling made it.
void AFlowLinesOverlay::SetUpValueFields(ADialogBox& dialog, std::int32_t) {
    FillParameterCBox(dialog, "XValue");
    FillParameterCBox(dialog, "YValue");
    if (!GetXValue().empty()) dialog.SelectComboLabel("XValue", GetXValue());
    if (!GetYValue().empty()) dialog.SelectComboLabel("YValue", GetYValue());
}

// Checking the box empties the field. Clearing it proposes a factor worked out from the components
// now chosen in the dialog, which the overlay has not taken over yet.
void AFlowLinesOverlay::AutoCalcScaleClicked(ADialogBox& dialog) {
    if (ShowAutomatic(dialog, "AutoCalcScale", "Factor")) return;
    ALayer* source = FindSourceLayer();
    if (source == nullptr) return;
    // The qualified call runs just the base step, which fetches the source points.
    if (GetSourceX().Count() == 0) AOverlay::Compute(GetLayer(), 0, nullptr);
    // A proposal from the dialog's choice; the overlay's own components
    // come back after it.
    EvaluateComponents(source, dialog.GetComboLabel("XValue"), dialog.GetComboLabel("YValue"));
    double factor = 1.0;
    CalcScale(factor);
    dialog.SetFieldReal("Factor", factor, kRealFormat);
    EvaluateComponents(source, GetXValue(), GetYValue());
}

// Clearing the box proposes a spacing: a fixed share of the longer side of the source's range. A
// range of 20 by 10 gives 20 times kSeedSpacingShare.
void AFlowLinesOverlay::AutoCalcDensityClicked(ADialogBox& dialog) {
    if (ShowAutomatic(dialog, "AutoCalcDensity", "SourcesDensity")) return;
    ALayer* source = FindSourceLayer();
    if (source == nullptr) return;
    // The points are fetched afresh on each such click, so the range below belongs to the source
    // as it is now.
    BuildSourceTopology(source, SourceX(), SourceY(), nullptr);
    double xmin = 0.0;
    double xmax = 0.0;
    double ymin = 0.0;
    double ymax = 0.0;
    SourceRange(xmin, xmax, ymin, ymax);
    const double spacing = kSeedSpacingShare * std::max(xmax - xmin, ymax - ymin);
    dialog.SetFieldReal("SourcesDensity", spacing, kRealFormat);
}

// Fills the dialog, runs it, and copies its fields to the overlay when RunModal returns 1. Any
// other result leaves those settings alone and answers false.
bool AFlowLinesOverlay::InfoDialog(ALayer* layer) {
    ALayer* host = layer != nullptr ? layer : GetLayer();
    bool ok = false;
    WithOpenDialog(*new ADialogBox(nullptr, 0, kDialogModule, kDialogName), [&](ADialogBox& open) {
        ADialogBox* dialog = &open;
        ChartDialogSetUp(*dialog);
        const int click = AOIWidget::kChildClick;
        dialog->SetChildHandler(
            "AutoCalcScale*TButton", this,
            AChildAction([this, dialog](AOIWidget*, std::intptr_t) { AutoCalcScaleClicked(*dialog); }), click);
        dialog->SetChildHandler(
            "AutoCalcDensity*TButton", this,
            AChildAction([this, dialog](AOIWidget*, std::intptr_t) { AutoCalcDensityClicked(*dialog); }), click);
        // Each item goes in at the top: thin, medium, thick from the top.
        dialog->RemoveAllComboItems("Thickness");
        for (const char* label : {"Thick", "Medium", "Thin"}) dialog->AddComboItem("Thickness", label, 0);
        // Thin is index 0 and thickness 1, so the index is the thickness less one. Accepting the
        // dialog adds the one back.
        dialog->SelectComboIndex("Thickness", GetThickness() - 1);
        const struct {
            std::int32_t automatic;
            const char* field;
            const char* box;
            double value;
        } automatics[] = {{GetAutoFactor(), "Factor", "AutoCalcScale", GetFactor()},
                          {GetAutoSpacing(), "SourcesDensity", "AutoCalcDensity", GetSeedSpacing()}};
        for (const auto& a : automatics) {
            dialog->SetButtonSelected(a.box, a.automatic);
            // ShowAutomatic reads the box, so the box must be set first. The stored value is shown
            // just for an unchecked box.
            if (!ShowAutomatic(*dialog, a.box, a.field)) dialog->SetFieldReal(a.field, a.value, kRealFormat);
        }
        dialog->SetFieldInteger("MaxIterations", GetMaximumIterations());
        dialog->SetButtonSelected("ForeTrack", GetForeTracking());
        dialog->SetButtonSelected("BackTrack", GetBackTracking());
        dialog->HideChild("Exclude*Panel");
        ok = dialog->RunModal() == 1;
        if (ok) {
            ChartDialogApply(*dialog);
            SetXValue(dialog->GetComboLabel("XValue"));
            SetYValue(dialog->GetComboLabel("YValue"));
            SetThickness(dialog->GetComboIndex("Thickness") + 1);
            SetAutoFactor(dialog->IsButtonSelected("AutoCalcScale") != 0);
            if (GetAutoFactor() == 0) {
                double factor = 0.0;
                dialog->GetFieldReal("Factor", factor);
                SetFactor(factor);
            }
            SetAutoSpacing(dialog->IsButtonSelected("AutoCalcDensity") != 0);
            if (GetAutoSpacing() == 0) {
                double spacing = std::nan("");
                // A failed read hands NaN to SetSeedSpacing, whatever the call left in the
                // variable.
                if (dialog->GetFieldReal("SourcesDensity", spacing) == 0) spacing = std::nan("");
                SetSeedSpacing(spacing);
            }
            std::int32_t iterations = GetMaximumIterations();
            // A field that can't be read keeps the earlier count.
            if (dialog->GetFieldInteger("MaxIterations", iterations) != 0) SetMaximumIterations(iterations);
            SetForeTracking(dialog->IsButtonSelected("ForeTrack") != 0);
            SetBackTracking(dialog->IsButtonSelected("BackTrack") != 0);
            // Computing comes last, so that it works with the whole new set of choices.
            Compute(host, 0, nullptr);
        }
    });
    return ok;
}
