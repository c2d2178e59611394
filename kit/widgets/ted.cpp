/*
 * Runs a one-line text field: its selection, mouse and keyboard editing, clipboard keys and
 * drawing. Positions are byte offsets from 0 to the text's length; selStart and selEnd are kept in
 * order, while anchor remembers the end that stays put as the selection grows. Typing, deleting
 * and pasting go through ReplaceSelection to Edited, which sets the text, places the insertion
 * point and tells kNfyTextEdited if the text changed. The TED_ functions change the text without
 * going through Edited, and also accept widgets that are no TextField, which keep no selection.
 */
#include "kit/widgets/ted.h"

#include "kit/core/char.h"
#include "kit/draw/Look.h"
#include "kit/draw/Port.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "kit/platform/clipboard.h"

#include <cairo.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

std::int32_t Length(const kit::Widget* field) { return static_cast<std::int32_t>(field->text.size()); }

// Takes 64 bits so that callers can pass sums or positions just outside the text, such as -1,
// without overflow.
std::int32_t Clamp(const kit::Widget* field, std::int64_t position) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(position, 0, Length(field)));
}

// Sets the selection of a field; a widget that keeps none has its
// insertion point at the end of its text.
void Select(kit::Widget* field, std::int64_t start, std::int64_t end) {
    // The ends may come in either order. The anchor falls back to the lower one, so a caller that
    // needs it elsewhere must set it afterwards, as Extend does. Nothing is redrawn here.
    auto* ted = dynamic_cast<kit::TextField*>(field);
    if (!ted) return;
    ted->selStart = Clamp(field, std::min(start, end));
    ted->selEnd = Clamp(field, std::max(start, end));
    ted->anchor = ted->selStart;
}

// ---- the default editing

// The selection from the anchor to the moving end, redrawn.
void Extend(kit::TextField* field, std::int64_t anchor, std::int64_t moving) {
    Select(field, anchor, moving);
    // Must follow Select, which has just moved the anchor to the lower end. Extending from 8 back
    // to 3 gives the range 3 to 8 with the anchor at 8.
    field->anchor = Clamp(field, anchor);
    WGT_Inval(field, nullptr);
}

// The person's new text, with the insertion point at `caret`.
void Edited(kit::TextField* field, const std::string& text, std::int64_t caret) {
    // Compared before WGT_SetText replaces the old text. The insertion point is set after it,
    // since Clamp goes by the new length.
    const bool changed = text != field->text;
    WGT_SetText(field, text);
    Extend(field, caret, caret);
    if (changed) field->Notify(kit::kNfyTextEdited);
}

void ReplaceSelection(kit::TextField* field, const std::string& insert) {
    std::int32_t start = 0, end = 0;
    TED_QuerySelRange(field, start, end);
    std::string text = field->text;
    // An empty range makes this an insertion, an empty insert a deletion. In "hello" with 1 to 3
    // selected, "XY" gives "hXYlo" and the insertion point 1 + 2 = 3.
    text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), insert);
    Edited(field, text, std::int64_t{start} + static_cast<std::int64_t>(insert.size()));
}

// The end of the selection that moves when it is extended.
std::int32_t MovingEnd(kit::TextField* field, std::int32_t start, std::int32_t end) {
    // With the range 3 to 8 and the anchor at 8, the start moves. In other cases, including an
    // empty selection, the end does.
    return field->anchor == end && field->anchor != start ? start : end;
}

// The position between characters nearest to x (widget coordinates).
std::int32_t PositionAt(kit::TextField* field, int x) {
    const kit::Font* font = field->font ? field->font : kit::DefaultFont();
    const int offset = x - kit::kFieldTextInset;
    std::int32_t best = 0;
    int bestDistance = std::abs(offset);
    // Measures ever longer beginnings of the text and keeps the nearest boundary; a tie goes to
    // the earlier one. With characters 10 wide, an offset of 14 is 4 from position 1 and 6 from
    // position 2, so the result is 1.
    for (std::int32_t i = 1; i <= Length(field); ++i) {
        const int width = FONT_QueryTextWidth(font, field->text.substr(0, static_cast<std::size_t>(i)));
        const int distance = std::abs(offset - width);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
        // Later boundaries lie still further right, so none can be nearer.
        if (width > offset) break;
    }
    return best;
}

bool IsWordByte(unsigned char c) {
    // Bytes from 128 up count as letters, so an accented letter doesn't split a word.
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           c >= 128;
}

// Selects the word at a position (or the one character there that is no
// word's).
void SelectWord(kit::TextField* field, std::int32_t position) {
    const std::string& text = field->text;
    const auto isWord = [&](std::int32_t i) { return IsWordByte(static_cast<unsigned char>(text[static_cast<std::size_t>(i)])); };
    std::int32_t start = position, end = position;
    // The length test must come first, as isWord reads the byte at that position. A position just
    // after a word belongs to the word: in "foo, bar", 3 selects "foo", while 4 selects just the
    // space.
    if (position < Length(field) && !isWord(position) && !(position > 0 && isWord(position - 1))) {
        end = position + 1;
    } else {
        while (start > 0 && isWord(start - 1)) --start;
        while (end < Length(field) && isWord(end)) ++end;
    }
    Extend(field, start, end);
}

std::intptr_t Press(kit::TextField* field) {
    WGT_GainFocus(field);
    WGT_MouseHandled(field);
    const std::int32_t at = PositionAt(field, WGT_QueryUserEventLoc(field).x);
    if (EVENT_MouseUserIsClickDouble()) {
        SelectWord(field, at);
        return 1;
    }
    // With Shift the old anchor is kept, so the click extends the selection. It is clamped because
    // the text may have become shorter since it was set.
    const std::int32_t anchor = (EVENT_KbUserGetMods() & kit::kModShift) ? Clamp(field, field->anchor) : at;
    Extend(field, anchor, at);
    EVENT_TrackDownBegin(field);
    while (EVENT_TrackDown()) {
        if (EVENT_GetType() != kit::kEvMove && EVENT_GetType() != kit::kEvRelease) continue;
        // The anchor stays fixed during the drag, so the pointer may cross it and select to the
        // other side.
        Extend(field, anchor, PositionAt(field, WGT_QueryUserEventLoc(field).x));
    }
    EVENT_TrackDownEnd();
    return 1;
}

// Backspace, Delete and the keys that move the insertion point.
bool NavKey(kit::TextField* field) {
    std::int32_t start = 0, end = 0;
    TED_QuerySelRange(field, start, end);
    const bool extend = (EVENT_KbUserGetMods() & kit::kModShift) != 0;
    const std::int32_t moving = MovingEnd(field, start, end);
    std::int32_t to = 0;
    switch (EVENT_KbUserGetCode()) {
        case kit::kKeyBackspace:
        case kit::kKeyDelete: {
            const bool back = EVENT_KbUserGetCode() == kit::kKeyBackspace;
            if (start == end) {
                // Nothing to delete at this end of the text. The break still reaches
                // WGT_KeyHandled, so the key counts as used.
                if (back ? start == 0 : end == Length(field)) break;
                // Selects the one character to go, so that a single deletion and the removal of a
                // selection share the same step below.
                TED_SelectRange(field, back ? start - 1 : start, 1);
            }
            ReplaceSelection(field, std::string());
            break;
        }
        case kit::kKeyLeft:
        case kit::kKeyRight: {
            const bool left = EVENT_KbUserGetCode() == kit::kKeyLeft;
            // Without Shift, an arrow key first collapses a selection to its own side instead of
            // moving past it.
            if (!extend && start != end) {
                to = left ? start : end;
            } else {
                // May give -1 or one past the end; Select clamps it, so the insertion point stays
                // at the edge.
                to = moving + (left ? -1 : 1);
            }
            Extend(field, extend ? field->anchor : to, to);
            break;
        }
        case kit::kKeyHome:
        case kit::kKeyEnd:
            to = EVENT_KbUserGetCode() == kit::kKeyHome ? 0 : Length(field);
            // Passing the same position twice leaves an empty selection; with Shift, the kept
            // anchor makes it a range up to the edge.
            Extend(field, extend ? field->anchor : to, to);
            break;
        default:
            // Leaves before WGT_KeyHandled, so the caller learns that the key was not used.
            return false;
    }
    WGT_KeyHandled(field);
    return true;
}

// Characters, and Control with A, C, V or X.
bool CharKey(kit::TextField* field) {
    if (EVENT_KbUserGetCode() != kit::kKeyChar) return false;
    const int mods = EVENT_KbUserGetMods();
    const int ch = EVENT_KbUserGetAsciiChar();
    if (mods & (kit::kModAlt | kit::kModSuper)) return false;
    if (mods & kit::kModControl) {
        // Control may deliver a letter as its control code: 3 becomes 'a' + 3 - 1 = 'c'. Capitals
        // are then folded to small letters.
        int letter = ch >= 1 && ch <= 26 ? 'a' + ch - 1 : ch;
        if (letter >= 'A' && letter <= 'Z') letter += 'a' - 'A';
        const std::string selected = TED_GetSelStr(field);
        switch (letter) {
            case 'a':
                Extend(field, 0, Length(field));
                break;
            case 'c':
            case 'x':
                // Without a selection there is nothing to take: the key is
                // left to the window (Control-C also stops a running command).
                if (selected.empty()) return false;
                kit::clipboard::SetText(selected);
                if (letter == 'x') ReplaceSelection(field, std::string());
                break;
            case 'v': {
                std::string text = kit::clipboard::GetText().value_or(std::string());
                // The field holds one line, so a paste stops at the first line break: "ab\ncd"
                // inserts "ab". Without a break, find_first_of returns npos and min keeps the full
                // size.
                text.resize(std::min(text.size(), text.find_first_of("\r\n")));
                ReplaceSelection(field, text);
                break;
            }
            default:
                return false;
        }
    } else {
        // Refuses control characters, and codes that would not fit in the one byte stored below.
        if (ch < 32 || ch == 127 || ch > 255) return false;
        ReplaceSelection(field, std::string(1, static_cast<char>(ch)));
    }
    WGT_KeyHandled(field);
    return true;
}

}  // namespace

namespace kit {

namespace {

[[maybe_unused]] const bool gRegistered = RegisterWidgetClassOf<TextField>("textfield");

// The selection (or the insertion point) of the text field that has its
// window's keyboard focus, under and beside its text.
void DrawSelection(cairo_t* cr, TextField* field) {
    using namespace look;
    Window* window = field->GetWindow();
    if (!window || window->focus != field || !field->enabled) return;
    std::int32_t start = 0, end = 0;
    TED_QuerySelRange(field, start, end);
    const double width = field->box.w, height = field->box.h;
    // The saved state confines the clip to this function; without the restore, the text drawn next
    // would be clipped too. The clip itself leaves out the 1 pixel border.
    cairo_save(cr);
    cairo_rectangle(cr, 1, 1, width - 2, height - 2);
    cairo_clip(cr);
    FontOf(field)->Apply(cr);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    const double lineHeight = std::max(std::ceil(fe.height), std::ceil(fe.ascent) + std::ceil(fe.descent));
    // Centres the line within the border: a height of 22 and a line of 15 give 1 + floor(2.5) = 3.
    const double top = 1 + std::floor((height - 2 - lineHeight) / 2);
    const auto xAt = [&](std::int32_t position) {
        cairo_text_extents_t te;
        cairo_text_extents(cr, CHAR_ToUtf8(field->text.substr(0, static_cast<std::size_t>(position))).c_str(), &te);
        // The advance is used rather than the inked width, because it counts trailing spaces;
        // otherwise the insertion point would not move after a space.
        return kFieldTextInset + std::round(te.x_advance);
    };
    if (start == end) {
        Set(cr, kTextColor);
        cairo_rectangle(cr, xAt(start), top, 1, lineHeight);
        cairo_fill(cr);
    } else {
        const double left = xAt(start);
        FillBox(cr, left, top, xAt(end) - left, lineHeight, kSelectionColor);
    }
    cairo_restore(cr);
}

}  // namespace

TextField::TextField() : Widget("textfield") {}

void TextField::Draw() {
    look::InPort(this, [this](cairo_t* cr) {
        look::DrawField(cr, this);
        // Comes between the field and its text, so that the highlight lies under the letters.
        DrawSelection(cr, this);
        look::ShowText(cr, this, text, kFieldTextInset, 1, box.w - 2 * kFieldTextInset, box.h - 2,
                       justification == 1 ? look::Align::Center : look::Align::Left, true);
    });
}

std::intptr_t TextField::HandleInput(int code) {
    switch (code) {
        case kNfyPress:
            return Press(this);
        case kNfyNavKey:
            return NavKey(this) ? 1 : 0;
        case kNfyKey:
            return CharKey(this) ? 1 : 0;
        default:
            return Widget::HandleInput(code);
    }
}

}  // namespace kit

std::string TED_GetStr(kit::Widget* field) { return WGT_GetText(field); }

void TED_SetStr(kit::Widget* field, const std::string& text) {
    if (!field) return;
    WGT_SetText(field, text);
    // Comes after WGT_SetText so that Length is that of the new text; the insertion point goes to
    // its end.
    Select(field, Length(field), Length(field));
}

void TED_SetInitialText(kit::Widget* field, const std::string& text) {
    if (!field) return;
    // Stores the text directly, without WGT_SetText and without asking for a redraw.
    field->text = text;
    Select(field, Length(field), Length(field));
}

std::int32_t TED_GetStrLen(kit::Widget* field) { return field ? Length(field) : 0; }

void TED_SetLabel(kit::Widget* field, const std::string& label) { WGT_SetLabel(field, label); }

std::string TED_GetLabel(kit::Widget* field) { return WGT_GetLabel(field); }

void TED_InsertStr(kit::Widget* field, const std::string& text) {
    if (!field) return;
    std::int32_t start = 0, end = 0;
    // For a widget without a selection both ends are the text's length, so the text is appended.
    TED_QuerySelRange(field, start, end);
    std::string result = field->text;
    result.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), text);
    WGT_SetText(field, result);
    const std::int64_t caret = std::int64_t{start} + static_cast<std::int64_t>(text.size());
    Select(field, caret, caret);
}

void TED_SelectRange(kit::Widget* field, std::int32_t first, std::int32_t count) {
    if (!field) return;
    const std::int32_t start = Clamp(field, first);
    // Summed in 64 bits, so a very large count just reaches the end: first 3 and count 10 in a
    // text of 5 select 3 to 5. A negative count selects nothing.
    Select(field, start, std::int64_t{start} + std::max<std::int32_t>(count, 0));
    WGT_Inval(field, nullptr);
}

void TED_QuerySelRange(kit::Widget* field, std::int32_t& start, std::int32_t& end) {
    // The answer for a widget without a selection, and 0 for a null field; for a text field it is
    // replaced below.
    start = end = field ? Length(field) : 0;
    auto* ted = dynamic_cast<kit::TextField*>(field);
    if (!ted) return;
    // The text may have changed under the selection (WGT_SetText).
    start = Clamp(field, ted->selStart);
    end = Clamp(field, ted->selEnd);
}

void TED_SelectAll(kit::Widget* field) {
    if (field) TED_SelectRange(field, 0, Length(field));
}

std::string TED_GetSelStr(kit::Widget* field) {
    if (!field) return {};
    std::int32_t start = 0, end = 0;
    TED_QuerySelRange(field, start, end);
    return field->text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

std::int32_t TED_GetInsertPos(kit::Widget* field) {
    std::int32_t start = 0, end = 0;
    TED_QuerySelRange(field, start, end);
    // The upper end of the selection, even when the lower one is the end that moves.
    return end;
}

void TED_SetInsertPos(kit::Widget* field, std::int32_t position) {
    if (!field) return;
    Select(field, position, position);
    WGT_Inval(field, nullptr);
}

std::int32_t TED_GetInt32(kit::Widget* field) {
    if (!field) return 0;
    const std::string& text = field->text;
    std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos) return 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    std::int64_t value = 0;
    // Stops at the first character that is no digit, so " -12abc" reads as -12 and text without
    // leading digits as 0. The cap of INT32_MAX + 1 at each step keeps the value from overflowing
    // 64 bits.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), std::int64_t{INT32_MAX} + 1);
    // The cap is one above INT32_MAX because its negative is exactly INT32_MIN; a positive value
    // is brought down by that one.
    value = negative ? -value : std::min<std::int64_t>(value, INT32_MAX);
    return static_cast<std::int32_t>(value);
}

void TED_SetInt32(kit::Widget* field, std::int32_t value) { TED_SetStr(field, std::to_string(value)); }

void TED_SetJustif(kit::Widget* field, int mode) {
    if (auto* ted = dynamic_cast<kit::TextField*>(field)) {
        // Draw centres the text for 1 and puts it at the left for other values.
        ted->justification = mode;
        WGT_Inval(field, nullptr);
    }
}

int TED_GetJustif(kit::Widget* field) {
    auto* ted = dynamic_cast<kit::TextField*>(field);
    return ted ? ted->justification : 0;
}

void TED_SetIndexRangeStyle(kit::Widget* field, std::int32_t first, std::int32_t last, kit::Font* font) {
    // A field has one font for all its text, so a range that leaves part of it out is ignored:
    // with 5 characters, 0 to 5 sets the font and 1 to 5 does nothing.
    if (!field || !font || first > 0 || last < Length(field)) return;
    WGT_SetFont(field, font);
}

std::intptr_t TED_DefNfy(kit::Widget* field, int code) { return WGT_DefNfy(field, code); }
