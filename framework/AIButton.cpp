/*
 * Turns the notifications of a kit icon button into clicks and manages its look, selection and
 * pop-up of icon variants. A press on a button with an icon menu and more than two icons is
 * tracked here until release or a hold, while other presses may go to the kit; tracked presses and
 * activations end in Click. The button's value is an index into its icon array, and the pop-up
 * offers the odd indices as variants. VariantLabel and VariantName cut each variant's text out of
 * one label with numbered markers.
 */
#include "framework/AIButton.h"

#include <algorithm>

#include "framework/APopUpMenu.h"
#include "framework/AWindow.h"
#include "kit/core/array.h"
#include "kit/core/keys.h"
#include "kit/core/time.h"
#include "kit/events/event.h"
#include "kit/objects/menu.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/ibut.h"

namespace {

// The dependency update of a clicked icon button.
constexpr std::int32_t kButtonClicked = 5000;

AOIWidget* CreateIButton(ACommandHandler* nextHandler, AOIWidget* parent, kit::Widget* child,
                         std::intptr_t plain) {
    return new AIButton(nextHandler, parent, child, static_cast<int>(plain));
}

// The last argument reaches CreateIButton as plain: 0 gives a button whose frame pen follows its
// selection, 1 one whose pen SetFramePen leaves alone.
const AWidgetClassRegistrar gRegisterIButton("IButton", &CreateIButton, 0);
const AWidgetClassRegistrar gRegisterIPlainButton("IPlainButton", &CreateIButton, 1);

// Whether two names begin alike up to and including a "*" ("Zoom*ToolButton"
// and "Zoom*Panel").
bool ShareStarredPrefix(const std::string& a, const std::string& b) {
    // Counts the characters both names share from the start. "Zoom*ToolButton" and "Zoom*Panel"
    // share "Zoom*", which holds the star; "Zoom*Panel" and "ZoomIn" share only "Zoom", so they do
    // not match.
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
    return a.substr(0, n).find('*') != std::string::npos;
}

}  // namespace

AColor EnabledIconForeground() { return AColor("DialogMod", "cEnabledIconFg"); }
AColor EnabledIconBackground() { return AColor("DialogMod", "cEnabledIconBg"); }
AColor DimmedIconForeground() { return AColor("DialogMod", "cDimmedIconFg"); }
AColor DimmedIconBackground() { return AColor("DialogMod", "cDimmedIconBg"); }

AIButton::AIButton(ACommandHandler* nextHandler, AView* superView, kit::Widget* widget, int plain)
    : fPlain(plain) {
    AttachKitWidget(nextHandler, superView, widget);
}

void AIButton::SetFramePen(int selected) {
    if (fPlain != 0 || fKitWidget == nullptr) return;
    const APen pen = APen::APenById(selected != 0 ? kSelectedPen : kNormalPen);
    WGT_SetPen(fKitWidget, pen.Get());
}

void AIButton::SetSelected(int selected) {
    fSelected = selected;
    if (fKitWidget == nullptr) return;
    if (selected != 0) {
        IBUT_Select(fKitWidget);
    } else {
        IBUT_Unselect(fKitWidget);
    }
    SetFramePen(selected);
}

void AIButton::SetEnabled(int enabled) {
    if (fKitWidget == nullptr) return;
    if (enabled != 0) {
        WGT_SetFgColor(fKitWidget, EnabledIconForeground().Get());
        WGT_SetBgColor(fKitWidget, EnabledIconBackground().Get());
        WGT_Enable(fKitWidget);
    } else {
        WGT_SetFgColor(fKitWidget, DimmedIconForeground().Get());
        WGT_SetBgColor(fKitWidget, DimmedIconBackground().Get());
        // A dimmed button must not stay pressed in, so the kit's selection is cleared before the
        // widget is disabled.
        IBUT_Unselect(fKitWidget);
        WGT_Disable(fKitWidget);
    }
}

std::int32_t AIButton::GetValue() { return fKitWidget != nullptr ? IBUT_GetValue(fKitWidget) : 0; }

void AIButton::SetValue(std::int32_t value) {
    if (fKitWidget == nullptr) return;
    IBUT_SetValue(fKitWidget, value);
    // Any value other than 0 counts as selected for the frame.
    SetFramePen(value != 0 ? 1 : 0);
}

int AIButton::GetIconCount() {
    kit::Array* icons = fKitWidget != nullptr ? IBUT_GetIcons(fKitWidget) : nullptr;
    return icons != nullptr ? icons->count : 0;
}

int AIButton::AskSuperview(int code) { return ChildNotify(GetName(), this, code, kChildAsk); }

// Dependents hear of the click first, then ChildNotify passes it on under the button's name with
// the notification code that caused it.
void AIButton::Click(int code) {
    Changed(kButtonClicked, 0);
    ChildNotify(GetName(), this, code, kChildClick);
}

int AIButton::IsIconEnabled(int) { return 1; }

std::string AIButton::DisabledIconHint(int) { return {}; }

void AIButton::Show() {
    AView* super = GetSuperView();
    auto* superWidget = dynamic_cast<AOIWidget*>(super);
    // A button that shares its starred prefix with the superview stands for the whole panel, so
    // the superview is shown in its place; Hide mirrors this.
    if (superWidget != nullptr && ShareStarredPrefix(GetName(), superWidget->GetName())) {
        superWidget->Show();
        return;
    }
    AOIWidget::Show();
}

void AIButton::Hide() {
    auto* superWidget = dynamic_cast<AOIWidget*>(GetSuperView());
    if (superWidget != nullptr && ShareStarredPrefix(GetName(), superWidget->GetName())) {
        superWidget->Hide();
        return;
    }
    AOIWidget::Hide();
}

std::intptr_t AIButton::Notify(int code) {
    switch (code) {
        case kit::kNfyPress: {
            std::intptr_t answer = 0;
            // With two icons there is only one odd index, hence one variant and nothing to choose
            // from; a menu needs at least three.
            if (HasIconMenu() != 0 && GetIconCount() > 2) {
                TrackHeldPress();
            } else if (AskSuperview(code) != 0 && fPressAllowed == 0) {
                // When the superview answers nonzero and the flag is still clear, this press only
                // sets the flag and returns 0 without the kit's handling. With the flag set,
                // presses go to the kit.
                fPressAllowed = 1;
            } else {
                answer = DefaultNotify(code);
            }
            fDoubleClick = EVENT_MouseUserIsClickDouble() && EVENT_MouseUserGetButton() == 1 ? 1 : 0;
            return answer;
        }
        case kit::kNfyDraw: return DefaultNotify(code);
        case kit::kNfyButtonActivate: {
            if (PassesActivation() != 0) DefaultNotify(code);
            Click(code);
            return 0;
        }
        default: return AOIWidget::Notify(code);
    }
}

void AIButton::TrackHeldPress() {
    const std::int64_t pressed = TIME_GetCurMillisecs();
    bool held = false;
    EVENT_TrackDownBegin(fKitWidget);
    EVENT_CxtCurSetBlocking(0);
    // Ends when the mouse buttons are released, when tracking stops, or once the press has lasted
    // longer than kHoldMillisecs; only the last counts as held.
    while (EVENT_TrackDown()) {
        if ((EVENT_KbUserGetMods() & kit::kModButtons) == 0) break;
        if (TIME_GetCurMillisecs() - pressed > kHoldMillisecs) {
            held = true;
            break;
        }
    }
    EVENT_TrackDownEnd();
    // Sent for short and held presses alike, and before the pop-up opens, so a held press that
    // picks a variant produces a second click from PopUpIcons.
    Click(kit::kNfyPress);
    if (held) PopUpIcons();
    if (fKitWidget != nullptr) WGT_MouseHandled(fKitWidget);
}

void AIButton::PopUpIcons() {
    kit::Array* icons = IBUT_GetIcons(fKitWidget);
    if (icons == nullptr) return;
    APopUpMenu menu(GetNextHandler());
    kit::Menu* kitMenu = menu.GetKitMenu();
    if (kitMenu == nullptr) return;
    menu.RemoveAllItems();
    // Each variant's picture with its name from the label, as the status
    // line shows it.
    const std::string label = GetLabel();
    // The dimmed variants say in the status line what would make them
    // available, while the pop-up is open.
    std::string hints;
    // Index i is also the item's id, while the label counts variants from 1: i = 1, 3, 5 become
    // variants 1, 2, 3.
    for (int i = 1; i < icons->count; i += 2) {
        MENU_AddItem(kitMenu, VariantName(label, i / 2 + 1), i);
        auto** icon = static_cast<kit::Icon**>(ARRAY_GenGetI(icons, i));
        MENU_CurSetIcon(kitMenu, icon != nullptr ? *icon : nullptr);
        MENU_CurSetCheckedMode(kitMenu, 1);
        MENU_CurSetChecked(kitMenu, 0);
        if (IsIconEnabled(i) == 0) {
            MENU_CurSetEnabled(kitMenu, 0);
            SetPopUpMenuColor(DimmedIconForeground());
            const std::string hint = DisabledIconHint(i);
            if (!hint.empty()) hints += (hints.empty() ? "" : " ") + hint;
        }
    }
    AWindow* window = GetWindow();
    const std::string shownBefore = window != nullptr ? window->GetStatusString() : std::string();
    if (window != nullptr && !hints.empty()) window->SetStatusString(hints);
    const std::int32_t value = GetValue();
    // Turns the icon index back into a menu position: value 3 gives 1, the second item, which is
    // then checked as the current one.
    MENU_GoIndex(kitMenu, value / 2);
    MENU_CurSetChecked(kitMenu, 1);
    kit::Point corner{};
    WGT_ConvertWgtToAbs(fKitWidget, corner);
    // Moves the corner right by the button's width, so the menu opens beside the button and not
    // over it.
    corner.x = static_cast<std::int16_t>(corner.x + WGT_GetBox(fKitWidget).w);
    menu.PopUp(corner, -1);
    if (window != nullptr && !hints.empty()) window->SetStatusString(shownBefore);
    const int chosen = menu.GetChosenId();
    if (chosen != -1) {
        // The chosen id is the odd icon index itself and becomes the value unchanged; -1 means
        // nothing was picked, and value and click are then left out.
        IBUT_SetValue(fKitWidget, chosen);
        Click(kit::kNfyPress);
    }
}

// For "(1) Zoom in (2) Zoom out", variant 1 starts after "(1)" and its blanks and runs up to
// "(2)", giving "Zoom in " with the trailing blank kept. Variant 2 has no "(3)" after it and runs
// to the end. A label without the marker comes back whole.
std::string VariantLabel(const std::string& label, int variant) {
    const std::string marker = "(" + std::to_string(variant) + ")";
    const std::size_t at = label.find(marker);
    if (at == std::string::npos) return label;
    std::size_t from = at + marker.size();
    const std::size_t next = label.find("(" + std::to_string(variant + 1) + ")", from);
    while (from < label.size() && (label[from] == ' ' || label[from] == '\t')) ++from;
    const std::size_t end = next == std::string::npos ? label.size() : std::max(next, from);
    return label.substr(from, end - from);
}

std::string VariantName(const std::string& label, int variant) {
    // Unlike VariantLabel, a missing marker gives an empty name, so the whole label is not
    // repeated on every menu item.
    if (label.find("(" + std::to_string(variant) + ")") == std::string::npos) return {};
    std::string name = VariantLabel(label, variant);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    return name;
}
