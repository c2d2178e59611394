/*
 * Runs a project's main window and settles which project is in front. The kit's notice leads from
 * Notify to BecomeFront, which records the window in one variable shared by all main windows,
 * hides the former project's other windows and shows this one's. Status area and time panel are
 * found by name, and a window without them is left as it is.
 */
#include "document/project/ALoomwrightWindow.h"

#include "document/project/AMeshDocument.h"
#include "framework/AOIWidget.h"
#include "framework/ATextArea.h"
#include "kit/objects/win.h"

namespace {

ALoomwrightWindow* gFrontMainWindow = nullptr;

constexpr const char* kStatusArea = "Status*TArea";
constexpr const char* kTimePanel = "Time*Panel";

}  // namespace

ALoomwrightWindow::ALoomwrightWindow(ACommandHandler* document, AWindow* parent, std::intptr_t origin,
                                     const std::string& module, const std::string& name)
    : AWindow(document, parent, origin, module, name) {
    SetClosesDocument(true);
}

ALoomwrightWindow::~ALoomwrightWindow() {
    // Otherwise BecomeFront would later call into a window that is gone.
    if (gFrontMainWindow == this) gFrontMainWindow = nullptr;
}

ALoomwrightWindow* ALoomwrightWindow::FrontMainWindow() { return gFrontMainWindow; }

std::intptr_t ALoomwrightWindow::Notify(int code) {
    const std::intptr_t result = AWindow::Notify(code);
    if (code == kBroughtToFront) BecomeFront();
    return result;
}

void ALoomwrightWindow::BecomeFront() {
    if (gFrontMainWindow == this) return;
    const int open = WIN_GetNumOpen();
    // The front window is the last in the kit's list; a notice that no longer holds ends here.
    if (open <= 0 || WIN_GetNthOpen(open - 1) != GetKitWindow()) return;
    ALoomwrightWindow* previous = gFrontMainWindow;
    // Set before windows are hidden and shown, so a further notice for this window ends at the
    // first test.
    gFrontMainWindow = this;
    if (previous != nullptr) {
        if (ADocument* document = previous->GetDocument()) document->MinimizeOtherWindows(previous);
    }
    if (ADocument* document = GetDocument()) document->ShowWindows(0);
    BringToFront();
}

void ALoomwrightWindow::OpenWindow() {
    AWindow::OpenWindow();
    auto* project = dynamic_cast<AMeshDocument*>(GetDocument());
    if (project != nullptr && !project->GetPreferences().enableTime) {
        if (AOIWidget* panel = FindChild(kTimePanel)) panel->Hide();
    }
}

void ALoomwrightWindow::SetStatusString(const std::string& text) {
    if (auto* area = dynamic_cast<ATextArea*>(FindChild(kStatusArea))) area->SetText(text);
}

std::string ALoomwrightWindow::GetStatusString() {
    auto* area = dynamic_cast<ATextArea*>(FindChild(kStatusArea));
    return area != nullptr ? area->GetText() : std::string();
}

void ALoomwrightWindow::SetTitle(const std::string& label, const std::string&) {
    const std::string title = kTitlePrefix + label;
    AWindow::SetTitle(title, title);
}
