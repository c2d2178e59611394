/*
 * Runs the scale dialog: fills it from the project's scale manager, checks what was typed and sets
 * units, directions and scale in one call. While it is open, two click handlers keep it consistent
 * through fDialog: ChooseRadio clears the other buttons of a group, ToggleUniform switches between
 * one real-unit count and separate X and Y counts. A refused entry brings the dialog up again; the
 * new drawing size is shown only after the scale manager accepts.
 */
#include "document/project/ADoScaleNUnitsDialogCommand.h"

#include "document/project/AMeshDocument.h"
#include "document/layers/AScaleManager.h"
#include "framework/ADialogBox.h"
#include "framework/AOIWidget.h"
#include "framework/Alerts.h"
#include "kit/objects/wgt.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

// Ties a corner button to the pair of direction codes the scale manager uses. DoIt reads the table
// both ways: codes to button when filling, button to codes when accepting.
struct Direction {
    const char* button;
    std::int32_t horizontal;
    std::int32_t vertical;
};

constexpr std::array<Direction, 4> kDirections{{
    {"UpNLeft", -2, 1},
    {"UpNRight", 2, 1},
    {"DownNLeft", -2, -1},
    {"DownNRight", 2, -1},
}};

// The radio buttons that exclude each other.
const std::vector<std::vector<std::string>> kRadioGroups{
    {"Uniform*TButton", "NonUni*TButton"},
    {"UpNLeft*TButton", "UpNRight*TButton", "DownNLeft*TButton", "DownNRight*TButton"},
    {"KeepLogical*TButton", "KeepPhysica*TButton", "ScaleToFit*TButton"},
};

const char* const kScreenUnitNames[] = {"centimeter", "millimeter", "inch"};
// Real unit codes run from 0 to 6, and each is passed to UnitName for its text.
constexpr std::int32_t kRealUnitCount = 7;

bool IsChildEnabled(ADialogBox& dialog, const char* name) {
    AOIWidget* child = dialog.FindChild(name);
    // A child that is not found counts as disabled.
    return child != nullptr && child->IsEnabled() != 0;
}

bool FieldHoldsNumber(ADialogBox& dialog, const char* name, double& value) {
    return dialog.GetFieldReal(name, value) != 0;
}

// The lists hold the units in the order of their codes.
void FillUnitLists(ADialogBox& dialog) {
    // A list index is used directly as a unit code, both when selecting the current unit and when
    // reading the choice, so the order here must not change.
    dialog.RemoveAllComboItems("ScreenUnits");
    for (int i = 2; i >= 0; --i) dialog.AddComboItem("ScreenUnits", kScreenUnitNames[i], i);
    dialog.RemoveAllComboItems("RealUnits");
    for (std::int32_t i = kRealUnitCount - 1; i >= 0; --i) {
        dialog.AddComboItem("RealUnits", AScaleManager::UnitName(i), i);
    }
}

}  // namespace

// Clears the other buttons in the clicked button's group and leaves the clicked one alone. A click
// on "UpNRight*TButton" clears the other three corners. The names are compared whole, so they must
// match those the handlers are registered under.
void ADoScaleNUnitsDialogCommand::ChooseRadio(AOIWidget* child, std::intptr_t) {
    if (fDialog == nullptr || child == nullptr) return;
    const std::string name = child->GetName();
    for (const auto& group : kRadioGroups) {
        if (std::find(group.begin(), group.end(), name) == group.end()) continue;
        for (const std::string& other : group) {
            if (other == name) continue;
            if (AOIWidget* button = fDialog->FindChild(other)) WGT_SetValue(button->GetKitWidget(), 0);
        }
    }
}

// The enabled panel records which mode the fields are in. If it already fits the buttons, the
// method returns early, so a repeated click does not wipe the counts. Going to non-uniform, 10
// becomes X 10 and Y 10; going back, only X survives, so 10 and 25 become 10.
void ADoScaleNUnitsDialogCommand::ToggleUniform(AOIWidget*, std::intptr_t) {
    if (fDialog == nullptr) return;
    ADialogBox& dialog = *fDialog;
    double count = 0.0;
    if (dialog.IsButtonSelected("Uniform") != 0) {
        if (!IsChildEnabled(dialog, "NonUni*Panel")) return;
        dialog.DisableChild("NonUni*Panel");
        dialog.EnableChild("Uni*Panel");
        if (FieldHoldsNumber(dialog, "RealUnitsXCount", count)) dialog.SetFieldReal("RealUnitsCount", count);
        dialog.SetFieldText("RealUnitsXCount", "");
        dialog.SetFieldText("RealUnitsYCount", "");
        return;
    }
    if (!IsChildEnabled(dialog, "Uni*Panel")) return;
    dialog.DisableChild("Uni*Panel");
    dialog.EnableChild("NonUni*Panel");
    if (FieldHoldsNumber(dialog, "RealUnitsCount", count)) {
        dialog.SetFieldReal("RealUnitsXCount", count);
        dialog.SetFieldReal("RealUnitsYCount", count);
    }
    dialog.SetFieldText("RealUnitsCount", "");
}

void ADoScaleNUnitsDialogCommand::DoIt() {
    AMeshDocument* document = GetDocument();
    AScaleManager* scale = document != nullptr ? document->GetProjectScaleManager() : nullptr;
    if (scale == nullptr) return;
    bool accepted = false;
    // The handlers reach the dialog only while it is open.
    struct Forget {
        // A reference to the member itself, so the destructor clears fDialog on every way out of
        // DoIt, and the handlers then stop at their null test.
        ADialogBox*& dialog;
        ~Forget() { dialog = nullptr; }
    } forget{fDialog};
    WithDialog("DialogMod", "dScaleNUnitsDialogBox1", [&](ADialogBox& dialog) {
        fDialog = &dialog;
        // Both buttons share one handler, because it looks at the state of "Uniform" and not at
        // which button was clicked.
        dialog.SetChildHandler("Uniform*TButton", this, &ADoScaleNUnitsDialogCommand::ToggleUniform,
                               AOIWidget::kChildClick);
        dialog.SetChildHandler("NonUni*TButton", this, &ADoScaleNUnitsDialogCommand::ToggleUniform,
                               AOIWidget::kChildClick);
        // Registered last, so that it runs first: the group is right when
        // the uniform switch looks at it.
        for (const auto& group : kRadioGroups) {
            for (const std::string& button : group) {
                dialog.SetChildHandler(button, this, &ADoScaleNUnitsDialogCommand::ChooseRadio, AOIWidget::kChildClick);
            }
        }
        FillUnitLists(dialog);
        for (const Direction& d : kDirections) {
            const bool on = d.horizontal == scale->GetHorizontalDirection() && d.vertical == scale->GetVerticalDirection();
            dialog.SetButtonSelected(d.button, on ? 1 : 0);
        }
        const bool empty = document->IsEmpty();
        // Chosen once, before the loop, so that the user's choice here, like the direction, is not
        // reset after a refused entry.
        dialog.SetButtonSelected("KeepPhysica", empty ? 1 : 0);
        dialog.SetButtonSelected("KeepLogical", empty ? 0 : 1);
        dialog.SetButtonSelected("ScaleToFit", 0);
        for (;;) {
            // The counts and units are loaded again on each pass, so a refused entry is replaced
            // by the scale in force.
            dialog.SetFieldReal("ScreenUnitsCount", scale->GetScreenUnitsCount());
            const double hStretch = scale->GetHorizontalStretch();
            const double vStretch = scale->GetVerticalStretch();
            if (hStretch != 1.0 || vStretch != 1.0) {
                // With a real count of 10, a horizontal stretch of 2 and a vertical one of 1, the
                // fields show X 20 and Y 10.
                dialog.SetFieldReal("RealUnitsXCount", scale->GetRealUnitsCount() * hStretch);
                dialog.SetFieldReal("RealUnitsYCount", scale->GetRealUnitsCount() * vStretch);
                dialog.SetFieldText("RealUnitsCount", "");
            } else {
                dialog.SetFieldReal("RealUnitsCount", scale->GetRealUnitsCount());
                dialog.SetFieldText("RealUnitsXCount", "");
                dialog.SetFieldText("RealUnitsYCount", "");
            }
            const bool uniform = scale->GetXYRatio() == 1.0;
            dialog.SetButtonSelected("NonUni", uniform ? 0 : 1);
            dialog.SetButtonSelected("Uniform", uniform ? 1 : 0);
            // Brings the panels into line with the buttons just set. The handler ignores its
            // arguments, so null and 0 will do.
            ToggleUniform(nullptr, 0);
            dialog.SelectComboIndex("ScreenUnits", scale->GetScreenUnit());
            dialog.SelectComboIndex("RealUnits", scale->GetRealUnit());
            // A cancelled dialog changes nothing, whatever its fields hold.
            if (RunDialog(dialog) == 0) return;
            std::vector<double> counts;
            double realCount = 0.0;
            double stretch = 1.0;
            bool valid = false;
            if (dialog.IsButtonSelected("Uniform") != 0) {
                valid = ReadNumbers(dialog, {"ScreenUnitsCount", "RealUnitsCount"}, counts);
                realCount = counts[1];
            } else {
                valid = ReadNumbers(dialog, {"ScreenUnitsCount", "RealUnitsXCount", "RealUnitsYCount"}, counts);
                realCount = counts[2];
                // Y is the base count and the stretch is X over Y: X 20 and Y 10 give count 10 and
                // stretch 2. A zero in either gives stretch 0, which avoids the division and is
                // refused below.
                stretch = counts[1] == 0.0 || counts[2] == 0.0 ? 0.0 : counts[1] / counts[2];
            }
            if (!valid) {
                InfoAlert("Please type a valid number");
                continue;
            }
            // Count and stretch are both tested because two negative counts give a positive
            // stretch: X -20 and Y -10 give 2, and only the count of -10 gives them away.
            if (counts[0] <= 0.0 || realCount <= 0.0 || stretch <= 0.0) {
                InfoAlert("Please type a positive number");
                continue;
            }
            // Asked before anything is set, so that a scale that cannot be held gets its own
            // message.
            if (!scale->CanHoldScale(dialog.GetComboIndex("ScreenUnits"), dialog.GetComboIndex("RealUnits"), counts[0],
                                     realCount, stretch)) {
                InfoAlert(kScaleOutOfReach);
                continue;
            }
            // Starts from the present directions, which stay if no corner button is selected.
            std::int32_t horizontal = scale->GetHorizontalDirection();
            std::int32_t vertical = scale->GetVerticalDirection();
            for (const Direction& d : kDirections) {
                if (dialog.IsButtonSelected(d.button) == 0) continue;
                horizontal = d.horizontal;
                vertical = d.vertical;
            }
            // "KeepPhysica" and "ScaleToFit" both pass true here; "KeepLogical" alone passes
            // false.
            const bool keepSize = dialog.IsButtonSelected("KeepPhysica") != 0 || dialog.IsButtonSelected("ScaleToFit") != 0;
            if (scale->SetUnitsAndScale(horizontal, vertical, dialog.GetComboIndex("ScreenUnits"),
                                        dialog.GetComboIndex("RealUnits"), counts[0], realCount, stretch,
                                        keepSize) == 0) {
                InfoAlert(kTooLarge);
                continue;
            }
            accepted = true;
            return;
        }
    });
    if (accepted) ShowNewDrawingSize();
}
