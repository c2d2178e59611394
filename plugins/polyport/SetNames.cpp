/*
 * Turns item labels and paths into the names that files and layer texts take. The functions keep
 * no state of their own and work byte by byte, so a two-byte UTF-8 letter becomes two underscores
 * in SafeSetName. Only Companion looks at the disk, reading a folder to find an extension spelled
 * in another letter case.
 */
#include "plugins/polyport/SetNames.h"

#include <dirent.h>
#include <strings.h>

#include <memory>

namespace setnames {

std::string SafeSetName(const std::string& label) {
    std::string out;
    out.reserve(label.size());
    for (const char c : label) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                          c == '-' || c == '.';
        const char kept = safe ? c : '_';
        // The dot is compared with the last byte kept: "a..b" gives "a.b", while "a./.b" gives
        // "a._.b".
        if (kept == '.' && !out.empty() && out.back() == '.') continue;
        out.push_back(kept);
    }
    // Runs of dots are one dot by now, so changing the first byte is enough: "..x" was cut to ".x"
    // and becomes "_x".
    if (!out.empty() && out[0] == '.') out[0] = '_';
    if (out.empty()) out = "_";
    return out;
}

std::string UniqueSetName(const std::string& name, std::vector<std::string>& used) {
    auto taken = [&](const std::string& candidate) {
        for (const std::string& u : used) {
            if (strcasecmp(u.c_str(), candidate.c_str()) == 0) return true;
        }
        return false;
    };
    std::string candidate = name;
    // Numbered candidates are tested too, since a label may itself end in a number: with "Roads"
    // and "roads_2" in use, "ROADS" becomes "ROADS_3".
    for (int n = 2; taken(candidate); ++n) candidate = name + "_" + std::to_string(n);
    used.push_back(candidate);
    return candidate;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
    const std::size_t cut = path.find_last_of('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string WithoutExtension(const std::string& path, const std::string& ext) {
    if (path.size() >= ext.size() &&
        strcasecmp(path.c_str() + path.size() - ext.size(), ext.c_str()) == 0) {
        return path.substr(0, path.size() - ext.size());
    }
    return path;
}

std::string Companion(const std::string& path, const std::string& ext) {
    // The dot stays in the stem, so `ext` comes without one here: "/d/Roads.SHP" with "dbf" gives
    // "/d/Roads.dbf".
    const std::string stem = path.substr(0, path.size() >= 3 ? path.size() - 3 : 0);
    const std::string lower = stem + ext;
    const std::string folder = FolderOf(path);
    const std::size_t slash = lower.find_last_of('/');
    const std::string name = slash == std::string::npos ? lower : lower.substr(slash + 1);
    const std::string prefix = lower.substr(0, lower.size() - name.size());
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), &closedir);
    if (dir == nullptr) return lower;
    std::string found;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string candidate = entry->d_name;
        // The exact name wins wherever it stands in the listing, so another spelling met earlier
        // is only remembered while the loop goes on.
        if (candidate == name) return lower;
        // Same name but for the letter case of the extension.
        if (found.empty() && name.size() >= 3 && candidate.size() == name.size() &&
            candidate.compare(0, name.size() - 3, name, 0, name.size() - 3) == 0 &&
            strcasecmp(candidate.c_str() + candidate.size() - 3, ext.c_str()) == 0) {
            found = candidate;
        }
    }
    if (found.empty()) return lower;
    return prefix + found;
}

std::string EscapeText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            default: out.push_back(c); break;
        }
    }
    return out;
}

}  // namespace setnames
