/*
 * Links a palette button with the tool manager and with the tool it stands for. A click goes to
 * the manager, which presses and releases buttons through SetSelected and SetValue; both end in
 * UpdateLook, which derives pen and colours from the state. Questions about variants go to the
 * tool set by SetTool, and hovering puts its help text in the status line.
 */
#include "framework/AToolButton.h"

#include "framework/ACursorTool.h"
#include "framework/ADocument.h"
#include "framework/AScroller.h"
#include "framework/AToolManager.h"
#include "framework/AWindow.h"
#include "kit/core/keys.h"
#include "kit/objects/wgt.h"
#include "kit/res/res.h"
#include "kit/widgets/ibut.h"

namespace {

AOIWidget* CreateToolButton(ACommandHandler* nextHandler, AOIWidget* parent, kit::Widget* child, std::intptr_t) {
    return new AToolButton(nextHandler, parent, child);
}

const AWidgetClassRegistrar gRegisterToolButton("ToolButton", &CreateToolButton);

// How to choose another variant, said after a variant's help text.
constexpr const char* kChoiceModule = "LoomwrightMod";
constexpr const char* kChoiceHint = "sChooseVariant";

// The name up to the first "*" after its first character (the whole name
// without one).
std::string Stem(const std::string& name) {
    // The search starts at 1 so that a leading "*" stays: "*Pen*2" gives "*Pen".
    const std::size_t star = name.find('*', 1);
    return star == std::string::npos ? name : name.substr(0, star);
}

}  // namespace

AToolButton::AToolButton(ACommandHandler* nextHandler, AView* superView, kit::Widget* widget)
    : AIButton(nextHandler, superView, widget, 0) {
    if (widget != nullptr && GetIconCount() > 2) IBUT_SetVariantMark(widget, true);
}

void AToolButton::SetSelected(int selected) {
    AIButton::SetSelected(selected);
    // Icons of a button with variants come in pairs, and this goes back to the even one: 5 becomes
    // 4, still the same variant. The base class's SetValue is called so that the look is updated
    // just once, below.
    if (GetIconCount() > 2) AIButton::SetValue(GetValue() / 2 * 2);
    UpdateLook();
}

void AToolButton::SetEnabled(int enabled) {
    AIButton::SetEnabled(enabled);
    if (GetIconCount() > 2) AIButton::SetValue(GetValue() / 2 * 2);
    UpdateLook();
}

void AToolButton::SetValue(std::int32_t value) {
    AIButton::SetValue(value);
    UpdateLook();
}

void AToolButton::UpdateLook() {
    if (fKitWidget == nullptr) return;
    // With variants the value names the icon, so it cannot tell whether the button is selected;
    // fSelected does.
    const bool selected = GetIconCount() > 2 ? fSelected != 0 : GetValue() != 0;
    AColor foreground, background;
    int pen = kNormalPen;
    // Being disabled outranks being selected: a selected button that is disabled gets the dimmed
    // colours and the normal pen.
    if (!WGT_IsEnabled(fKitWidget)) {
        foreground = DimmedIconForeground();
        background = DimmedIconBackground();
    } else if (!selected) {
        foreground = EnabledIconForeground();
        background = EnabledIconBackground();
    } else {
        // The selected look swaps the two enabled colours.
        pen = kSelectedPen;
        foreground = EnabledIconBackground();
        background = EnabledIconForeground();
    }
    const APen framePen = APen::APenById(pen);
    WGT_SetPen(fKitWidget, framePen.Get());
    WGT_SetFgColor(fKitWidget, foreground.Get());
    WGT_SetBgColor(fKitWidget, background.Get());
    WGT_Inval(fKitWidget, nullptr);
}

void AToolButton::Click(int) {
    if (fToolManager != nullptr) fToolManager->SelectToolButton(fToolName);
    // Needed even without a manager, or when the manager finds nothing to change.
    UpdateLook();
    auto* document = dynamic_cast<ADocument*>(GetNextHandler());
    if (document == nullptr) return;
    if (AScroller* scroller = document->GetDrawingScroller()) scroller->TakeFocus();
}

std::string AToolButton::GetIconToolName() {
    if (fKitWidget == nullptr) return {};
    const std::string name = IBUT_GetIconName(fKitWidget, GetValue());
    return name.substr(0, name.find('*'));
}

int AToolButton::IsIconEnabled(int index) {
    // Without a tool no variant is ruled out.
    if (fTool == nullptr) return 1;
    return fTool->IsVariantEnabled(index, Stem(IBUT_GetIconName(fKitWidget, index)));
}

std::string AToolButton::DisabledIconHint(int index) {
    if (fTool == nullptr) return {};
    return fTool->VariantHint(index, Stem(IBUT_GetIconName(fKitWidget, index)));
}

void AToolButton::HandleHover(int code) {
    // Leaving is left to the base class; the other codes set the status text.
    if (code == kit::kNfyLeave) {
        AIButton::HandleHover(code);
        return;
    }
    AWindow* window = GetWindow();
    std::string text = GetLabel();
    if (window == nullptr || text.empty()) return;
    if (fTool != nullptr) text = VariantLabel(text, fTool->GetVariant());
    if (GetIconCount() > 2) text += STR_ResLoad(kChoiceModule, kChoiceHint, 0);
    // An unchanged text is not set again, so repeated hover codes cause no extra status updates.
    if (text != window->GetStatusString()) window->SetStatusString(text);
}
