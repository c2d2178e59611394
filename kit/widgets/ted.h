// TED_ one-line text fields.
//
// A text field holds its text, a label, and a selection: the characters
// from the selection's start up to (not including) its end.  The insertion
// point is the end of the selection; an empty selection is just the
// insertion point.  Positions count bytes from 0.
//
// The field's default handling edits it as a person expects:
//  - a press (104) takes the keyboard focus and puts the insertion point
//    under the pointer; Shift extends the selection, dragging selects, a
//    double click selects the word under the pointer;
//  - keys (106, 108) of the focused field: characters replace the
//    selection; Backspace and Delete remove it or the character before or
//    after the insertion point; Left, Right, Home and End move (with Shift:
//    extend the selection); Control with A selects all, with X and C cuts and
//    copies the selection, with V pastes the clipboard's first line.  Keys it
//    uses are marked handled; every other key (Tab, Return, Enter, Escape,
//    Up, Down, Control with other letters, Alt ...) goes on to the window.
// Each change of the text by a person is told to the field as 210.
#pragma once

#include "kit/objects/object.h"

#include <cstdint>
#include <string>

namespace kit {

class TextField : public Widget {
public:
    TextField();
    // The field, its text, and the selection or insertion point while the
    // field has its window's keyboard focus.
    void Draw() override;
    std::intptr_t HandleInput(int code) override;

    std::int32_t selStart = 0;
    std::int32_t selEnd = 0;
    // The end of the selection that stays when the selection is extended.
    std::int32_t anchor = 0;
    int justification = 0;  // 0 left, 1 centred
};

}  // namespace kit

std::string TED_GetStr(kit::Widget* field);
// Replaces the text; the insertion point goes to its end.
void TED_SetStr(kit::Widget* field, const std::string& text);
// The text of a field that is not ready yet (nothing is redrawn).
void TED_SetInitialText(kit::Widget* field, const std::string& text);
std::int32_t TED_GetStrLen(kit::Widget* field);
void TED_SetLabel(kit::Widget* field, const std::string& label);
std::string TED_GetLabel(kit::Widget* field);
// Replaces the selection by the text; the insertion point follows it.
void TED_InsertStr(kit::Widget* field, const std::string& text);
// Selects `count` characters from `first` (both kept within the text).
void TED_SelectRange(kit::Widget* field, std::int32_t first, std::int32_t count);
void TED_QuerySelRange(kit::Widget* field, std::int32_t& start, std::int32_t& end);
void TED_SelectAll(kit::Widget* field);
std::string TED_GetSelStr(kit::Widget* field);
std::int32_t TED_GetInsertPos(kit::Widget* field);
// Moves the insertion point (the selection becomes empty).
void TED_SetInsertPos(kit::Widget* field, std::int32_t position);
// The number the text begins with (after blanks, with a sign); 0 when it
// begins with none.
std::int32_t TED_GetInt32(kit::Widget* field);
void TED_SetInt32(kit::Widget* field, std::int32_t value);
// Justification of the text: 0 left, 1 centred (right-to-left text is
// shown as given).
void TED_SetJustif(kit::Widget* field, int mode);
int TED_GetJustif(kit::Widget* field);
// The font of a range of the text.  A field has one style for its whole
// text: a range that covers the text sets the field's font.
void TED_SetIndexRangeStyle(kit::Widget* field, std::int32_t first, std::int32_t last, kit::Font* font);
// The default handling of a text field's notification.
std::intptr_t TED_DefNfy(kit::Widget* field, int code);
