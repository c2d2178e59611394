// The lines of the contour and arrow charts: their plain colour, the kit's
// thin, medium and thick pens, and the dialogs' pop-up that chooses one.
#pragma once

#include <cstdint>

class ADialogBox;

namespace overlaylines {

// The kit's colour of lines that no colour class colours.
inline constexpr int kLineColor = 3;

// Thickness 1, 2 or 3 (out of range: the nearest).
int PenOfThickness(std::int32_t thickness);
// Fills the pop-up "Thin", "Medium", "Thick" and chooses the thickness.
void SetUpThicknessChoice(ADialogBox& dialog, const char* combo, std::int32_t thickness);
// The thickness the pop-up shows.
std::int32_t ChosenThickness(ADialogBox& dialog, const char* combo);

}  // namespace overlaylines
