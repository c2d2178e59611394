/*
 * Small text helpers: upper-casing, trimming blanks and tabs in place, and turning typed
 * backslash-n marks into line feeds.
 */
#include "export/ExportText.h"

namespace exporttext {

std::string UpperCased(const std::string& text) {
    std::string upper = text;
    for (char& c : upper) c = UpperCased(c);
    return upper;
}

void TrimLeadingBlanksAndTabs(std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    text.erase(0, first == std::string::npos ? text.size() : first);
}

void TrimTrailingBlanksAndTabs(std::string& text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
}

std::string WithLineFeeds(std::string text) {
    std::size_t at = 0;
    while ((at = text.find("\\n", at)) != std::string::npos) {
        text.replace(at, 2, "\n");
        // Steps past the line feed just placed, so the search goes on behind it.
        ++at;
    }
    return text;
}

}  // namespace exporttext
