// The look of an open menu, shared by the menus of the drawn menu bars and
// by pop-up menus: where its items lie and how each shows (check mark or
// icon, label with its underlined letter, key equivalent, submenu arrow).
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "kit/draw/Look.h"
#include "kit/objects/object.h"

namespace kit {

// The text shown for a key equivalent ("Ctrl+S").
std::string KeyEquivalentText(int keyCode, int ch, int mods);

namespace menulook {

inline constexpr int kMarkColumn = 22;   // check marks and icons, left of the labels
inline constexpr int kMinMenuWidth = 120;

// Where the items of a menu lie in its box.  A menu taller than the room
// it is given shows part of its items: an arrow strip at its top and one at
// its bottom stand for the items hidden that way, and `scroll` pixel rows of
// the items lie hidden above.
struct Layout {
    Rect size;                // the box shown
    std::vector<Rect> items;  // in the menu's box, as if it did not scroll; empty for a hidden item
    int full = 0;             // the height of the box that shows every item
    int scroll = 0;
    bool Scrolls() const { return full > size.h; }
};

inline constexpr int kScrollArrowHeight = 14;
// What lies under a point of a menu besides its items (PartAt).
inline constexpr int kPartNone = -1;
inline constexpr int kPartArrowUp = -2;
inline constexpr int kPartArrowDown = -3;

// One column as wide as the widest item (at least `minWidth`) and as tall
// as its items.
Layout LayoutMenu(const Menu* menu, int minWidth = kMinMenuWidth);
// Cuts a layout to at most `room` high (it then scrolls).
void FitHeight(Layout& layout, int room);
// The box of an item as shown in the menu's box: empty when it is hidden
// or scrolled out of view (cut where it is partly out).
Rect ShownItem(const Layout& layout, int index);
// The item under a point of the menu's box, one of the arrows, or none;
// separators count as none.
int PartAt(const Layout& layout, const Menu* menu, Point p);
// Scrolls by `pixels` (up when negative), kept within the items; answers
// whether the view moved.
bool ScrollBy(Layout& layout, int pixels);
// Scrolls the least that shows the item whole.
void ScrollToShow(Layout& layout, int index);

// Places a menu of that size on a screen of `screen` (width, height): its
// top-left at `at` where it fits; where it would leave the screen at the
// bottom it flips up to end at `flipBottom` when it fits there whole, and
// is otherwise cut to the roomier of the two sides (the caller lets it
// scroll); where it would leave the screen at the right it flips left to
// end at `flipRight`; then it is kept on the screen.
Rect PlaceOnScreen(Rect size, Point at, int flipBottom, int flipRight, Point screen);

// Draws an open menu with its top-left at (x, y): `hot` is the highlighted
// item (-1: none) and `underline` shows the labels' underlined letters.
void DrawMenu(cairo_t* cr, const Menu* menu, double x, double y, const Layout& layout, int hot, bool underline);

// A label of a menu or of a bar's title, vertically centred in a row of
// height `h`; its underlined letter is underlined when `underline`.
void DrawLabel(cairo_t* cr, const Font* font, const std::string& label, char mnemonic, double x, double y, double h,
               bool enabled, bool underline);

// Width of a text in a font (the kit's default font when none).
double LabelWidth(const Font* font, const std::string& text);

// The position in a shown label of its underlined letter (the first
// occurrence of the letter, either case); npos when it has none.
std::size_t MnemonicPos(const std::string& shown, char mnemonic);

// Whether a typed character is the item's (or title's) letter.
bool MatchesMnemonic(char mnemonic, int ch);

// Whether the keyboard can stop on an item: shown, enabled, not a separator.
bool Selectable(const MenuItem& item);
// The next item the keyboard stops on from `from` in steps of `step`
// (wrapping round); from -1 with step 1 the first, with step -1 the last;
// -1 when none.
int NextSelectable(const Menu* menu, int from, int step);

// The entry (a menu's item, a bar's menu) whose letter is typed: the first
// usable one with that underlined letter, or else the first whose label
// begins with it; -1 when none.
template <typename Entries, typename Usable>
int EntryByLetter(const Entries& entries, int ch, Usable usable) {
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto& e = *entries[i];
            if (!usable(e)) continue;
            const std::string shown = ShownLabel(e.label);
            const char letter = pass == 0 ? e.mnemonic : (shown.empty() ? 0 : shown[0]);
            if (MatchesMnemonic(letter, ch)) return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace menulook
}  // namespace kit
