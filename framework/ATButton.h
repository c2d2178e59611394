// The wrapper of a kit text button (push button, check box or radio button).
#pragma once

#include <memory>
#include <string>

#include "framework/AOIWidget.h"

class ATButton : public AOIWidget {
public:
    // 104 goes to MouseDownHook; 150 gets the kit's handling, then
    // NotifyActivated; every other code the kit's handling.
    std::intptr_t Notify(int code) override;

    virtual void SetSelected(int selected);
    virtual int IsSelected();
    virtual void SetLabel(const std::string& label);
    virtual std::string GetLabelText();
    // The label as it was when first asked for, kept for the button's life.
    virtual std::string GetFirstLabel();
    virtual void SetEnabled(int enabled);
    virtual std::intptr_t MouseDownHook(int code) { return DefaultNotify(code); }
    // Tells the superview of the click.
    virtual void NotifyActivated(int code);

private:
    std::unique_ptr<std::string> fFirstLabel;
};
