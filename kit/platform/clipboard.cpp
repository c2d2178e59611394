/*
 * Passes clipboard text to and from the current provider, which is a store inside the process
 * until SetProvider installs another. The functions in `local` reach that store directly,
 * whichever provider is set.
 */
#include "kit/platform/clipboard.h"

#include <utility>

namespace kit::clipboard {
namespace {

std::optional<std::string>& LocalText() {
    static std::optional<std::string> text;
    return text;
}

class LocalProvider : public Provider {
public:
    std::optional<std::string> GetText() override { return LocalText(); }
    bool SetText(const std::string& text) override {
        LocalText() = text;
        return true;
    }
};

LocalProvider gLocal;
Provider* gProvider = &gLocal;

}  // namespace

// Null brings back the built-in provider, so `gProvider` is never null. The provider is not owned
// and must outlive its use.
void SetProvider(Provider* provider) { gProvider = provider != nullptr ? provider : &gLocal; }

std::optional<std::string> GetText() { return gProvider->GetText(); }

bool SetText(const std::string& text) { return gProvider->SetText(text); }

namespace local {
std::optional<std::string> GetText() { return LocalText(); }
void SetText(std::string text) { LocalText() = std::move(text); }
void Clear() { LocalText().reset(); }
}  // namespace local

}  // namespace kit::clipboard
