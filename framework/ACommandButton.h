// Command buttons of the tool palette: a click runs the command tool of the
// button's id at once (through the project's tool manager).
#pragma once

#include <string>

#include "framework/AIButton.h"

class AToolManager;

class ACommandButton : public AIButton {
public:
    ACommandButton(ACommandHandler* nextHandler, AView* superView, kit::Widget* widget)
        : AIButton(nextHandler, superView, widget, 0) {}

    virtual void SetCommandTarget(AToolManager* target) { fTarget = target; }
    virtual void SetCommandName(const std::string& name) { fCommandName = name; }
    virtual std::string GetCommandName() { return fCommandName; }
    // The icon colours, then the icon button's enabling.
    void SetEnabled(int enabled) override;
    void Click(int code) override;

private:
    AToolManager* fTarget = nullptr;
    std::string fCommandName;
};
