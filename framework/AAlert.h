// Alerts loaded from the resource file.
#pragma once

#include <cstdint>
#include <string>

#include "framework/AWindow.h"

// An alert of the resource file: any button ends it and its answer is the
// resource name of the button that ended it.
class AAlert : public AWindow {
public:
    AAlert(ACommandHandler* nextHandler, std::intptr_t unused, const std::string& module,
           const std::string& resourceName);

    // The window's opening, then InstallStandardButtons.
    void OpenWindow() override;
    // A click or choice of any child ends the modal run with 1 and makes the
    // child's name the answer.
    int ChildNotify(const std::string& childName, AOIWidget* child, std::intptr_t value,
                    int kindMask) override;

    virtual void InstallStandardButtons() {}
    virtual std::string GetAnswer() { return fAnswer; }
    virtual void SetAreaText(const std::string& name, const std::string& text);
    virtual void SetFieldText(const std::string& name, const std::string& text);

protected:
    std::string fAnswer;
};
