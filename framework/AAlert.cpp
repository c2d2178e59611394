/*
 * Runs a resource alert whose answer is the name of the child that ended it. ChildNotify stores
 * that name and ends the modal run; the text setters fill in children found by name.
 */
#include "framework/AAlert.h"

#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/widgets/tarea.h"

AAlert::AAlert(ACommandHandler* nextHandler, std::intptr_t unused, const std::string& module,
               const std::string& resourceName)
    : AWindow(nextHandler, nullptr, unused, module, resourceName) {}

void AAlert::OpenWindow() {
    AWindow::OpenWindow();
    InstallStandardButtons();
}

int AAlert::ChildNotify(const std::string& childName, AOIWidget*, std::intptr_t, int kindMask) {
    // Only a click or a choice answers: a press on the alert's text does not.
    if ((kindMask & AOIWidget::kChildClick) == 0) return 0;
    // Stored before the modal run ends, so that GetAnswer already has it when the run's caller
    // continues.
    fAnswer = childName;
    WIN_ModalReturn(GetKitWindow(), 1);
    return 1;
}

void AAlert::SetAreaText(const std::string& name, const std::string& text) {
    // The name "Message" looks for the child "Message*TArea"; when there is none, nothing changes.
    AOIWidget* child = FindChild(name + "*TArea");
    if (child != nullptr) TAREA_SetLabel(child->GetKitWidget(), text);
}

void AAlert::SetFieldText(const std::string& name, const std::string& text) {
    if (AOIWidget* child = FindChild(name + "*TField")) SetTextFieldText(child->GetKitWidget(), text);
}
