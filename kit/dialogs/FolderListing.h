// What the file dialogs show of a folder, and how they read the names a
// person types.  No shell is involved anywhere: names are used as they are.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kit::dialogs {

struct FolderEntry {
    std::string name;
    bool folder = false;
    bool operator==(const FolderEntry&) const = default;
};

// Whether a file name matches a filter's glob: one or more patterns
// separated by ";", each with "*" (any run) and "?" (one character),
// letters compared without case.  "*" and "*.*" match every name; an empty
// glob matches every name too.
bool MatchesGlob(const std::string& name, const std::string& glob);

// The extension that a filter's glob names, with its dot: "*.lwb" gives
// ".lwb" (of several patterns, the first).  None ("") for "*", "*.*" and a
// pattern whose extension holds a wildcard.
std::string GlobExtension(const std::string& glob);

// The entries of a folder: its sub-folders, then (unless `foldersOnly`) its
// files that match the glob, each group sorted by name without case (then
// byte by byte).  Hidden entries (a leading ".") are left out; symbolic links
// count as what they point to.  None when the folder cannot be read.
std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder, const std::string& glob,
                                                   bool foldersOnly);

// Why a typed name cannot be used ("" when it can): control characters and
// "\" (which the kit reads as a separator) are refused.
std::string CheckTypedName(const std::string& typed);

// The absolute, cleaned path of a typed name: "~" and "~/..."
// stand for the home folder, a relative name is taken in `folder`.  File
// names are UTF-8: a typed name that is not (keys give Latin-1 characters)
// is read as Latin-1.
std::string ResolveTypedPath(const std::string& folder, const std::string& typed);

// The folder itself when it exists, else its nearest existing ancestor ("/"
// at the last).
std::string NearestExistingFolder(const std::string& folder);

}  // namespace kit::dialogs
