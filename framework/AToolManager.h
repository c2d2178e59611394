// The tool manager of a project: it owns one tool per registered record,
// binds the tools that apply to the current layer, shows and hides their
// buttons in the tool palette, keeps the current and the default tool, lets
// modifier keys switch to another tool for a while, and returns to the
// default tool after a one-shot tool was used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ACommandTool.h"
#include "framework/ACursorTool.h"
#include "framework/base/AMap.h"
#include "framework/base/AObject.h"

class ACommandButton;
class ADocument;
class AToolButton;

// A tool button of the palette: its id, the name of its widget in the
// project window (the id's stem and "*ToolButton", or the class of a button
// of its own kind), whether it is shown on every layer, and whether it holds
// variants (icon pairs).
struct AToolButtonRecord {
    std::string id;
    std::string widgetName;
    std::int32_t alwaysShown = 0;
    std::int32_t hasVariants = 0;
};

struct ACommandButtonRecord {
    std::string id;
    std::string widgetName;
    std::int32_t alwaysShown = 0;
};

void RegisterToolButton(const AToolButtonRecord& record);
void RegisterCommandButton(const ACommandButtonRecord& record);
std::vector<const AToolButtonRecord*> ToolButtonRecords();
std::vector<const ACommandButtonRecord*> CommandButtonRecords();
const AToolButtonRecord* FindToolButtonRecord(const std::string& id);
const ACommandButtonRecord* FindCommandButtonRecord(const std::string& id);
void UnregisterToolButton(const std::string& id);
void UnregisterCommandButton(const std::string& id);

class AToolManager : public AObject {
public:
    // Mouse-event kinds.
    static constexpr int kClick = 1;
    static constexpr int kDrag = 2;
    static constexpr int kDoubleClick = 4;
    static constexpr int kMoved = 8;
    static constexpr int kAnyKind = 255;

    // Finds the buttons in the document's windows, makes the tools and
    // presses the default tool's button.
    explicit AToolManager(ADocument* document);
    ~AToolManager() override;
    // The window with the buttons is going: the buttons forget the manager
    // and the manager forgets them.
    void ForgetButtons();
    AToolManager(const AToolManager&) = delete;
    AToolManager& operator=(const AToolManager&) = delete;

    virtual void SetEnabledTools(const std::string& layerType, ALayerBase* layer);
    // The current tool, or the tool that the modifiers held switch to for
    // this kind of event; none for a name that is no tool.
    virtual ACursorTool* GetTool(int kindMask);
    virtual void SelectToolButton(const std::string& id);
    virtual void SelectTool(const std::string& name);
    // After a one-shot tool (neither sticky nor default) was used: back to
    // the default tool.
    virtual void ToolUsed();
    // The current button's variant: value / 2 + 1 for a button with
    // variants, else its value.
    virtual std::int16_t GetButtonVariant();
    virtual void UpdateButtons();
    virtual void RunCommandButton(const std::string& id);
    virtual int SetToolbarButtonState(const std::string& id, int visible, int enabled, int selected);
    virtual int UpdateToolbarSeparators();
    virtual void ReleaseButton(const std::string& id);
    virtual void PressButton(const std::string& id);

    const std::string& GetCurrentTool() const { return fCurrentTool; }
    const std::string& GetDefaultTool() const { return fDefaultTool; }
    const std::string& GetCurrentButton() const { return fCurrentButton; }
    const std::string& GetLayerType() const { return fLayerType; }
    ACursorTool* FindTool(const std::string& name);
    AToolButton* FindToolButton(const std::string& id);
    ACommandButton* FindCommandButton(const std::string& id);

private:
    AToolButton* ButtonOfTool(const ACursorTool* tool);

    ADocument* fDocument = nullptr;
    AMap<std::string, ACursorTool*> fTools;
    AMap<std::string, AToolButton*> fToolButtons;
    AMap<std::string, ACommandButton*> fCommandButtons;
    AMap<std::string, ACommandTool*> fCommandTools;
    std::string fCurrentTool;
    std::string fDefaultTool;
    std::string fCurrentButton;
    std::string fLayerType;
};
