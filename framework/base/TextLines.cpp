#include "framework/base/TextLines.h"

#include <istream>

void SkipRestOfLine(std::istream& in) { in.ignore(kMaxLineSkip, '\n'); }

int SkipCommentLines(std::istream& in) {
    for (;;) {
        const int next = in.peek();
        if (next != '#' && next != '\n') return next;
        SkipRestOfLine(in);
    }
}
