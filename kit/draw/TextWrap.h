// Breaking a text into lines that fit a width, for alerts and text areas.
#pragma once

#include "kit/objects/object.h"

#include <string>
#include <vector>

namespace kit {

// The lines of a text shown in the font within `maxWidth` pixels: its own
// line breaks are kept, longer lines break after blanks, and a word wider
// than the width breaks between characters (never inside a UTF-8 sequence).
std::vector<std::string> WrapText(const std::string& text, const Font* font, int maxWidth);

}  // namespace kit
