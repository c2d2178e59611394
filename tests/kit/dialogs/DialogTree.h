// The folder tree that the file dialog tests show: two folders (one with a
// file), files of several kinds and names, and hidden entries.
#pragma once

#include "../TempFolder.h"

#include <filesystem>

namespace kittest {

inline void MakeDialogTree(const std::filesystem::path& root) {
    for (const char* f : {"Alpha", "beta", ".hidden"}) std::filesystem::create_directory(root / f);
    for (const char* f : {"b project.lwb", "a.LWB", "c.exp", "-dash.lwb", "Žluť.lwb", ".secret.lwb", "Alpha/in.lwb"})
        WriteText((root / f).string(), "x");
}

}  // namespace kittest
