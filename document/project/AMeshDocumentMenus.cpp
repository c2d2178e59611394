// The project's menu commands and their enabling, its shortcut keys, and the
// handlers of the main window's controls: the layer buttons and lists, the
// time field, the colour lever, menu and palettes, the show/hide menu, the
// tool bar and the zoom buttons.
#include "document/project/AMeshDocument.h"

#include "document/project/ADoDrawingSizeDialogCommand.h"
#include "document/project/ADoLayersDialogCommand.h"
#include "document/project/ADoPrefsDialogCommand.h"
#include "document/project/ADoScaleNUnitsDialogCommand.h"
#include "document/project/AEditGlobalsCommand.h"
#include "document/project/AHideOtherLayersCommand.h"
#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/project/ALoomwrightWindow.h"
#include "document/layers/AScaleManager.h"
#include "document/project/ASetPrintAreaDialogCommand.h"
#include "document/project/AShowAllLayersCommand.h"
#include "document/project/AShowHideLayerCommand.h"
#include "document/project/AShowLayersWindowCommand.h"
#include "document/layers/ATimeManager.h"
#include "document/functions/AVariableFunCx.h"
#include "document/commands/AZoomCommand.h"
#include "document/commands/ExportByTemplateMaker.h"
#include "expression/XPlugInHost.h"
#include "framework/AApplication.h"
#include "framework/AIButton.h"
#include "framework/AListWindow.h"
#include "framework/AMenuManager.h"
#include "framework/AOIPalette.h"
#include "framework/AOIToolbar.h"
#include "framework/APopUpMenu.h"
#include "framework/AScroller.h"
#include "framework/ATextField.h"
#include "framework/Commands.h"
#include "kit/backend/dsply.h"
#include "kit/widgets/sarea.h"
#include "kit/core/err.h"
#include "kit/core/keys.h"
#include "kit/core/time.h"
#include "kit/events/event.h"
#include "pluginapi/PlugInInterface.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// How long the colour lever shows pressed, in milliseconds of the kit clock.
constexpr std::int64_t kLeverPressMillisecs = 200;
// The lever's looks: released with the panel closed, pressed, held open.
constexpr std::int32_t kLeverClosed = 0;
constexpr std::int32_t kLeverPressed = 1;
constexpr std::int32_t kLeverOpen = 2;
// "Hide " and "Show " are both this long.
constexpr std::size_t kShowHidePrefixLength = 5;
// The share of the project's extent added on every side by "Scale To Fit".
constexpr double kFitMargin = 0.05;
// From this record version on, a project command's answer tells whether it changed the project;
// the command of an older record is taken to have changed it on each successful run.
constexpr std::int32_t kRecordVersionChanging = 2;
// The modifiers with which Up and Down step through the layers.
constexpr int kLayerStepModifiers = kit::kModControl | kit::kModSuper;

// The eleven colours of the colour palette and of the drawing palette.
struct PaletteColor {
    // Each channel runs from 0 to 0xFFFF, held in a wider integer, so 0x8000 is about half
    // intensity.
    std::int32_t red, green, blue;
};
// The position in the table is the cell's position in the drawing palette. OnPaletteChoice hands
// on only that position plus one, not the colour, so reordering entries changes which number a
// colour stands for.
constexpr PaletteColor kDrawingPalette[] = {
    {0, 0, 0},           {0xFFFF, 0, 0},      {0xFFFF, 0xFFFF, 0},      {0, 0xFFFF, 0},
    {0, 0xFFFF, 0xFFFF}, {0, 0, 0xFFFF},      {0xFFFF, 0, 0xFFFF},      {0xFFFF, 0xFFFF, 0xFFFF},
    {0xC000, 0xC000, 0xC000}, {0x8000, 0x8000, 0x8000}, {0x5000, 0x5000, 0x5000}};

// The top-right corner of a control on the screen.
kit::Point TopRightOnScreen(AOIWidget* child) {
    // With no child the screen's origin is returned. Otherwise the corner starts in the child's
    // own coordinates, with y left at 0 for the top edge (a control 20 wide gives 20, 0), and
    // ConvertToAbs changes it in place.
    kit::Point corner{0, 0};
    if (child == nullptr) return corner;
    std::int16_t width = 0;
    std::int16_t height = 0;
    child->GetBoxSize(width, height);
    corner.x = width;
    child->ConvertToAbs(corner);
    return corner;
}

}  // namespace

// --- Binding the main window's controls ---

void AMeshDocument::BindControls() {
    // The main window must exist before this runs, as it is used without a test. Buttons that act
    // are bound to clicks, while the two that open a pop-up are bound to the ask notification.
    constexpr int kClick = AOIWidget::kChildClick;
    constexpr int kAsk = AOIWidget::kChildAsk;
    // Each row pairs a control's name with the member it calls. The invisible layer buttons share
    // the handlers of their plain twins, so a click does the same whichever of the two receives
    // it.
    const struct {
        const char* child;
        void (AMeshDocument::*handler)(AOIWidget*, std::intptr_t);
        int kinds;
    } handlers[] = {
        {"UpLayer*IButton", &AMeshDocument::OnUpLayer, kClick},
        {"DownLayer*IButton", &AMeshDocument::OnDownLayer, kClick},
        {"Layers*IButton", &AMeshDocument::OnLayersButton, kClick},
        {"InvisibleUpLayer*IButton", &AMeshDocument::OnUpLayer, kClick},
        {"InvisibleDownLayer*IButton", &AMeshDocument::OnDownLayer, kClick},
        {"ZoomIn*IButton", &AMeshDocument::ZoomIn, kClick},
        {"ZoomOut*IButton", &AMeshDocument::ZoomOut, kClick},
        {"ZoomToFit*IButton", &AMeshDocument::OnZoomToFitButton, kClick},
        {"ColorsLever*IPlainButton", &AMeshDocument::OnColorsLever, kClick},
        {"ColorsMenu*IButton", &AMeshDocument::OnColorsMenu, kAsk},
        {"ShowHideElement*IButton", &AMeshDocument::OnShowHideElement, kAsk},
        {"TBar*Toolbar", &AMeshDocument::OnToolbarChoice, kClick},
    };
    for (const auto& h : handlers) fMainWindow->SetChildHandler(h.child, this, h.handler, h.kinds);
    // Puts the lever and both panels in the state fColorPanelOpen holds, so that they agree with
    // it before the lever is first clicked.
    UpdateColorPanels();
    fMainWindow->SetChildHandler("Colors*Palet", this, &AMeshDocument::OnPaletteChoice, kClick);
    fMainWindow->SetChildHandler("DXF*Palet", this, &AMeshDocument::OnPaletteChoice, kClick);
}

void AMeshDocument::FillPalettes() {
    // The legend's cells in the scale's colours until a layer with a colour
    // table writes its own.
    if (auto* legend = dynamic_cast<AOIPalette*>(FindNamedWindow("Colors*Palet"))) {
        // This must run before the current layer's UpdateLegend below; in the other order the
        // scale's colours would paint over the layer's own.
        for (std::int32_t i = 0; i < ALayer::kLegendLabels; ++i) {
            std::uint16_t red = 0, green = 0, blue = 0;
            ALayer::LegendScaleColor(i, red, green, blue);
            legend->SetColor(i, red, green, blue);
        }
    }
    // The current layer's table, when it has one, gives its own.
    if (ALayer* current = fLayerManager != nullptr ? fLayerManager->GetCurrentLayer() : nullptr) {
        current->UpdateLegend();
    }
    // The cast gives null both for a missing window and for one of another type, and the palette
    // is then left alone.
    if (auto* drawing = dynamic_cast<AOIPalette*>(FindNamedWindow("DXF*Palet"))) {
        for (std::size_t i = 0; i < std::size(kDrawingPalette); ++i) {
            drawing->SetColor(static_cast<int>(i), kDrawingPalette[i].red, kDrawingPalette[i].green,
                              kDrawingPalette[i].blue);
        }
    }
}

// --- Menu commands ---

void AMeshDocument::DoMenuCommand(std::int32_t number) {
    // Only the low 16 bits select the command, so 0x10005 is handled as 5. The base class at the
    // end still gets the whole number, with its high bits.
    const std::int32_t n = number & 0xFFFF;
    ALayer* current = fLayerManager != nullptr ? fLayerManager->GetCurrentLayer() : nullptr;
    switch (n) {
        case cmd::kGlobalVariables: PostCommand(new AEditGlobalsCommand(this)); return;
        case cmd::kProjectTypeCommand: RunProjectTypeCommand(); return;
        case cmd::kLayersDialog: PostCommand(new ADoLayersDialogCommand(n, this)); return;
        case cmd::kHideOtherLayers: PostCommand(new AHideOtherLayersCommand(n, this)); return;
        case cmd::kShowAllLayers: PostCommand(new AShowAllLayersCommand(n, this)); return;
        case cmd::kLayersWindow: PostCommand(new AShowLayersWindowCommand(n, this, true)); return;
        case cmd::kZoomIn: ZoomIn(nullptr, 0); return;
        case cmd::kZoomOut: ZoomOut(nullptr, 0); return;
        case cmd::kActualSize: ZoomToActualSize(); return;
        case cmd::kZoomToFit: ZoomToFit(); return;
        case cmd::kDrawingSize: PostCommand(new ADoDrawingSizeDialogCommand(n, this)); return;
        case cmd::kScaleAndUnits: PostCommand(new ADoScaleNUnitsDialogCommand(n, this)); return;
        case cmd::kPreferences: PostCommand(new ADoPrefsDialogCommand(n, this)); return;
        case cmd::kScaleToFit: ScaleToFit(); return;
        case cmd::kAutomaticUpdate: ToggleAutomaticUpdate(); return;
        case cmd::kRedrawAll: RedrawAll(); return;
        case cmd::kPrintArea: PostCommand(new ASetPrintAreaDialogCommand(n, this)); return;
        // The visible part of the drawing is measured in pixels and turned into real coordinates,
        // so the print area keeps its place in the project when the zoom changes later.
        case cmd::kPrintAreaIsVisibleArea: {
            AScroller* view = GetDrawingScroller();
            if (fScaleManager == nullptr || view == nullptr) return;
            ALocalRect visible;
            view->GetVisibleRect(visible);
            ARealRect area;
            fScaleManager->PixelRectToReal(visible, area);
            fScaleManager->SetPrintArea(area, view);
            return;
        }
        case cmd::kChooseLayerToShow: ChooseLayerToShowOrHide(); return;
        case cmd::kSmallIcons:
        case cmd::kLargeIcons:
            fLargeIcons = n == cmd::kLargeIcons ? 1 : 0;
            InvalidateDrawing();
            return;
        case cmd::kTemplateEditor:
            // When no editor command can be made nothing is posted, yet the number counts as
            // handled and does not go on to the base class.
            if (ACommand* editor = MakeTemplateEditorCommand(n, this, current)) PostCommand(editor);
            return;
        default: break;
    }
    // The items for single layers are a range of numbers rather than separate cases. Taking off
    // kShowLayerBase gives the layer's index, the same sum SetUpMenus uses to name the items, so
    // the two must stay in step.
    if (n >= cmd::kFirstShowLayer && n <= cmd::kLastShowLayer) {
        ToggleLayerAt(n - cmd::kShowLayerBase);
        return;
    }
    AFileBasedDocument::DoMenuCommand(number);
}

void AMeshDocument::ToggleLayerAt(std::int32_t index) {
    // Only the positions of the list count: the number below the first
    // offered one would reach the current layer's old place.
    if (fLayerManager == nullptr || index < 0 || index >= fLayerManager->CountLayers()) return;
    ALayer* layer = fLayerManager->GetLayer(index);
    if (layer == nullptr) return;
    // The wanted state is settled here, when the command is made: a visible layer gives 0 and a
    // hidden one 1. The command thus carries a target state, not a request to toggle.
    const std::int32_t visible = layer->IsVisible() != 0 ? 0 : 1;
    PostCommand(new AShowHideLayerCommand(cmd::kShowLayerBase + index, this, visible, layer));
}

// Builds the lines for ChooseLayerToShowOrHide, such as "Hide Walls" for a visible layer called
// Walls. The current layer is left out, so a line's position is not the layer's index.
std::vector<std::string> AMeshDocument::ShowHideChoices() const {
    std::vector<std::string> lines;
    if (fLayerManager == nullptr) return lines;
    const ALayer* current = fLayerManager->GetCurrentLayer();
    for (std::int32_t i = 0; i < fLayerManager->CountLayers(); ++i) {
        const ALayer* layer = fLayerManager->GetLayer(i);
        if (layer == nullptr || layer == current) continue;
        // Both prefixes must stay kShowHidePrefixLength characters long, because the chooser cuts
        // off exactly that many to get the name back.
        lines.push_back((layer->IsVisible() != 0 ? "Hide " : "Show ") + layer->GetName());
    }
    return lines;
}

// The layer is found by name, not by the returned index. With layers A, B and C and B current, the
// list holds A and C, so list index 1 is C while layer index 1 is B.
void AMeshDocument::ChooseLayerToShowOrHide() {
    std::string chosen;
    std::int32_t index = -1;
    auto* list = new AListWindow(ShowHideChoices(), 0);
    // A text of five characters or fewer holds no name after the prefix, so it is dropped like a
    // cancelled list.
    if (list->RunForChoice(chosen, index) == 0 || chosen.size() <= kShowHidePrefixLength) return;
    ALayer* layer = fLayerManager->FindLayerByName(chosen.substr(kShowHidePrefixLength));
    if (layer == nullptr) return;
    PostCommand(new AShowHideLayerCommand(cmd::kChooseLayerToShow, this, layer->IsVisible() != 0 ? 0 : 1, layer));
}

// The flag flips even when there is no layer manager; with one, the root layer is told the new
// value. Only switching on invalidates the drawing and resets the variables' caches, while
// switching off leaves both as they are.
void AMeshDocument::ToggleAutomaticUpdate() {
    fAutomaticUpdate = fAutomaticUpdate != 0 ? 0 : 1;
    if (fLayerManager == nullptr) return;
    if (ALayer* root = fLayerManager->GetRootLayer()) root->SetAutomaticUpdate(fAutomaticUpdate);
    if (fAutomaticUpdate != 0) {
        fLayerManager->InvalidateDrawing();
        if (fGlobalVariables != nullptr) fGlobalVariables->ResetCaches();
    }
}

void AMeshDocument::RunProjectTypeCommand() {
    const DocumentTypeRecord* type = fDocumentType;
    if (type == nullptr || type->projectCommand == nullptr) return;
    // An error raised through the host while the plug-in works ends here,
    // without a word.
    kit::QuietFrame([&] {
        // The context is a local of this frame, so it is valid for the plug-in only while the call
        // lasts.
        APIEHostContext context = MakeHostContext();
        const std::int32_t answer = type->projectCommand(&context, fProjectData);
        // Version 1 with answer 0 still marks the project changed, while version 2 with answer 0
        // does not. An error raised in the call leaves the frame before this line, so no change is
        // recorded then.
        if (type->version < kRecordVersionChanging || answer != 0) Changed(0, 0);
    });
}

// Besides the menus this refreshes the layer buttons and the colour menu's button, so their state
// follows the current layer whenever the menus are set up. The base class goes first, and the
// settings below are made on top of its own.
void AMeshDocument::SetUpMenus() {
    AFileBasedDocument::SetUpMenus();
    if (fLayerManager == nullptr) return;
    // The layer buttons.
    const std::int32_t position = fLayerManager->IndexOfLayer(fLayerManager->GetCurrentLayer());
    // A negative result means that no selectable layer lies in that direction from the current
    // one; index 0 is a valid find, hence the comparison with zero.
    const bool previous = fLayerManager->FindSelectableLayer(position, -1, 1) >= 0;
    const bool next = fLayerManager->FindSelectableLayer(position, 1, 1) >= 0;
    // The two buttons of a pair are set in opposite ways: when a step is possible the plain one is
    // enabled and its twin hidden, otherwise the plain one is disabled and the twin shown.
    const struct {
        const char* plain;
        const char* invisible;
        bool there;
    } steps[] = {{"UpLayer*IButton", "InvisibleUpLayer*IButton", previous},
                 {"DownLayer*IButton", "InvisibleDownLayer*IButton", next}};
    for (const auto& step : steps) {
        if (auto* button = dynamic_cast<AIButton*>(FindNamedWindow(step.plain))) button->SetEnabled(step.there ? 1 : 0);
        if (AOIWidget* button = FindNamedWindow(step.invisible)) {
            if (step.there) {
                button->Hide();
            } else {
                button->Show();
            }
        }
    }
    ALayer* current = fLayerManager->GetCurrentLayer();
    if (auto* button = dynamic_cast<AIButton*>(FindNamedWindow("ColorsMenu*IButton"))) {
        // The button needs both a current layer and a kind of layer that has parameters to colour
        // by.
        button->SetEnabled(current != nullptr && current->GetLayerInfoConst().Kind().parameters);
    }
    // The menu items.
    bool otherVisible = false;
    // Both flags leave out the current layer. If it is the only visible layer, "hide others" stays
    // disabled, and if it is the only hidden one, "show all" does.
    bool otherHidden = false;
    for (std::int32_t i = 0; i < fLayerManager->CountLayers(); ++i) {
        const ALayer* layer = fLayerManager->GetLayer(i);
        if (layer == nullptr || layer == current) continue;
        (layer->IsVisible() != 0 ? otherVisible : otherHidden) = true;
    }
    SetMenuCommandVisible(cmd::kPrintArea, true);
    SetMenuCommandVisible(cmd::kPrintAreaIsVisibleArea, true);
    // The item depends on the type's flag, while RunProjectTypeCommand tests the function pointer
    // itself, so a flag set without a function gives an item that does nothing.
    const bool typeCommand = fDocumentType != nullptr && (fDocumentType->flags & kPIEDocumentHasCommand) != 0;
    SetMenuCommandVisible(cmd::kProjectTypeCommand, typeCommand);
    EnableMenuCommand(cmd::kProjectTypeCommand, typeCommand);
    for (std::int32_t number :
         {cmd::kPrintArea, cmd::kPrintAreaIsVisibleArea, cmd::kGlobalVariables, cmd::kLayersDialog, cmd::kLayersWindow,
          cmd::kShowLayerMenu, cmd::kZoomIn, cmd::kZoomOut, cmd::kActualSize, cmd::kZoomToFit, cmd::kDrawingSize,
          cmd::kScaleAndUnits, cmd::kPreferences, cmd::kChooseLayerToShow}) {
        EnableMenuCommand(number, true);
    }
    EnableMenuCommand(cmd::kHideOtherLayers, otherVisible);
    EnableMenuCommand(cmd::kShowAllLayers, otherHidden);
    EnableMenuCommand(cmd::kScaleToFit, !IsEmpty());
    EnableMenuCommand(cmd::kProjectOption, false);
    EnableMenuCommand(cmd::kProjectOption2, false);
    EnableMenuCommand(cmd::kAutomaticUpdate, true);
    // The check mark is inverted: it shows while automatic updating is off. Redraw All is enabled
    // in that same state, since the user then has to ask for a redraw.
    SetMenuCommandChecked(cmd::kAutomaticUpdate, fAutomaticUpdate == 0);
    EnableMenuCommand(cmd::kRedrawAll, fAutomaticUpdate == 0);
    EnableMenuCommand(cmd::kSmallIcons, true);
    SetMenuCommandChecked(cmd::kSmallIcons, fLargeIcons == 0);
    EnableMenuCommand(cmd::kLargeIcons, true);
    SetMenuCommandChecked(cmd::kLargeIcons, fLargeIcons != 0);
    // One item for each of the first layers, named and checked after it.
    for (std::int32_t number = cmd::kFirstShowLayer; number <= cmd::kLastShowLayer; ++number) {
        // Past the last layer GetLayer gives null and the item is hidden, so the menu shrinks and
        // grows with the list. Layers beyond the last number of the range get no item here.
        const ALayer* layer = fLayerManager->GetLayer(number - cmd::kShowLayerBase);
        SetMenuCommandVisible(number, layer != nullptr);
        if (layer == nullptr) continue;
        EnableMenuCommand(number, true);
        SetMenuCommandLabel(number, layer->GetName());
        SetMenuCommandChecked(number, layer->IsVisible() != 0);
    }
    if (fTimeManager != nullptr) fTimeManager->SetUpMenus();
}

// Either modifier of the mask is enough, and others held with it do not matter. The arrows count
// as handled (1) even if the selection cannot move; other keys go to the base class.
int AMeshDocument::DoKeyCommand(int character, int keyCode, int modifiers) {
    if (fLayerManager != nullptr && (modifiers & kLayerStepModifiers) != 0) {
        if (keyCode == kit::kKeyUp) {
            fLayerManager->SelectPreviousLayer();
            return 1;
        }
        if (keyCode == kit::kKeyDown) {
            fLayerManager->SelectNextLayer();
            return 1;
        }
    }
    return AFileBasedDocument::DoKeyCommand(character, keyCode, modifiers);
}

// --- The controls ---

void AMeshDocument::OnTimeField(AOIWidget* child, std::intptr_t) {
    // The key comes from the event now being served, not from the arguments. Keys other than
    // Return and Enter leave the current time alone, so a half-typed time is not applied.
    const int key = EVENT_KbUserGetCode();
    if (key != kit::kKeyReturn && key != kit::kKeyEnter) return;
    auto* field = dynamic_cast<ATextField*>(child);
    if (field == nullptr || fTimeManager == nullptr) return;
    ATimeRecord time;
    time.ABaseTimeRecordFromText(field->GetText());
    fTimeManager->SetCurrentTime(time);
    // Focus goes back to the drawing once the time is set, so the keys that follow no longer edit
    // the field.
    if (AScroller* view = GetDrawingScroller()) view->TakeFocus();
}

// The button sends other notifications too; only its activation steps to another layer.
void AMeshDocument::OnUpLayer(AOIWidget*, std::intptr_t value) {
    if (value == kit::kNfyButtonActivate && fLayerManager != nullptr) fLayerManager->SelectPreviousLayer();
}

void AMeshDocument::OnDownLayer(AOIWidget*, std::intptr_t value) {
    if (value == kit::kNfyButtonActivate && fLayerManager != nullptr) fLayerManager->SelectNextLayer();
}

void AMeshDocument::OnLayersButton(AOIWidget*, std::intptr_t value) {
    if (value != kit::kNfyButtonActivate) return;
    // The button asks for the opposite of the window's present state, so it opens and closes the
    // window, whereas the menu command with the same number always asks for it to be shown.
    PostCommand(new AShowLayersWindowCommand(cmd::kLayersWindow, this, fLayersWindowOpen == 0));
}

void AMeshDocument::OnColorsLever(AOIWidget*, std::intptr_t) {
    // The order matters: the field flips first, the pressed look is held for the wait, and
    // UpdateColorPanels then replaces that look with the open or closed one taken from the new
    // field value.
    fColorPanelOpen = fColorPanelOpen != 0 ? 0 : 1;
    if (auto* lever = dynamic_cast<AIButton*>(FindNamedWindow("ColorsLever*IPlainButton"))) {
        lever->SetValue(kLeverPressed);
    }
    // The pressed lever stays in sight for a moment; nothing else is served.
    kit::clock::WaitUntil(TIME_GetCurMillisecs() + kLeverPressMillisecs);
    UpdateColorPanels();
    InvalidateDrawing();
    Changed(0, 0);
}

// Draws everything from fColorPanelOpen and does not change it, so it can be called again at no
// cost to the state. Of the two panels, one is shown while the other is hidden.
void AMeshDocument::UpdateColorPanels() {
    const bool open = fColorPanelOpen != 0;
    if (auto* lever = dynamic_cast<AIButton*>(FindNamedWindow("ColorsLever*IPlainButton"))) {
        lever->SetValue(open ? kLeverOpen : kLeverClosed);
    }
    if (AOIWidget* panel = FindNamedWindow("Colors*Panel")) {
        if (open) {
            panel->Show();
        } else {
            panel->Hide();
        }
    }
    if (AOIWidget* panel = FindNamedWindow("NoColors*Panel")) {
        if (open) {
            panel->Hide();
        } else {
            panel->Show();
        }
    }
    ALayer* current = fLayerManager != nullptr ? fLayerManager->GetCurrentLayer() : nullptr;
    // The legend is refreshed in either state, so it is up to date when the panel is next opened.
    if (current != nullptr) current->UpdateLegend();
}

void AMeshDocument::OnColorsMenu(AOIWidget* child, std::intptr_t) {
    ALayer* current = fLayerManager != nullptr ? fLayerManager->GetCurrentLayer() : nullptr;
    if (current != nullptr) current->ChooseColoringParameter(TopRightOnScreen(child));
}

void AMeshDocument::OnPaletteChoice(AOIWidget* child, std::intptr_t) {
    auto* palette = dynamic_cast<AOIPalette*>(child);
    ALayer* current = fLayerManager != nullptr ? fLayerManager->GetCurrentLayer() : nullptr;
    // Both palettes share this handler. Their cells count from 0 and the layer's colour numbers
    // from 1, so the first cell is passed on as 1.
    if (palette != nullptr && current != nullptr) current->ApplyPaletteColor(palette->GetNotifiedElement() + 1);
}

void AMeshDocument::OnShowHideElement(AOIWidget* child, std::intptr_t) {
    // The items act through their command numbers, as menu-bar items do:
    // a pop-up only records the choice, so it goes the menu bar's way.
    APopUpMenu menu(this, kWindowModule, "mShowHideElementMenu");
    // The choice can be read only after PopUp has returned. The values that are not above zero
    // stand for no command and end here.
    menu.PopUp(TopRightOnScreen(child), -1);
    const int chosen = menu.GetChosenId();
    AApplication* application = GetOwner();
    if (chosen > 0 && application != nullptr) application->DoMenuCommand(chosen);
}

void AMeshDocument::OnToolbarChoice(AOIWidget* child, std::intptr_t) {
    auto* toolbar = dynamic_cast<AOIToolbar*>(child);
    AApplication* application = GetOwner();
    // A button's id in the tool bar is itself a menu command number, so a new button needs no
    // handler of its own, only the right id.
    if (toolbar != nullptr && application != nullptr) application->DoMenuCommand(toolbar->GetLastButtonId());
}

// --- Zooming ---

void AMeshDocument::PostZoomToView(double factor) {
    // The factor is the new zoom itself, not a multiplier of the present one; callers that want a
    // relative step multiply by GetZoom first. The command is posted through the current layer, so
    // without one nothing is zoomed.
    ALayer* current = fLayerManager != nullptr ? fLayerManager->GetCurrentLayer() : nullptr;
    if (current == nullptr || fScaleManager == nullptr) return;
    current->PostCommand(new AZoomCommand(current, factor));
}

void AMeshDocument::ZoomIn(AOIWidget*, std::intptr_t) {
    // Each step doubles the zoom, so 1.5 becomes 3.0; ZoomOut halves it with the same path.
    if (fScaleManager != nullptr) PostZoomToView(fScaleManager->GetZoom() * 2.0);
}

void AMeshDocument::ZoomOut(AOIWidget*, std::intptr_t) {
    if (fScaleManager != nullptr) PostZoomToView(fScaleManager->GetZoom() * 0.5);
}

void AMeshDocument::ZoomToActualSize() { PostZoomToView(1.0); }

void AMeshDocument::OnZoomToFitButton(AOIWidget*, std::intptr_t) { ZoomToFit(); }

void AMeshDocument::ZoomToFit() {
    AScroller* view = GetDrawingScroller();
    ALayer* current = fLayerManager != nullptr ? fLayerManager->GetCurrentLayer() : nullptr;
    if (view == nullptr || current == nullptr || fScaleManager == nullptr) return;
    // The part of the view that shows the drawing: the rulers' margins and
    // the scroll bars show none of it.
    const kit::Rect visible = SAREA_PartToRect(view->GetKitWidget(), 1);
    // The size is in screen pixels at the present zoom, which is why the fitting factor below
    // multiplies GetZoom rather than replacing it. A zero side is turned away with a beep before
    // it can become a divisor.
    const AIntPoint drawing = fScaleManager->GetDrawingScreenSize();
    if (drawing.x == 0 || drawing.y == 0) {
        DSPLY_Beep();
        return;
    }
    // The smaller ratio makes both sides fit. A view of 800 by 600 and a drawing of 1600 by 900
    // give 0.5 and about 0.67, so 0.5 is taken; at zoom 2.0 the new zoom is 1.0.
    const double factor =
        std::min(static_cast<double>(visible.w) / drawing.x, static_cast<double>(visible.h) / drawing.y);
    // The zoom command brings its point to the view's centre: the drawing's
    // centre there shows the drawing from its top-left corner on.
    const ARealRect area = fScaleManager->GetDrawingArea();
    const ARealPoint centre{area.x + area.width / 2.0, area.y + area.height / 2.0};
    current->PostCommand(new AZoomCommand(current, fScaleManager->GetZoom() * factor, centre));
}

// Unlike ZoomToFit, which changes only the zoom, this changes the drawing's area and scale so that
// the project's contents fill the view at zoom 1.
void AMeshDocument::ScaleToFit() {
    AScroller* view = GetDrawingScroller();
    ALayer* current = fLayerManager != nullptr ? fLayerManager->GetCurrentLayer() : nullptr;
    if (view == nullptr || current == nullptr || fScaleManager == nullptr) return;
    ARealRect bounds = GetProjectBounds();
    // Written as a negated comparison so that a NaN extent is refused along with zero and negative
    // ones.
    if (!(bounds.width > 0.0) || !(bounds.height > 0.0)) return;
    // Made before the zoom, area and scale are touched and posted after them, so anything it reads
    // from the scale manager on creation is the earlier state. Keep it above the changes.
    auto* command = new AZoomScaleCommand(cmd::kScaleToFit, current, true, true, "Scale To Fit");
    // The origin moves before the size grows, because the margin is a share of the old size. With
    // x 10 and width 100, x becomes 5 and the width 110, which leaves 5 on either side.
    bounds.x -= kFitMargin * bounds.width;
    bounds.y -= kFitMargin * bounds.height;
    bounds.width *= 1.0 + 2.0 * kFitMargin;
    bounds.height *= 1.0 + 2.0 * kFitMargin;
    // The zoom must be 1 before the view is measured, since the visible pixels are next turned
    // into the drawing's lengths at the zoom in force.
    fScaleManager->SetZoom(1.0, nullptr, nullptr, 0);
    ALocalRect visible;
    view->GetVisibleRect(visible);
    const ARealPoint lengths = fScaleManager->ScreenToRealDistance(AIntPoint{visible.width, visible.height});
    // The drawing is made as large as the visible part of the view. The absolute values keep its
    // sides positive where an axis runs the other way and the converted length is negative.
    fScaleManager->SetDrawingArea(ARealRect(0.0, 0.0, std::fabs(lengths.x), std::fabs(lengths.y)));
    fScaleManager->ScaleToRect(bounds);
    const ARealPoint centre{bounds.x + bounds.width / 2.0, bounds.y + bounds.height / 2.0};
    // The centre is computed from the widened bounds and applied after ScaleToRect, when real
    // coordinates already follow the new scale.
    fScaleManager->SetZoom(1.0, view, &centre, 1);
    current->PostCommand(command);
}
