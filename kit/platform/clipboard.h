// The clipboard: plain text.
//
// By default the clipboard lives in this process (headless runs and tests).
// A display backend installs its own provider (the system clipboard) behind
// the same functions.
#pragma once

#include <optional>
#include <string>

namespace kit::clipboard {

// Where the clipboard's text is kept.
class Provider {
public:
    virtual ~Provider() = default;
    // The text on the clipboard, or none when it holds no text.
    virtual std::optional<std::string> GetText() = 0;
    // Puts the text on the clipboard, replacing what was there; answers
    // whether the clipboard took it.
    virtual bool SetText(const std::string& text) = 0;
};

// Installs a provider (not owned; it must outlive its use).  Null goes back
// to the in-process clipboard.
void SetProvider(Provider* provider);

// The text on the clipboard (line ends as they were put), or none.
std::optional<std::string> GetText();

// Puts text on the clipboard; line ends are kept as given.
bool SetText(const std::string& text);

// The in-process clipboard itself, whatever provider is installed: what a
// test puts here and reads back never touches a system clipboard.
namespace local {
std::optional<std::string> GetText();
void SetText(std::string text);
void Clear();
}  // namespace local

}  // namespace kit::clipboard
