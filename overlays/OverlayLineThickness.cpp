/*
 * Maps line thicknesses 1 to 3 to pen numbers and to the rows of a dialog's pop-up, where row 0
 * stands for thickness 1.
 */
#include "overlays/OverlayLineThickness.h"

#include "framework/ADialogBox.h"

namespace overlaylines {

namespace {

constexpr int kThinPen = 0;
constexpr int kMediumPen = 6;
constexpr int kThickPen = 16;
// Added each at the front: the last is listed first.
constexpr const char* kChoices[] = {"Thick", "Medium", "Thin"};

}  // namespace

int PenOfThickness(std::int32_t thickness) {
    return thickness <= 1 ? kThinPen : thickness == 2 ? kMediumPen : kThickPen;
}

void SetUpThicknessChoice(ADialogBox& dialog, const char* combo, std::int32_t thickness) {
    dialog.RemoveAllComboItems(combo);
    // Filling backwards puts Thin at row 0, which the index arithmetic here and in ChosenThickness
    // relies on.
    for (const char* choice : kChoices) dialog.AddComboItem(combo, choice, 0);
    dialog.SelectComboIndex(combo, thickness - 1);
}

std::int32_t ChosenThickness(ADialogBox& dialog, const char* combo) { return dialog.GetComboIndex(combo) + 1; }

}  // namespace overlaylines
