// The wrapper of a kit tool bar.  It remembers each button's geometry from
// its attachment on, so that a hidden button (given no space) gets its
// space back when shown; shows a separator only where visible buttons lie
// on both of its sides within its stretch; tells its superview of the
// button activated (221) and shows the help text of the button under the
// pointer in the window's status line.  Attached with the project document
// as next handler, it enters the document's list of tool bars.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "framework/AOIPanel.h"

class ADocument;

class AOIToolbar : public AOIPanel {
public:
    AOIToolbar() = default;
    // Leaves the document's list.
    ~AOIToolbar() override;

    std::intptr_t Notify(int code) override;
    // The pointer over the bar itself shows nothing: the buttons' help
    // comes with 223 to 225.
    void HandleHover(int) override {}

    virtual void Attach(ACommandHandler* nextHandler, AView* superView, kit::Widget* kitObject);
    // Nothing unless a button has that id.
    virtual void SetButtonState(std::int32_t id, int visible, int enabled, int selected);
    virtual void UpdateSeparators();
    // Of the kit's current button.
    virtual void SetButtonVisible(int visible);
    virtual void HideAllButtons();
    virtual void NotifyActivated(int code);
    virtual std::int32_t GetLastButtonId() { return fLastButtonId; }
    virtual void SetLastButtonId(std::int32_t id) { fLastButtonId = id; }

private:
    void ShowHelp(int code);

    std::vector<std::pair<std::int16_t, std::int16_t>> fSavedGeometry;
    std::int32_t fLayoutChanged = 0;
    std::int32_t fLastButtonId = -1;
    ADocument* fDocument = nullptr;
};
