// The dialogs that the lower libraries open through XDialogServices, as the
// program runs them.  They are installed when the program starts.
#pragma once

#include "document/project/XDialogServices.h"

class ADialogServices : public XDialogServices {
public:
    // Runs AExprDialog modally on the request.
    bool EditExpression(AExpressionEditRequest& request) override;
    // The layers dialog.
    ADialogBox* NewLayersDialog(AMeshDocument* document) override;

    // --- Search commands
    // The search of the layer's objects for the search class (1 mesh
    // elements or nodes, 2 blocks, 3 contours); null for a layer without
    // the object-context role or another class.
    ACommand* NewSearchCommand(ALayer* layer, XSelectionHandler* owner, std::int32_t layerKind) override;
    // --- end of search commands

    // --- Preferences dialog and colour table ---
    // APrefsDialog on the project, modally.
    bool EditPreferences(AMeshDocument& document) override;
    // "dColorsRangeDBox" with its colour list on copies of the rows; on OK
    // the rows become the list's.
    bool EditColorTable(AColorRangeBlock& rows, ALayer* layer) override;
    // --- end of preferences dialog and colour table ---
    // --- Layers window ---
    // ALayersWindow on the project.
    AWindow* NewLayersWindow(AMeshDocument* document, AWindow* mainWindow) override;
    // --- end of layers window ---

    // Installs the one instance (again after a test removed it).
    static void InstallOnce();
};
