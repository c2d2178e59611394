// Where the file of a FILE item goes.  The name, after macro expansion, is
// joined to the export folder and normalised.  The template's own text may
// name any path (an absolute one, or one with ".." leaving the folder), but
// a macro's value (a layer's name, a tag, a parameter's name) is data: when
// it brings a "/" into the name, makes a ".." step, or leaves the name
// absolute where the template's text did not start with "/", the name is
// refused.
#pragma once

#include <string>

// `name` is the expanded name; `fromValue` has one byte per byte of it,
// non-zero where the byte came from a macro's or tag's value; `written` is
// the name as the template wrote it.  Answers false for a refused name,
// else true with the normalised path in `path` (relative to the current
// folder when `folder` is empty).
bool ResolveExportOutputPath(const std::string& folder, const std::string& name, const std::string& fromValue,
                             const std::string& written, std::string& path);
