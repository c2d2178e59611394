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

// Where the items of a menu lie in its box.
struct Layout {
    Rect size;
    std::vector<Rect> items;  // in the menu's box; empty for a hidden item
};

// One column as wide as the widest item (at least `minWidth`), wrapped into
// further columns where the menu would be taller than `room`; with
// `wrap` false, one column however tall.
Layout LayoutMenu(const Menu* menu, int room, int minWidth = kMinMenuWidth, bool wrap = true);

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
