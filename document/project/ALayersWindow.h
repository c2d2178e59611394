// The project's separate layers window "LayersWindow" of module
// "LayersMod": the layers of the project in "Info*ListBox", kept in step
// when the project hands it a word to refresh its list with.
//
// This is the program's plain form of the window: the layer list with its
// columns and its editing come with the layer dialogs.
#pragma once

#include "framework/AWindow.h"

#include <cstdint>
#include <string>
#include <vector>

class AMeshDocument;

class ALayersWindow : public AWindow {
public:
    static constexpr const char* kModule = "LayersMod";
    static constexpr const char* kResourceName = "LayersWindow";
    static constexpr const char* kList = "Info*ListBox";

    // A window of the project beside its main window.
    ALayersWindow(AMeshDocument* document, AWindow* mainWindow);

    void OpenWindow() override;
    // Lists the layers' names again; answers the number of layers listed.
    virtual int RefreshLayerList(std::intptr_t word);

private:
    AMeshDocument* fDocument;
    // The texts the list's cells show.
    std::vector<std::string> fNames;
};
