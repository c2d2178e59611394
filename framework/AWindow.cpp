#include "framework/AWindow.h"

#include "kit/objects/win.h"

AWindow::AWindow(ACommandHandler* nextHandler, AWindow* parent, std::intptr_t, const std::string& module,
                 const std::string& resourceName)
    : fModuleName(module), fResourceName(resourceName) {
    kit::Window* window = WIN_Load(module, resourceName);
    AttachChildren(nextHandler, nullptr, window);
    fChildWindow = parent != nullptr ? 1 : 0;
    if (parent != nullptr && window != nullptr && parent->GetKitWindow() != nullptr) {
        WIN_AddChildWin(parent->GetKitWindow(), window, 1);
    }
}

AWindow::~AWindow() { fChildren.RemoveAll(); }

void AWindow::SetStatusString(const std::string& text) {
    kit::Window* window = GetKitWindow();
    if (window != nullptr && WIN_QueryCustomFrameInfo(window).hasStatus) WIN_SetStatusStr(window, text);
}

std::string AWindow::GetStatusString() { return WIN_GetStatusStr(GetKitWindow()); }

void AWindow::RegisterChild(const std::string& name, AOIWidget* wrapper) { fChildren.Lookup(name) = wrapper; }

AOIWidget* AWindow::FindChild(const std::string& name) {
    AOIWidget* const* wrapper = fChildren.Get(name);
    return wrapper != nullptr ? *wrapper : nullptr;
}

int AWindow::HasChild(const std::string& name) { return fChildren.Contains(name) ? 1 : 0; }

kit::Window* AWindow::GetKitWindow() { return fKitWidget != nullptr ? fKitWidget->AsWindow() : nullptr; }
