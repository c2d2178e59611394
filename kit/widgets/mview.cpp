#include "kit/widgets/mview.h"

#include <cstdlib>

#include "kit/core/keys.h"
#include "kit/draw/Look.h"
#include "kit/events/event.h"
#include "kit/objects/menu.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"

namespace kit {
namespace {

using menulook::Selectable;

// How far (in pixels each way) the pointer may stray between the press and
// the release of a click.
constexpr int kClickSlack = 2;

[[maybe_unused]] const bool gRegistered = RegisterWidgetClassOf<MenuView>("menuview");

}  // namespace

MenuView::MenuView() : Widget("menuview") {}

void MenuView::SetMenu(Menu* shown, int minWidth) {
    menu_ = shown;
    hot_ = -1;
    layout_ = shown ? menulook::LayoutMenu(shown, minWidth) : menulook::Layout{};
    // The items stack from the top edge and the menu is as tall as they are
    // (placing a pop-up menu counts on it): the frame lies over their edges.
    for (Rect& r : layout_.items)
        if (!r.Empty()) r.y = static_cast<std::int16_t>(r.y - 1);
    if (layout_.size.h > 2) layout_.size.h = static_cast<std::int16_t>(layout_.size.h - 2);
    layout_.full = layout_.size.h;
    box.w = layout_.size.w;
    box.h = layout_.size.h;
    WGT_Inval(this, nullptr);
}

void MenuView::FitHeight(int room) {
    menulook::FitHeight(layout_, room);
    box.h = layout_.size.h;
    WGT_Inval(this, nullptr);
}

Rect MenuView::ItemBox(int index) const { return menulook::ShownItem(layout_, index); }

void MenuView::ShowItem(int index) {
    const int before = layout_.scroll;
    menulook::ScrollToShow(layout_, index);
    if (layout_.scroll != before) WGT_Inval(this, nullptr);
}

void MenuView::Scroll(int pixels) {
    if (menulook::ScrollBy(layout_, pixels)) WGT_Inval(this, nullptr);
}

int MenuView::ItemAt(Point p) {
    if (!menu_) return -1;
    const int part = menulook::PartAt(layout_, menu_, p);
    if (part == menulook::kPartArrowUp || part == menulook::kPartArrowDown) {
        Scroll(part == menulook::kPartArrowUp ? -kMenuItemHeight : kMenuItemHeight);
        return -1;
    }
    return part >= 0 && Selectable(*menu_->items[static_cast<std::size_t>(part)]) ? part : -1;
}

bool MenuView::Wheel(int, int dy) {
    if (!layout_.Scrolls() || dy == 0) return false;
    Scroll(dy * 3 * kMenuItemHeight);
    return true;
}

void MenuView::SetHot(int index) {
    if (hot_ == index) return;
    hot_ = index;
    WGT_Inval(this, nullptr);
}

void MenuView::Choose(int index) {
    if (index < 0 || !menu_ || !Selectable(*menu_->items[static_cast<std::size_t>(index)])) return;
    if (Window* window = GetWindow()) WIN_ModalReturn(window, index);
}

void MenuView::TrackHeldButton(bool pressedHere) {
    int under = hot_;
    EVENT_TrackDownBegin(this);
    while (EVENT_TrackDown()) {
        // Held on an arrow, the menu goes on scrolling.
        if (EVENT_GetType() == kEvIdle && !layout_.Scrolls()) continue;
        under = ItemAt(WGT_QueryUserEventLoc(this));
        SetHot(under);
    }
    EVENT_TrackDownEnd();
    // A button pressed on what opened the menu and let go where it went
    // down was a click that opened the menu: a menu that opened under the
    // pointer waits for its own click.
    const Point down = EventQueryLastPressAbsLoc();
    const Point up = EVENT_GetCurAbsLoc();
    const bool clicked = std::abs(up.x - down.x) <= kClickSlack && std::abs(up.y - down.y) <= kClickSlack;
    if (pressedHere || !clicked) Choose(under);
}

void MenuView::Draw() {
    if (!menu_) return;
    look::InPort(this, [this](cairo_t* cr) {
        menulook::DrawMenu(cr, menu_, 0, 0, layout_, hot_, false);
        look::FrameBox(cr, 0, 0, box.w, box.h, look::kBorderColor);
    });
}

std::intptr_t MenuView::HandleInput(int code) {
    if (!menu_) return Widget::HandleInput(code);
    switch (code) {
        case kNfyMouseOver:
            SetHot(ItemAt(WGT_QueryUserEventLoc(this)));
            // The button pressed on what opened the menu is still down.
            if (EVENT_KbUserGetMods() & kModButtons) TrackHeldButton(false);
            return 1;
        case kNfyPress:
            WGT_MouseHandled(this);
            SetHot(ItemAt(WGT_QueryUserEventLoc(this)));
            TrackHeldButton(true);
            return 1;
        case kNfyNavKey: {
            const int key = EVENT_KbUserGetCode();
            if (key == kKeyUp || key == kKeyDown) {
                const int next = menulook::NextSelectable(menu_, hot_, key == kKeyDown ? 1 : -1);
                if (next >= 0) {
                    SetHot(next);
                    ShowItem(next);
                }
                WGT_KeyHandled(this);
                return 1;
            }
            const bool onHead = hot_ >= 0 && menu_->items[static_cast<std::size_t>(hot_)]->submenu != nullptr;
            if (((key == kKeyReturn || key == kKeyEnter) && hot_ >= 0) || (key == kKeyRight && onHead)) {
                WGT_KeyHandled(this);
                Choose(hot_);
                return 1;
            }
            return 0;
        }
        case kNfyKey: {
            if (EVENT_KbUserGetCode() != kKeyChar || (EVENT_KbUserGetMods() & (kModControl | kModSuper))) return 0;
            const int item = menulook::EntryByLetter(menu_->items, EVENT_KbUserGetAsciiChar(), Selectable);
            if (item < 0) return 0;
            WGT_KeyHandled(this);
            SetHot(item);
            ShowItem(item);
            Choose(item);
            return 1;
        }
        default:
            return Widget::HandleInput(code);
    }
}

}  // namespace kit
