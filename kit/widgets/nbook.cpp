/*
 * Draws a row of tabs along the top edge and shows the one child page whose index equals value.
 * TabSpan works out where each tab lies, and both Draw and TabAt use it, so what is painted and
 * what a press hits agree. A press goes through TabAt to Activate, which changes value, updates
 * the pages' visible flags and then tells the program.
 */
#include "kit/widgets/nbook.h"

#include "kit/core/keys.h"
#include "kit/draw/Look.h"
#include "kit/draw/font.h"
#include "kit/objects/wgt.h"

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

[[maybe_unused]] const bool gRegistered = RegisterWidgetClassOf<Notebook>("notebook");

Notebook* AsNotebook(Widget* w) { return dynamic_cast<Notebook*>(w); }

}  // namespace

Notebook::Notebook() : Panel("notebook") {}

void Notebook::ShowActivePage() {
    for (int i = 0; i < PageCount(); ++i) children[static_cast<std::size_t>(i)]->visible = i == value;
}

void Notebook::Activate(int page) {
    // Activating the current page again is ignored, so it sends no notification. value must be set
    // before ShowActivePage, which reads it, and the notification goes last so that a listener
    // finds the new page in place.
    if (page < 0 || page >= PageCount() || page == value) return;
    value = page;
    ShowActivePage();
    WGT_Inval(this, nullptr);
    NotifyRecord record;
    record.index = page;
    Notify(kNfyNotebookPageChanged, record);
}

std::pair<int, int> Notebook::TabSpan(int page) const {
    // A label's width and the room on either side of it.
    constexpr int kPadding = 16;
    const Font* font = look::FontOf(this);
    int x = 0;
    for (int i = 0; i < PageCount(); ++i) {
        const std::string& label = children[static_cast<std::size_t>(i)]->label;
        // A label 50.2 wide needs 51 + 16 = 67 and gets the minimum of 80; one 100.3 wide gets 101
        // + 16 = 117.
        const int width =
            std::max(kNotebookTabWidth, static_cast<int>(std::ceil(TextWidth(font, label))) + kPadding);
        if (i == page) return {x, width};
        x += width;
    }
    return {x, 0};
}

int Notebook::TabAt(Point pos) const {
    if (pos.y < 0 || pos.y >= kNotebookTabHeight || pos.x < 0) return -1;
    for (int i = 0; i < PageCount(); ++i) {
        const auto [x, width] = TabSpan(i);
        if (pos.x >= x && pos.x < x + width) return i;
    }
    return -1;
}

Widget* Notebook::WidgetAt(Point pos) {
    // value can be set without going through Activate, so the visible flags are refreshed before
    // the panel searches its children.
    ShowActivePage();
    if (TabAt(pos) >= 0) return nullptr;
    return Panel::WidgetAt(pos);
}

void Notebook::Draw() {
    ShowActivePage();
    look::InPort(this, [this](cairo_t* cr) {
        look::FillBox(cr, 0, 0, box.w, box.h, look::kWindowColor);
        look::FrameBox(cr, 0, kNotebookTabHeight - 1, box.w, box.h - kNotebookTabHeight + 1, look::kBorderColor);
        for (int i = 0; i < PageCount(); ++i) {
            const auto [x, width] = TabSpan(i);
            const bool active = i == value;
            look::FillBox(cr, x, active ? 0 : 2, width, kNotebookTabHeight - (active ? 0 : 2),
                          active ? look::kWindowColor : look::kFaceColor);
            look::FrameBox(cr, x, active ? 0 : 2, width, kNotebookTabHeight - (active ? 0 : 3), look::kBorderColor);
            // Repaints the bottom line of the active tab's frame between its sides, so the tab
            // opens into the page below.
            if (active) look::FillBox(cr, x + 1, kNotebookTabHeight - 1, width - 2, 1, look::kWindowColor);
            look::ShowText(cr, this, children[static_cast<std::size_t>(i)]->label, x, 0, width, kNotebookTabHeight,
                           look::Align::Center, true);
        }
    });
}

std::intptr_t Notebook::HandleInput(int code) {
    if (code == kNfyPress) {
        const int tab = TabAt(WGT_QueryUserEventLoc(this));
        WGT_MouseHandled(this);
        if (tab >= 0) Activate(tab);
        return 1;
    }
    return Panel::HandleInput(code);
}

}  // namespace kit

int NBOOK_GetActivePageNumber(kit::Widget* notebook) {
    kit::Notebook* n = kit::AsNotebook(notebook);
    return n != nullptr ? n->value : -1;
}

void NBOOK_ActivateNthPage(kit::Widget* notebook, int page) {
    if (kit::Notebook* n = kit::AsNotebook(notebook)) n->Activate(page);
}
