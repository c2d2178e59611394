#include "framework/base/TextLines.h"

#include <istream>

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
