// Cells of the dialogs' lists that choose from a pop-up menu: the label with
// the pop-up marker at the cell's right end, and the menu opened at the
// cell's bottom-left corner.
#pragma once

#include "framework/AListBox.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class ADataHandler;
class AFont;
class AIcon;
class APopUpMenu;
class GeneralValue;

namespace listcells {

// Draws the current cell unselected: two blanks and the label, then the
// marker "PopUpIcon" of "DialogMod"; a selected cell gets its look back.
void DrawPopUpCell(AListBox& list, const std::string& label, const kit::Rect& cellRect);
// Pops the menu up under the cell with the item of `checkedIndex` checked;
// the chosen item's index, or -1 when the menu was dismissed (or the chosen
// item has no label).
int PopUpAtCell(AListBox& list, APopUpMenu& menu, const kit::Rect& cellRect, int checkedIndex);
// An item of a cell's pop-up menu: its label and the number it answers.
struct MenuItem {
    std::string label;
    std::int32_t id = 0;
};
// Empties the menu and fills it with the items, each checkable, in the font
// when one is given.
void FillCheckableMenu(APopUpMenu& menu, const std::vector<MenuItem>& items, const AFont* font = nullptr);
// Pops the menu up under the cell as its items stand (checks, enabled and
// shown items are the caller's); the chosen item's index, or -1.
int PopUpMenuAtCell(AListBox& list, APopUpMenu& menu, const kit::Rect& cellRect);
// An icon with its top-left corner at the point; nothing for a missing one.
void DrawIconAt(kit::Widget* list, const AIcon& icon, int x, int y);
// An icon at the cell's left, centred in its height.
void DrawIconInCell(kit::Widget* list, const AIcon& icon, const kit::Rect& cellRect);
// The icon grey ("DimmedIconColor" of "DialogMod"; through its pattern on
// a monochrome display) at the cell's left.
void DrawDimmedIconInCell(kit::Widget* list, const AIcon& icon, const kit::Rect& cellRect);
// A button icon at the cell's right end ("iPopUpButton", "iCalculatorButton").
void DrawButtonAtRight(kit::Widget* list, const AIcon& icon, const kit::Rect& cellRect);
// The cell's text, cut short of the button, and the button at its right: a
// long text does not run under the button.
void DrawTextBeforeButton(AListBox& list, const std::string& text, const AIcon& icon, const kit::Rect& cellRect);
// Makes the list hold that many columns at least.
void EnsureColumns(kit::Widget* list, int columns);
// Sets the widths of the columns from 1 on.
void SetColumnWidths(kit::Widget* list, std::initializer_list<int> widths);
// Sets the list up again (AListBox::SetUp) where it stood and was scrolled to.
void RebuildKeepingView(AListBox& list);
// The value as the handler formats it by default ("" when it gives no text).
std::string FormatWith(ADataHandler* handler, const GeneralValue& value);
// A real as a text field shows it ("5", "2.5"); an integer as the "Integer"
// type shows it.
std::string RealText(double value);
std::string IntegerText(std::int32_t value);
// The text read by the "Real" or "Integer" type; false when it does not
// convert (the value is then left alone).
bool ParseReal(const std::string& text, double& value);
bool ParseInteger(const std::string& text, std::int32_t& value);

}  // namespace listcells
