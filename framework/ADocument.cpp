#include "framework/ADocument.h"

#include "framework/AApplication.h"
#include "framework/AWindow.h"

ADocument::~ADocument() {
    if (fOwner != nullptr) fOwner->RemoveDocument(this);
}

void ADocument::SetOwner(AApplication* owner) {
    fOwner = owner;
    if (owner != nullptr) owner->AddDocument(this);
}

namespace {

// The looks chosen with Control and "0" to "5".
constexpr std::int32_t kLookCommands[] = {301, 303, 304, 302, 305, 306};
constexpr int kControl = 0x10;

}  // namespace

int ADocument::DoKeyCommand(int character, int, int modifiers) {
    if ((modifiers & kControl) == 0) return 0;
    if (character == '-') {
        for (AWindow* window : fWindows) {
            if (window != nullptr) window->Invalidate(nullptr);
        }
        return 1;
    }
    if (character >= '0' && character <= '5') {
        if (fOwner != nullptr) fOwner->DoMenuCommand(kLookCommands[character - '0']);
        return 1;
    }
    return 0;
}

void ADocument::AddWindow(AWindow* window) { fWindows.InsertAt(window, -1); }

void ADocument::RemoveWindow(AWindow* window) {
    const int index = fWindows.IndexOf(window);
    if (index >= 0) fWindows.RemoveAt(index);
}

void ADocument::CloseWindow(AWindow* window, int argument) {
    if (window == nullptr || fWindows.IndexOf(window) < 0) return;
    if (fWindows.Count() > 1) {
        window->Close(argument);
    } else {
        CloseAndDelete(window, argument);
    }
}

void ADocument::RegisterNamedWindow(const std::string& name, AOIWidget* wrapper) {
    fNamedWindows.Lookup(name) = wrapper;
}

AOIWidget* ADocument::FindNamedWindow(const std::string& name) {
    AOIWidget* const* wrapper = fNamedWindows.Get(name);
    return wrapper != nullptr ? *wrapper : nullptr;
}

int ADocument::HasNamedWindow(const std::string& name) { return fNamedWindows.Contains(name) ? 1 : 0; }

void ADocument::ForgetNamedWindow(const std::string& name, AOIWidget* wrapper) {
    AOIWidget* const* present = fNamedWindows.Get(name);
    if (present != nullptr && *present == wrapper) fNamedWindows.Remove(name);
}

void ADocument::ReplaceTextArguments(const std::string& a1, const std::string& a2, const std::string& a3,
                                     const std::string& a4) {
    const std::string values[4] = {a1, a2, a3, a4};
    for (AMapIter<std::string, AOIWidget*> it(fNamedWindows); it.Next();) {
        SubstitutePlaceholdersIn(it.Key(), it.Value(), values, false);
    }
}
