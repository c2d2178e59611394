// Small text rules of the template language.
#pragma once

#include <string>

namespace exporttext {

// Letters a to z upper-cased; every other byte kept.
std::string UpperCased(const std::string& text);
inline char UpperCased(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
void TrimLeadingBlanksAndTabs(std::string& text);
void TrimTrailingBlanksAndTabs(std::string& text);
// Every two-character sequence backslash-n becomes one line feed.
std::string WithLineFeeds(std::string text);

}  // namespace exporttext
