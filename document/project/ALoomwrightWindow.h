// The main window of a project ("MainWin"): the drawing area with the
// layers, the layer lists, the time field, the status area and the
// information rulers, which the project binds.  Closing it closes and
// deletes its project.  Of several open projects, the one whose main window
// came last to the front shows its other windows; the others hide theirs.
#pragma once

#include <cstdint>
#include <string>

#include "framework/AWindow.h"

class ALoomwrightWindow : public AWindow {
public:
    // The kit's notification that a window came to the front.
    static constexpr int kBroughtToFront = 109;
    static constexpr const char* kTitlePrefix = "Velmo - ";

    ALoomwrightWindow(ACommandHandler* document, AWindow* parent, std::intptr_t origin, const std::string& module,
                      const std::string& name);
    ~ALoomwrightWindow() override;

    std::intptr_t Notify(int code) override;
    // Hides the time panel unless the project uses time.
    void OpenWindow() override;
    void SetStatusString(const std::string& text) override;
    std::string GetStatusString() override;
    // "Velmo - " and the title, as both titles.
    void SetTitle(const std::string& label, const std::string& iconLabel) override;

    // The main window last brought to the front; null when none.
    static ALoomwrightWindow* FrontMainWindow();

private:
    void BecomeFront();
};
