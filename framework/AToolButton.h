// Tool buttons of the tool palette: each selects its tool in the project's
// tool manager and shows the tool's help text in the window's status line.
// A button with variants (more than two icons) pops its variants up when it
// is held; it carries the kit's corner mark of variants, and its status text
// says how to choose another one.
#pragma once

#include <string>

#include "framework/AIButton.h"

class ACursorTool;
class AToolManager;

class AToolButton : public AIButton {
public:
    AToolButton(ACommandHandler* nextHandler, AView* superView, kit::Widget* widget);

    void SetSelected(int selected) override;
    void SetEnabled(int enabled) override;
    void SetValue(std::int32_t value) override;
    int PassesActivation() override { return 0; }
    // The tool manager selects the button; the look follows; the project's
    // drawing area takes the keyboard focus.
    void Click(int code) override;
    int HasIconMenu() override { return 1; }
    // The tool's answer for the variant and the icon's name up to its "*".
    int IsIconEnabled(int index) override;
    // The tool's hint for the variant, asked likewise.
    std::string DisabledIconHint(int index) override;
    // The help text of the tool's current variant in the status line; for a
    // button with variants, followed by how to choose another.
    void HandleHover(int code) override;

    virtual void SetToolManager(AToolManager* manager) { fToolManager = manager; }
    virtual void SetToolName(const std::string& name) { fToolName = name; }
    virtual std::string GetToolName() { return fToolName; }
    // The resource name of the icon that the value picks, up to its first "*".
    virtual std::string GetIconToolName();
    virtual void SetTool(ACursorTool* tool) { fTool = tool; }
    virtual ACursorTool* GetTool() { return fTool; }
    virtual void UpdateLook();

private:
    AToolManager* fToolManager = nullptr;
    std::string fToolName;
    ACursorTool* fTool = nullptr;
};

