// The dialogs that the libraries below the dialogs library open: each is one
// operation here, answered by the services the dialogs library installs at
// start-up.  With none installed every operation answers "cancelled" and
// changes nothing, so that the document and the layers run without them.
#pragma once

#include <cstdint>
#include <string>

class ACommand;
class AColorRangeBlock;
class ADataHandler;
class ADialogBox;
class ALayer;
class ALayerManager;
class AMeshDocument;
class AWindow;
class XSelectionHandler;

// One run of the expression editor.
struct AExpressionEditRequest {
    // The text the editor opens on; on OK the edited text.
    std::string text;
    // The layers offered as contexts and in the "Layers:" group (the root's
    // functions serve when there are none).
    ALayerManager* layers = nullptr;
    // The layer whose functions the expression sees: the edited layer, or
    // (with the layer choice) the layer chosen first; null for the root.
    ALayer* layer = nullptr;
    // The parameter of `layer` whose expression is edited, -1 for none.
    std::int32_t editedParameter = -1;
    // The parameter kinds of the caller (16: layer parameters).
    std::int32_t kinds = 16;
    // The type of the expected result; null for any.
    ADataHandler* resultHandler = nullptr;
    // With the layer choice the editor shows its layer combo box and, on
    // OK, answers the chosen layer (null for "None").
    bool layerChoice = false;
    ALayer* chosenLayer = nullptr;
};

class XDialogServices {
public:
    virtual ~XDialogServices();

    // The expression editor; true when it ended with OK (the request then
    // holds the edited text and, with the layer choice, the chosen layer).
    virtual bool EditExpression(AExpressionEditRequest& request) = 0;

    // The layers dialog: a new layers dialog on the project, or null.
    virtual ADialogBox* NewLayersDialog(AMeshDocument*) { return nullptr; }

    // --- Search commands (Edit > Find of mesh, grid and contour layers) ---
    // A new search command for the layer, whose selection owner is the
    // drawable mesh, grid or contour family (layer kind 1 mesh, 2 grid,
    // 3 contours); null when no search is available.
    virtual ACommand* NewSearchCommand(ALayer* layer, XSelectionHandler* owner, std::int32_t layerKind);
    // The installed services' command, or null without them.
    static ACommand* MakeSearchCommand(ALayer* layer, XSelectionHandler* owner, std::int32_t layerKind);
    // --- end of search commands ---
    // --- Preferences dialog and colour table ---
    // The preferences dialog on the project; true when it ended with OK (the
    // project then holds what the user chose).  Without services: false.
    virtual bool EditPreferences(AMeshDocument&) { return false; }
    // The colour table dialog on the rows of the layer (which offers its
    // palette of colours; none: no colour can be chosen); true when it ended
    // with OK (the rows then hold what the user made of them).  Without
    // services: false.
    virtual bool EditColorTable(AColorRangeBlock&, ALayer*) { return false; }
    static bool RunPreferencesDialog(AMeshDocument& document);
    static bool RunColorTable(AColorRangeBlock& rows, ALayer* layer = nullptr);
    // --- end of preferences dialog and colour table ---
    // --- Layers window ---
    // The project's layers window "LayersWindow" of "LayersMod" beside the
    // main window, not yet open.  Without services: the plain window of
    // that resource.
    virtual AWindow* NewLayersWindow(AMeshDocument* document, AWindow* mainWindow);
    static AWindow* MakeLayersWindow(AMeshDocument* document, AWindow* mainWindow);
    // --- end of layers window ---

    // The installed services, or null.
    static XDialogServices* Installed();
    // Installs the services (null removes them); answers the previous ones.
    static XDialogServices* Install(XDialogServices* services);
    // The installed editor, or "cancelled" without one.
    static bool RunExpressionEditor(AExpressionEditRequest& request);
    // The layers dialog: the installed one's, or null without services.
    static ADialogBox* MakeLayersDialog(AMeshDocument* document);
};
