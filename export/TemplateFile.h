// Template files ("*.met"): the template text that the editor's rows make,
// one item a line in its long keyword form, a tab per open block, every
// line ended by a line feed and one empty line at the end.  Any text that
// the template parser accepts is a valid template file, whatever its line
// ends.
#pragma once

#include <string>
#include <vector>

class AExportItem;

namespace templatefile {

// The text of the items in outline order: END rows and ELSE stand one tab
// back, the rows after a block's opening row one tab deeper.
std::string TextOfItems(const std::vector<const AExportItem*>& items);

// Writes the text beside the path and renames it over the file, so that a
// failed write leaves the old file whole and the new one keeps its
// permissions; through a symbolic link, beside the file it names, the link
// kept.  False with the reason when the
// file could not be written.
bool Write(const std::string& path, const std::string& text, std::string& reason);
// The whole file; false with the reason when it could not be opened or
// read (the text is then left alone).
bool Read(const std::string& path, std::string& text, std::string& reason);

}  // namespace templatefile
