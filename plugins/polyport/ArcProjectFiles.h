// The ArcView (".apr") and ArcExplorer (".aep") project files that show the
// shapefile sets of an export.  Both hold the items that are not groups and
// whose state is not "none", are plain text with "\r\n" line ends whatever
// the platform, and write numbers in the "C" locale.
#pragma once

#include "plugins/polyport/ShapefileExport.h"

#include <ctime>
#include <string>
#include <vector>

namespace arcproject {

// The name of an item's shapefile set: the name the export gave it, else its
// label with each blank replaced by "_".
std::string SetNameOf(const LayerExportItem& item);

// A time in the form of the C function asctime without its line break
// ("Fri Dec 11 14:08:21 2026"), and the current local time so.
std::string AscTime(const std::tm& time);
std::string LocalAscTime();

// A number as "%g" writes it in the "C" locale.
std::string FormatG(double value);

// A name put into a string literal of the scripts: "\" and double quotes
// escaped with a backslash, line breaks replaced by a blank.
std::string ScriptLiteral(const std::string& name);

// The texts of the files; `fileName` is the last component of the project
// path without extension, `folder` the folder of the sets.
std::string StartupScript(const std::vector<LayerExportItem>& items);
std::string ArcViewProjectText(const std::string& fileName, const std::vector<LayerExportItem>& items,
                               const std::string& date);
std::string ArcExplorerProjectText(const std::string& folder, const std::vector<LayerExportItem>& items);

// Write "<path>.apr" and "<path>.aep" (path without extension), creating or
// overwriting them; false when the file could not be written.  The date of
// the ArcView file is the current local time unless `date` is given.
bool WriteArcViewProject(const std::string& path, const std::vector<LayerExportItem>& items,
                         const std::string* date = nullptr);
bool WriteArcExplorerProject(const std::string& path, const std::vector<LayerExportItem>& items);

}  // namespace arcproject
