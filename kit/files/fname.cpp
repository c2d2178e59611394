/*
 * Takes path names apart and cleans them as text; the file system is consulted only to make a name
 * absolute. NativePath runs before a path is split or resolved, so the code after it looks for "/"
 * alone. FNAME_QueryComps gets this through FNAME_SplitFile.
 */
#include "kit/files/fname.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace kit::files {

std::string NativePath(std::string_view path) {
    std::string native(path);
    for (char& c : native) {
        if (c == '\\') c = '/';
    }
    return native;
}

}  // namespace kit::files

FNAME_Split FNAME_SplitFile(std::string_view path) {
    const std::string native = kit::files::NativePath(path);
    const std::size_t slash = native.rfind('/');
    if (slash == std::string::npos) return {std::string(), native};
    return {native.substr(0, slash + 1), native.substr(slash + 1)};
}

std::string FNAME_CvtToAbsolute(std::string_view name) {
    const fs::path native(kit::files::NativePath(name));
    std::error_code ec;
    fs::path resolved = fs::canonical(native, ec);
    if (!ec) return resolved.string();
    // canonical fails when part of the path is missing; this fallback removes ".." steps
    // textually, without looking at links.
    fs::path absolute = fs::absolute(native, ec);
    if (ec) return native.string();
    return absolute.lexically_normal().string();
}

FNAME_Syntax FNAME_GetCurSyntax() { return FNAME_SyntaxPosix; }

std::string FNAME_MakeValidIn(std::string_view name, FNAME_Syntax) {
    std::string valid(name);
    for (char& c : valid) {
        if (c == '/' || c == '\\' || c == '\0') c = '_';
    }
    return valid;
}

FNAME_Comps FNAME_QueryComps(std::string_view path) {
    FNAME_Split split = FNAME_SplitFile(path);
    FNAME_Comps comps;
    if (split.folder.empty()) {
        comps.drive.assign(1, '.');
    } else {
        // Copied before the folder is moved out below. The size test in the loop keeps "/" for
        // "/etc", while "/usr/lib" gives "/usr".
        comps.drive = split.folder;
        while (comps.drive.size() > 1 && comps.drive.back() == '/') comps.drive.pop_back();
    }
    comps.folder = std::move(split.folder);
    comps.name = std::move(split.name);
    return comps;
}
