// CBOX_ combo boxes.
//
// A combo box offers a choice among elements; each element has a label and
// a pointer-sized client value.  Its sub-class (the resource's style, 0 to
// 6) decides its parts:
//   0, 2   a menu part: a press opens the menu under the box;
//   1      a menu part and a text editor part (the editor at the left, the
//          menu behind the arrow at the right);
//   3-5    a text editor part above a list part;
//   6      a text editor part only.
// The menu part holds one item per element (label and client value); the
// list part one row per element.  The combo box has a current-element
// cursor (the CBOX_Cur functions act on it) and a chosen element.
//
// Notifications of a combo box: 152 when a menu item of an element is made
// (kind 6, the item in the record's object); 172 when an element is chosen
// (its index in the record); 175 asks for the text of an element whose
// label is empty and 176 for its size (index, text or size slot); 177 draws
// the chosen element in the box (default: its label), then 178 (element
// hook); 180 after its menu part closed.  The default handling of a press
// opens the menu part (sub-classes 0 to 2) and chooses the element picked.
#pragma once

#include "kit/objects/object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

inline constexpr int kNfyComboCreate = 152;
inline constexpr int kNfyComboChosen = 172;
inline constexpr int kNfyComboText = 175;
inline constexpr int kNfyComboSize = 176;
inline constexpr int kNfyComboDraw = 177;
inline constexpr int kNfyComboHook = 178;
inline constexpr int kNfyComboClosed = 180;
inline constexpr int kCreateKindPart = 6;

class ComboBox : public Panel {
public:
    ComboBox();
    ~ComboBox() override;
    void Draw() override;
    std::intptr_t HandleInput(int code) override;
    std::intptr_t DefaultNotify(int code) override;
    void Recalc() override;

    int SubClass() const { return static_cast<int>(style <= 6 ? style : 0); }
    bool HasMenu() const { return SubClass() <= 2; }
    bool HasEditor() const { return SubClass() == 1 || SubClass() >= 3; }
    bool HasList() const { return SubClass() >= 3 && SubClass() <= 5; }
    // Builds the parts of the sub-class (once the style is known).
    void MakeParts();
    // The box of the chosen element's text.
    Rect TextBox() const;

    struct Element {
        std::string label;
        std::intptr_t data = 0;
    };
    std::vector<Element> elements;
    int current = -1;
    int chosen = -1;
    Menu* menu = nullptr;      // owned; outside the child list
    Widget* editor = nullptr;  // a child
    Widget* list = nullptr;    // a child

private:
    std::unique_ptr<Menu> menuPart_;
    bool partsMade_ = false;
    bool labelDrawn_ = false;
};

}  // namespace kit

const std::string& CBOX_Class();
int CBOX_GetSubClass(kit::Widget* cb);
int CBOX_GetMaxElts(kit::Widget* cb);
// Makes element i current; an index beyond the elements leaves none current.
void CBOX_GoIndex(kit::Widget* cb, int index);
int CBOX_GetCurIndex(kit::Widget* cb);
bool CBOX_IsCurOk(kit::Widget* cb);
// Adds an empty element at the current position (at 0 in an empty box,
// after the last when none is current) and makes it current.
void CBOX_CurAddElt(kit::Widget* cb);
// Removes the current element; the one after it becomes current.
void CBOX_CurRemoveElt(kit::Widget* cb);
void CBOX_CurSetLabel(kit::Widget* cb, const std::string& label);
std::string CBOX_CurGetLabel(kit::Widget* cb);
void CBOX_CurSetClientData(kit::Widget* cb, std::intptr_t data);
std::intptr_t CBOX_CurGetClientData(kit::Widget* cb);
// Chooses the current element (172 follows).
void CBOX_CurSelect(kit::Widget* cb);
// The chosen element: index (-1 none), client value and label.
int CBOX_ChosenGetIndex(kit::Widget* cb);
std::intptr_t CBOX_ChosenGetClientData(kit::Widget* cb);
std::string CBOX_ChosenGetLabel(kit::Widget* cb);
kit::Menu* CBOX_GetMenu(kit::Widget* cb);
kit::Widget* CBOX_GetTEd(kit::Widget* cb);
kit::Widget* CBOX_GetList(kit::Widget* cb);
// Default size (width, height) of an element's text, and its default
// drawing in the box.
kit::Point CBOX_CurDefSizeStr(kit::Widget* cb, const std::string& text);
void CBOX_CurDefDrawStr(kit::Widget* cb, const std::string& text);
