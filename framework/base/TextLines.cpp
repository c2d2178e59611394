#include "framework/base/TextLines.h"

#include <istream>
#include <string_view>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

void SkipRestOfLine(std::istream& in) { in.ignore(kMaxLineSkip, '\n'); }

int SkipCommentLines(std::istream& in) {
    for (;;) {
        const int next = in.peek();
        if (next == '\r') {
            // An empty line of a "\r\n" text; a lone "\r" stays.
            in.get();
            if (in.peek() == '\n') {
                in.get();
                continue;
            }
            in.unget();
            return next;
        }
        if (next != '#' && next != '\n') return next;
        SkipRestOfLine(in);
    }
}

void SkipByteOrderMark(std::istream& in) {
    std::streambuf* buffer = in.rdbuf();
    if (!in.good() || buffer == nullptr ||
        buffer->sgetc() != std::char_traits<char>::to_int_type(kByteOrderMark[0])) {
        return;
    }
    // Only a stream that can go back is looked at further.
    const std::istream::pos_type start = in.tellg();
    if (start == std::istream::pos_type(-1)) return;
    char read[3] = {};
    in.read(read, 3);
    if (in.gcount() == 3 && std::string_view(read, 3) == kByteOrderMark) return;
    in.clear();
    in.seekg(start);
}

void DropByteOrderMark(std::string& text) {
    if (text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
}
