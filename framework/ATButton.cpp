/*
 * Passes label, state and enabling calls on to the kit's text button and turns its activation into
 * a click report for the superview. Without a kit widget the setters do nothing and the getters
 * answer 0 or an empty text.
 */
#include "framework/ATButton.h"

#include "kit/core/keys.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/tbut.h"

namespace {

const AWidgetClassRegistrar gRegisterTButton("TButton", &CreateWidgetWrapper<ATButton>);

}  // namespace

std::intptr_t ATButton::Notify(int code) {
    switch (code) {
        case kit::kNfyPress: return MouseDownHook(code);
        case kit::kNfyButtonActivate: {
            // The kit's handling comes before the report; its answer is kept because
            // NotifyActivated returns none.
            const std::intptr_t answer = DefaultNotify(code);
            NotifyActivated(code);
            return answer;
        }
        default: return AOIWidget::Notify(code);
    }
}

void ATButton::SetSelected(int selected) {
    if (fKitWidget != nullptr) TBUT_SetSelected(fKitWidget, selected);
}

int ATButton::IsSelected() { return fKitWidget != nullptr ? TBUT_IsSelected(fKitWidget) : 0; }

void ATButton::SetLabel(const std::string& label) {
    if (fKitWidget != nullptr) TBUT_SetLabel(fKitWidget, label);
}

std::string ATButton::GetLabelText() { return fKitWidget != nullptr ? TBUT_GetLabel(fKitWidget) : std::string(); }

std::string ATButton::GetFirstLabel() {
    // The null pointer marks "not asked yet", so an empty first label is kept as well.
    if (!fFirstLabel) fFirstLabel = std::make_unique<std::string>(GetLabelText());
    return *fFirstLabel;
}

void ATButton::SetEnabled(int enabled) {
    if (fKitWidget != nullptr) WGT_SetEnabled(fKitWidget, enabled != 0);
}

void ATButton::NotifyActivated(int code) { ChildNotify(GetName(), this, code, kChildClick); }
