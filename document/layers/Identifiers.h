// The rules of the names of layers and global variables: which bytes a name
// may hold and how a name is repaired.  Blanks are allowed.
#pragma once

#include <string>

// False for the operators, brackets, quotes, separators, the backslash and
// the line feed and NUL; true for every other byte.
bool IsIdentifierChar(unsigned char c);
// Every byte passes IsIdentifierChar and the first is a letter, "_" or, in
// Hebrew mode, a high letter byte.  The empty name is not valid.
bool IsValidIdentifier(const std::string& name);
// The first byte becomes "_" unless it is a plain letter (a leading "_" or
// high letter counts as a change too), every other bad byte becomes "_", an
// empty name becomes "_".  Answers whether anything changed.
bool MakeValidIdentifier(std::string& name);
