// Folders and files of the system: the plug-in folder walk, the program's
// own file and folder, temporary files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kit {

// The files below a folder whose names end with one of the suffixes
// (compared without regard to ASCII case), as absolute paths.  One complete
// walk per suffix, in the order given, so that every match of the first
// suffix comes before any match of the second.  Each walk is depth first: a
// folder's matching files in byte order of their names, then its sub-folders
// in the same order (names beginning with "." are skipped).  Symbolic links to
// files count as files; symbolic links to folders are not followed.  The
// current folder is never changed.  A missing or unreadable folder
// contributes nothing.
std::vector<std::string> WalkFolder(std::string_view folder,
                                    const std::vector<std::string>& suffixes);

// The program's own file, as the system names it; empty when it cannot be
// found.
std::string ProgramFile();

// The folder of the program's file, without a trailing separator.
std::string ProgramFolder();

// Creates a new empty file with a unique name beginning with the prefix in
// the temporary folder ($TMPDIR, else /tmp) and answers its full name; the
// file is readable and writable by its owner only.  Answers "" when no file
// can be made.
std::string MakeTempFile(std::string_view prefix);

// The same for a new empty folder, open to its owner only.
std::string MakeTempFolder(std::string_view prefix);

// The mode of an ordinary new file: what the process's umask leaves of
// 0666.  A file made private first (mkstemp) and then put in place takes it.
unsigned NewFileMode();

}  // namespace kit
