// The grid's dialogs: a line's position typed in "dLinePosDialogBox".
#include "grid/AGraphicGrid.h"

#include "framework/Alerts.h"
#include "framework/DialogFrame.h"
#include "grid/AGridLayer.h"
#include "grid/ALinePosDialog.h"
#include "grid/ASetLinePosCommand.h"
#include "grid/GridResources.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr const char* kPosition = "Pos";
constexpr const char* kLimits = "Limits";

// A format with a single conversion ignores b. Text longer than 127 characters is cut off, and the
// result is still terminated.
std::string Printed(const char* format, double a, double b = 0.0) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

}  // namespace

// The limits are in the same coordinates as the typed value, with the grid's origin already added,
// and neither limit is itself a valid position.
ALinePosDialog::ALinePosDialog(ACommandHandler* parent, std::intptr_t options, const std::string& module,
                               const std::string& name, double lower, double upper)
    : ADialogBox(parent, options, module, name), fLower(lower), fUpper(upper) {}

bool ALinePosDialog::ReadPosition(ADialogBox& dialog, const std::string& field, double& value) {
    // "inf" and "nan" read as numbers, but no line can lie there.
    return dialog.GetFieldReal(field, value) != 0 && std::isfinite(value);
}

// Returns 1 when the position can be accepted; otherwise it tells the user why and returns 0.
int ALinePosDialog::ValidateValues() {
    double value = 0.0;
    if (!ReadPosition(*this, kPosition, value)) {
        InfoAlert(kNotANumber);
        return 0;
    }
    // Strict on both sides: a line lying on its neighbour would leave a block without width or
    // height. With limits 100 and 130, 100 is refused and 100.5 accepted.
    if (fLower < value && value < fUpper) return 1;
    InfoAlert(Printed("Please specify a position within the valid range: %g..%g", fLower, fUpper));
    return 0;
}

// Opens the dialog for one line and hands it to the callback while it is open. A false result
// means that the callback was not run.
bool AGraphicGrid::WithLinePosDialog(std::int32_t axis, std::int32_t index,
                                     const std::function<void(ALinePosDialog&)>& use) {
    const bool column = axis != kRowAxis;
    const std::vector<double>& lines = column ? fColumnLines : fRowLines;
    // Only interior lines have a neighbour on each side to limit them. With five lines, indices 1
    // to 3 pass, while 0 and 4 are refused.
    if (index <= 0 || index + 1 >= static_cast<std::int32_t>(lines.size())) return false;
    const double origin = column ? fExtent.x : fExtent.y;
    const double lower = origin + lines[static_cast<std::size_t>(index - 1)];
    const double upper = origin + lines[static_cast<std::size_t>(index + 1)];
    const double position = origin + lines[static_cast<std::size_t>(index)];
    auto* dialog = new ALinePosDialog(nullptr, 0, gridres::kModule, "dLinePosDialogBox", lower, upper);
    WithOpenDialog(*dialog, [&](ADialogBox&) {
        dialog->SetAreaText(kLimits, Printed("%g..%g", lower, upper));
        dialog->SetFieldText(kPosition, Printed("%g", position));
        use(*dialog);
    });
    return true;
}

void AGraphicGrid::EditLinePosition(ALayer* layer, std::int32_t axis, std::int32_t index) {
    auto* gridLayer = dynamic_cast<AGridLayer*>(layer);
    if (gridLayer == nullptr) return;
    double value = 0.0;
    int answer = 0;
    WithLinePosDialog(axis, index, [&](ALinePosDialog& dialog) {
        answer = dialog.RunModal();
        // The field is read again here, inside the callback, while the dialog is still open. If
        // the line was refused above, answer stays 0 and no command is posted.
        if (answer == 1) answer = ALinePosDialog::ReadPosition(dialog, kPosition, value) ? 1 : 0;
    });
    if (answer == 1) gridLayer->PostCommand(new ASetLinePosCommand(gridLayer, axis, index, value));
}
