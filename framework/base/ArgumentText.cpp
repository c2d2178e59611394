/*
 * Copies the text character by character; "@3" appends args[2] and skips the digit, and an "@" at
 * the very end is kept.
 */
#include "framework/base/ArgumentText.h"

std::string ReplaceArguments(const std::string& text, const std::string (&args)[4]) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '@' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '4') {
            out += args[text[i + 1] - '1'];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}
