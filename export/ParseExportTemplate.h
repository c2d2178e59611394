// The one parser of the export-template language.  It serves the run, the
// template editor, template files, the project's template blocks and the
// templates that plug-ins return.
//
// A template is cut into lines at every line feed, carriage return or NUL
// (so CR LF ends a line and then an empty one; line numbers count both).
// Each line is "Keyword: argument", a keyword alone, or a "#" comment; the
// keywords, in either letter case and with the blanks inside them exactly
// as shown, are FILE or REDIRECT OUTPUT TO, END FILE, LOOP or LOOP FOR, END
// LOOP, LINE or START A NEW LINE, END LINE, IF, ELSE, END IF, EXPR or EXPORT
// EXPRESSION, MATRIX or EXPORT MATRIX, # or COMMENT, EVAL or EVALUATE
// EXPRESSION, ALERT, EXEC or EXECUTE EXTERNAL CODE, DEFINE or DEFINE
// VARIABLE, SET or SET VARIABLE.
#pragma once

#include <cstdint>
#include <string>

class AExportItem;

// Hands a new item to its receiver, which owns it from then on.  The depth
// is the number of blocks open: for a block's start before opening it, for
// a block's end after closing it.
using ExportItemDeliver = void (*)(void* receiver, AExportItem* item, std::int32_t depth);

// Blocks (FILE, LOOP, LINE, IF) nest at most this deep.
inline constexpr std::int32_t kMaxTemplateNesting = 100;

// Parses the whole text, delivering an item for every recognised line.  The
// error text is emptied, then every message is appended.  Answers 1 when no
// error was counted, else 0; parsing stops at the seventh error, and at a
// block that would nest deeper than kMaxTemplateNesting.
int ParseExportTemplate(const std::string& text, void* receiver, ExportItemDeliver deliver, std::string& errorText);
