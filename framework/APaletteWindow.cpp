/*
 * Runs a pop-up palette in one of two ways: RunAt as a modal run at a point, RunForButton by
 * tracking the mouse beside a button. OpenPalette must come first, since it finds the palette and
 * installs the static handlers that draw elements and end a modal run. The handlers get only kit
 * objects, so they reach the palette through a file-wide pointer and the window wrapper through
 * OwnerOf. Both ways answer with the selection read back from the palette.
 */
#include "framework/APaletteWindow.h"

#include "kit/draw/color.h"
#include "kit/draw/draw.h"
#include "kit/draw/pen.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/widgets/palet.h"

namespace {

// The part after "*" is the class name under which APalette is registered.
constexpr const char* kPaletteName = "Palette*Palette";
constexpr int kRunPen = 15;
constexpr int kRestPen = 14;

kit::Widget* gPalette = nullptr;
// Tells which window set gPalette, so that destroying another palette window leaves the pointer in
// use alone. Compared only, never dereferenced.
const APaletteWindow* gPaletteOwner = nullptr;

// Goes through the virtual DrawElementFrame, so a subclass can change the drawing without setting
// a callback of its own.
void DrawFrameOfWindow(AObject* data, kit::Widget* palette, int index, const kit::Rect& rect) {
    if (auto* window = dynamic_cast<APaletteWindow*>(data)) window->DrawElementFrame(palette, index, rect);
}

}  // namespace

APaletteWindow::APaletteWindow(ACommandHandler* nextHandler, AWindow* parent, std::intptr_t unused,
                               const std::string& module, const std::string& resourceName)
    : AWindow(nextHandler, parent, unused, module, resourceName) {
    SetDrawCallback(this, &DrawFrameOfWindow);
}

APaletteWindow::~APaletteWindow() {
    if (gPaletteOwner == this) {
        gPalette = nullptr;
        gPaletteOwner = nullptr;
    }
}

kit::Widget* APaletteWindow::GetPalette() { return gPalette; }

void APaletteWindow::SetDrawCallback(AObject* data, AElementDrawFunction function) {
    fDrawData = data;
    fDrawFunction = function;
}

// Climbs from the kit object to its window and from there to the wrapper; none as soon as a step
// is missing or the wrapper is of another class.
APaletteWindow* APaletteWindow::OwnerOf(kit::Object* object) {
    kit::Widget* widget = object != nullptr ? object->AsWidget() : nullptr;
    kit::Window* window = widget != nullptr ? widget->GetWindow() : nullptr;
    return window != nullptr ? dynamic_cast<APaletteWindow*>(WrapperOf(window)) : nullptr;
}

void APaletteWindow::OpenPalette() {
    OpenWindow();
    kit::Window* window = GetKitWindow();
    gPalette = window != nullptr ? PANEL_FindChild(window, kPaletteName) : nullptr;
    gPaletteOwner = this;
    // Without a palette no handlers are installed, and both run methods then hand back the
    // selection they were given.
    if (window == nullptr || gPalette == nullptr) return;
    WIN_SetWgtNfyHandler(window, kit::kNfyPress, &WindowPress);
    WIN_SetWgtNfyHandler(gPalette, kit::kNfyPaletteDrawElement, &PaletteDraw);
    WIN_SetWgtNfyHandler(gPalette, kit::kNfyNavKey, &PaletteKey);
    WIN_SetWgtNfyHandler(gPalette, kit::kNfyPalettePicked, &PalettePicked);
    WGT_StealFocus(gPalette);
}

// A press that reaches the window itself: inside its frame the element
// under the pointer (if any) is picked and the run ends with 1; outside the
// run ends with 0 and the selection stays.
std::intptr_t APaletteWindow::WindowPress(kit::Object* object, int) {
    kit::Window* window = object != nullptr && object->AsWidget() != nullptr ? object->AsWidget()->AsWindow() : nullptr;
    if (window == nullptr) return 0;
    const kit::Point at = EventQueryLastMouseAbsLoc();
    const kit::Rect frame = WIN_QueryAbsFrame(window);
    // The right and bottom edges are outside: a frame at x 10 with width 100 takes 10 to 109.
    const bool inside = at.x >= frame.x && at.x < frame.x + frame.w && at.y >= frame.y && at.y < frame.y + frame.h;
    WGT_MouseHandled(window);
    if (inside && gPalette != nullptr) {
        // The conversion changes its argument in place, so it works on a copy of the screen point.
        kit::Point local = at;
        WGT_ConvertAbsToWgt(gPalette, local);
        if (auto* palette = dynamic_cast<kit::Palette*>(gPalette)) {
            const int index = palette->ElementAt(local);
            if (index >= 0) PALET_SetSelected(gPalette, index);
        }
    }
    WIN_ModalReturn(window, inside ? 1 : 0);
    return 1;
}

std::intptr_t APaletteWindow::PaletteDraw(kit::Object* palette, int) {
    APaletteWindow* owner = OwnerOf(palette);
    // The element's index and rectangle are not handler arguments; they come from the kit's
    // current notification record.
    const kit::NotifyRecord& record = kit::CurrentNotify();
    if (owner != nullptr && owner->fDrawFunction != nullptr && palette->AsWidget() != nullptr)
        owner->fDrawFunction(owner->fDrawData, palette->AsWidget(), record.index, record.rect);
    return 0;
}

std::intptr_t APaletteWindow::PaletteKey(kit::Object* palette, int code) {
    kit::Widget* widget = palette != nullptr ? palette->AsWidget() : nullptr;
    if (widget == nullptr) return 0;
    if (EVENT_KbUserGetCode() == kit::kKeyEscape) {
        WGT_KeyHandled(widget);
        // Escape counts as handled in any mode, but a run is ended only when the window is in mode
        // 1. Other keys get the palette's default handling.
        if (kit::Window* window = widget->GetWindow(); window != nullptr && WIN_GetMode(window) == 1) {
            WIN_ModalReturn(window, 0);
        }
        return 1;
    }
    return PALET_DefNfy(widget, code);
}

// A pick on the palette itself ends the run as a press in the window does.
std::intptr_t APaletteWindow::PalettePicked(kit::Object* palette, int code) {
    kit::Widget* widget = palette != nullptr ? palette->AsWidget() : nullptr;
    // The notification procedure runs before the modal run is ended, and its answer is passed on
    // either way. The mode and depth tests matter because RunForButton shows the window without
    // RunModal, so a pick may have no modal run to end.
    const std::intptr_t answer = WGT_CallNfyProc(palette, code);
    kit::Window* window = widget != nullptr ? widget->GetWindow() : nullptr;
    if (window != nullptr && WIN_GetMode(window) == 1 && WIN_GetModalDepth() > 0) WIN_ModalReturn(window, 1);
    return answer;
}

void APaletteWindow::SetFollowStyle() {
    kit::PaletteStyle style = PALET_QueryStyle(gPalette);
    // Sets one bit in the style just read, so the palette's other style settings survive.
    style.bytes[kit::kPaletteFollowByte] |= 1u;
    PALET_SetStyle(gPalette, style);
}

int APaletteWindow::RunAt(kit::Point point, int selected) {
    kit::Window* window = GetKitWindow();
    if (window == nullptr || gPalette == nullptr) return selected;
    const kit::Rect box = WGT_GetResBox(window);
    // Only the position comes from the caller; the size is taken from the resource box.
    WIN_SetBox(window, kit::Rect{point.x, point.y, box.w, box.h});
    PALET_SetSelected(gPalette, selected);
    SetFollowStyle();
    fModalResult = RunModal();
    // Read back whatever the modal answer was, so the index alone does not tell a cancelled run
    // from picking the same element again; GetModalResult does.
    return PALET_GetSelected(gPalette);
}

int APaletteWindow::RunForButton(AOIWidget* button, int selected) {
    kit::Window* window = GetKitWindow();
    if (window == nullptr || gPalette == nullptr || button == nullptr) return selected;
    button->SetPen(APen::APenById(kRunPen));
    PALET_SetSelected(gPalette, selected);
    SetFollowStyle();
    kit::Point origin = button->GetKitWidget() != nullptr ? button->GetKitWidget()->AbsOrigin() : kit::Point{};
    std::int16_t width = 0, height = 0;
    button->GetBoxSize(width, height);
    // Puts the window's left edge at the button's right edge, tops level: a button at (200, 50)
    // that is 30 wide gives (230, 50). This run leaves fModalResult as it was.
    WIN_Configure(window, origin.x + width, origin.y);
    WIN_Show(window);
    // A negative index means nothing is selected, so there is no element to frame.
    if (selected >= 0) {
        const kit::PaletteElement element = PALET_IndexQueryEltNfy(gPalette, selected);
        DRAW_SetPen(gPalette, PEN_Solid2());
        DRAW_Rect(gPalette, element.rect);
    }
    // Events are seized for the palette only while the mouse is tracked; the release must follow
    // before the window is minimized and the button gets its resting pen back.
    EVENT_SeizeEvents(gPalette, 1, 1);
    PALET_TrackMouse(gPalette);
    EVENT_ReleaseEvents();
    WIN_Minimize(window);
    button->SetPen(APen::APenById(kRestPen));
    return PALET_GetSelected(gPalette);
}

void APaletteWindow::DrawElementFrame(kit::Widget* palette, int index, const kit::Rect& rect) {
    if (!PALET_IndexQueryEltNfy(palette, index).selected) return;
    DRAW_SetColors(palette, COLOR_Black, COLOR_Transparent);
    DRAW_SetPen(palette, PEN_Solid2());
    DRAW_Rect(palette, rect);
}
