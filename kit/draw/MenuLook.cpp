/*
 * Measures, places, scrolls and draws menus, and finds the part under a point. LayoutMenu gives
 * each item a rectangle as if nothing scrolled, FitHeight then cuts the menu to the room there is,
 * and the scroll functions move the offset kept in the Layout. ShownItem turns a stored rectangle
 * into the visible one, and both PartAt and DrawMenu go by it, so what is drawn and what is hit
 * agree. The rectangles are matched to the menu's items by index, so a Layout has to be made again
 * when items are added, removed, shown or hidden.
 */
#include "kit/draw/MenuLook.h"

#include "kit/core/char.h"

#include <cairo.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "kit/core/keys.h"
#include "kit/draw/Look.h"
#include "kit/draw/Port.h"
#include "kit/draw/font.h"
#include "kit/draw/icon.h"
#include "kit/objects/menu.h"

namespace kit {
namespace menulook {
namespace {

// LayoutMenu reserves these widths, and DrawMenu works back from the right edge with the arrow
// column and the padding, so a change must suit both.
constexpr int kKeyGap = 24;       // between a label and its key equivalent
constexpr int kArrowColumn = 14;  // the arrow of a submenu head
constexpr int kRightPadding = 10;

int ItemHeight(const MenuItem& item) {
    // A height of 0 marks a hidden item, which LayoutMenu gives an empty rectangle.
    if (!item.visible) return 0;
    return item.separator ? kMenuSeparatorHeight : kMenuItemHeight;
}

// Empty when the item has no key or the key has no printable name; callers then leave out the gap
// as well.
std::string KeyText(const MenuItem& item) {
    return item.key ? KeyEquivalentText(item.key->code, item.key->ch, item.key->mods) : std::string();
}

const Font* ItemFont(const Menu* menu, const MenuItem& item) {
    return item.itemFont ? item.itemFont : look::FontOf(menu);
}

// The check mark of a checked item, or a small one at the lower right of an
// icon.
void CheckMark(cairo_t* cr, double x, double y, const look::Rgb& colour, bool small) {
    // Line width, then the three points of the mark.
    static constexpr double kMarks[2][7] = {{2, 6, 10, 9, 14, 15, 6}, {1.5, 12, 14, 14, 17, 19, 11}};
    const double* m = kMarks[small ? 1 : 0];
    look::Set(cr, colour);
    cairo_set_line_width(cr, m[0]);
    cairo_move_to(cr, x + m[1], y + m[2]);
    cairo_line_to(cr, x + m[3], y + m[4]);
    cairo_line_to(cr, x + m[5], y + m[6]);
    cairo_stroke(cr);
}

// A filled triangle 5 wide and 8 high pointing right; y is the top of the item's row, not of the
// arrow.
void Arrow(cairo_t* cr, double x, double y, const look::Rgb& colour) {
    look::Set(cr, colour);
    cairo_move_to(cr, x, y + 6);
    cairo_line_to(cr, x + 5, y + 10);
    cairo_line_to(cr, x, y + 14);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// An icon in the mark column; a disabled item's icon is faded.
void DrawIcon(cairo_t* cr, const Icon* icon, double x, double y, bool enabled) {
    if (!icon || icon->image.IsEmpty()) return;
    const int w = icon->image.Width(), h = icon->image.Height();
    cairo_save(cr);
    cairo_rectangle(cr, x, y, kMarkColumn - 4, kMenuItemHeight);
    cairo_clip(cr);
    // An icon bigger than its cell gets a negative offset, so it stays centred and the clip trims
    // it on both sides.
    cairo_set_source_surface(cr, icon->image.pixels.Get(), x + std::floor((kMarkColumn - 4 - w) / 2.0),
                             y + std::floor((kMenuItemHeight - h) / 2.0));
    cairo_paint_with_alpha(cr, enabled ? 1.0 : 0.4);
    cairo_restore(cr);
}

// A checked item with an icon shows its icon pressed in, with a small check
// mark; a checked item without one shows the check mark; an unchecked item
// shows its unchecked icon, or its icon.
void DrawMark(cairo_t* cr, const MenuItem& item, double x, double y, const look::Rgb& colour) {
    if (item.checked) {
        if (item.icon) {
            // The order matters: the pressed box lies under the icon, and the small mark goes over
            // both.
            look::FillBox(cr, x + 1, y + 1, kMarkColumn - 4, kMenuItemHeight - 2, look::kPressedColor);
            look::FrameBox(cr, x + 1, y + 1, kMarkColumn - 4, kMenuItemHeight - 2, look::kBorderColor);
            DrawIcon(cr, item.icon, x + 1, y, item.enabled);
            CheckMark(cr, x, y, colour, true);
        } else {
            CheckMark(cr, x + 1, y, colour, false);
        }
    } else if (const Icon* icon = item.uncheckedIcon ? item.uncheckedIcon : item.icon) {
        DrawIcon(cr, icon, x + 1, y, item.enabled);
    }
}

}  // namespace

double LabelWidth(const Font* font, const std::string& text) {
    // Rounded up so that no part of a pixel is lost. Layout and drawing both measure with this, so
    // a key text ends where its room was reserved.
    return std::ceil(kit::TextWidth(font ? font : DefaultFont(), text));
}

// Finds the first match, ignoring case: in "Save As" the mnemonic 'a' gives 1, not 5. The casts to
// unsigned char are needed because tolower is undefined for negative values other than EOF.
std::size_t MnemonicPos(const std::string& shown, char mnemonic) {
    if (mnemonic == 0) return std::string::npos;
    const int wanted = std::tolower(static_cast<unsigned char>(mnemonic));
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(shown[i])) == wanted) return i;
    return std::string::npos;
}

bool MatchesMnemonic(char mnemonic, int ch) {
    // The range check comes first because ch may be any key value, and tolower accepts only those
    // of an unsigned char and EOF.
    return mnemonic != 0 && ch > 0 && ch < 256 &&
           std::tolower(static_cast<unsigned char>(mnemonic)) == std::tolower(ch);
}

// The head of a submenu passes this test like any other item.
bool Selectable(const MenuItem& item) { return item.visible && item.enabled && !item.separator; }

// Steps through the items with wrap-around. A negative `from` means no current item: a forward
// step then starts at the first and a backward one at the last. With steps of 1 or -1 each item is
// tried once and `from` itself comes last, so a lone selectable item is found again. The result is
// -1 when nothing can be selected.
int NextSelectable(const Menu* menu, int from, int step) {
    const int count = static_cast<int>(menu->items.size());
    if (count == 0) return -1;
    int at = from < 0 ? (step > 0 ? -1 : count) : from;
    for (int tried = 0; tried < count; ++tried) {
        // The second remainder is for negative values: from 0 with step -1 among 5 items, -1 % 5
        // is -1, and adding 5 gives 4.
        at = ((at + step) % count + count) % count;
        if (Selectable(*menu->items[static_cast<std::size_t>(at)])) return at;
    }
    return -1;
}

// Works in two passes, because each rectangle needs the width of the widest item. The font, the
// key text and the submenu arrow all count towards an item's width; hidden items and separators do
// not.
Layout LayoutMenu(const Menu* menu, int minWidth) {
    double width = minWidth;
    for (const auto& item : menu->items) {
        if (!item->visible || item->separator) continue;
        const Font* font = ItemFont(menu, *item);
        double w = kMarkColumn + LabelWidth(font, ShownLabel(item->label)) + kRightPadding;
        const std::string key = KeyText(*item);
        if (!key.empty()) w += kKeyGap + LabelWidth(font, key);
        if (item->submenu) w += kArrowColumn;
        width = std::max(width, w);
    }
    const int column = static_cast<int>(width);
    Layout layout;
    int y = 0;
    for (const auto& item : menu->items) {
        const int h = ItemHeight(*item);
        if (h == 0) {
            // The empty rectangle keeps later indices in step with menu->items.
            layout.items.emplace_back();
            continue;
        }
        // The 1 and the column - 2 leave room for the frame's one-pixel line at the left and
        // right; y + 1 does so at the top.
        layout.items.push_back({1, static_cast<std::int16_t>(y + 1), static_cast<std::int16_t>(column - 2),
                                static_cast<std::int16_t>(h)});
        y += h;
    }
    // The 2 is the frame's top and bottom lines. A menu with no visible items still gets a height
    // of 4 + 2 = 6.
    layout.size = {0, 0, static_cast<std::int16_t>(column), static_cast<std::int16_t>(std::max(y, 4) + 2)};
    // Keeps the uncut height, since FitHeight lowers size.h.
    layout.full = layout.size.h;
    return layout;
}

namespace {

// The bottom of the lowest item, as if the menu did not scroll.
int ItemsBottom(const Layout& layout) {
    int bottom = 0;
    for (const Rect& r : layout.items)
        if (!r.Empty()) bottom = std::max(bottom, r.y + r.h);
    return bottom;
}

int MaxScroll(const Layout& layout) {
    // The offset at which the last item ends just above the lower arrow strip. With items ending
    // at 300, strips of 10 and a height of 120, that is 300 + 20 - 120 = 200, and the last item is
    // drawn down to 110.
    return layout.Scrolls() ? std::max(0, ItemsBottom(layout) + 2 * kScrollArrowHeight - layout.size.h) : 0;
}

}  // namespace

void FitHeight(Layout& layout, int room) {
    // Starting from the full height lets a later call with more room make the menu taller again.
    layout.full = std::max<int>(layout.full, layout.size.h);
    // Room for the arrows and an item between them at least.
    const int least = 2 * kScrollArrowHeight + kMenuItemHeight;
    // A room smaller than the least height is overruled, but a menu shorter than that keeps its
    // own full height.
    layout.size.h = static_cast<std::int16_t>(std::min(layout.full, std::max(room, least)));
    // Must follow the new height, on which MaxScroll depends. A menu that no longer scrolls goes
    // back to 0.
    layout.scroll = std::clamp(layout.scroll, 0, MaxScroll(layout));
}

// The visible part of an item in the menu's own coordinates, empty for a bad index, a hidden item
// or one scrolled out of view.
Rect ShownItem(const Layout& layout, int index) {
    if (index < 0 || index >= static_cast<int>(layout.items.size())) return {};
    Rect r = layout.items[static_cast<std::size_t>(index)];
    if (r.Empty() || !layout.Scrolls()) return r;
    // Suppose strips of 10, a menu 120 high and a scroll of 45. An item at 41 that is 20 high
    // moves to 6, is cut at the upper strip, and comes out as y 10 with height 16.
    const int top = r.y + kScrollArrowHeight - layout.scroll;
    const int from = std::max(top, kScrollArrowHeight);
    const int to = std::min(top + r.h, layout.size.h - kScrollArrowHeight);
    if (to <= from) return {};
    r.y = static_cast<std::int16_t>(from);
    r.h = static_cast<std::int16_t>(to - from);
    return r;
}

// The point is relative to the menu's top left corner. A separator counts as no part, but a
// disabled item still gives its index, so a caller about to choose it must test Selectable.
int PartAt(const Layout& layout, const Menu* menu, Point p) {
    if (p.x < 0 || p.x >= layout.size.w || p.y < 0 || p.y >= layout.size.h) return kPartNone;
    if (layout.Scrolls()) {
        // The strips are tested before the items, so a scrolling menu's arrows win there.
        if (p.y < kScrollArrowHeight) return kPartArrowUp;
        if (p.y >= layout.size.h - kScrollArrowHeight) return kPartArrowDown;
    }
    for (std::size_t i = 0; i < layout.items.size() && i < menu->items.size(); ++i)
        if (ShownItem(layout, static_cast<int>(i)).Contains(p) && !menu->items[i]->separator)
            return static_cast<int>(i);
    return kPartNone;
}

// Positive pixels bring later items into view. The result is false when the offset did not move,
// as at either end or in a menu that does not scroll, so nothing needs redrawing.
bool ScrollBy(Layout& layout, int pixels) {
    const int now = std::clamp(layout.scroll + pixels, 0, MaxScroll(layout));
    if (now == layout.scroll) return false;
    layout.scroll = now;
    return true;
}

// Moves the offset no further than needed, and not at all for an item wholly in view. With 100
// pixels between the strips and a scroll of 0, an item from 181 to 201 sets the scroll to 101, so
// it ends at the lower strip.
void ScrollToShow(Layout& layout, int index) {
    if (!layout.Scrolls() || index < 0 || index >= static_cast<int>(layout.items.size())) return;
    const Rect& r = layout.items[static_cast<std::size_t>(index)];
    if (r.Empty()) return;
    const int view = layout.size.h - 2 * kScrollArrowHeight;
    if (r.y < layout.scroll) {
        layout.scroll = r.y;
    } else if (r.y + r.h > layout.scroll + view) {
        layout.scroll = r.y + r.h - view;
    }
    layout.scroll = std::clamp(layout.scroll, 0, MaxScroll(layout));
}

// Puts a menu at `at`, or on the other side of whatever opened it when it would leave the screen.
// flipBottom is the bottom edge it gets when placed above, flipRight the right edge when placed to
// the left. The height returned may be less than the one asked for.
Rect PlaceOnScreen(Rect size, Point at, int flipBottom, int flipRight, Point screen) {
    const int w = std::min<int>(size.w, screen.x);
    int h = size.h;
    int x = at.x, y = std::clamp<int>(at.y, 0, screen.y);
    if (y + h > screen.y) {
        // Below, above when it fits there whole, else on the roomier side,
        // cut to it (it scrolls).
        const int below = screen.y - y, above = std::clamp(flipBottom, 0, static_cast<int>(screen.y));
        // On a screen 600 high with `at` at 550 and flipBottom 530, a menu of 200 fits above and
        // goes to 330. One of 560 fits neither way, so it is cut to 530 and starts at 0.
        if (h > above) h = std::max(below, above);
        // Tested after the cut: a menu cut to the room below is no longer taller than it, and so
        // stays below.
        if (h > below) y = above - h;
    }
    // Flips to the left only if the whole width fits there; otherwise the clamp below pushes the
    // menu back from the right edge.
    if (x + w > screen.x && flipRight - w >= 0) x = flipRight - w;
    x = std::clamp(x, 0, std::max(0, screen.x - w));
    y = std::clamp(y, 0, std::max(0, screen.y - h));
    return {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::int16_t>(size.w),
            static_cast<std::int16_t>(h)};
}

void DrawLabel(cairo_t* cr, const Font* font, const std::string& label, char mnemonic, double x, double y, double h,
               bool enabled, bool underline) {
    // The help part is dropped before the mnemonic is looked up, so a letter in the help is not
    // underlined.
    const std::string shown = ShownLabel(label);
    if (shown.empty()) return;
    cairo_save(cr);
    (font ? font : DefaultFont())->Apply(cr);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    const double ascent = std::ceil(fe.ascent), height = std::ceil(fe.ascent) + std::ceil(fe.descent);
    // Centres the line in the band of height h: with h 20, ascent 11 and descent 3 the baseline is
    // at y + 3 + 11 = y + 14.
    const double baseline = y + std::floor((h - height) / 2) + ascent;
    look::Set(cr, enabled ? look::kTextColor : look::kDimmedColor);
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, CHAR_ToUtf8(shown).c_str());
    const std::size_t at = underline ? MnemonicPos(shown, mnemonic) : std::string::npos;
    if (at != std::string::npos) {
        cairo_text_extents_t before, letter;
        cairo_text_extents(cr, CHAR_ToUtf8(shown.substr(0, at)).c_str(), &before);
        cairo_text_extents(cr, CHAR_ToUtf8(shown.substr(at, 1)).c_str(), &letter);
        const double left = std::round(x + before.x_advance);
        // At least one pixel wide, so that the mark of a very narrow letter still shows.
        cairo_rectangle(cr, left, baseline + 2, std::max(1.0, std::round(letter.x_advance)), 1);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

namespace {

// The arrow strip at the top (up) or the bottom of a scrolling menu; dimmed
// when nothing more lies that way.
void ScrollArrow(cairo_t* cr, double x, double y, double w, bool up, bool more) {
    look::Set(cr, more ? look::kTextColor : look::kDimmedColor);
    // The triangle is 10 wide and 6 high around this centre; `up` only swaps which side its point
    // is on.
    const double cx = x + std::floor(w / 2), cy = y + kScrollArrowHeight / 2.0;
    cairo_move_to(cr, cx - 5, up ? cy + 3 : cy - 3);
    cairo_line_to(cr, cx + 5, up ? cy + 3 : cy - 3);
    cairo_line_to(cr, cx, up ? cy - 3 : cy + 3);
    cairo_close_path(cr);
    cairo_fill(cr);
}

}  // namespace

// Draws the menu with its top left corner at x0, y0. `hot` is the index of the highlighted item,
// and a negative one highlights nothing.
void DrawMenu(cairo_t* cr, const Menu* menu, double x0, double y0, const Layout& layout, int hot, bool underline) {
    const Rect& box = layout.size;
    look::FillBox(cr, x0, y0, box.w, box.h, look::kFieldColor);
    look::FrameBox(cr, x0, y0, box.w, box.h, look::kBorderColor);
    cairo_save(cr);
    if (layout.Scrolls()) {
        ScrollArrow(cr, x0, y0, box.w, true, layout.scroll > 0);
        ScrollArrow(cr, x0, y0 + box.h - kScrollArrowHeight, box.w, false, layout.scroll < MaxScroll(layout));
        // The clip is set after the arrows are drawn, because it leaves out their strips. It also
        // cuts items that are partly scrolled away.
        cairo_rectangle(cr, x0, y0 + kScrollArrowHeight, box.w, box.h - 2 * kScrollArrowHeight);
        cairo_clip(cr);
    }
    // The same shift as in ShownItem, which keeps the picture in line with PartAt.
    const double shift = layout.Scrolls() ? kScrollArrowHeight - layout.scroll : 0;
    for (std::size_t i = 0; i < menu->items.size() && i < layout.items.size(); ++i) {
        const MenuItem& item = *menu->items[i];
        // The whole rectangle is used for drawing, not the cut one, so a half-hidden item keeps
        // its text in place; ShownItem only tells which items to skip.
        const Rect& r = layout.items[i];
        if (ShownItem(layout, static_cast<int>(i)).Empty()) continue;
        const double x = x0 + r.x, y = y0 + r.y + shift;
        if (item.separator) {
            look::FillBox(cr, x + 3, y + kMenuSeparatorHeight / 2, r.w - 6, 1, look::kLineColor);
            continue;
        }
        if (static_cast<int>(i) == hot && item.enabled) look::FillBox(cr, x, y, r.w, r.h, look::kSelectionColor);
        const look::Rgb colour = item.enabled ? look::kTextColor : look::kDimmedColor;
        DrawMark(cr, item, x, y, colour);
        const Font* font = ItemFont(menu, item);
        // The rectangle starts 1 inside the frame, so x - 1 is the menu's edge and the label
        // begins where LayoutMenu counted it.
        DrawLabel(cr, font, item.label, item.mnemonic, x - 1 + kMarkColumn, y, kMenuItemHeight, item.enabled,
                  underline);
        // The + 1 goes back over the frame to the menu's outer edge. In a menu 200 wide at 0 this
        // gives 190; a submenu's arrow then starts at 184, and a key text beside it ends at 176.
        double right = x + r.w + 1 - kRightPadding;
        if (item.submenu) {
            Arrow(cr, right - 6, y, colour);
            right -= kArrowColumn;
        }
        const std::string key = KeyText(item);
        if (!key.empty())
            DrawLabel(cr, font, key, 0, right - LabelWidth(font, key), y, kMenuItemHeight, item.enabled, false);
    }
    cairo_restore(cr);
}

}  // namespace menulook

// Builds texts such as "Ctrl+Shift+S", with the modifiers in a fixed order whatever the order of
// the bits. A key that is neither named nor a character gives an empty string, without its
// modifiers.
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
        {kKeyPageUp, "PageUp"}, {kKeyPageDown, "PageDown"},   {kKeyF10, "F10"},
    };
    if (auto it = named.find(keyCode); it != named.end()) return text + it->second;
    if (keyCode != kKeyChar) return {};
    // A space would be invisible after the plus sign, so it is spelled out.
    if (ch == ' ') return text + "Space";
    // Only the letters a to z are raised, so 's' shows as "S"; other characters stay as they are.
    if (ch >= 'a' && ch <= 'z') ch += 'A' - 'a';
    return text + static_cast<char>(ch);
}

}  // namespace kit
