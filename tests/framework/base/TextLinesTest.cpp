#include "framework/base/TextLines.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

TEST(TextLines, CommentAndEmptyLinesEndInEitherLineEnd) {
    const struct {
        const char* text;
        int next;
        const char* rest;
    } cases[] = {
        {"# one\n\n#two\nN 1", 'N', "N 1"},
        {"# one\r\n\r\n#two\r\nN 1\r\n", 'N', "N 1\r\n"},
        {"\r\n\n\r\nE", 'E', "E"},
        {"\rx", '\r', "\rx"},
        {"  # not a comment", ' ', "  # not a comment"},
        {"# last", EOF, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::istringstream in(c.text);
        EXPECT_EQ(SkipCommentLines(in), c.next);
        std::string rest;
        std::getline(in, rest, '\0');
        EXPECT_EQ(rest, c.rest);
    }
}

TEST(TextLines, TheRestOfALineGoesUpToItsLimit) {
    std::istringstream crlf("abc\r\nnext");
    SkipRestOfLine(crlf);
    EXPECT_EQ(crlf.peek(), 'n');
    // A line longer than the limit is skipped in pieces.
    std::istringstream longLine(std::string(kMaxLineSkip + 5, 'x') + "\nnext");
    SkipRestOfLine(longLine);
    EXPECT_EQ(longLine.peek(), 'x');
    SkipRestOfLine(longLine);
    EXPECT_EQ(longLine.peek(), 'n');
}

}  // namespace
