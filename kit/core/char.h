// Character classes.
#pragma once

// ASCII blank: space, tab, line feed, vertical tab, form feed, carriage
// return.  Bytes above 127 are never blank, whatever the locale.
bool CHAR_AsciiIsSpace(int c);
