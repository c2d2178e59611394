// File names on POSIX.
//
// Paths that come from the program may still use Windows separators: every
// kit file function reads a "\" in a path as "/".
#pragma once

#include <string>
#include <string_view>

namespace kit::files {

// The path with every "\" turned into "/".
std::string NativePath(std::string_view path);

}  // namespace kit::files

// A path split at its last separator.  The folder keeps that separator, so
// folder + name is the (native) path again; a path without separator has an
// empty folder.
struct FNAME_Split {
    std::string folder;
    std::string name;
};

FNAME_Split FNAME_SplitFile(std::string_view path);

// The absolute form of a name: for an existing file the name the system
// reports for it (symbolic links resolved); otherwise the name made absolute
// against the current folder and cleaned of "." and ".." steps.
std::string FNAME_CvtToAbsolute(std::string_view name);

// File-name syntaxes; there is one on POSIX.
enum FNAME_Syntax : int { FNAME_SyntaxPosix = 1 };

FNAME_Syntax FNAME_GetCurSyntax();

// A name that can stand as one file name in a folder: separators ("/" and,
// because the kit reads it as one, "\") and NUL bytes become "_".
std::string FNAME_MakeValidIn(std::string_view name, FNAME_Syntax syntax);

// The components of a path.  drive is the folder that holds the path, as a
// free-space query wants it: the folder without its trailing separator, "/"
// for an entry of the root, "." for a bare name.
struct FNAME_Comps {
    std::string drive;
    std::string folder;
    std::string name;
};

FNAME_Comps FNAME_QueryComps(std::string_view path);
