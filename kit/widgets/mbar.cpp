#include "kit/widgets/mbar.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "kit/core/keys.h"
#include "kit/draw/Look.h"
#include "kit/draw/Paint.h"
#include "kit/draw/WindowSurface.h"
#include "kit/draw/font.h"
#include "kit/draw/icon.h"
#include "kit/events/internal.h"
#include "kit/objects/internal.h"
#include "kit/objects/menu.h"
#include "kit/objects/wgt.h"

namespace kit {
namespace {

constexpr int kTitlePadding = 8;     // each side of a title
constexpr int kMarkColumn = 22;      // check marks and icons, left of the labels
constexpr int kKeyGap = 24;          // between a label and its key equivalent
constexpr int kArrowColumn = 14;     // the arrow of a submenu head
constexpr int kRightPadding = 10;
constexpr int kMinMenuWidth = 120;

struct OpenLevel {
    Menu* menu = nullptr;
    Rect box;                   // client coordinates
    std::vector<Rect> items;    // the items' boxes in the menu's box
    int hot = -1;               // the item under the pointer
};

struct State {
    Window* window = nullptr;
    int title = -1;
    std::vector<OpenLevel> levels;
};

State& St() {
    static auto* state = new State;
    return *state;
}

bool IsOpenWindow(Window* window) {
    const auto& open = detail::OpenWindows();
    return window && std::find(open.begin(), open.end(), window) != open.end();
}

// Measures texts in the kit's default font.
double TextWidth(const Widget* w, const std::string& text) {
    static cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    look::FontOf(w)->Apply(cr);
    cairo_text_extents_t te;
    cairo_text_extents(cr, text.c_str(), &te);
    cairo_destroy(cr);
    return std::ceil(te.x_advance);
}

int ItemHeight(const MenuItem& item) {
    if (!item.visible) return 0;
    return item.separator ? kMenuSeparatorHeight : kMenuItemHeight;
}

std::string KeyText(const MenuItem& item) {
    return item.key ? KeyEquivalentText(item.key->code, item.key->ch, item.key->mods) : std::string();
}

// Where the items of a menu lie in its box: one column as wide as the widest
// item, wrapped into further columns where the menu would be taller than
// the room it has.
struct MenuLayout {
    Rect size;
    std::vector<Rect> items;  // in the menu's box; empty for a hidden item
};

MenuLayout LayoutMenu(Menu* menu, int room) {
    double width = kMinMenuWidth;
    for (const auto& item : menu->items) {
        if (!item->visible || item->separator) continue;
        double w = kMarkColumn + TextWidth(menu, ShownLabel(item->label)) + kRightPadding;
        const std::string key = KeyText(*item);
        if (!key.empty()) w += kKeyGap + TextWidth(menu, key);
        if (item->submenu) w += kArrowColumn;
        width = std::max(width, w);
    }
    const int column = static_cast<int>(width);
    const int tallest = std::max(room - 2, kMenuItemHeight);
    MenuLayout layout;
    int x = 0, y = 0, height = 4;
    for (const auto& item : menu->items) {
        const int h = ItemHeight(*item);
        if (h == 0) {
            layout.items.emplace_back();
            continue;
        }
        if (y > 0 && y + h > tallest) {
            x += column;
            y = 0;
        }
        layout.items.push_back({static_cast<std::int16_t>(x + 1), static_cast<std::int16_t>(y + 1),
                                static_cast<std::int16_t>(column - 2), static_cast<std::int16_t>(h)});
        y += h;
        height = std::max(height, y);
    }
    layout.size = {0, 0, static_cast<std::int16_t>(x + column), static_cast<std::int16_t>(height + 2)};
    return layout;
}

// Keeps the open levels that the program's changes to its menus left in
// place (a refresh may remove items and their submenus while a menu is
// open): the menu of the open title, then each one a submenu of the one
// before.
void Prune(State& s) {
    MenuBar* bar = s.window->menuBar.get();
    if (!bar || s.title < 0 || s.title >= static_cast<int>(bar->menus.size()) || s.levels.empty() ||
        s.levels.front().menu != bar->menus[static_cast<std::size_t>(s.title)].get()) {
        s = State{};
        return;
    }
    for (std::size_t l = 0; l < s.levels.size(); ++l) {
        OpenLevel& level = s.levels[l];
        if (level.items.size() != level.menu->items.size()) {
            // Items came or went: laid out again where the menu lies.
            MenuLayout layout = LayoutMenu(level.menu, s.window->box.h);
            level.box.w = layout.size.w;
            level.box.h = layout.size.h;
            level.items = std::move(layout.items);
        }
        if (level.hot >= static_cast<int>(level.menu->items.size())) level.hot = -1;
        if (l + 1 == s.levels.size()) break;
        bool held = false;
        for (const auto& item : level.menu->items) held = held || item->submenu.get() == s.levels[l + 1].menu;
        if (!held) {
            s.levels.resize(l + 1);
            break;
        }
    }
}

// The state, forgotten when its window has gone.
State& Live() {
    State& s = St();
    if (s.window && !IsOpenWindow(s.window)) s = State{};
    if (s.window) Prune(s);
    return s;
}

// Places a menu of that size with its top-left at (x, y), or at
// (leftAlternative, y) when it does not fit at x but fits there (a submenu
// then opens left of its menu), kept inside the client area where it fits.
Rect Place(Window* window, Rect size, int x, int y, int leftAlternative) {
    if (x + size.w > window->box.w && leftAlternative >= 0) x = leftAlternative;
    x = std::max(0, std::min(x, window->box.w - size.w));
    y = std::max(0, std::min(y, window->box.h - size.h));
    return {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), size.w, size.h};
}

void Invalidate(Window* window, const Rect& r) {
    if (!r.Empty()) WGT_Inval(window, &r);
}

void InvalidateBar(Window* window) {
    const Rect bar{0, static_cast<std::int16_t>(-kMenuBarHeight), window->box.w, static_cast<std::int16_t>(kMenuBarHeight)};
    Invalidate(window, bar);
}

// Closes the levels from `keep` on.
void CloseLevels(State& s, std::size_t keep) {
    while (s.levels.size() > keep) {
        Invalidate(s.window, s.levels.back().box);
        s.levels.pop_back();
    }
}

void CloseAll() {
    State& s = Live();
    if (!s.window) return;
    CloseLevels(s, 0);
    InvalidateBar(s.window);
    s = State{};
}

void OpenTitle(Window* window, int title) {
    if (Live().window) CloseAll();
    Menu* menu = window->menuBar->menus[static_cast<std::size_t>(title)].get();
    // The program brings its menus up to date before one opens.
    menu->Notify(kNfyMenuOpen);
    MenuBar* bar = window->menuBar.get();
    if (!IsOpenWindow(window) || !bar || title >= static_cast<int>(bar->menus.size()) ||
        bar->menus[static_cast<std::size_t>(title)].get() != menu)
        return;
    State& s = St();
    s = State{};
    s.window = window;
    s.title = title;
    const std::vector<Rect> titles = MenuBarTitleBoxes(window);
    MenuLayout layout = LayoutMenu(menu, window->box.h);
    const Rect size = layout.size;
    const int x = titles[static_cast<std::size_t>(title)].x;
    s.levels.push_back({menu, Place(window, size, x, 0, window->box.w - size.w), std::move(layout.items), -1});
    InvalidateBar(window);
    Invalidate(window, s.levels.back().box);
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

// The deepest open level under the point and the item there (-1: none).
int LevelAt(const State& s, Point p, int* item) {
    for (int l = static_cast<int>(s.levels.size()) - 1; l >= 0; --l) {
        const OpenLevel& level = s.levels[static_cast<std::size_t>(l)];
        if (!level.box.Contains(p)) continue;
        *item = -1;
        const Point in{static_cast<std::int16_t>(p.x - level.box.x), static_cast<std::int16_t>(p.y - level.box.y)};
        for (std::size_t i = 0; i < level.items.size() && i < level.menu->items.size(); ++i)
            if (level.items[i].Contains(in) && !level.menu->items[i]->separator) *item = static_cast<int>(i);
        return l;
    }
    return -1;
}

// Makes `item` the hot item of level `l`; an enabled submenu head opens its
// submenu beside it.
void SetHot(State& s, int l, int item) {
    CloseLevels(s, static_cast<std::size_t>(l) + 1);
    OpenLevel& level = s.levels[static_cast<std::size_t>(l)];
    if (level.hot != item) {
        level.hot = item;
        Invalidate(s.window, level.box);
    }
    if (item < 0) return;
    MenuItem& it = *level.menu->items[static_cast<std::size_t>(item)];
    if (!it.submenu || !it.enabled) return;
    MenuLayout layout = LayoutMenu(it.submenu.get(), s.window->box.h);
    const Rect size = layout.size;
    const Rect head = level.items[static_cast<std::size_t>(item)];
    const int right = level.box.x + head.x + head.w + 1 - 2;
    const Rect placed = Place(s.window, size, right, level.box.y + head.y - 1, level.box.x + head.x - 1 - size.w + 2);
    s.levels.push_back({it.submenu.get(), placed, std::move(layout.items), -1});
    Invalidate(s.window, placed);
}

void Choose(State& s, Menu* menu, int item) {
    Window* window = s.window;
    const int id = menu->items[static_cast<std::size_t>(item)]->id;
    CloseAll();
    detail::ChooseOpenedItem(window->menuBar.get(), id);
}

bool Chooseable(const MenuItem& item) { return item.visible && item.enabled && !item.separator && !item.submenu; }

bool TakeInput(const Event& ev) {
    State& s = Live();
    if (!s.window) {
        // Only a press on a bar's title opens a menu.
        if (ev.type != kEvPress || !ev.window || !ev.window->open || !InBar(ev.window, ev.pos)) return false;
        if (!detail::InputAllowed(ev.window)) return false;
        const int title = TitleAt(ev.window, ev.pos);
        if (title >= 0 && ev.button == 1) OpenTitle(ev.window, title);
        return true;
    }
    Window* window = s.window;
    const bool here = ev.window == window;
    int item = -1;
    const int level = here ? LevelAt(s, ev.pos, &item) : -1;
    switch (ev.type) {
        case kEvPress:
            if (here && InBar(window, ev.pos)) {
                const int title = TitleAt(window, ev.pos);
                if (title >= 0 && title != s.title) {
                    OpenTitle(window, title);
                } else {
                    CloseAll();
                }
            } else if (level < 0) {
                CloseAll();  // a press outside the menus closes them
            }
            return true;
        case kEvMove:
            if (here && InBar(window, ev.pos)) {
                const int title = TitleAt(window, ev.pos);
                if (title >= 0 && title != s.title) OpenTitle(window, title);
            } else if (level >= 0) {
                SetHot(s, level, item);
            }
            return true;
        case kEvRelease:
            if (level >= 0 && item >= 0) {
                Menu* menu = s.levels[static_cast<std::size_t>(level)].menu;
                if (Chooseable(*menu->items[static_cast<std::size_t>(item)])) Choose(s, menu, item);
            }
            return true;
        case kEvKey:
            if (ev.keyCode == kKeyEscape) {
                CloseAll();
            } else if (ev.keyCode == kKeyReturn || ev.keyCode == kKeyEnter) {
                const OpenLevel& last = s.levels.back();
                if (last.hot >= 0 && Chooseable(*last.menu->items[static_cast<std::size_t>(last.hot)])) {
                    Choose(s, last.menu, last.hot);
                }
            }
            return true;
        default:
            return true;
    }
}

// ---- drawing

void Text(cairo_t* cr, const Widget* font, const std::string& text, double x, double y, double h,
          const look::Rgb& colour) {
    if (text.empty()) return;
    cairo_save(cr);
    look::FontOf(font)->Apply(cr);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    const double ascent = std::ceil(fe.ascent), height = std::ceil(fe.ascent) + std::ceil(fe.descent);
    look::Set(cr, colour);
    cairo_move_to(cr, x, y + std::floor((h - height) / 2) + ascent);
    cairo_show_text(cr, text.c_str());
    cairo_restore(cr);
}

void CheckMark(cairo_t* cr, double x, double y, const look::Rgb& colour) {
    look::Set(cr, colour);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, x + 6, y + 10);
    cairo_line_to(cr, x + 9, y + 14);
    cairo_line_to(cr, x + 15, y + 6);
    cairo_stroke(cr);
}

void Arrow(cairo_t* cr, double x, double y, const look::Rgb& colour) {
    look::Set(cr, colour);
    cairo_move_to(cr, x, y + 6);
    cairo_line_to(cr, x + 5, y + 10);
    cairo_line_to(cr, x, y + 14);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void DrawIcon(cairo_t* cr, Icon* icon, double x, double y) {
    if (!icon || icon->image.IsEmpty()) return;
    const int w = icon->image.Width(), h = icon->image.Height();
    cairo_save(cr);
    cairo_rectangle(cr, x, y, kMarkColumn - 4, kMenuItemHeight);
    cairo_clip(cr);
    cairo_set_source_surface(cr, icon->image.pixels.Get(), x + std::floor((kMarkColumn - 4 - w) / 2.0),
                             y + std::floor((kMenuItemHeight - h) / 2.0));
    cairo_paint(cr);
    cairo_restore(cr);
}

void DrawMenu(cairo_t* cr, const OpenLevel& level, int top) {
    Menu* menu = level.menu;
    const double x0 = level.box.x, y0 = level.box.y + top;
    look::FillBox(cr, x0, y0, level.box.w, level.box.h, look::kFieldColor);
    look::FrameBox(cr, x0, y0, level.box.w, level.box.h, look::kBorderColor);
    for (std::size_t i = 0; i < menu->items.size() && i < level.items.size(); ++i) {
        MenuItem& item = *menu->items[i];
        const Rect& r = level.items[i];
        if (r.Empty()) continue;
        const double x = x0 + r.x, y = y0 + r.y;
        if (item.separator) {
            look::FillBox(cr, x + 3, y + kMenuSeparatorHeight / 2, r.w - 6, 1, look::kLineColor);
            continue;
        }
        if (static_cast<int>(i) == level.hot && item.enabled) look::FillBox(cr, x, y, r.w, r.h, look::kSelectionColor);
        const look::Rgb colour = item.enabled ? look::kTextColor : look::kDimmedColor;
        if (item.checked) {
            if (item.icon) {
                DrawIcon(cr, item.icon, x + 1, y);
            } else {
                CheckMark(cr, x + 1, y, colour);
            }
        } else if (Icon* icon = item.uncheckedIcon ? item.uncheckedIcon : item.icon) {
            DrawIcon(cr, icon, x + 1, y);
        }
        Text(cr, menu, ShownLabel(item.label), x - 1 + kMarkColumn, y, kMenuItemHeight, colour);
        double right = x + r.w + 1 - kRightPadding;
        if (item.submenu) {
            Arrow(cr, right - 6, y, colour);
            right -= kArrowColumn;
        }
        const std::string key = KeyText(item);
        if (!key.empty()) Text(cr, menu, key, right - TextWidth(menu, key), y, kMenuItemHeight, colour);
    }
}

void PaintBar(Window* window) {
    const int top = detail::MenuBarHeight(window);
    if (top == 0) return;
    cairo_t* cr = cairo_create(SurfaceOf(window)->Get());
    const double width = window->box.w;
    look::FillBox(cr, 0, 0, width, top, look::kFaceColor);
    look::FillBox(cr, 0, top - 1, width, 1, look::kLineColor);
    const State& s = Live();
    const bool open = s.window == window;
    const std::vector<Rect> titles = MenuBarTitleBoxes(window);
    MenuBar* bar = window->menuBar.get();
    for (std::size_t i = 0; i < titles.size(); ++i) {
        Menu* menu = bar->menus[i].get();
        const Rect& t = titles[i];
        if (open && s.title == static_cast<int>(i)) look::FillBox(cr, t.x, 0, t.w, top - 1, look::kSelectionColor);
        const bool enabled = menu->enabled && bar->enabled;
        Text(cr, menu, ShownLabel(menu->label), t.x + kTitlePadding, 0, top - 1,
             enabled ? look::kTextColor : look::kDimmedColor);
    }
    if (open)
        for (const OpenLevel& level : s.levels) DrawMenu(cr, level, top);
    cairo_destroy(cr);
    if (auto* surface = dynamic_cast<WindowSurface*>(window->surface.get())) surface->unshown = true;
}

[[maybe_unused]] const bool gInstalled = (InstallBarPainter(&PaintBar), detail::InstallMenuInput(&TakeInput), true);

}  // namespace

std::vector<Rect> MenuBarTitleBoxes(Window* window) {
    std::vector<Rect> boxes;
    if (detail::MenuBarHeight(window) == 0) return boxes;
    int x = 4;
    for (const auto& menu : window->menuBar->menus) {
        const int w = static_cast<int>(TextWidth(menu.get(), ShownLabel(menu->label))) + 2 * kTitlePadding;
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
        if (index < 0 || index >= static_cast<int>(level.items.size())) return {};
        const Rect r = level.items[static_cast<std::size_t>(index)];
        if (r.Empty()) return {};
        return {static_cast<std::int16_t>(level.box.x + r.x), static_cast<std::int16_t>(level.box.y + r.y), r.w, r.h};
    }
    return {};
}

std::string KeyEquivalentText(int keyCode, int ch, int mods) {
    std::string text;
    if (mods & kModControl) text += "Ctrl+";
    if (mods & kModShift) text += "Shift+";
    if (mods & kModAlt) text += "Alt+";
    if (mods & kModSuper) text += "Super+";
    static const std::map<int, const char*> named = {
        {kKeyEscape, "Escape"}, {kKeyBackspace, "Backspace"}, {kKeyDelete, "Delete"}, {kKeyTab, "Tab"},
        {kKeyEnter, "Enter"},   {kKeyReturn, "Return"},       {kKeyLeft, "Left"},     {kKeyRight, "Right"},
        {kKeyUp, "Up"},         {kKeyDown, "Down"},           {kKeyHome, "Home"},     {kKeyEnd, "End"},
        {kKeyPageUp, "PageUp"}, {kKeyPageDown, "PageDown"},
    };
    if (auto it = named.find(keyCode); it != named.end()) return text + it->second;
    if (keyCode != kKeyChar) return {};
    if (ch == ' ') return text + "Space";
    if (ch >= 'a' && ch <= 'z') ch += 'A' - 'a';
    return text + static_cast<char>(ch);
}

}  // namespace kit
