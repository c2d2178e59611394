// The project: the one document class of the program.  It owns the layer,
// scale, time and tool managers, the data-handler manager, the preferences,
// the global variables, the main window and the layers window, the two icon
// sets of point objects, the dialog positions and the link to the
// document-type plug-in that created the project.  Its body in the project
// file follows the program's stream header directly.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "document/layers/APreferences.h"
#include "document/layers/XLayerDocument.h"
#include "framework/AFileBasedDocument.h"
#include "framework/AWindow.h"
#include "framework/base/ABlock.h"
#include "framework/base/AStream.h"
#include "geometry/ARealRect.h"

class ADataHandlerManager;
class AIcon;
class ALayer;
class ALayerManager;
class ALoomwrightWindow;
class AScaleManager;
class ATimeManager;
class AVariableFunCx;
class GeneralValue;
class AToolManager;
struct APIEHostContext;
struct DocumentTypeRecord;

// The positions that dialogs remember while the project is open.
class ADialogBoxPositionInfo : public AObject {
public:
    struct Position {
        std::string name;
        AWindowFrame frame;
    };
    std::vector<Position>& Positions() { return fPositions; }

private:
    std::vector<Position> fPositions;
};

class AMeshDocument : public AFileBasedDocument, public XLayerDocument {
public:
    // The module and name of the main window, and of the point icons.
    static constexpr const char* kWindowModule = "LoomwrightMod";
    static constexpr const char* kWindowName = "MainWin";
    static constexpr const char* kIconModule = "IconsMod";
    static constexpr std::int32_t kIconCount = 10;
    // The name of the global variables' function context.
    static constexpr const char* kGlobalsName = "Variables (Global)";

    AMeshDocument();
    ~AMeshDocument() override;
    AMeshDocument(const AMeshDocument&) = delete;
    AMeshDocument& operator=(const AMeshDocument&) = delete;

    // Attaches the document to the application and its file (a new project
    // file when none), keeps the document type (a project of a plug-in type
    // starts as changed), asks for the layers window and loads the icons.
    virtual void InitDocument(AApplication* owner, AFile* file, const DocumentTypeRecord* type);
    // Builds what the file did not supply (every manager and the default
    // layers for a new project), then the main window, and binds them.
    void SetUpNewDocument(int argument) override;
    // Code 11 from the layers window: it closed.  Code 5300: the model time
    // changed, which the application's dependents hear.
    void Update(std::int32_t what, AObject* sender, AChangeData data) override;
    // The project changed (a command done, undone or redone, values typed
    // in a dialog): each open values window shows its layer as it now is.
    void Changed(std::int32_t what, AChangeData data = 0) override;
    AFile* NewFile(std::int32_t number) override;

    // --- Stream ---
    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override;

    // --- Managers and windows ---
    ALayerManager* GetLayerManager() const { return fLayerManager; }
    AScaleManager* GetProjectScaleManager() const { return fScaleManager; }
    ATimeManager* GetTimeManager() const { return fTimeManager; }
    AToolManager* GetToolManager() const { return fToolManager; }
    ADataHandlerManager* GetDataHandlerManager() const { return fDataHandlerManager; }
    APreferences& GetPreferences() { return fPreferences; }
    ALoomwrightWindow* GetMainWindow() const { return fMainWindow; }
    AWindow* GetLayersWindow() override;
    virtual ADialogBoxPositionInfo* GetDialogPositions() { return &fDialogPositions; }
    // Grows the scale manager's drawing area (flag 0) or print area to take
    // in the rectangle; a change recomputes the drawing view's scroll area.
    virtual int IncludeInDrawingArea(const ARealRect& rect, int flag);
    // The icon of a point object (1 to 10) in the chosen set; null for 0 and
    // numbers outside the set.
    AIcon* GetObjectIcon(std::int32_t number) const;
    // Whether the project has no layers or every layer is empty.
    bool IsEmpty() const;
    // The union of the bounds of every layer.
    ARealRect GetProjectBounds() const;
    // Prints the drawing (AMeshDocumentPrint.cpp): 1 printed, 0 not (the
    // user cancelled, or the print failed and the user was told).
    int Print() override;
    // Prints into a file of its own and opens it with the desktop's viewer
    // (command 1102): 1 when the viewer was started, 0 when not (the user
    // was told).
    int PrintPreview() override;
    // Clears every cache and draws everything again (command 631).
    virtual int RedrawAll();

    // --- Menus, keys and the main window's controls (AMeshDocumentMenus.cpp) ---
    void DoMenuCommand(std::int32_t number) override;
    void SetUpMenus() override;
    // Control (or Alt) with Up or Down steps to the previous or next layer.
    int DoKeyCommand(int character, int keyCode, int modifiers) override;
    // "Time*TField": Return or Enter makes the typed time the current one.
    virtual void OnTimeField(AOIWidget* child, std::intptr_t value);
    virtual void OnUpLayer(AOIWidget* child, std::intptr_t value);
    virtual void OnDownLayer(AOIWidget* child, std::intptr_t value);
    virtual void OnLayersButton(AOIWidget* child, std::intptr_t value);
    // Opens or closes the colour panel; the lever shows pressed for 200 ms
    // of the kit clock first.
    virtual void OnColorsLever(AOIWidget* child, std::intptr_t value);
    virtual void OnColorsMenu(AOIWidget* child, std::intptr_t value);
    // The lever, "Colors*Panel" and "NoColors*Panel" follow the flag; the
    // current layer's legend is brought up to date.
    virtual void UpdateColorPanels();
    virtual void OnPaletteChoice(AOIWidget* child, std::intptr_t value);
    virtual void OnShowHideElement(AOIWidget* child, std::intptr_t value);
    virtual void OnToolbarChoice(AOIWidget* child, std::intptr_t value);
    virtual void ZoomIn(AOIWidget* child, std::intptr_t value);
    virtual void ZoomOut(AOIWidget* child, std::intptr_t value);
    virtual void OnZoomToFitButton(AOIWidget* child, std::intptr_t value);
    virtual void ZoomToActualSize();
    // The drawing fills the view; a drawing without extent only beeps.
    virtual void ZoomToFit();
    // The scale is chosen so that every layer's objects fill the view with
    // a margin of 5%; a project without extent is left alone.
    virtual void ScaleToFit();
    // The lines of command 5321: "Hide " or "Show " and the name of every
    // layer but the current one.
    std::vector<std::string> ShowHideChoices() const;
    // The global variables, "Variables (Global)"; null until the project is
    // set up or read.
    virtual AVariableFunCx* GetGlobalVariables() const { return fGlobalVariables; }
    // The steps of renaming a layer or parameter inside the global
    // variables, and inside every parameter expression and then the global
    // variables; the result is the global variables' step's.
    virtual int BeginGlobalRename();
    virtual int PrepareGlobalRename(const std::string& oldName, const std::string& newName, std::span<void* const> items);
    virtual int ApplyGlobalRename(const std::string& oldName, const std::string& newName);
    virtual int BeginRename();
    virtual int PrepareRename(const std::string& oldName, const std::string& newName, std::span<void* const> items);
    virtual int ApplyRename(const std::string& oldName, const std::string& newName);
    // The project settings by keyword (the plug-ins' requests).
    virtual int SetSetting(const std::string& keyword, const GeneralValue& value);
    virtual int GetSetting(const std::string& keyword, GeneralValue& value);

    // --- Fields saved with the project ---
    std::int32_t GetColorPanelOpen() const { return fColorPanelOpen; }
    void SetColorPanelOpen(std::int32_t flag) { fColorPanelOpen = flag; }
    std::int32_t GetColorDrawing() const { return fColorDrawing; }
    void SetColorDrawing(std::int32_t flag) { fColorDrawing = flag; }
    void SetAutomaticUpdate(std::int32_t flag) { fAutomaticUpdate = flag; }
    std::int32_t GetLargeIcons() const { return fLargeIcons; }
    void SetLargeIcons(std::int32_t flag) { fLargeIcons = flag; }
    const AWindowFrame& GetMainWindowFrame() const { return fMainWindowFrame; }
    const AWindowFrame& GetLayersWindowFrame() const { return fLayersWindowFrame; }
    std::int32_t GetLayersWindowFlag() const { return fLayersWindowOpen; }
    // The layers window opened or closed (by its command).
    void SetLayersWindow(AWindow* window);
    const DocumentTypeRecord* GetDocumentType() const { return fDocumentType; }
    std::intptr_t GetProjectData() const { return fProjectData; }
    const std::string& GetMissingTypeName() const { return fMissingTypeName; }
    const std::string& GetMissingTypeText() const { return fMissingTypeText; }

    // --- What layers ask ---
    int GetAutomaticUpdate() override { return fAutomaticUpdate; }
    AFunctionContext* GetGlobalVariablesContext() override;
    std::string GetDocumentTypePIEName() override;
    void ForwardToLayersWindow(ALayer* layer) override;
    int ColorPanelIsOpen() override { return fColorPanelOpen; }
    int ColorDrawingFlag() override { return fColorDrawing; }
    void SetColorDrawingFlag(int flag) override { fColorDrawing = flag; }
    AFile* MakeFileForCommand(std::int32_t command) override { return NewFile(command); }
    int IsProjectEmpty() override { return IsEmpty() ? 1 : 0; }
    void IncludeInDrawing(const ARealRect& area, int) override { IncludeInDrawingArea(area, 0); }
    void NotifyPlugInObjects(ALayer* layer, std::int32_t count, void* const* objects,
                             std::int32_t event) override;
    // The colour table dialog of the dialog services.
    bool EditColorTable(AColorRangeBlock& rows, ALayer& layer) override;

    // --- What the framework's views and tools ask ---
    AScroller* GetDrawingScroller() override;
    void RemoveWindow(AWindow* window) override;
    AScaleManagerBase* GetScaleManager() override;
    ALayerBase* GetRootLayer() override;
    ALayerBase* GetCurrentLayer() override;
    // The layers' drawing is redrawn.
    virtual void InvalidateDrawing();

    // The body version this program writes.
    static constexpr std::int16_t kWrittenVersion = 82;

protected:
    void ClearContent() override;
    void ContentReloaded() override;

private:
    // Prints into the file, or into the one the user names when there is
    // none: 1 printed, 0 not.
    int RunPrintJob(const std::string* file);
    // A host context for calls into the document-type plug-in.
    APIEHostContext MakeHostContext();
    // Forgets the document type and cancels silently.
    [[noreturn]] void RefuseDocumentType();
    void BuildMainWindow();
    // Moves a new project's opened main window down and right, step by
    // step, while it would lie right over another project's window.
    void MoveClearOfOtherProjects();
    // The handlers of the main window's controls and the palettes' colours.
    void BindControls();
    void FillPalettes();
    // The layer at position index of the layer manager is shown when hidden,
    // hidden when shown; a position outside the list is ignored.
    void ToggleLayerAt(std::int32_t index);
    void ToggleAutomaticUpdate();
    void ChooseLayerToShowOrHide();
    // Zooms the current layer's view by the factor, keeping its centre.
    void PostZoomToView(double factor);
    // The project type's own command (410).
    void RunProjectTypeCommand();
    void LoadIcons();
    // The managers and the layers go; the tool manager stays when asked.
    void DeleteContent(bool keepToolManager);
    // The scale and layer managers and the global variables: those the file
    // gave are readied, the others made.
    void PrepareManagers();
    // The rulers of the drawing view paint with this scale manager (none:
    // they paint nothing).
    void BindRulers(AScaleManager* manager);
    // The layer manager works for this document in the drawing view.
    void BindLayerManager(AScroller* view);
    // The root layer and the time manager receive the managers and fields.
    void BindRootAndTime();
    void WriteGlobals(AStream& stream);
    void ReadGlobals(AStream& stream);
    // The global variables made on the layer manager when there are none.
    void MakeGlobalVariables();
    void WriteDocumentType(AStream& stream);
    void ReadDocumentType(AStream& stream);
    void WritePageInfo(AStream& stream);
    void ReadPageInfo(AStream& stream);

    AScaleManager* fScaleManager = nullptr;
    ALayerManager* fLayerManager = nullptr;
    AToolManager* fToolManager = nullptr;
    ADataHandlerManager* fDataHandlerManager = nullptr;
    ATimeManager* fTimeManager = nullptr;
    APreferences fPreferences;
    AIntPoint fViewCentre;
    std::int32_t fColorPanelOpen = 1;
    std::int32_t fColorDrawing = 1;
    std::int32_t fAutomaticUpdate = 1;
    std::int32_t fLargeIcons = 0;
    std::vector<std::unique_ptr<AIcon>> fSmallIcons;
    std::vector<std::unique_ptr<AIcon>> fLargeIconSet;
    ALoomwrightWindow* fMainWindow = nullptr;
    AWindowFrame fMainWindowFrame;
    AWindow* fLayersWindow = nullptr;
    AWindowFrame fLayersWindowFrame;
    std::int32_t fLayersWindowOpen = 0;
    ADialogBoxPositionInfo fDialogPositions;
    const DocumentTypeRecord* fDocumentType = nullptr;
    std::intptr_t fProjectData = 0;
    std::string fMissingTypeText;
    std::string fMissingTypeName;
    AVariableFunCx* fGlobalVariables = nullptr;
};
