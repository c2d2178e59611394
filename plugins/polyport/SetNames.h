// Names and paths of the files that the plug-in reads and writes, and the
// quoting of names put into layer description texts.
#pragma once

#include <string>
#include <vector>

namespace setnames {

// The item label as a file name: blanks become "_", every byte outside
// letters, digits, "_", "-" and "." becomes "_", runs of dots are cut to
// one and a leading dot becomes "_"; never empty.
std::string SafeSetName(const std::string& label);
// The name, or the name followed by "_2", "_3" ... when an earlier name
// equals it in any letter case; the result joins `used`.
std::string UniqueSetName(const std::string& name, std::vector<std::string>& used);
// The folder of a path (up to its last "/"), "." when it has none.
std::string FolderOf(const std::string& path);
// The file name after the last "/" (a backslash or colon is part of a
// file name here).
std::string FileNameOf(const std::string& path);
// The path without a final extension `ext` (".APR") in any letter case.
std::string WithoutExtension(const std::string& path, const std::string& ext);
// The file beside `path` whose name is the path's own but for its last
// three letters, which equal `ext` in any letter case; the lower-case name
// when no such file exists.
std::string Companion(const std::string& path, const std::string& ext);
// Tab, line feed, double quote and backslash escaped as the layer
// description text reads them.
std::string EscapeText(const std::string& text);

}  // namespace setnames
