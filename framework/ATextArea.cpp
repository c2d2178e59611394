/*
 * Shows a text through the kit's text area, skips needless updates and reports presses to the
 * window after the kit's handling.
 */
#include "framework/ATextArea.h"

#include "kit/core/keys.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/tarea.h"

namespace {

const AWidgetClassRegistrar gTextAreaClass("TArea", &CreateWidgetWrapper<ATextArea>);

// The kit's state flag of a text area that must be redrawn even with an
// unchanged text.
constexpr std::uint32_t kAreaStateFlag = 0x2;

}  // namespace

std::intptr_t ATextArea::Notify(int code) {
    // Enter and leave end here with 0, so the base class does not handle them.
    if (code == kit::kNfyEnter || code == kit::kNfyLeave) return 0;
    const std::intptr_t answer = AOIWidget::Notify(code);
    if (code == kit::kNfyPress) ChildNotify(GetName(), this, code, kChildAsk);
    return answer;
}

void ATextArea::SetText(const std::string& text) {
    kit::Widget* area = GetKitWidget();
    if (area == nullptr) return;
    // With the flag set, an equal text goes to the kit again.
    if (TAREA_GetLabel(area) == text && (WGT_GetFlags(area) & kAreaStateFlag) == 0) return;
    TAREA_SetLabel(area, text);
}

std::string ATextArea::GetText() { return GetKitWidget() != nullptr ? TAREA_GetLabel(GetKitWidget()) : std::string(); }

std::string ATextArea::GetFirstText() {
    // A later SetText leaves this copy as it is.
    if (!fFirstText) fFirstText = std::make_unique<std::string>(GetText());
    return *fFirstText;
}
