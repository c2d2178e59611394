// What the project asks of its separate layers window: the window itself
// comes from the dialogs (XDialogServices::MakeLayersWindow).
#pragma once

class ALayer;

class XLayersWindow {
public:
    virtual ~XLayersWindow() = default;
    // Selects the row that shows the layer (none when the layer has no row).
    virtual void SelectLayer(ALayer* layer) = 0;
};
