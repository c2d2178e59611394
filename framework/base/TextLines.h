// Line skipping shared by the text readers (contour, mesh, data and picture
// texts): the rest of a line, and comment and empty lines.
#pragma once

#include <iosfwd>
#include <string>

// The most characters one skip passes over, the line feed included.
inline constexpr int kMaxLineSkip = 32767;

// Skips the rest of the current line: up to kMaxLineSkip characters,
// through the next line feed.
void SkipRestOfLine(std::istream& in);

// While the next line is a comment ("#") or empty (a line feed, or a
// carriage return and a line feed), skips that line (each skip as
// SkipRestOfLine).  Answers the next character without taking it
// (end of file at the end).
int SkipCommentLines(std::istream& in);

// A UTF-8 byte order mark (EF BB BF), which spreadsheets and some editors
// write at the start of a text file, is no part of the text.  Skips it when
// the stream starts with it; any other start is left unread.
void SkipByteOrderMark(std::istream& in);

// The same for a text held whole: drops the mark from its start.
void DropByteOrderMark(std::string& text);
