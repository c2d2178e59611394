// Texts with the argument placeholders "@1" to "@4" (error messages, the
// texts of a document's windows).
#pragma once

#include <string>

// Replaces every "@1" to "@4" of the text by its argument in one pass over
// the text: what an argument brings in is never searched again, so an
// argument that holds a placeholder is inserted as it is.  An "@" not
// followed by 1 to 4 stays.
std::string ReplaceArguments(const std::string& text, const std::string (&args)[4]);
