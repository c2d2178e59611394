/*
 * Reads a folder into a sorted list and handles the text that goes with choosing a file: wildcard
 * filters, typed names and typed paths. ListFolder keeps the files that MatchesGlob accepts and
 * sorts with NameLess, folders first. The path functions work mainly on the text of a path;
 * NearestExistingFolder also asks the disk. Nothing is kept between calls.
 */
#include "kit/dialogs/FolderListing.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "kit/core/char.h"

namespace kit::dialogs {
namespace {

namespace fs = std::filesystem;

// Folds ASCII letters only, whatever the locale; bytes of other letters stay as they are, so their
// case counts.
char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Classic wildcard matching with one back-track point for the last "*".
bool MatchOne(const std::string& name, const std::string& pattern) {
    // star is the place of the last "*" in the pattern, and mark is the position in the name where
    // the text after that star is being tried.
    std::size_t n = 0, p = 0, star = std::string::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || Fold(pattern[p]) == Fold(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string::npos) {
            // On a mismatch the last star takes one more character and the rest is tried again.
            // For "aab" and "*ab", the try at 0 fails on the second "a"; the try at 1 matches "ab"
            // to the end.
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Pattern left over means the name was too short: "a?" does not match "a".
    return p == pattern.size();
}

std::string Trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

bool NameLess(const FolderEntry& a, const FolderEntry& b) {
    if (a.folder != b.folder) return a.folder;
    // Bytes compare unsigned, so that letters beyond ASCII sort after it.
    const auto less = [](char x, char y) {
        return static_cast<unsigned char>(Fold(x)) < static_cast<unsigned char>(Fold(y));
    };
    if (std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(), less)) return true;
    if (std::lexicographical_compare(b.name.begin(), b.name.end(), a.name.begin(), a.name.end(), less)) return false;
    // Names equal but for case are ordered by their bytes, "Readme" before "readme", so the result
    // does not depend on the order in which the disk gave them.
    return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                        [](char x, char y) {
                                            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
                                        });
}

}  // namespace

bool MatchesGlob(const std::string& name, const std::string& glob) {
    if (Trimmed(glob).empty()) return true;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = glob.find(';', start);
        // Spaces around a pattern do not count: "*.cpp; *.h" gives "*.cpp" and "*.h". An empty
        // piece between semicolons matches nothing.
        const std::string pattern = Trimmed(glob.substr(start, end == std::string::npos ? end : end - start));
        // "*.*" is every file, as on the systems these filters come from.
        if (pattern == "*" || pattern == "*.*") return true;
        if (!pattern.empty() && MatchOne(name, pattern)) return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

std::string GlobExtension(const std::string& glob) {
    const std::string first = glob.substr(0, glob.find(';'));
    const std::size_t dot = first.rfind('.');
    // Looks at the first pattern only: "*.txt;*.md" gives ".txt". The answer is empty where no
    // plain extension follows the last dot, as in "*.*" or "*.".
    if (dot == std::string::npos || first.find('/') != std::string::npos) return {};
    const std::string extension = first.substr(dot);
    if (extension.size() < 2 || extension.find_first_of("*?[") != std::string::npos) return {};
    return extension;
}

std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder, const std::string& glob,
                                                   bool foldersOnly) {
    std::error_code ec;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    // No list at all means the folder could not be opened; an empty list means that nothing in it
    // fits.
    if (ec) return std::nullopt;
    std::vector<FolderEntry> entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        // An error part way ends the reading, and the entries found so far are still returned.
        if (ec) break;
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        std::error_code typeError;
        const fs::file_status status = fs::status(it->path(), typeError);  // follows links
        if (typeError) continue;  // a dangling link
        const bool isFolder = fs::is_directory(status);
        // The filter applies to files only, so folders stay in the list whatever the glob.
        if (!isFolder && (foldersOnly || !MatchesGlob(name, glob))) continue;
        entries.push_back({name, isFolder});
    }
    std::sort(entries.begin(), entries.end(), NameLess);
    return entries;
}

std::string CheckTypedName(const std::string& typed) {
    for (char c : typed) {
        // The cast matters where char is signed: bytes of UTF-8 letters would be negative there
        // and count as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "A name cannot hold control characters.";
        if (c == '\\') return "A name cannot hold \"\\\".";
    }
    return {};
}

std::string ResolveTypedPath(const std::string& folder, const std::string& typedText) {
    const std::string typed = CHAR_ToUtf8(typedText);
    fs::path path(typed);
    // Only "~" alone or before a slash means the home folder; "~name" stays an ordinary relative
    // name, and so does "~" when HOME is unset or empty.
    if (typed == "~" || typed.rfind("~/", 0) == 0) {
        const char* home = std::getenv("HOME");
        if (home && *home) path = fs::path(home) / (typed.size() > 2 ? typed.substr(2) : std::string());
    }
    if (path.is_relative()) path = fs::path(folder) / path;
    // Resolves "." and ".." by text alone, without asking the disk: "../b" typed in "/home/a"
    // gives "/home/b", even if "/home/a" is a link.
    std::string out = path.lexically_normal().string();
    // A folder is named without its trailing separator (except the root).
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

std::string NearestExistingFolder(const std::string& folder) {
    fs::path path = fs::path(folder).lexically_normal();
    for (;;) {
        std::error_code ec;
        if (fs::is_directory(path, ec)) {
            std::string out = path.string();
            while (out.size() > 1 && out.back() == '/') out.pop_back();
            return out;
        }
        // The root is its own parent and a relative path runs out of parents; both end the climb,
        // which would otherwise not stop. If only "/a" exists, "/a/b/c" climbs to "/a".
        if (!path.has_parent_path() || path.parent_path() == path) return "/";
        path = path.parent_path();
    }
}

}  // namespace kit::dialogs
