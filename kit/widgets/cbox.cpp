/*
 * Offers a choice among elements, with the elements vector as the master copy and the menu, editor
 * and list as views that the functions here keep in step with it. The parts are made late, on
 * first use, and AsCombo, Draw and the input handling see to that. A press goes through
 * HandleInput to OpenMenu, a click on a row through ComboList; both set the current element and
 * end in CBOX_CurSelect, which updates the parts before it tells the program. Drawing and text
 * queries lend the current cursor to the program's handler and then put it back.
 */
#include "kit/widgets/cbox.h"

#include "kit/draw/Look.h"
#include "kit/draw/font.h"
#include "kit/events/event.h"
#include "kit/objects/menu.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/lbox.h"
#include "kit/widgets/ted.h"

#include <cairo.h>
#include <algorithm>

namespace kit {
namespace {

const std::string kComboClass = "combo";
constexpr int kArrowWidth = 16;
constexpr int kEditorHeight = 20;

// The initializer is wanted for its side effect, the registration. It uses kComboClass, so it has
// to stay below it: within one source file such objects are initialized from top to bottom.
[[maybe_unused]] const bool gRegistered = RegisterWidgetClassOf<ComboBox>(kComboClass);

// The CBOX_ functions reach the combo box through this cast, so the parts exist before an element
// is touched and the views start out in step. Null, or a widget of another class, gives null.
ComboBox* AsCombo(Widget* cb) {
    auto* combo = dynamic_cast<ComboBox*>(cb);
    if (combo) combo->MakeParts();
    return combo;
}

// The text an element shows: its label, or what the program answers to 175.
std::string ElementText(ComboBox* combo, int index) {
    // The index is not checked here; callers pass one within the elements.
    const auto& element = combo->elements[static_cast<std::size_t>(index)];
    if (!element.label.empty()) return element.label;
    std::string text;
    NotifyRecord record;
    record.index = index;
    record.text = &text;
    // The element asked for is made current during the question, so a handler can use the CBOX_Cur
    // functions on it. The old cursor comes back even if the handler moved it.
    const int saved = combo->current;
    combo->current = index;
    combo->Notify(kNfyComboText, record);
    combo->current = saved;
    return text;
}

// The list part: one row per element, which shows the element's text; a
// click chooses the element.
class ComboList : public ListBox {
public:
    std::intptr_t DefaultNotify(int code) override {
        auto* combo = dynamic_cast<ComboBox*>(parent);
        if (!combo) return ListBox::DefaultNotify(code);
        // List rows count from 1, elements from 0: row 1 shows element 0.
        const int index = cursor.row - 1;
        const bool used = index >= 0 && index < static_cast<int>(combo->elements.size());
        // The rows hold no text of their own; it is fetched at each drawing, which is why a
        // changed label needs no copy into the list. A row without an element counts as handled
        // and stays blank.
        if (code == kNfyListDrawCell) {
            if (used) LBOX_DefCellDrawStr(this, ElementText(combo, index));
            return 1;
        }
        // The list's own click handling runs first, because CBOX_CurSelect then sets the list's
        // cursor and selection anew from the chosen element.
        const std::intptr_t answer = ListBox::DefaultNotify(code);
        if (code == kNfyListClick && used) {
            combo->current = index;
            CBOX_CurSelect(combo);
        }
        return answer;
    }
};

// Rebuilds the rows of the list part after the elements changed.
void SyncList(ComboBox* combo) {
    // Only the number of rows and the selection are brought in line: surplus rows go from the end,
    // lacking ones are added. The list's cursor moves to the chosen row, so callers must read it
    // beforehand. The cast holds because MakeParts puts a ComboList there.
    if (!combo->list) return;
    auto* list = static_cast<ListBox*>(combo->list);
    while (list->Rows() > static_cast<int>(combo->elements.size())) list->DeleteRow(list->Rows());
    list->EnsureRow(static_cast<int>(combo->elements.size()));
    LBOX_AllUnselect(list);
    if (combo->chosen >= 0) {
        LBOX_GoColRow(list, 1, combo->chosen + 1);
        LBOX_CurSelectRow(list);
    }
    WGT_Inval(list, nullptr);
}

// Opens the menu, waits for it to finish and turns the picked item back into an element. The
// program hears 172 first, if something was picked, and 180 in either case; an empty menu is not
// opened and sends neither.
void OpenMenu(ComboBox* combo) {
    Menu* menu = combo->menu;
    if (!menu || menu->items.empty()) return;
    // The lower left corner of the box, in absolute coordinates. The anchor below takes box.h off
    // again to describe the box itself.
    Point origin{0, combo->box.h};
    WGT_ConvertWgtToAbs(combo, origin);
    MENU_SetPosMode(menu, 4);
    MENU_SetMenuOrigin(menu, origin);
    // Under the box, or above it where the screen ends.
    menu->anchor = {origin.x, static_cast<std::int16_t>(origin.y - combo->box.h), combo->box.w, combo->box.h};
    // Clears the anchor on every way out, an exception included. As a local object it does so
    // after the 180 notification.
    struct Forget {
        Menu* menu;
        ~Forget() { menu->anchor = {}; }
    } forget{menu};
    MENU_OpenProcess(menu);
    if (MENU_ChosenGetId(menu) != -1) {
        const std::string label = MENU_ChosenGetLabel(menu);
        const std::intptr_t data = MENU_ChosenGetClientData(menu);
        // The item is matched by label and client value together, so both must have been copied to
        // the menu when they were set. The first element that agrees in both is chosen; if none
        // does, the choice stays as it was.
        for (std::size_t i = 0; i < combo->elements.size(); ++i) {
            if (combo->elements[i].label == label && combo->elements[i].data == data) {
                combo->current = static_cast<int>(i);
                CBOX_CurSelect(combo);
                break;
            }
        }
    }
    combo->Notify(kNfyComboClosed);
}

}  // namespace

ComboBox::ComboBox() : Panel(kComboClass) {}

ComboBox::~ComboBox() = default;

void ComboBox::MakeParts() {
    if (partsMade_) return;
    // Set before the parts are added, so a call that comes back here meanwhile returns at once.
    // The sub-class is read this one time; a later change of style makes no new parts.
    partsMade_ = true;
    if (HasMenu()) {
        menuPart_ = std::make_unique<Menu>();
        // The menu is no child of the panel: menuPart_ owns it, and the parent pointer is set by
        // hand.
        menuPart_->parent = this;
        menu = menuPart_.get();
    }
    if (HasEditor()) editor = Add(std::make_unique<TextField>());
    if (HasList()) {
        auto part = std::make_unique<ComboList>();
        part->selFlags = 0;
        list = Add(std::move(part));
    }
    Recalc();
}

Rect ComboBox::TextBox() const {
    // A box 100 wide leaves 84 for the text; one narrower than the arrow leaves 0, not a negative
    // width.
    return {0, 0, static_cast<std::int16_t>(std::max(0, box.w - kArrowWidth)), box.h};
}

void ComboBox::Recalc() {
    if (editor) {
        // Sub-class 1 keeps 16 pixels free for the arrow. With a list, the editor takes up to 20
        // pixels of height and the list the rest: in a box 120 high the list starts at 20 and is
        // 100 high, in one 15 high it gets 0.
        const int width = SubClass() == 1 ? box.w - kArrowWidth : box.w;
        const int height = list ? std::min<int>(kEditorHeight, box.h) : box.h;
        editor->box = {0, 0, static_cast<std::int16_t>(std::max(0, width)), static_cast<std::int16_t>(height)};
    }
    if (list) {
        const int top = editor ? editor->box.h : 0;
        list->box = {0, static_cast<std::int16_t>(top), box.w, static_cast<std::int16_t>(std::max(0, box.h - top))};
    }
}

void ComboBox::Draw() {
    MakeParts();
    // Sub-classes without a menu consist of child widgets alone, so the box itself paints nothing.
    if (!HasMenu()) return;
    look::InPort(this, [this](cairo_t* cr) {
        using namespace look;
        if (SubClass() != 1) {
            FillBox(cr, 0, 0, box.w, box.h, kFaceColor);
            FrameBox(cr, 0, 0, box.w, box.h, kBorderColor);
        } else {
            // In sub-class 1 the editor covers the left side, so only the strip of the arrow is
            // painted.
            FillBox(cr, box.w - kArrowWidth, 0, kArrowWidth, box.h, kFaceColor);
            FrameBox(cr, box.w - kArrowWidth, 0, kArrowWidth, box.h, kBorderColor);
        }
        // The arrow of the menu part.
        const double cx = box.w - kArrowWidth / 2.0, cy = box.h / 2.0;
        Set(cr, enabled ? kTextColor : kDimmedColor);
        cairo_move_to(cr, cx - 4, cy - 2);
        cairo_line_to(cr, cx + 4, cy - 2);
        cairo_line_to(cr, cx, cy + 3);
        cairo_close_path(cr);
        cairo_fill(cr);
    });
    if (SubClass() == 1 || chosen < 0 || chosen >= static_cast<int>(elements.size())) return;
    // The default drawing and the CBOX_Cur functions work on the current element, so the chosen
    // one takes its place for both notifications. Clearing labelDrawn_ allows the default one
    // label for this pass.
    const int saved = current;
    current = chosen;
    labelDrawn_ = false;
    NotifyRecord record;
    record.index = chosen;
    Notify(kNfyComboDraw, record);
    Notify(kNfyComboHook, record);
    current = saved;
}

std::intptr_t ComboBox::HandleInput(int code) {
    MakeParts();
    if (code == kNfyPress && HasMenu()) {
        // The press is marked as handled before the menu opens, since OpenMenu returns only after
        // the menu has closed.
        WGT_MouseHandled(this);
        OpenMenu(this);
        return 1;
    }
    return Panel::HandleInput(code);
}

std::intptr_t ComboBox::DefaultNotify(int code) {
    MakeParts();
    if (code == kNfyComboDraw) {
        // The label once per drawing, however often the default runs.
        if (!labelDrawn_ && current >= 0 && current < static_cast<int>(elements.size()) &&
            !elements[static_cast<std::size_t>(current)].label.empty())
            CBOX_CurDefDrawStr(this, elements[static_cast<std::size_t>(current)].label);
        labelDrawn_ = true;
        return 1;
    }
    return Panel::DefaultNotify(code);
}

}  // namespace kit

using kit::ComboBox;

const std::string& CBOX_Class() { return kit::kComboClass; }

int CBOX_GetSubClass(kit::Widget* cb) {
    ComboBox* combo = kit::AsCombo(cb);
    return combo ? combo->SubClass() : 0;
}

int CBOX_GetMaxElts(kit::Widget* cb) {
    ComboBox* combo = kit::AsCombo(cb);
    return combo ? static_cast<int>(combo->elements.size()) : 0;
}

void CBOX_GoIndex(kit::Widget* cb, int index) {
    ComboBox* combo = kit::AsCombo(cb);
    if (!combo) return;
    // A negative index leaves none current too.
    combo->current = index >= 0 && index < static_cast<int>(combo->elements.size()) ? index : -1;
}

int CBOX_GetCurIndex(kit::Widget* cb) {
    ComboBox* combo = kit::AsCombo(cb);
    return combo ? combo->current : -1;
}

bool CBOX_IsCurOk(kit::Widget* cb) { return CBOX_GetCurIndex(cb) >= 0; }

void CBOX_CurAddElt(kit::Widget* cb) {
    ComboBox* combo = kit::AsCombo(cb);
    if (!combo) return;
    const int size = static_cast<int>(combo->elements.size());
    // The insertion pushes back a chosen element at or behind this place, so its index goes up
    // with it: with 1 both current and chosen, the new element is 1 and the chosen one becomes 2.
    const int at = combo->current >= 0 ? combo->current : size;
    combo->elements.insert(combo->elements.begin() + at, ComboBox::Element{});
    if (combo->chosen >= at) ++combo->chosen;
    combo->current = at;
    if (combo->menu) {
        // The item goes in at the element's index, which keeps menu and elements parallel; the
        // lines below and the other CBOX_Cur functions find items by that index.
        MENU_InsertItem(combo->menu, at, "", 0);
        kit::NotifyRecord record;
        record.kind = kit::kCreateKindPart;
        record.index = at;
        record.object = combo->menu->items[static_cast<std::size_t>(at)].get();
        combo->Notify(kit::kNfyComboCreate, record);
        // Set after the notification, whose handler may have moved the menu's cursor.
        MENU_GoIndex(combo->menu, at);
    }
    kit::SyncList(combo);
    WGT_Inval(combo, nullptr);
}

void CBOX_CurRemoveElt(kit::Widget* cb) {
    ComboBox* combo = kit::AsCombo(cb);
    if (!combo || combo->current < 0) return;
    const int at = combo->current;
    combo->elements.erase(combo->elements.begin() + at);
    if (combo->menu) {
        MENU_GoIndex(combo->menu, at);
        MENU_RemoveElt(combo->menu);
    }
    // Removing the chosen element leaves none chosen, without a 172. One behind the gap moves
    // down: when 1 is removed, a chosen 2 becomes 1.
    if (combo->chosen == at) {
        combo->chosen = -1;
    } else if (combo->chosen > at) {
        --combo->chosen;
    }
    // The following element has moved into this index; after the last one was removed there is
    // none, so the cursor is cleared.
    if (at >= static_cast<int>(combo->elements.size())) combo->current = -1;
    kit::SyncList(combo);
    WGT_Inval(combo, nullptr);
}

void CBOX_CurSetLabel(kit::Widget* cb, const std::string& label) {
    ComboBox* combo = kit::AsCombo(cb);
    if (!combo || combo->current < 0) return;
    combo->elements[static_cast<std::size_t>(combo->current)].label = label;
    if (combo->menu) {
        MENU_GoIndex(combo->menu, combo->current);
        MENU_CurSetLabel(combo->menu, label);
    }
    // The editor shows the chosen element, so renaming another one leaves its text alone.
    if (combo->editor && combo->chosen == combo->current) TED_SetStr(combo->editor, label);
    WGT_Inval(combo, nullptr);
}

std::string CBOX_CurGetLabel(kit::Widget* cb) {
    ComboBox* combo = kit::AsCombo(cb);
    if (!combo || combo->current < 0) return {};
    return combo->elements[static_cast<std::size_t>(combo->current)].label;
}

void CBOX_CurSetClientData(kit::Widget* cb, std::intptr_t data) {
    ComboBox* combo = kit::AsCombo(cb);
    if (!combo || combo->current < 0) return;
    combo->elements[static_cast<std::size_t>(combo->current)].data = data;
    // OpenMenu compares this value with the picked item's, so the menu's copy has to follow.
    // Nothing on screen shows it, hence no redraw.
    if (combo->menu) {
        MENU_GoIndex(combo->menu, combo->current);
        MENU_CurSetClientData(combo->menu, data);
    }
}

std::intptr_t CBOX_CurGetClientData(kit::Widget* cb) {
    ComboBox* combo = kit::AsCombo(cb);
    if (!combo || combo->current < 0) return 0;
    return combo->elements[static_cast<std::size_t>(combo->current)].data;
}

void CBOX_CurSelect(kit::Widget* cb) {
    ComboBox* combo = kit::AsCombo(cb);
    if (!combo || combo->current < 0) return;
    // State and parts are updated before the notification, so a handler already sees the new
    // choice. It is sent even when the element was chosen before, and also when the program itself
    // makes this call.
    combo->chosen = combo->current;
    if (combo->editor) TED_SetStr(combo->editor, combo->elements[static_cast<std::size_t>(combo->chosen)].label);
    kit::SyncList(combo);
    WGT_Inval(combo, nullptr);
    kit::NotifyRecord record;
    record.index = combo->chosen;
    combo->Notify(kit::kNfyComboChosen, record);
}

int CBOX_ChosenGetIndex(kit::Widget* cb) {
    ComboBox* combo = kit::AsCombo(cb);
    return combo ? combo->chosen : -1;
}

std::intptr_t CBOX_ChosenGetClientData(kit::Widget* cb) {
    ComboBox* combo = kit::AsCombo(cb);
    // 0 may also be a real client value; CBOX_ChosenGetIndex tells the two cases apart.
    if (!combo || combo->chosen < 0) return 0;
    return combo->elements[static_cast<std::size_t>(combo->chosen)].data;
}

std::string CBOX_ChosenGetLabel(kit::Widget* cb) {
    ComboBox* combo = kit::AsCombo(cb);
    if (!combo || combo->chosen < 0) return {};
    return combo->elements[static_cast<std::size_t>(combo->chosen)].label;
}

kit::Menu* CBOX_GetMenu(kit::Widget* cb) {
    ComboBox* combo = kit::AsCombo(cb);
    // The combo box keeps ownership. Sub-classes 3 to 6 have no menu and give null.
    return combo ? combo->menu : nullptr;
}

kit::Widget* CBOX_GetTEd(kit::Widget* cb) {
    ComboBox* combo = kit::AsCombo(cb);
    return combo ? combo->editor : nullptr;
}

kit::Widget* CBOX_GetList(kit::Widget* cb) {
    ComboBox* combo = kit::AsCombo(cb);
    return combo ? combo->list : nullptr;
}

kit::Point CBOX_CurDefSizeStr(kit::Widget* cb, const std::string& text) {
    ComboBox* combo = kit::AsCombo(cb);
    if (!combo) return {};
    const kit::Font* font = kit::look::FontOf(combo);
    std::int16_t ascent = 0, descent = 0, leading = 0;
    FONT_QuerySize(font, &ascent, &descent, &leading);
    // The inset counts twice, for the left and right margin that CBOX_CurDefDrawStr leaves. With
    // ascent 10, descent 3 and leading 1 the height is 18.
    return {static_cast<std::int16_t>(FONT_QueryTextWidth(font, text) + 2 * kit::kFieldTextInset),
            static_cast<std::int16_t>(ascent + descent + leading + 4)};
}

void CBOX_CurDefDrawStr(kit::Widget* cb, const std::string& text) {
    ComboBox* combo = kit::AsCombo(cb);
    if (!combo || text.empty()) return;
    // Draws the given text whatever element is current, and stays clear of the arrow.
    const kit::Rect box = combo->TextBox();
    kit::look::InPort(combo, [&](cairo_t* cr) {
        kit::look::ShowText(cr, combo, text, kit::kFieldTextInset, 0, box.w - 2 * kit::kFieldTextInset, box.h,
                            kit::look::Align::Left, true);
    });
}
