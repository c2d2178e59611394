/*
 * Runs dialogs whose children are found by name plus a kind suffix such as "*TField". Opening the
 * window connects the standard buttons and then calls RestoreValues; OK stores open cell edits,
 * validates, checks the number fields, applies the values and ends the modal loop with 1, while
 * Cancel ends it with 0. The accessors move text, numbers and choices between a subclass and the
 * kit widgets, and do nothing or give an empty or zero result when the child is missing. Setting a
 * number also records its field in fNumberFields, which OK checks later.
 */
#include "framework/ADialogBox.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "framework/ACBoxView.h"
#include "framework/Alerts.h"
#include "framework/base/NumberText.h"
#include "kit/events/event.h"
#include "kit/core/keys.h"
#include "kit/objects/menu.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/widgets/slidr.h"
#include "kit/widgets/tarea.h"
#include "kit/widgets/tbut.h"
#include "kit/widgets/ted.h"

namespace {

// The refusal of a number field that holds no number.
constexpr const char* kNotANumberText = "Please type a valid number";

AHelpPageOpener gHelpPageOpener = nullptr;

// A printf conversion of one double, with the text around it.
struct RealFormat {
    std::string before;
    std::string after;
    bool alternate = false;
    bool left = false;
    int width = 0;
    // Stays -1 when the format names no precision; a point without digits, as in "%.f", gives 0.
    int precision = -1;
    char conversion = 'g';
};

// Splits a format into its parts: "%-8.2lf mm" gives left, width 8, precision 2, conversion 'f'
// and " mm" after it. On false, out may be half filled and must not be used. A literal "%%" is
// refused as well, since each further percent sign counts as another conversion.
bool ParseRealFormat(const std::string& format, RealFormat& out) {
    const std::size_t percent = format.find('%');
    if (percent == std::string::npos) return false;
    out.before = format.substr(0, percent);
    std::size_t i = percent + 1;
    for (; i < format.size(); ++i) {
        if (format[i] == '#') {
            out.alternate = true;
        } else if (format[i] == '-') {
            out.left = true;
        } else {
            break;
        }
    }
    // Takes four digits at most, which keeps the value below 10000. A fifth digit is left in the
    // text and then fails the test for a conversion letter, so "%12345f" is refused.
    auto digits = [&](int& value) {
        std::size_t start = i;
        value = 0;
        while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])) && i - start < 4) {
            value = value * 10 + (format[i] - '0');
            ++i;
        }
        return i > start;
    };
    digits(out.width);
    if (i < format.size() && format[i] == '.') {
        ++i;
        if (!digits(out.precision)) out.precision = 0;
    }
    if (i < format.size() && (format[i] == 'l' || format[i] == 'L')) ++i;
    if (i >= format.size()) return false;
    const char conversion = format[i];
    if (std::string_view("fFeEgG").find(conversion) == std::string_view::npos) return false;
    out.conversion = conversion;
    out.after = format.substr(i + 1);
    // Only one conversion: anything else would read a value that is not there.
    return out.after.find('%') == std::string::npos && out.before.find('%') == std::string::npos;
}

// The number is printed with width 0 and padded here, so the width covers the number alone and not
// the text before and after it.
std::string PrintReal(double value, const RealFormat& f) {
    std::string text;
    switch (std::tolower(static_cast<unsigned char>(f.conversion))) {
        case 'f': text = numtext::PrintFixed(value, 0, f.precision, f.alternate); break;
        case 'e': text = numtext::PrintExponent(value, 0, f.precision, f.alternate); break;
        default: text = numtext::PrintGeneral(value, 0, f.precision, f.alternate); break;
    }
    if (std::isupper(static_cast<unsigned char>(f.conversion))) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    }
    if (static_cast<int>(text.size()) < f.width) {
        const std::string pad(static_cast<std::size_t>(f.width) - text.size(), ' ');
        text = f.left ? text + pad : pad + text;
    }
    return f.before + text + f.after;
}

std::string DropLeadingBlanks(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

}  // namespace

// Returns the opener that was set before, so a caller can put it back later.
AHelpPageOpener SetHelpPageOpener(AHelpPageOpener opener) {
    const AHelpPageOpener previous = gHelpPageOpener;
    gHelpPageOpener = opener;
    return previous;
}

AHelpPageOpener GetHelpPageOpener() { return gHelpPageOpener; }

// Trailing zeros after a decimal point are dropped: 2.5 printed with "%.2f" is "2.50" and becomes
// "2.5", and 3 goes from "3.00" over "3." to "3". A null format means the general conversion.
std::string DialogRealText(double value, const char* format) {
    RealFormat parsed;
    parsed.width = 9;
    if (format != nullptr && !ParseRealFormat(format, parsed)) {
        // A refused format may have filled some parts already, so the defaults are set afresh.
        parsed = RealFormat{};
        parsed.width = 9;
    }
    std::string text = PrintReal(value, parsed);
    // Without a point the zeros belong to the whole number, as in "100", and with an exponent they
    // may belong to that, as in "1.5e+10"; both are left as they are. When other text follows the
    // number, the search stops at its last character and nothing is cut.
    if (text.find('.') != std::string::npos && text.find_first_of("eE") == std::string::npos) {
        const std::size_t last = text.find_last_not_of('0');
        text.erase(last + 1);
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    return DropLeadingBlanks(text);
}

// ---- the dialog

ADialogBox::ADialogBox(ACommandHandler* nextHandler, std::intptr_t unused, const std::string& module,
                       const std::string& resourceName)
    : AWindow(nextHandler, nullptr, unused, module, resourceName) {
    // Any value but 0 lets Enter and Return act as OK in HandleDialogKey.
    fDefaultButton = 1;
}

void ADialogBox::OpenWindow() {
    AWindow::OpenWindow();
    // The buttons are looked up among the window's children, so this follows the opening of the
    // window. It also calls RestoreValues, so a subclass must be ready to fill its fields by then.
    InstallStandardButtons();
}

std::intptr_t ADialogBox::Notify(int code) {
    kit::Window* window = GetKitWindow();
    // A key that is already marked as handled is not used a second time. A key that the dialog
    // does not use goes on to AWindow.
    if (code == kit::kNfyKey && window != nullptr && !WGT_IsKeyHandled(window)) {
        if (HandleDialogKey(EVENT_KbUserGetAsciiChar(), EVENT_KbUserGetCode(), EVENT_KbUserGetMods()) != 0) {
            // The dialog may be gone: the kit's window is still valid until
            // the next event.
            WGT_KeyHandled(window);
            return 0;
        }
    }
    if (code == kit::kNfyDraw) {
        const std::intptr_t answer = AWindow::Notify(code);
        // Drawn after the base has dealt with the draw notice, so that the content is not painted
        // over by it.
        DrawContent();
        return answer;
    }
    return AWindow::Notify(code);
}

void ADialogBox::InstallStandardButtons() {
    const int click = AOIWidget::kChildClick;
    if (HasChild("Ok*TButton") != 0) SetChildHandlerSelf("Ok*TButton", &ADialogBox::DoOK, click);
    if (HasChild("Cancel*TButton") != 0) SetChildHandlerSelf("Cancel*TButton", &ADialogBox::DoCancel, click);
    if (HasChild("Revert*TButton") != 0) SetChildHandlerSelf("Revert*TButton", &ADialogBox::DoRevert, click);
    if (HasChild("Apply*TButton") != 0) SetChildHandlerSelf("Done*TButton", &ADialogBox::DoApply, click);
    if (HasChild("Help*TButton") != 0) SetChildHandlerSelf("Help*TButton", &ADialogBox::DoHelp, click);
    RestoreValues();
}

// Returns 1 when the key was used. Tab is used only if some child could take the focus. Escape
// cancels whatever fDefaultButton says; only the Enter and Return keys depend on it.
int ADialogBox::HandleDialogKey(int, int keyCode, int modifiers) {
    if (keyCode == kit::kKeyTab) return FocusNextField((modifiers & kit::kModShift) != 0 ? -1 : 1) ? 1 : 0;
    if (keyCode == kit::kKeyEscape) {
        DoCancel(nullptr, 0);
        return 1;
    }
    if ((keyCode == kit::kKeyEnter || keyCode == kit::kKeyReturn || keyCode == kit::kKeyCtrlReturn) &&
        fDefaultButton != 0) {
        DoOK(nullptr, 0);
        return 1;
    }
    return 0;
}

// The order matters: the values are read only after open edits are stored, and applied only after
// both checks have passed. A failed check returns early and leaves the dialog open. The child is
// not used, because the Return key calls this with null.
void ADialogBox::DoOK(AOIWidget*, std::intptr_t) {
    // A cell edit in progress is stored before the values are read.
    for (AMapIter<std::string, AOIWidget*> it(fChildren); it.Next();) {
        auto* list = dynamic_cast<AListBox*>(it.Value());
        // The kit calls below need a real list box, so the widget's class is tested as well as the
        // wrapper's.
        if (list != nullptr && WGT_GetClassName(list->GetKitWidget()) == LBOX_Class())
            list->CommitEdit(LBOX_CurQueryCell(list->GetKitWidget()), 0);
    }
    if (ValidateValues() == 0) return;
    if (RefuseBadNumberField()) return;
    ApplyValues();
    EndEditing();
    WIN_ModalReturn(GetKitWindow(), 1);
}

// Checks the fields that were filled through SetFieldInteger (true in the map) or SetFieldReal
// (false). At the first one that holds no valid number it alerts, puts the focus there and returns
// true, which keeps the dialog open. Hidden and disabled fields are passed over, since the person
// could not correct them.
bool ADialogBox::RefuseBadNumberField() {
    for (const auto& [name, integer] : fNumberFields) {
        kit::Widget* field = ChildWidget(name, "*TField");
        if (field == nullptr || !WGT_IsVisible(field) || !WGT_IsEnabled(field)) continue;
        const std::string text = TED_GetStr(field);
        // A blank field is accepted here; a dialog that needs a value must refuse it in
        // ValidateValues.
        if (text.find_first_not_of(" \t") == std::string::npos) continue;
        std::int32_t whole = 0;
        double real = 0.0;
        // A real that is no number or infinite ("nan", "1e999") is none of
        // the numbers a dialog sets: nothing can be drawn or saved with it.
        if (integer ? numtext::ScanWholeInteger(text, whole)
                    : numtext::ScanWholeReal(text, real) && std::isfinite(real)) {
            continue;
        }
        InfoAlert(kNotANumberText);
        // The focus is moved only if the dialog still has its window after the alert.
        if (GetKitWindow() != nullptr) {
            WGT_GainFocus(field);
            TED_SelectAll(field);
        }
        return true;
    }
    return false;
}

// Leaves without ApplyValues. Escape calls this with a null child, so the arguments must stay
// unused.
void ADialogBox::DoCancel(AOIWidget*, std::intptr_t) {
    EndEditing();
    WIN_ModalReturn(GetKitWindow(), 0);
}

void ADialogBox::DoApply(AOIWidget*, std::intptr_t) {
    // Applies the values and leaves the dialog open.
    if (ValidateValues() != 0) ApplyValues();
}

void ADialogBox::DoRevert(AOIWidget*, std::intptr_t) {
    // Editing ends before RestoreValues refills the fields.
    EndEditing();
    RestoreValues();
}

// The page name is the window's resource name up to the star: "Prefs*Win" gives "Prefs.html". The
// window is that of the child clicked, or this dialog when there is none. Nothing happens until an
// opener has been set.
void ADialogBox::DoHelp(AOIWidget* child, std::intptr_t) {
    AWindow* window = child != nullptr ? child->GetWindow() : this;
    if (window == nullptr) window = this;
    std::string page = window->GetResourceName();
    const std::size_t star = page.find('*');
    if (star != std::string::npos) page.erase(star);
    page += ".html";
    if (gHelpPageOpener != nullptr) gHelpPageOpener(page);
}

// ---- accessors

kit::Widget* ADialogBox::ChildWidget(const std::string& name, const char* suffix) {
    // "Width" with "*TField" looks for "Width*TField". Null means that there is no such child, and
    // the accessors built on this test for it.
    AOIWidget* child = FindChild(name + suffix);
    return child != nullptr ? child->GetKitWidget() : nullptr;
}

// This and the next functions take the full name with its suffix, unlike the accessors that add it
// themselves. A missing child is ignored, so a subclass can share code between dialogs with
// different children.
void ADialogBox::ShowChild(const std::string& fullName) {
    if (AOIWidget* child = FindChild(fullName)) child->Show();
}

void ADialogBox::HideChild(const std::string& fullName) {
    if (AOIWidget* child = FindChild(fullName)) child->Hide();
}

void ADialogBox::EnableChild(const std::string& fullName) {
    if (AOIWidget* child = FindChild(fullName)) child->Enable();
}

void ADialogBox::DisableChild(const std::string& fullName) {
    if (AOIWidget* child = FindChild(fullName)) child->Disable();
}

void ADialogBox::InvalidateChild(const std::string& fullName) {
    if (AOIWidget* child = FindChild(fullName)) child->Invalidate(nullptr);
}

namespace {

bool IsTextField(kit::Widget* widget) { return WGT_GetClassName(widget) == "textfield"; }

// A check box or a radio button: Space ticks it once it has the focus.
bool IsChoiceButton(kit::Widget* widget) {
    return WGT_GetClassName(widget) == "button" &&
           (WGT_GetStyle(widget) == kit::kButtonCheck || WGT_GetStyle(widget) == kit::kButtonRadio);
}

// The visible, enabled children below the panel that the keyboard can work,
// depth first: text fields, check boxes and radio buttons; nothing inside a
// hidden or disabled child.
void CollectKeyboardChildren(kit::Widget* panel, std::vector<kit::Widget*>& children) {
    // The order of the kit's children is also the order in which Tab visits them.
    const int count = PANEL_GetNumChildren(panel);
    for (int i = 0; i < count; ++i) {
        kit::Widget* child = PANEL_GetNthChild(panel, i);
        if (child == nullptr || !WGT_IsVisible(child) || !WGT_IsEnabled(child)) continue;
        if (IsTextField(child) || IsChoiceButton(child)) children.push_back(child);
        CollectKeyboardChildren(child, children);
    }
}

}  // namespace

// Moves the focus by step and wraps round at both ends. With three children and the focus on the
// first, step -1 gives ((0 - 1) % 3 + 3) % 3 = 2, the last; adding the count is needed because %
// keeps the minus sign. When the focus is on none of them, a forward step takes the first child
// and a backward step the last. False means that there was nothing to focus.
bool ADialogBox::FocusNextField(int step) {
    kit::Window* window = GetKitWindow();
    if (window == nullptr) return false;
    std::vector<kit::Widget*> children;
    CollectKeyboardChildren(window, children);
    if (children.empty()) return false;
    const int count = static_cast<int>(children.size());
    const auto focused = std::find(children.begin(), children.end(), WGT_GetFocus(window));
    int next = step > 0 ? 0 : count - 1;
    if (focused != children.end()) {
        next = ((static_cast<int>(focused - children.begin()) + step) % count + count) % count;
    }
    kit::Widget* child = children[static_cast<std::size_t>(next)];
    WGT_GainFocus(child);
    if (IsTextField(child)) TED_SelectAll(child);
    return true;
}

int ADialogBox::RunModal() {
    kit::Window* window = GetKitWindow();
    // A focus set before the loop starts, for example through FocusChild, is kept. Otherwise the
    // first text field gets it, even if a check box comes before it; a check box or radio button
    // gets it only when there is no text field.
    if (window != nullptr && WGT_GetFocus(window) == nullptr) {
        std::vector<kit::Widget*> children;
        CollectKeyboardChildren(window, children);
        const auto field = std::find_if(children.begin(), children.end(), IsTextField);
        if (field != children.end()) {
            WGT_GainFocus(*field);
            TED_SelectAll(*field);
        } else if (!children.empty()) {
            WGT_GainFocus(children.front());
        }
    }
    return AWindow::RunModal();
}

void ADialogBox::FocusChild(const std::string& fullName) {
    if (AOIWidget* child = FindChild(fullName)) WGT_GainFocus(child->GetKitWidget());
}

void ADialogBox::SetAreaText(const std::string& name, const std::string& text) {
    if (kit::Widget* area = ChildWidget(name, "*TArea")) TAREA_SetLabel(area, text);
}

void ADialogBox::SetAreaInteger(const std::string& name, std::int32_t value) {
    // Blanks in front of the number are dropped, so that the text starts with its sign or first
    // digit.
    SetAreaText(name, DropLeadingBlanks(numtext::PrintInteger(value, 6)));
}

void ADialogBox::SetAreaReal(const std::string& name, double value) { SetAreaText(name, DialogRealText(value)); }

void ADialogBox::SetAreaMeasure(const std::string& name, double value) {
    SetAreaText(name, numtext::PrintMeasure(value));
}

void ADialogBox::GetAreaText(const std::string& name, std::string& text) {
    kit::Widget* area = ChildWidget(name, "*TArea");
    text = area != nullptr ? TAREA_GetLabel(area) : std::string();
}

void ADialogBox::SetFieldText(const std::string& name, const std::string& text) {
    double number = 0.0;
    // Text that is no number, such as "auto", ends the number check of this field, or OK would
    // refuse what the program itself put there. Text that is a number leaves an existing entry as
    // it is.
    if (!numtext::ScanWholeReal(text, number)) fNumberFields.erase(name);
    SetTextFieldText(ChildWidget(name, "*TField"), text);
}

void ADialogBox::InsertFieldText(const std::string& name, const std::string& text) {
    if (kit::Widget* field = ChildWidget(name, "*TField")) TED_InsertStr(field, text);
}

void ADialogBox::SetFieldInteger(const std::string& name, std::int32_t value) {
    SetFieldText(name, DropLeadingBlanks(numtext::PrintInteger(value, 6)));
    // Entered after SetFieldText, which may have erased the entry.
    fNumberFields[name] = true;
}

void ADialogBox::SetFieldReal(const std::string& name, double value, const char* format) {
    SetFieldText(name, DialogRealText(value, format));
    // False marks a real: OK then accepts fractions, but no infinite value.
    fNumberFields[name] = false;
}

void ADialogBox::GetFieldText(const std::string& name, std::string& text) {
    kit::Widget* field = ChildWidget(name, "*TField");
    text = field != nullptr ? TED_GetStr(field) : std::string();
}

// Returns 1 with the number, or 0 with value set to 0, so a caller that must tell a typed 0 from
// bad text has to look at the result. A missing field is read as empty text.
int ADialogBox::GetFieldInteger(const std::string& name, std::int32_t& value) {
    std::string text;
    GetFieldText(name, text);
    if (numtext::ScanWholeInteger(text, value)) return 1;
    value = 0;
    return 0;
}

int ADialogBox::GetFieldReal(const std::string& name, double& value) {
    std::string text;
    GetFieldText(name, text);
    // Finiteness is tested in RefuseBadNumberField and not here. ValidateValues runs before that
    // test, so a subclass that calculates with the number there must test it itself.
    if (numtext::ScanWholeReal(text, value)) return 1;
    value = 0.0;
    return 0;
}

std::string ADialogBox::GetFieldSelection(const std::string& name) {
    kit::Widget* field = ChildWidget(name, "*TField");
    return field != nullptr ? TED_GetSelStr(field) : std::string();
}

void ADialogBox::SelectAllOfField(const std::string& name) {
    if (kit::Widget* field = ChildWidget(name, "*TField")) TED_SelectAll(field);
}

void ADialogBox::SelectFieldRange(const std::string& name, std::int32_t first, std::int32_t last) {
    kit::Widget* field = ChildWidget(name, "*TField");
    if (field == nullptr) return;
    // Both ends belong to the range, while the kit takes a start and a count: 3 to 5 gives 3. The
    // sum is made in 64 bits so that extreme ends do not overflow, and a last before the first
    // gives 0.
    const std::int64_t count = std::int64_t{last} - first + 1;
    TED_SelectRange(field, first, static_cast<std::int32_t>(std::clamp<std::int64_t>(count, 0, INT32_MAX)));
}

void ADialogBox::SetFieldLabel(const std::string& name, const std::string& label) {
    kit::Widget* field = ChildWidget(name, "*TField");
    if (field == nullptr) return;
    TED_SetLabel(field, label);
    WGT_Inval(field, nullptr);
}

void ADialogBox::SetButtonSelected(const std::string& name, int selected) {
    if (kit::Widget* button = ChildWidget(name, "*TButton")) TBUT_SetSelected(button, selected);
}

int ADialogBox::IsButtonSelected(const std::string& name) {
    kit::Widget* button = ChildWidget(name, "*TButton");
    // A missing button reads as not selected.
    return button != nullptr ? TBUT_IsSelected(button) : 0;
}

void ADialogBox::SetButtonLabel(const std::string& name, const std::string& label) {
    if (kit::Widget* button = ChildWidget(name, "*TButton")) TBUT_SetLabel(button, label);
}

// A child of that name with another wrapper class gives null, just like a missing one.
ACBoxView* ADialogBox::ComboChild(const std::string& name) { return dynamic_cast<ACBoxView*>(FindChild(name + "*CBox")); }

AListBox* ADialogBox::ListChild(const std::string& name) {
    // A plain list, or a list of multiple selection (the multiple add's).
    if (auto* list = dynamic_cast<AListBox*>(FindChild(name + "*ListBox"))) return list;
    return dynamic_cast<AListBox*>(FindChild(name + "*MAListBox"));
}

void ADialogBox::SelectComboIndex(const std::string& name, int index) {
    ACBoxView* combo = ComboChild(name);
    if (combo == nullptr) return;
    kit::Widget* kit = combo->GetKitWidget();
    // An index outside the elements falls back to the first: with three elements, 3 and -1 both
    // select 0.
    CBOX_GoIndex(kit, index >= 0 && index < CBOX_GetMaxElts(kit) ? index : 0);
    combo->TakeChoice();
}

void ADialogBox::SelectComboLabel(const std::string& name, const std::string& label) {
    ACBoxView* combo = ComboChild(name);
    if (combo == nullptr) return;
    combo->SelectByLabel(label);
    // TakeChoice takes the current element, so the label has to be made current first.
    combo->TakeChoice();
}

int ADialogBox::GetComboIndex(const std::string& name) {
    ACBoxView* combo = ComboChild(name);
    // A missing combo gives 0, which is also the index of the first item; use ChildExists where
    // the difference matters.
    return combo != nullptr ? combo->GetChosenIndex() : 0;
}

std::string ADialogBox::GetComboLabel(const std::string& name) {
    ACBoxView* combo = ComboChild(name);
    return combo != nullptr ? combo->GetChosenLabel() : std::string();
}

std::intptr_t ADialogBox::GetComboClientData(const std::string& name) {
    ACBoxView* combo = ComboChild(name);
    return combo != nullptr ? combo->GetChosenClientData() : 0;
}

void ADialogBox::AddComboItem(const std::string& name, const std::string& label, std::intptr_t clientData) {
    if (ACBoxView* combo = ComboChild(name)) combo->AddItem(label, clientData, 0);
}

void ADialogBox::AddComboSeparator(const std::string& name, std::intptr_t clientData) {
    ACBoxView* combo = ComboChild(name);
    if (combo == nullptr) return;
    combo->AddItem("-", clientData, 0);
    // The element is added as a plain "-" and turned into a separator only when the combo has a
    // menu part; otherwise it stays an ordinary item.
    if (kit::Menu* menu = combo->GetKitMenu()) MENU_CurMakeSeparator(menu, 0);
}

void ADialogBox::RemoveComboItem(const std::string& name, const std::string& label) {
    ACBoxView* combo = ComboChild(name);
    if (combo == nullptr) return;
    combo->SelectByLabel(label);
    CBOX_CurRemoveElt(combo->GetKitWidget());
}

void ADialogBox::RemoveAllComboItems(const std::string& name) {
    if (ACBoxView* combo = ComboChild(name)) combo->RemoveAllItems();
}

void ADialogBox::SelectFirstComboItem(const std::string& name) { SelectComboIndex(name, 0); }

void ADialogBox::ResetList(const std::string& name) {
    if (AListBox* list = ListChild(name)) list->Reset();
}

// Replaces the contents and fills the cells row by row. With two columns the fourth string (i = 3)
// goes to row 3 / 2 + 1 = 2 and column 3 % 2 + 1 = 2, as the kit counts both from 1.
void ADialogBox::SetListStrings(const std::string& name, const std::vector<std::string>& strings) {
    AListBox* list = ListChild(name);
    if (list == nullptr) return;
    list->Reset();
    kit::Widget* kit = list->GetKitWidget();
    // At least one column is assumed, since the count is used as a divisor below.
    const int cols = std::max(1, LBOX_GetUsedCols(kit));
    for (std::size_t i = 0; i < strings.size(); ++i) {
        const int row = static_cast<int>(i / static_cast<std::size_t>(cols)) + 1;
        const int col = static_cast<int>(i % static_cast<std::size_t>(cols)) + 1;
        LBOX_GoColRow(kit, col, row);
        list->SetCurrentText(LBOX_CurQueryCell(kit), strings[i]);
    }
}

void ADialogBox::SetListCellSelected(const std::string& name, ACell cell, int selected) {
    AListBox* list = ListChild(name);
    if (list == nullptr) return;
    // The kit selects and unselects its current cell, so this call also moves the current cell.
    LBOX_GoCell(list->GetKitWidget(), cell);
    if (selected != 0) {
        LBOX_CurSelect(list->GetKitWidget());
    } else {
        LBOX_CurUnselect(list->GetKitWidget());
    }
}

void ADialogBox::SelectListRow(const std::string& name, int row) {
    AListBox* list = ListChild(name);
    if (list == nullptr) return;
    // Rows count from 1. The current cell moves to the first column of the row.
    LBOX_GoColRow(list->GetKitWidget(), 1, row);
    list->SelectCurrentRow();
}

void ADialogBox::SelectAllInList(const std::string& name) {
    if (AListBox* list = ListChild(name)) LBOX_AllSelect(list->GetKitWidget());
}

void ADialogBox::UnselectAllInList(const std::string& name) {
    if (AListBox* list = ListChild(name)) LBOX_AllUnselect(list->GetKitWidget());
}

// Collects the texts in the order in which SetListStrings fills them and returns 1 when there are
// any. The strings are cleared first, so a missing list leaves them empty.
int ADialogBox::GetListStrings(const std::string& name, std::vector<std::string>& strings, int selectedOnly) {
    strings.clear();
    AListBox* list = ListChild(name);
    if (list == nullptr) return 0;
    kit::Widget* kit = list->GetKitWidget();
    // Reading leaves the list's current cell where the person left it (the
    // arrow keys go on from there).
    const ACell current = LBOX_CurQueryCell(kit);
    for (int row = 1; row <= LBOX_GetUsedRows(kit); ++row) {
        for (int col = 1; col <= LBOX_GetUsedCols(kit); ++col) {
            LBOX_GoColRow(kit, col, row);
            if (selectedOnly != 0 && !LBOX_IsCurSelected(kit)) continue;
            const ACell cell = LBOX_CurQueryCell(kit);
            // A cell without text still adds an empty string. When all cells are read, the place
            // of a string therefore tells its row and column.
            strings.push_back(list->HasCurrentText(cell) ? list->GetCurrentText(cell) : std::string());
        }
    }
    LBOX_GoCell(kit, current);
    return strings.empty() ? 0 : 1;
}

// Finds the next selected cell after the given one, so a caller can pass each result back in to go
// on. In a list of three columns, the search after column 3 of row 2 goes on at column 1 of row 3.
// At the end it returns 0 and leaves the cell unchanged. The list's current cell moves along with
// the search.
int ADialogBox::NextSelectedCell(const std::string& name, ACell& cell) {
    AListBox* list = ListChild(name);
    if (list == nullptr) return 0;
    kit::Widget* kit = list->GetKitWidget();
    const int cols = LBOX_GetUsedCols(kit), rows = LBOX_GetUsedRows(kit);
    int col = cell.col == 0 ? 1 : cell.col;
    int row = cell.row;
    // Row by row, column by column, from the cell after the given one.
    while (true) {
        if (++col > cols) {
            col = 1;
            ++row;
        }
        if (row < 1) row = 1;
        if (row > rows) return 0;
        LBOX_GoColRow(kit, col, row);
        if (LBOX_IsCurSelected(kit)) {
            cell = LBOX_CurQueryCell(kit);
            return 1;
        }
    }
}

// Steps through the selected rows: start with row 0 and pass each result back in until 0 is
// returned, which leaves row unchanged. Only the first column is tested, so a row selected in
// another column alone is not found.
int ADialogBox::NextSelectedRow(const std::string& name, int& row) {
    AListBox* list = ListChild(name);
    if (list == nullptr) return 0;
    kit::Widget* kit = list->GetKitWidget();
    for (int r = std::max(row, 0) + 1; r <= LBOX_GetUsedRows(kit); ++r) {
        LBOX_GoColRow(kit, 1, r);
        if (LBOX_IsCurSelected(kit)) {
            row = r;
            return 1;
        }
    }
    return 0;
}

void ADialogBox::SetSliderValue(const std::string& name, std::int32_t value) {
    if (kit::Widget* slider = ChildWidget(name, "*Slider")) SLIDR_SetThumbPos(slider, value);
}

std::int32_t ADialogBox::GetSliderValue(const std::string& name) {
    kit::Widget* slider = ChildWidget(name, "*Slider");
    // A missing slider reads as 0.
    return slider != nullptr ? SLIDR_GetThumbPos(slider) : 0;
}

int ADialogBox::ChildExists(const std::string& fullName) { return FindChild(fullName) != nullptr ? 1 : 0; }

// Picks the kit call by the widget's class, so the caller needs the full name but not the kind of
// child. A text field set this way bypasses SetFieldText, so its entry in fNumberFields, if there
// is one, stays and OK still checks it as a number.
void ADialogBox::SetChildText(const std::string& fullName, const std::string& text) {
    AOIWidget* child = FindChild(fullName);
    if (child == nullptr) return;
    kit::Widget* widget = child->GetKitWidget();
    const std::string& kind = WGT_GetClassName(widget);
    if (kind == "textarea") {
        TAREA_SetLabel(widget, text);
    } else if (kind == "textfield") {
        SetTextFieldText(widget, text);
    } else if (kind == "button") {
        TBUT_SetLabel(widget, text);
    } else {
        WGT_SetLabel(widget, text);
    }
}
