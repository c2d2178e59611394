#include "framework/SystemServices.h"

#include "kit/core/env.h"
#include "kit/platform/clipboard.h"
#include "kit/platform/folders.h"

#include <algorithm>
#include <optional>

#include <unistd.h>

namespace {

// The values found once and kept for the rest of the run.
struct KeptSettings {
    int hebrew = -1;  // -1 not read yet, else 0 or 1
    std::optional<std::string> programFolder;
    std::optional<std::string> homeFolder;
};

KeptSettings& Kept() {
    static KeptSettings kept;
    return kept;
}

}  // namespace

bool IsWindowsNT() { return true; }

bool IsWin32s() { return false; }

bool IsHebrewOn() {
    int& hebrew = Kept().hebrew;
    if (hebrew < 0) {
        const std::optional<std::string> value = ENV_DefTranslate("VELMO_HEBREW");
        hebrew = 0;
        if (value && !value->empty()) {
            const char first = (*value)[0];
            hebrew = (first == '1' || first == 'T' || first == 'Y' || first == 't' || first == 'y') ? 1 : 0;
        }
    }
    return hebrew == 1;
}

bool IsHighLetterByte(unsigned char c) { return c >= 224; }

const std::string& GetProgramFolder() {
    std::optional<std::string>& folder = Kept().programFolder;
    if (!folder) folder = kit::ProgramFolder();
    return *folder;
}

const std::string& GetHomeFolder() {
    std::optional<std::string>& folder = Kept().homeFolder;
    if (!folder) {
        std::optional<std::string> value = ENV_DefTranslate("VELMO_HOME_FOLDER");
        folder = (value && !value->empty()) ? std::move(*value) : GetProgramFolder();
    }
    return *folder;
}

int ChangeCurrentFolder(const std::string& path) { return ::chdir(path.c_str()); }

std::string MakeTempFileName(const std::string& prefix) { return kit::MakeTempFile(prefix); }

std::string GetClipboardText() {
    std::string text = kit::clipboard::GetText().value_or(std::string());
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

bool PutClipboardText(const std::string& text) { return kit::clipboard::SetText(text); }

void ForgetSystemSettings() { Kept() = KeptSettings(); }
