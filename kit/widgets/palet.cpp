/*
 * Lays out a grid of equal cells, has the program paint each one through a notification, and keeps
 * track of which is selected. ElementRect is the single source of the geometry: drawing, hit
 * testing and the records sent to the program all use it. Presses, Return and mouse tracking end
 * in Pick, which selects, repaints and tells the program, while arrow keys and PALET_SetSelected
 * move the selection without telling.
 */
#include "kit/widgets/palet.h"

#include "kit/draw/Look.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"

#include <algorithm>

namespace kit {
namespace {

[[maybe_unused]] const bool gRegistered = RegisterWidgetClassOf<Palette>("palette");

Palette* AsPalette(Widget* w) { return dynamic_cast<Palette*>(w); }

// Tells even when the element was already selected, so a repeated press is reported again.
void Pick(Palette* palette, int index) {
    palette->selected = index;
    WGT_Inval(palette, nullptr);
    NotifyRecord record;
    record.index = index;
    record.rect = palette->ElementRect(index);
    palette->Notify(kNfyPalettePicked, record);
}

bool Follows(const Palette* palette) { return (palette->styleRecord.bytes[kPaletteFollowByte] & 1u) != 0; }

}  // namespace

Palette::Palette() : Widget("palette") {}

int Palette::Columns() const {
    // Zero columns means one row holding every element. The result is at least 1 even for an empty
    // palette, because ElementRect divides by it.
    const int columns = static_cast<int>(style & 0xFF);
    return columns > 0 ? columns : std::max(1, Count());
}

Rect Palette::ElementRect(int index) const {
    if (index < 0 || index >= Count()) return {};
    const int columns = Columns();
    // Rows round up. With 10 elements in 4 columns and a box of 102 by 42, there are 13 / 4 = 3
    // rows and cells of 25 by 13 inside a one-pixel margin; element 6 is in column 2, row 1, at x
    // 51, y 14. Pixels left over by the divisions belong to no element.
    const int rows = (Count() + columns - 1) / columns;
    const int w = std::max(1, (box.w - 2) / columns);
    const int h = std::max(1, (box.h - 2) / std::max(rows, 1));
    return {static_cast<std::int16_t>(1 + (index % columns) * w), static_cast<std::int16_t>(1 + (index / columns) * h),
            static_cast<std::int16_t>(w), static_cast<std::int16_t>(h)};
}

int Palette::ElementAt(Point pos) const {
    for (int i = 0; i < Count(); ++i)
        if (ElementRect(i).Contains(pos)) return i;
    return -1;
}

void Palette::Draw() {
    look::InPort(this, [this](cairo_t* cr) { look::FillBox(cr, 0, 0, box.w, box.h, look::kWindowColor); });
    for (int i = 0; i < Count(); ++i) {
        NotifyRecord record;
        record.index = i;
        record.rect = ElementRect(i);
        Notify(kNfyPaletteDrawElement, record);
    }
    // Framed after all elements are painted, so that their drawing cannot cover the frame. A
    // selection beyond the count is not framed.
    if (selected >= 0 && selected < Count()) {
        const Rect r = ElementRect(selected);
        look::InPort(this, [&](cairo_t* cr) {
            look::FrameBox(cr, r.x, r.y, r.w, r.h, look::kTextColor);
            look::FrameBox(cr, r.x + 1, r.y + 1, r.w - 2, r.h - 2, look::kFieldColor);
        });
    }
}

std::intptr_t Palette::HandleInput(int code) {
    switch (code) {
        case kNfyPress: {
            WGT_MouseHandled(this);
            const int index = ElementAt(WGT_QueryUserEventLoc(this));
            if (index >= 0) Pick(this, index);
            return 1;
        }
        case kNfyNavKey: {
            const int key = EVENT_KbUserGetCode();
            if (key == kKeyReturn || key == kKeyEnter) {
                if (selected >= 0 && selected < Count()) Pick(this, selected);
                WGT_KeyHandled(this);
                return 1;
            }
            int step = 0;
            if (key == kKeyLeft) step = -1;
            if (key == kKeyRight) step = 1;
            if (key == kKeyUp) step = -Columns();
            if (key == kKeyDown) step = Columns();
            // Other keys are answered with 0 and not marked handled.
            if (step == 0) return 0;
            // With nothing selected, any arrow goes to element 0. Steps are plain index steps: in
            // 4 columns, Right from 3 goes to 4, the start of the next row. With 10 elements, Down
            // from 7 would give 11, so the selection stays, though the key still counts as
            // handled.
            const int next = selected < 0 ? 0 : selected + step;
            if (next >= 0 && next < Count()) {
                selected = next;
                WGT_Inval(this, nullptr);
            }
            WGT_KeyHandled(this);
            return 1;
        }
        default:
            return Widget::HandleInput(code);
    }
}

std::intptr_t Palette::DefaultNotify(int code) {
    if (code == kNfyPaletteDrawElement || code == kNfyPalettePicked) return 0;
    return Widget::DefaultNotify(code);
}

}  // namespace kit

using kit::Palette;

void PALET_SetSelected(kit::Widget* pal, int index) {
    if (Palette* p = kit::AsPalette(pal); p != nullptr && p->selected != index) {
        p->selected = index;
        WGT_Inval(p, nullptr);
    }
}

int PALET_GetSelected(kit::Widget* pal) {
    Palette* p = kit::AsPalette(pal);
    return p != nullptr ? p->selected : -1;
}

void PALET_SetNumElt(kit::Widget* pal, int count) {
    if (Palette* p = kit::AsPalette(pal)) {
        // The selection is left alone even if it now lies past the end; Draw and the Return key
        // check it against the count.
        p->value = std::max(count, 0);
        WGT_Inval(p, nullptr);
    }
}

int PALET_GetNumElt(kit::Widget* pal) {
    Palette* p = kit::AsPalette(pal);
    return p != nullptr ? p->Count() : 0;
}

kit::PaletteElement PALET_IndexQueryEltNfy(kit::Widget* pal, int index) {
    Palette* p = kit::AsPalette(pal);
    if (p == nullptr) return {};
    // Without the test for a negative index, asking about -1 would report it as selected whenever
    // nothing is.
    return {p->ElementRect(index), index >= 0 && index == p->selected};
}

kit::PaletteStyle PALET_QueryStyle(kit::Widget* pal) {
    Palette* p = kit::AsPalette(pal);
    return p != nullptr ? p->styleRecord : kit::PaletteStyle{};
}

void PALET_SetStyle(kit::Widget* pal, const kit::PaletteStyle& style) {
    if (Palette* p = kit::AsPalette(pal)) p->styleRecord = style;
}

void PALET_TrackMouse(kit::Widget* pal) {
    Palette* p = kit::AsPalette(pal);
    if (p == nullptr) return;
    // Kept so that the selection can be put back if tracking ends off the elements or with Escape.
    const int previous = p->selected;
    const auto under = [p] {
        kit::Point at = EventQueryLastMouseAbsLoc();
        WGT_ConvertAbsToWgt(p, at);
        return p->ElementAt(at);
    };
    // The button's state at the start decides the mode for the whole run, and the matching End
    // call below depends on it. The loop is left by break, never by return, so that End is
    // reached.
    const bool down = (EVENT_KbGetMods() & kit::kModButtons) != 0;
    if (down) {
        EVENT_TrackDownBegin(p);
    } else {
        EVENT_TrackUpBegin(p);
    }
    int last = -1;
    while (down ? EVENT_TrackDown() : EVENT_TrackUp()) {
        const int type = EVENT_GetType();
        if (type == kit::kEvKey && EVENT_KbUserGetCode() == kit::kKeyEscape) {
            last = -1;
            break;
        }
        // Other keys must not touch last, which holds the element under the latest pointer event.
        if (type == kit::kEvKey || type == kit::kEvKeyUp) continue;
        const int index = under();
        // Following only repaints; the program is told once, by Pick at the end. Off the elements
        // the selection stays on the last one crossed until tracking ends.
        if (kit::Follows(p) && index >= 0 && index != p->selected) {
            p->selected = index;
            WGT_Inval(p, nullptr);
        }
        last = index;
        if (type == kit::kEvRelease || type == kit::kEvPress) break;
    }
    if (down) {
        EVENT_TrackDownEnd();
    } else {
        EVENT_TrackUpEnd();
    }
    if (last >= 0) {
        // Suppose 2 was selected and the pointer crossed 5 while following: a release on 5 picks
        // it, and a release outside sets 2 again without telling.
        kit::Pick(p, last);
    } else if (p->selected != previous) {
        p->selected = previous;
        WGT_Inval(p, nullptr);
    }
}

std::intptr_t PALET_DefNfy(kit::Widget* pal, int code) { return WGT_DefNfy(pal, code); }
