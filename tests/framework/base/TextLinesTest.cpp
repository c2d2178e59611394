/*
 * Tests the helpers that pass over comment lines, the rest of a line and a byte order mark at the
 * front of a text. Besides any result, the cases check what is left to read, since a helper that
 * took one character too many would spoil the parsing after it.
 */
#include "framework/base/TextLines.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// A lone carriage return ends no line, and a # after spaces starts no comment, so both stay
// unread.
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
        // None of the texts holds a NUL, so this reads everything left, line ends included.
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

TEST(TextLines, AByteOrderMarkAtTheStartIsPassedOverAndNothingElse) {
    const struct {
        const char* text;
        const char* rest;
    } cases[] = {
        {"\xEF\xBB\xBF" "3 2\r\n", "3 2\r\n"},
        {"\xEF\xBB\xBF", ""},
        {"3 2\n", "3 2\n"},
        // A start that is only like the mark stays whole.
        {"\xEF\xBB" "3", "\xEF\xBB" "3"},
        {"\xEF\xBB", "\xEF\xBB"},
        {"\xEF", "\xEF"},
        {"", ""},
        // Only the first mark is no part of the text.
        {"\xEF\xBB\xBF\xEF\xBB\xBF" "1", "\xEF\xBB\xBF" "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::istringstream in(c.text);
        SkipByteOrderMark(in);
        // A text shorter than the mark, such as one byte of it, must leave the stream readable;
        // only with nothing left may it be at its end.
        EXPECT_TRUE(in.good() || std::string(c.rest).empty());
        std::string rest;
        std::getline(in, rest, '\0');
        EXPECT_EQ(rest, c.rest);

        std::string whole = c.text;
        DropByteOrderMark(whole);
        EXPECT_EQ(whole, c.rest);
    }
}

}  // namespace
