// The layers window "LayersWindow" of "LayersMod": a small window beside a
// project's main window that lists the project's layers with their state
// (ALayersWindowList), with buttons that show or hide every layer or open
// the layers dialog, and a tool bar of commands for the selected layer.  It
// follows every change of the layer manager, whose dependent it is.
#pragma once

#include "document/project/XLayersWindow.h"
#include "framework/AWindow.h"

#include <cstdint>

class ALayersWindowList;
class AMeshDocument;
class AOIToolbar;

class ALayersWindow : public AWindow, public XLayersWindow {
public:
    static constexpr const char* kModule = "LayersMod";
    static constexpr const char* kResourceName = "LayersWindow";
    static constexpr const char* kList = "Layers*LayersWindowList";
    static constexpr const char* kToolbar = "TBar*Toolbar";
    // The layers dialog command posted by "Dialog*TButton".
    static constexpr std::int32_t kLayersDialogCommand = 520;

    // A child window of the main window, placed right of it.
    ALayersWindow(AMeshDocument* document, AWindow* mainWindow);
    ~ALayersWindow() override;

    // The window, then its list filled from the project.
    void OpenWindow() override;
    // Any change of the layer manager: the list again, with the selection
    // on the layer it concerns.
    void Update(std::int32_t what, AObject* sender, AChangeData data) override;
    // "Layers of " and the project's new name.
    void DocumentRenamed(const std::string& name) override;

    virtual void UpdateToolbar();
    void SelectLayer(ALayer* layer) override;
    virtual void ShowAll(AOIWidget* child = nullptr, std::intptr_t value = 0);
    virtual void HideAll(AOIWidget* child = nullptr, std::intptr_t value = 0);
    virtual void OpenLayersDialog(AOIWidget* child = nullptr, std::intptr_t value = 0);
    virtual void ToolbarChosen(AOIWidget* toolbar, std::intptr_t value = 0);
    virtual void RaiseMainWindow();

    ALayersWindowList* GetList() const { return fList; }
    AOIToolbar* GetToolbar() const { return fToolbar; }

private:
    // Every unlocked layer gets the visibility; the manager hears of it when
    // any changed.
    void SetAllVisible(int visible);

    AMeshDocument* fDocument;
    AOIToolbar* fToolbar = nullptr;
    ALayersWindowList* fList = nullptr;
};
