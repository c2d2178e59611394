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

    // Installs the one instance (again after a test removed it).
    static void InstallOnce();
};
