#include "kit/widgets/mbar.h"

#include <cairo.h>

#include <algorithm>

#include "kit/core/keys.h"
#include "kit/draw/Look.h"
#include "kit/draw/MenuLook.h"
#include "kit/draw/Paint.h"
#include "kit/draw/WindowSurface.h"
#include "kit/events/event.h"
#include "kit/events/internal.h"
#include "kit/objects/Backend.h"
#include "kit/objects/internal.h"
#include "kit/objects/menu.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"

namespace kit {
namespace {

constexpr int kTitlePadding = 8;  // each side of a title

struct OpenLevel {
    Menu* menu = nullptr;
    Rect box;                  // client coordinates (beyond the client area for a pop-up)
    menulook::Layout layout;   // the items' boxes in the menu's box
    int hot = -1;              // the highlighted item
    Window* popUp = nullptr;   // the pop-up window that shows a menu beyond its window
};

// The bar of one window is in use: a menu is open on it, or the keyboard
// walks its titles with none open (`levels` empty).
struct State {
    Window* window = nullptr;
    int title = -1;
    std::vector<OpenLevel> levels;
    bool keyboard = false;  // walked by keys: the labels show their underlined letters
};

State& St() {
    static auto* state = new State;
    return *state;
}

bool IsOpenWindow(Window* window) {
    const auto& open = detail::OpenWindows();
    return window && std::find(open.begin(), open.end(), window) != open.end();
}

void ClosePopUp(OpenLevel& level) {
    if (level.popUp && IsOpenWindow(level.popUp) && level.popUp->popUp) WIN_SelfTerminate(level.popUp);
    level.popUp = nullptr;
}

// Closes every level and forgets the bar.
void Forget(State& s) {
    for (OpenLevel& level : s.levels) ClosePopUp(level);
    s = State{};
}

// The origin of the window's client area on the screen.
Point ClientOrigin(const Window* window) { return {window->box.x, window->box.y}; }

double TitleWidth(const Menu* menu) { return menulook::LabelWidth(look::FontOf(menu), ShownLabel(menu->label)); }

// Keeps the open levels that the program's changes to its menus left in
// place (a refresh may remove items and their submenus while a menu is
// open): the menu of the open title, then each one a submenu of the one
// before.
void Prune(State& s) {
    MenuBar* bar = s.window->menuBar.get();
    if (!bar || s.title < 0 || s.title >= static_cast<int>(bar->menus.size()) ||
        (s.levels.empty() && !s.keyboard) ||
        (!s.levels.empty() && s.levels.front().menu != bar->menus[static_cast<std::size_t>(s.title)].get())) {
        Forget(s);
        return;
    }
    for (std::size_t l = 0; l < s.levels.size(); ++l) {
        OpenLevel& level = s.levels[l];
        if (level.layout.items.size() != level.menu->items.size()) {
            // Items came or went: laid out again where the menu lies.
            const int room = level.popUp ? level.box.h : level.layout.size.h;
            level.layout = menulook::LayoutMenu(level.menu);
            if (level.popUp) menulook::FitHeight(level.layout, room);
            level.box.w = level.layout.size.w;
            level.box.h = level.layout.size.h;
            if (level.popUp) {
                const Point at = ClientOrigin(s.window);
                detail::SetClientBox(level.popUp, {static_cast<std::int16_t>(at.x + level.box.x),
                                                   static_cast<std::int16_t>(at.y + level.box.y), level.box.w,
                                                   level.box.h});
                WGT_Inval(level.popUp, nullptr);
            }
        }
        if (level.hot >= static_cast<int>(level.menu->items.size())) level.hot = -1;
        if (l + 1 == s.levels.size()) break;
        bool held = false;
        for (const auto& item : level.menu->items) held = held || item->submenu.get() == s.levels[l + 1].menu;
        if (!held) {
            for (std::size_t gone = l + 1; gone < s.levels.size(); ++gone) ClosePopUp(s.levels[gone]);
            s.levels.resize(l + 1);
            break;
        }
    }
}

// The state, forgotten when its window has gone.
State& Live() {
    State& s = St();
    if (s.window && !IsOpenWindow(s.window)) Forget(s);
    if (s.window) Prune(s);
    return s;
}

void Invalidate(Window* window, const Rect& r) {
    if (!r.Empty()) WGT_Inval(window, &r);
}

void InvalidateLevel(const State& s, const OpenLevel& level) {
    if (level.popUp) {
        WGT_Inval(level.popUp, nullptr);
    } else {
        Invalidate(s.window, level.box);
    }
}

// The pop-up window of an open menu that lies beyond its window: it draws
// the menu's level of the bar's state.
class MenuWindow : public Window {
public:
    explicit MenuWindow(Menu* menu) : shown_(menu) {}
    void Draw() override;

private:
    Menu* shown_;
};

// Where a menu opening at (x, y) of the window's client area lies.  Inside
// the client area where it fits there (moved left to `leftAlternative` when
// it does not fit at x, and up), unless `inside` is false; else in a pop-up
// window of its own on the screen, flipped up to end at `flipBottom` or left
// to end at `flipRight` where the screen ends, and scrolling when it is
// taller than the screen.
struct Placing {
    int x = 0, y = 0;
    int leftAlternative = -1;
    int flipRight = 0, flipBottom = 0;
    bool inside = true;
};

OpenLevel MakeLevel(Window* window, Menu* menu, const Placing& at, int hot) {
    OpenLevel level;
    level.menu = menu;
    level.hot = hot;
    level.layout = menulook::LayoutMenu(menu);
    const Rect size = level.layout.size;
    // On a real display a menu is a window of its own: another window over
    // this one (a palette, a dialog) would cover a menu drawn inside it.
    const bool inside = at.inside && !CurrentBackend().Interactive();
    if (inside && size.w <= window->box.w && size.h <= window->box.h) {
        int x = at.x;
        if (x + size.w > window->box.w && at.leftAlternative >= 0) x = at.leftAlternative;
        x = std::max(0, std::min(x, window->box.w - size.w));
        const int y = std::max(0, std::min(at.y, window->box.h - size.h));
        level.box = {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), size.w, size.h};
        return level;
    }
    const Point origin = ClientOrigin(window);
    const Rect onScreen =
        menulook::PlaceOnScreen(size, {ClampCoord(origin.x + at.x), ClampCoord(origin.y + at.y)},
                                origin.y + at.flipBottom, origin.x + at.flipRight, CurrentBackend().ScreenSize());
    menulook::FitHeight(level.layout, onScreen.h);
    if (hot >= 0) menulook::ScrollToShow(level.layout, hot);
    level.box = {ClampCoord(onScreen.x - origin.x), ClampCoord(onScreen.y - origin.y), level.layout.size.w,
                 level.layout.size.h};
    auto made = std::make_unique<MenuWindow>(menu);
    made->resName = "Menu*MenuWindow";
    made->label = ShownLabel(menu->label);
    made->box = made->resBox = {onScreen.x, onScreen.y, level.box.w, level.box.h};
    made->popUp = true;
    made->flags |= kFlagUnlisted;
    level.popUp = detail::AdoptWindow(std::move(made));
    WIN_Show(level.popUp);
    return level;
}

void InvalidateBar(Window* window) {
    const Rect bar{0, static_cast<std::int16_t>(-kMenuBarHeight), window->box.w, static_cast<std::int16_t>(kMenuBarHeight)};
    Invalidate(window, bar);
}

// Closes the levels from `keep` on.
void CloseLevels(State& s, std::size_t keep) {
    while (s.levels.size() > keep) {
        if (s.levels.back().popUp) {
            ClosePopUp(s.levels.back());
        } else {
            Invalidate(s.window, s.levels.back().box);
        }
        s.levels.pop_back();
    }
}

void CloseAll() {
    State& s = Live();
    if (!s.window) return;
    CloseLevels(s, 0);
    InvalidateBar(s.window);
    Forget(s);
}

// The title the keyboard reaches from `from` in steps of `step`: shown and
// enabled; -1 when none.
int NextTitle(Window* window, int from, int step) {
    const auto& menus = window->menuBar->menus;
    const int count = static_cast<int>(menus.size());
    int at = from < 0 ? (step > 0 ? -1 : count) : from;
    for (int tried = 0; tried < count; ++tried) {
        at = ((at + step) % count + count) % count;
        const Menu& menu = *menus[static_cast<std::size_t>(at)];
        if (menu.visible && menu.enabled) return at;
    }
    return -1;
}

// Opens the menu of a title; with `hotStep` 1 (-1) the keyboard stands on
// its first (last) item.
void OpenTitle(Window* window, int title, bool keyboard, int hotStep = 0) {
    if (Live().window) CloseAll();
    Menu* menu = window->menuBar->menus[static_cast<std::size_t>(title)].get();
    // The program brings its menus up to date before one opens.
    menu->Notify(kNfyMenuOpen);
    MenuBar* bar = window->menuBar.get();
    if (!IsOpenWindow(window) || !bar || title >= static_cast<int>(bar->menus.size()) ||
        bar->menus[static_cast<std::size_t>(title)].get() != menu)
        return;
    State& s = St();
    Forget(s);
    s.window = window;
    s.title = title;
    s.keyboard = keyboard;
    const Rect t = MenuBarTitleBoxes(window)[static_cast<std::size_t>(title)];
    Placing at;
    at.x = t.x;
    at.y = 0;
    at.leftAlternative = std::max(0, window->box.w - menulook::LayoutMenu(menu).size.w);
    at.flipRight = t.x + t.w;
    at.flipBottom = -kMenuBarHeight;
    const int hot = hotStep != 0 ? menulook::NextSelectable(menu, -1, hotStep) : -1;
    s.levels.push_back(MakeLevel(window, menu, at, hot));
    InvalidateBar(window);
    InvalidateLevel(s, s.levels.back());
}

// The keyboard takes the bar of a window: its first title is highlighted,
// no menu is open.
void ActivateBar(Window* window) {
    if (Live().window) CloseAll();
    const int title = NextTitle(window, -1, 1);
    if (title < 0) return;
    State& s = St();
    Forget(s);
    s.window = window;
    s.title = title;
    s.keyboard = true;
    InvalidateBar(window);
}

int TitleAt(Window* window, Point p) {
    const std::vector<Rect> titles = MenuBarTitleBoxes(window);
    for (std::size_t i = 0; i < titles.size(); ++i) {
        const Menu& menu = *window->menuBar->menus[i];
        if (titles[i].Contains(p) && menu.visible && menu.enabled) return static_cast<int>(i);
    }
    return -1;
}

bool InBar(Window* window, Point p) {
    return detail::MenuBarHeight(window) > 0 && p.y < 0 && p.y >= -kMenuBarHeight && p.x >= 0 && p.x < window->box.w;
}

// The deepest open level under the point and the part there: an item, one
// of the arrows of a scrolling menu, or none (menulook::PartAt).
int LevelAt(const State& s, Point p, int* item) {
    for (int l = static_cast<int>(s.levels.size()) - 1; l >= 0; --l) {
        const OpenLevel& level = s.levels[static_cast<std::size_t>(l)];
        if (!level.box.Contains(p)) continue;
        const Point in{static_cast<std::int16_t>(p.x - level.box.x), static_cast<std::int16_t>(p.y - level.box.y)};
        *item = menulook::PartAt(level.layout, level.menu, in);
        return l;
    }
    return -1;
}

// Scrolls a level by `pixels`, when it scrolls; false when it cannot.
bool ScrollLevel(State& s, int l, int pixels) {
    OpenLevel& level = s.levels[static_cast<std::size_t>(l)];
    if (!menulook::ScrollBy(level.layout, pixels)) return false;
    CloseLevels(s, static_cast<std::size_t>(l) + 1);
    InvalidateLevel(s, s.levels[static_cast<std::size_t>(l)]);
    return true;
}

// While the pointer stays on a scroll arrow of an open menu (held down or
// resting there), the menu goes on scrolling an item at a time: the first
// step comes with the pointer, the next ones on the bar's alarm.
constexpr int kArrowAlarm = 1;
constexpr int kArrowFirstRepeatMs = 250;
constexpr int kArrowRepeatMs = 60;

std::intptr_t RepeatArrow(Object* object, int code);

void ArmArrowRepeat(State& s, int milliseconds) {
    MenuBar* bar = s.window ? s.window->menuBar.get() : nullptr;
    if (!bar) return;
    WIN_SetWgtNfyHandler(bar, kNfyAlarm, &RepeatArrow);
    WGT_StartAlarm(bar, kArrowAlarm, milliseconds);
}

// The arrow of an open level under a point of the bar's window: its level,
// and the step (-1 up, 1 down); 0 when none is there.
int ArrowAt(State& s, Point at, int* level) {
    int item = -1;
    *level = LevelAt(s, at, &item);
    if (*level < 0) return 0;
    if (item == menulook::kPartArrowUp) return -1;
    return item == menulook::kPartArrowDown ? 1 : 0;
}

std::intptr_t RepeatArrow(Object* object, int code) {
    if (code != kNfyAlarm) return object->DefaultNotify(code);
    State& s = Live();
    if (!s.window || s.window->menuBar.get() != object || s.levels.empty()) return 1;
    const Point abs = EventQueryLastMouseAbsLoc();
    const Point at{ClampCoord(abs.x - s.window->box.x), ClampCoord(abs.y - s.window->box.y)};
    int level = -1;
    const int step = ArrowAt(s, at, &level);
    if (step != 0 && ScrollLevel(s, level, step * kMenuItemHeight)) ArmArrowRepeat(s, kArrowRepeatMs);
    return 1;
}

// Opens the submenu of the hot item of the last level beside it; with
// `hotStep` 1 the keyboard stands on its first item.
void OpenSubmenu(State& s, int hotStep) {
    OpenLevel& level = s.levels.back();
    if (level.hot < 0) return;
    MenuItem& it = *level.menu->items[static_cast<std::size_t>(level.hot)];
    if (!it.submenu || !it.enabled) return;
    const Rect head = menulook::ShownItem(level.layout, level.hot);
    if (head.Empty()) return;
    const int width = menulook::LayoutMenu(it.submenu.get()).size.w;
    // Beside its head, or left of its menu where there is no room; a menu
    // of a pop-up window opens its submenus in pop-ups too.
    Placing at;
    at.x = level.box.x + head.x + head.w + 1 - 2;
    at.y = level.box.y + head.y - 1;
    at.leftAlternative = level.box.x + head.x - 1 - width + 2;
    at.flipRight = level.box.x + 2;
    at.flipBottom = level.box.y + head.y + head.h + 1;
    at.inside = level.popUp == nullptr;
    const int hot = hotStep != 0 ? menulook::NextSelectable(it.submenu.get(), -1, hotStep) : -1;
    s.levels.push_back(MakeLevel(s.window, it.submenu.get(), at, hot));
    InvalidateLevel(s, s.levels.back());
}

// Makes `item` the hot item of level `l`; under the pointer, an enabled
// submenu head opens its submenu beside it.
void SetHot(State& s, int l, int item, bool openSubmenu) {
    const auto next = static_cast<std::size_t>(l) + 1;
    OpenLevel& hotLevel = s.levels[next - 1];
    if (openSubmenu && item >= 0 && item == hotLevel.hot && next < s.levels.size() &&
        s.levels[next].menu == hotLevel.menu->items[static_cast<std::size_t>(item)]->submenu.get()) {
        // Back on the head of the submenu open beside it: the submenu stays
        // as it is (a pop-up closed and opened again would take the pointer
        // and report it there once more), the ones it opened close.
        CloseLevels(s, next + 1);
        return;
    }
    CloseLevels(s, next);
    OpenLevel& level = s.levels[static_cast<std::size_t>(l)];
    const int scrolled = level.layout.scroll;
    if (item >= 0) menulook::ScrollToShow(level.layout, item);
    if (level.hot != item || level.layout.scroll != scrolled) {
        level.hot = item;
        InvalidateLevel(s, level);
    }
    if (item >= 0 && openSubmenu) OpenSubmenu(s, 0);
}

void Choose(State& s, Menu* menu, int item) {
    Window* window = s.window;
    const int id = menu->items[static_cast<std::size_t>(item)]->id;
    CloseAll();
    detail::ChooseOpenedItem(window->menuBar.get(), id);
}

bool Chooseable(const MenuItem& item) { return item.visible && item.enabled && !item.separator && !item.submenu; }

// The keyboard acts on the hot item of the last level: a submenu head opens
// its submenu, any other item is chosen.
void Enter(State& s) {
    OpenLevel& last = s.levels.back();
    if (last.hot < 0) return;
    const MenuItem& item = *last.menu->items[static_cast<std::size_t>(last.hot)];
    if (item.submenu) {
        OpenSubmenu(s, 1);
    } else if (Chooseable(item)) {
        Choose(s, last.menu, last.hot);
    }
}

int TitleByLetter(Window* window, int ch) {
    return menulook::EntryByLetter(window->menuBar->menus, ch, [](const Menu& m) { return m.visible && m.enabled; });
}

// Walks the titles: with a menu open, the neighbour's menu opens.
void StepTitle(State& s, int step) {
    Window* window = s.window;
    const int next = NextTitle(window, s.title, step);
    if (next < 0) return;
    if (s.levels.empty()) {
        s.title = next;
        InvalidateBar(window);
    } else {
        OpenTitle(window, next, true, 1);
    }
}

// A key while the bar is in use.
void TakeKey(State& s, const Event& ev) {
    Window* window = s.window;
    if (ev.keyCode != kKeyEscape && ev.keyCode != kKeyF10 && ev.keyCode != kKeyAlt && !s.keyboard) {
        s.keyboard = true;
        InvalidateBar(window);
        if (!s.levels.empty()) InvalidateLevel(s, s.levels.back());
    }
    switch (ev.keyCode) {
        case kKeyEscape:
            // One level closes; a menu opened by the pointer closes whole.
            if (!s.keyboard || s.levels.empty()) {
                CloseAll();
            } else {
                CloseLevels(s, s.levels.size() - 1);
                InvalidateBar(window);
            }
            return;
        case kKeyF10:
        case kKeyAlt:
            CloseAll();
            return;
        case kKeyLeft:
            if (s.levels.size() > 1) {
                CloseLevels(s, s.levels.size() - 1);
            } else {
                StepTitle(s, -1);
            }
            return;
        case kKeyRight: {
            if (!s.levels.empty()) {
                const OpenLevel& last = s.levels.back();
                if (last.hot >= 0 && last.menu->items[static_cast<std::size_t>(last.hot)]->submenu) {
                    OpenSubmenu(s, 1);
                    return;
                }
            }
            StepTitle(s, 1);
            return;
        }
        case kKeyDown:
        case kKeyUp: {
            const int step = ev.keyCode == kKeyDown ? 1 : -1;
            if (s.levels.empty()) {
                OpenTitle(window, s.title, true, step);
                return;
            }
            const std::size_t l = s.levels.size() - 1;
            const int next = menulook::NextSelectable(s.levels[l].menu, s.levels[l].hot, step);
            if (next >= 0) SetHot(s, static_cast<int>(l), next, false);
            return;
        }
        case kKeyReturn:
        case kKeyEnter:
            if (s.levels.empty()) {
                OpenTitle(window, s.title, true, 1);
            } else {
                Enter(s);
            }
            return;
        case kKeyChar: {
            if (ev.mods & (kModControl | kModSuper)) return;
            if (s.levels.empty()) {
                const int title = TitleByLetter(window, ev.ch);
                if (title >= 0) OpenTitle(window, title, true, 1);
                return;
            }
            OpenLevel& last = s.levels.back();
            const int item = menulook::EntryByLetter(last.menu->items, ev.ch, menulook::Selectable);
            if (item < 0) return;
            SetHot(s, static_cast<int>(s.levels.size()) - 1, item, false);
            Enter(s);
            return;
        }
        default:
            return;
    }
}

// A key while no bar is in use: F10 or Alt takes the bar of the window,
// Alt with the letter of a title opens its menu.
bool TakeFirstKey(const Event& ev) {
    Window* window = ev.window ? ev.window : WIN_GetActiveWin();
    if (!window || !window->open || detail::MenuBarHeight(window) == 0 || !detail::InputAllowed(window)) return false;
    if (ev.keyCode == kKeyF10 || ev.keyCode == kKeyAlt) {
        ActivateBar(window);
        return true;
    }
    if (ev.keyCode != kKeyChar || (ev.mods & kModKeys) != kModAlt) return false;
    for (auto& menu : window->menuBar->menus)
        if (detail::FindKeyEquivalent(menu.get(), ev.keyCode, ev.ch, ev.mods) >= 0) return false;
    const int title = TitleByLetter(window, ev.ch);
    if (title < 0) return false;
    OpenTitle(window, title, true, 1);
    return true;
}

bool TakeInput(const Event& input) {
    State& s = Live();
    // Input to the pop-up window of an open menu is the bar's window's, at
    // the same place of the screen.
    Event ev = input;
    for (const OpenLevel& level : s.levels) {
        if (!level.popUp || ev.window != level.popUp) continue;
        ev.pos = {ClampCoord(ev.pos.x + level.popUp->box.x - s.window->box.x),
                  ClampCoord(ev.pos.y + level.popUp->box.y - s.window->box.y)};
        ev.window = s.window;
    }
    if (!s.window) {
        if (ev.type == kEvKey) return TakeFirstKey(ev);
        // Only a press on a bar's title opens a menu.
        if (ev.type != kEvPress || !ev.window || !ev.window->open || !InBar(ev.window, ev.pos)) return false;
        if (!detail::InputAllowed(ev.window)) return false;
        const int title = TitleAt(ev.window, ev.pos);
        if (title >= 0 && ev.button == 1) OpenTitle(ev.window, title, false);
        return true;
    }
    Window* window = s.window;
    const bool here = ev.window == window;
    if (s.levels.empty() && ev.type != kEvKey && ev.type != kEvKeyUp) {
        // The keyboard holds the bar with no menu open: a press on a title
        // opens its menu, any other press leaves the bar and acts.
        if (ev.type != kEvPress) return false;
        const int title = here && InBar(window, ev.pos) ? TitleAt(window, ev.pos) : -1;
        CloseAll();
        if (title < 0) return false;
        OpenTitle(window, title, false);
        return true;
    }
    int item = -1;
    const int level = here ? LevelAt(s, ev.pos, &item) : -1;
    switch (ev.type) {
        case kEvPress:
            if (here && InBar(window, ev.pos)) {
                const int title = TitleAt(window, ev.pos);
                if (title >= 0 && title != s.title) {
                    OpenTitle(window, title, false);
                } else {
                    CloseAll();
                }
            } else if (level < 0) {
                CloseAll();  // a press outside the menus closes them
            } else if (item == menulook::kPartArrowUp || item == menulook::kPartArrowDown) {
                if (ScrollLevel(s, level, item == menulook::kPartArrowUp ? -kMenuItemHeight : kMenuItemHeight))
                    ArmArrowRepeat(s, kArrowFirstRepeatMs);
            }
            return true;
        case kEvMove:
            if (here && InBar(window, ev.pos)) {
                const int title = TitleAt(window, ev.pos);
                if (title >= 0 && title != s.title) OpenTitle(window, title, s.keyboard);
            } else if (level >= 0 && (item == menulook::kPartArrowUp || item == menulook::kPartArrowDown)) {
                // Over an arrow, a long menu scrolls an item at a time.
                if (ScrollLevel(s, level, item == menulook::kPartArrowUp ? -kMenuItemHeight : kMenuItemHeight))
                    ArmArrowRepeat(s, kArrowFirstRepeatMs);
            } else if (level >= 0) {
                SetHot(s, level, item, true);
            }
            return true;
        case kEvWheel:
            if (level >= 0 && (ev.button == kWheelUp || ev.button == kWheelDown))
                ScrollLevel(s, level, (ev.button == kWheelUp ? -3 : 3) * kMenuItemHeight);
            return true;
        case kEvRelease:
            if (level >= 0 && item >= 0) {
                Menu* menu = s.levels[static_cast<std::size_t>(level)].menu;
                if (Chooseable(*menu->items[static_cast<std::size_t>(item)])) Choose(s, menu, item);
            }
            return true;
        case kEvKey:
            TakeKey(s, ev);
            return true;
        default:
            return true;
    }
}

// ---- drawing

void PaintBar(Window* window) {
    const int top = detail::MenuBarHeight(window);
    if (top == 0) return;
    cairo_t* cr = cairo_create(SurfaceOf(window)->Get());
    const double width = window->box.w;
    look::FillBox(cr, 0, 0, width, top, look::kFaceColor);
    look::FillBox(cr, 0, top - 1, width, 1, look::kLineColor);
    const State& s = Live();
    const bool inUse = s.window == window;
    const bool underline = inUse && s.keyboard;
    const std::vector<Rect> titles = MenuBarTitleBoxes(window);
    MenuBar* bar = window->menuBar.get();
    for (std::size_t i = 0; i < titles.size(); ++i) {
        Menu* menu = bar->menus[i].get();
        const Rect& t = titles[i];
        if (inUse && s.title == static_cast<int>(i)) look::FillBox(cr, t.x, 0, t.w, top - 1, look::kSelectionColor);
        const bool enabled = menu->enabled && bar->enabled;
        menulook::DrawLabel(cr, look::FontOf(menu), menu->label, menu->mnemonic, t.x + kTitlePadding, 0, top - 1,
                            enabled, underline);
    }
    if (inUse)
        for (const OpenLevel& level : s.levels)
            if (!level.popUp)
                menulook::DrawMenu(cr, level.menu, level.box.x, level.box.y + top, level.layout, level.hot, underline);
    cairo_destroy(cr);
    if (auto* surface = dynamic_cast<WindowSurface*>(window->surface.get())) surface->unshown = true;
}

void MenuWindow::Draw() {
    const State& s = Live();
    for (const OpenLevel& level : s.levels) {
        if (level.popUp != this || level.menu != shown_) continue;
        look::InPort(this, [&](cairo_t* cr) {
            menulook::DrawMenu(cr, level.menu, 0, 0, level.layout, level.hot, s.keyboard);
        });
        return;
    }
}

[[maybe_unused]] const bool gInstalled = (InstallBarPainter(&PaintBar), detail::InstallMenuInput(&TakeInput), true);

}  // namespace

std::vector<Rect> MenuBarTitleBoxes(Window* window) {
    std::vector<Rect> boxes;
    if (detail::MenuBarHeight(window) == 0) return boxes;
    int x = 4;
    for (const auto& menu : window->menuBar->menus) {
        const int w = static_cast<int>(TitleWidth(menu.get())) + 2 * kTitlePadding;
        const int shown = menu->visible ? w : 0;
        boxes.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(-kMenuBarHeight),
                         static_cast<std::int16_t>(shown), static_cast<std::int16_t>(kMenuBarHeight)});
        x += shown;
    }
    return boxes;
}

std::vector<Menu*> OpenMenus(Window* window) {
    std::vector<Menu*> menus;
    const State& s = Live();
    if (s.window == window)
        for (const OpenLevel& level : s.levels) menus.push_back(level.menu);
    return menus;
}

Rect OpenMenuBox(Menu* menu) {
    for (const OpenLevel& level : Live().levels)
        if (level.menu == menu) return level.box;
    return {};
}

Rect OpenMenuItemBox(Menu* menu, int index) {
    for (const OpenLevel& level : Live().levels) {
        if (level.menu != menu) continue;
        const Rect r = menulook::ShownItem(level.layout, index);
        if (r.Empty()) return {};
        return {static_cast<std::int16_t>(level.box.x + r.x), static_cast<std::int16_t>(level.box.y + r.y), r.w, r.h};
    }
    return {};
}

Window* OpenMenuWindow(Menu* menu) {
    for (const OpenLevel& level : Live().levels)
        if (level.menu == menu) return level.popUp;
    return nullptr;
}

int HotMenuItem(Menu* menu) {
    for (const OpenLevel& level : Live().levels)
        if (level.menu == menu) return level.hot;
    return -1;
}

int KeyboardTitle(Window* window) {
    const State& s = Live();
    return s.window == window && s.keyboard ? s.title : -1;
}

}  // namespace kit
