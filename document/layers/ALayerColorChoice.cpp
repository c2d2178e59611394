// The choices of colours that a layer offers through the kit: the pop-up
// menu of colouring parameters and the palette window of object colours.
#include "document/layers/ALayer.h"

#include "framework/AIcon.h"
#include "framework/AListWindow.h"
#include "framework/AOIResource.h"
#include "framework/APaletteWindow.h"
#include "framework/APopUpMenu.h"
#include "kit/draw/color.h"
#include "kit/draw/draw.h"
#include "kit/draw/pen.h"
#include "kit/objects/menu.h"
#include "kit/widgets/palet.h"

namespace {

const char* const kNoneLabel = "None";
const char* const kMoreLabel = "More parameters...";
constexpr int kColorPaper = 2;
constexpr int kColorInk = 3;
// The frame of the selected cell lies this far outside it.
constexpr std::int16_t kFrameMargin = 1;

// Trampoline between the palette window's plain callback and the layer: data is the pointer given
// to SetDrawCallback, and a pointer that is not an ALayer draws nothing.
void DrawCell(AObject* data, kit::Widget* palette, int index, const kit::Rect& rect) {
    if (auto* layer = dynamic_cast<ALayer*>(data)) layer->DrawPaletteCell(palette, index, rect);
}

}  // namespace

void ALayer::DrawPaletteCell(kit::Widget* palette, std::int32_t n, const kit::Rect& rect) {
    const AColor ink = AColor::AColorById(kColorInk);
    const AColor paper = AColor::AColorById(kColorPaper);
    std::uint16_t red = 0;
    std::uint16_t green = 0;
    std::uint16_t blue = 0;
    // PaletteColor refuses index 0 and below, so such a cell is filled transparent and shows the
    // icon instead of a colour.
    if (!PaletteColor(n, red, green, blue)) {
        DRAW_SetColors(palette, ink.Get(), COLOR_Transparent);
        DRAW_FillRect(palette, rect);
        const AIcon icon("ColorsMod", "iXparentIcon");
        if (!icon.IsEmpty()) DRAW_Icon(palette, icon.Get(), kit::Point{rect.x, rect.y});
    } else {
        AColor cell = AColor::AColorNew();
        cell.SetRgb(red, green, blue);
        DRAW_SetColors(palette, cell.Get(), paper.Get());
        DRAW_FillRect(palette, rect);
    }
    // Both branches above changed the colours, so ink on paper is set again before the frame is
    // drawn.
    DRAW_SetColors(palette, ink.Get(), paper.Get());
    if (PALET_IndexQueryEltNfy(palette, n).selected) {
        DRAW_SetPen(palette, PEN_Solid2());
        // The frame grows by the margin on each side: a cell at x 10 with width 20 gets a frame at
        // x 9 with width 22.
        const kit::Rect frame{static_cast<std::int16_t>(rect.x - kFrameMargin),
                              static_cast<std::int16_t>(rect.y - kFrameMargin),
                              static_cast<std::int16_t>(rect.w + 2 * kFrameMargin),
                              static_cast<std::int16_t>(rect.h + 2 * kFrameMargin)};
        DRAW_Rect(palette, frame);
        DRAW_SetPen(palette, PEN_Solid());
    }
}

std::int32_t ALayer::ShowColorPalette(AOIWidget* widget, std::intptr_t, std::int32_t selected) {
    auto* window = new APaletteWindow(GetNextHandler(), nullptr, 0, "ColorsMod", "ColorsPalette");
    window->SetDrawCallback(this, &DrawCell);
    window->OpenPalette();
    // The answer is taken before the window is closed and is handed back as the chosen cell.
    const int answer = window->RunForButton(widget, selected);
    window->Close(0);
    return answer;
}

void ALayer::ChooseColoringParameter(kit::Point place) {
    APopUpMenu menu(GetNextHandler());
    kit::Menu* kitMenu = menu.GetKitMenu();
    std::vector<std::string> labels;
    FillParameterMenu(labels);
    // Number 1 is kept for "None", so label i carries i + 2. That is also its final index, because
    // "None" and the separator take indexes 0 and 1.
    for (std::size_t i = 0; i < labels.size(); ++i) MENU_AddItem(kitMenu, labels[i], static_cast<int>(i) + 2);
    // "None" and a separator go on top.
    if (!labels.empty()) MENU_GoIndex(kitMenu, 0);
    MENU_AddSeparator(kitMenu);
    MENU_InsertItem(kitMenu, 0, kNoneLabel, 1);
    // The current choice is checked.
    const bool chosen = fColoredByParameter != 0 && !fColoringParameter.empty();
    // Stays at "None" unless the layer is coloured and its parameter is among the labels; label 0
    // then gives index 2.
    int checked = 0;  // the index of "None"
    for (std::size_t i = 0; chosen && i < labels.size(); ++i) {
        if (labels[i] == fColoringParameter) checked = static_cast<int>(i) + 2;
    }
    MENU_GoIndex(kitMenu, checked);
    MENU_CurSetCheckedMode(kitMenu, 1);
    MENU_CurSetChecked(kitMenu, 1);
    menu.PopUp(place, -1);
    // The choice travels on as text, not as an item number, and ApplyColoringChoice compares it
    // with the same two fixed labels.
    const std::string label = menu.GetChosenLabel();
    std::string picked;
    if (label == kMoreLabel) {
        std::vector<std::string> names;
        ListColorableParameters(names);
        auto* list = new AListWindow(names, 0);
        std::int32_t index = -1;
        // If picked is still empty afterwards, ApplyColoringChoice keeps the earlier parameter.
        list->RunForChoice(picked, index);
    }
    ApplyColoringChoice(label, picked);
}
