// PALET_ palettes.  A palette is a grid of elements that the program draws
// (210, with the element's index and rectangle in the record); the kit keeps
// the element count (the resource's value), the columns (the low byte of
// the resource's style), the element rectangles and the selection, and
// frames the selected element over what the program drew.
//
// Default handling:
//  - a press on an element selects it and tells 214 (picked) with its index;
//  - Left, Right, Up and Down (106) move the selection; Return and Enter
//    tell 214 for the selected element.
// PALET_TrackMouse follows the pointer (the selection follows it while the
// style's follow bit is set) until the button comes up, or, begun with the
// button up, until the next press: over an element, that element is picked
// (214); elsewhere, or after Escape, the selection goes back to what it was.
#pragma once

#include "kit/objects/object.h"

#include <array>
#include <cstdint>

namespace kit {

inline constexpr int kNfyPaletteDrawElement = 210;
inline constexpr int kNfyPalettePicked = 214;

// The style record: byte 0 the number of columns (0: every element in one
// row); bit 0 of byte 8 makes the selection follow the pointer.
struct PaletteStyle {
    std::array<std::uint8_t, 12> bytes{};
};
inline constexpr std::size_t kPaletteFollowByte = 8;

struct PaletteElement {
    Rect rect;
    bool selected = false;
};

class Palette : public Widget {
public:
    Palette();
    void Draw() override;
    std::intptr_t HandleInput(int code) override;
    std::intptr_t DefaultNotify(int code) override;

    int Count() const { return value > 0 ? value : 0; }
    int Columns() const;
    Rect ElementRect(int index) const;
    // The element under a point of the palette; -1 when none.
    int ElementAt(Point pos) const;

    int selected = -1;
    PaletteStyle styleRecord;
};

}  // namespace kit

void PALET_SetSelected(kit::Widget* pal, int index);
int PALET_GetSelected(kit::Widget* pal);
void PALET_SetNumElt(kit::Widget* pal, int count);
int PALET_GetNumElt(kit::Widget* pal);
kit::PaletteElement PALET_IndexQueryEltNfy(kit::Widget* pal, int index);
kit::PaletteStyle PALET_QueryStyle(kit::Widget* pal);
void PALET_SetStyle(kit::Widget* pal, const kit::PaletteStyle& style);
void PALET_TrackMouse(kit::Widget* pal);
std::intptr_t PALET_DefNfy(kit::Widget* pal, int code);
