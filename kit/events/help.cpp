/*
 * Keeps a table of the windows in help mode, each with the cursor it showed when the mode began,
 * so that ending the mode can put that cursor back. While a window is in the table, TakeHelpInput
 * claims the events handed to it for that window, turning a press into status line text and Escape
 * into the end of the mode.
 */
#include "kit/events/help.h"

#include <map>

#include "kit/core/keys.h"
#include "kit/draw/curs.h"
#include "kit/events/internal.h"
#include "kit/objects/internal.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"

namespace {

constexpr const char* kHelpSeparator = "<NDSEP>";

// The windows in help mode and the cursor each showed before.
std::map<kit::Window*, kit::Cursor*>& InHelp() {
    static auto* windows = new std::map<kit::Window*, kit::Cursor*>;
    return *windows;
}

// The widget's window when it is in help mode; none otherwise.
kit::Window* HelpWindow(kit::Widget* w) {
    kit::Window* window = w ? w->GetWindow() : nullptr;
    return InHelp().count(window) ? window : nullptr;
}

std::string HelpText(kit::Widget* w) {
    for (kit::Object* o = w; o && o->AsWidget(); o = o->parent) {
        const std::string& label = o->AsWidget()->label;
        const std::size_t at = label.find(kHelpSeparator);
        // "Save<NDSEP>Writes the file" yields "Writes the file"; a separator at the very end
        // yields an empty text and still stops the climb.
        if (at != std::string::npos) return label.substr(at + std::string(kHelpSeparator).size());
    }
    return {};
}

}  // namespace

void WGT_DefActivateHelp(kit::Widget* port) {
    kit::Window* window = port ? port->GetWindow() : nullptr;
    // A second activation would record the help cursor as the one to restore.
    if (!window || HelpWindow(window)) return;
    InHelp()[window] = WGT_GetCursor(window);
    WGT_UseCursor(window, CURS_Help());
}

void WGT_DefDeactivateHelp(kit::Widget* port) {
    kit::Window* window = HelpWindow(port);
    if (!window) return;
    kit::Cursor* before = InHelp()[window];
    InHelp().erase(window);
    WGT_UseCursor(window, before);
}

bool WGT_IsHelpActive(kit::Widget* port) { return HelpWindow(port) != nullptr; }

namespace kit::detail {

void ForgetHelpMode(Object* object) {
    // Anything but a window looks up null, which is never a key, so nothing is erased.
    if (!InHelp().empty()) InHelp().erase(static_cast<Window*>(object->AsWidget() ? object->AsWidget()->AsWindow() : nullptr));
}

bool TakeHelpInput(const Event& ev) {
    if (InHelp().empty()) return false;
    // A key event without a window counts for the active window.
    Window* window = HelpWindow(ev.window ? ev.window : (ev.type == kEvKey ? WIN_GetActiveWin() : nullptr));
    if (!window) return false;
    if (ev.type == kEvPress) {
        Widget* under = window->WidgetAt(ev.pos);
        WIN_SetStatusStr(window, HelpText(under ? under : window));
    } else if (ev.type == kEvKey && ev.keyCode == kKeyEscape) {
        WGT_DefDeactivateHelp(window);
    }
    return true;
}

}  // namespace kit::detail
