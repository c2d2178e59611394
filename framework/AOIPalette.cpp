/*
 * Paints palette elements from three parallel lists of colour levels. AppendColor and SetColor add
 * to all three lists together, so one index and the count of the red list serve for the three, and
 * a red level of -1 marks an element without a colour. Notify lets the inherited handling run
 * first and then paints on a draw request or reports a pick. One kit colour is reused for the
 * elements painted.
 */
#include "framework/AOIPalette.h"

#include "kit/draw/draw.h"
#include "kit/draw/pen.h"
#include "kit/widgets/palet.h"

namespace {

const AWidgetClassRegistrar gPaletClass("Palet", &CreateWidgetWrapper<AOIPalette>);

// The levels of an element without a colour.
constexpr std::int32_t kNoColor = -1;

}  // namespace

AOIPalette::AOIPalette() : fWorkColor(AColor::AColorNew()) {}

std::intptr_t AOIPalette::Notify(int code) {
    const std::intptr_t answer = AOIWidget::Notify(code);
    if (code == kit::kNfyPaletteDrawElement) DrawElement(code, kit::CurrentNotify());
    if (code == kit::kNfyPalettePicked) NotifyActivated(code);
    return answer;
}

void AOIPalette::SetElementCount(int count) { PALET_SetNumElt(GetKitWidget(), count); }

int AOIPalette::GetElementCount() { return PALET_GetNumElt(GetKitWidget()); }

void AOIPalette::NotifyActivated(int code) { ChildNotify(GetName(), this, code, kChildClick); }

int AOIPalette::GetNotifiedElement() { return kit::CurrentNotify().index; }

void AOIPalette::AppendColor(std::int32_t red, std::int32_t green, std::int32_t blue) {
    fReds.InsertAt(red);
    fGreens.InsertAt(green);
    fBlues.InsertAt(blue);
}

int AOIPalette::GetColorCount() { return fReds.Count(); }

void AOIPalette::SetColor(int index, std::int32_t red, std::int32_t green, std::int32_t blue) {
    if (index < 0) return;
    // With one entry present and index 3, each list receives three zeros and then holds four
    // entries. The entries skipped over, 1 and 2, are black and get drawn, because 0 is not the
    // marker for no colour.
    for (ASortedBlock* list : {&fReds, &fGreens, &fBlues})
        while (list->Count() <= index) list->InsertAt(0);
    fReds[index] = red;
    fGreens[index] = green;
    fBlues[index] = blue;
}

void AOIPalette::ClearColor(int index) { SetColor(index, kNoColor, kNoColor, kNoColor); }

bool AOIPalette::GetColor(int index, std::int32_t& red, std::int32_t& green, std::int32_t& blue) {
    // The red level alone decides whether there is a colour. On false the three outputs keep the
    // values the caller had in them.
    if (index < 0 || index >= GetColorCount() || fReds[index] == kNoColor) return false;
    red = fReds[index];
    green = fGreens[index];
    blue = fBlues[index];
    return true;
}

void AOIPalette::DrawElement(int, const kit::NotifyRecord& record) {
    const int index = record.index;
    if (index < 0 || index >= GetColorCount() || fReds[index] == kNoColor) return;
    // The marker has to be turned away before this point: cast to 16 bits, -1 would become 65535,
    // the full level.
    fWorkColor.SetRgb(static_cast<std::uint16_t>(fReds[index]), static_cast<std::uint16_t>(fGreens[index]),
                      static_cast<std::uint16_t>(fBlues[index]));
    SetColors(fWorkColor, fWorkColor);
    SetPattern(APattern::APatternEmpty());
    SetPen(APen(PEN_Solid(), 0));
    // The element shows its colour over the whole rectangle, not only as a
    // frame: an empty pattern fills nothing.
    DRAW_FillRect(GetKitWidget(), record.rect);
    DrawRect(record.rect);
}
