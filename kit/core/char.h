// Character classes.
#pragma once

#include <string>
#include <string_view>

// ASCII blank: space, tab, line feed, vertical tab, form feed, carriage
// return.  Bytes above 127 are never blank, whatever the locale.
bool CHAR_AsciiIsSpace(int c);

// Whether the bytes are well-formed UTF-8.
bool CHAR_IsUtf8(std::string_view text);

// The text as UTF-8: itself when it is UTF-8, else its bytes read as
// Latin-1, the characters that the kit's key input gives and that older
// files of other programs hold.
std::string CHAR_ToUtf8(std::string_view text);
