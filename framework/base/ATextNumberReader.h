// Numbers read from a text stream as the stream's formatted input takes
// them (white space of any kind between them, a sign, digits, a point and
// an exponent), converted in the "C" form whatever the locale.  The text
// readers of meshes and data files share it; it reads straight from the
// stream's buffer, so large files read fast.
#pragma once

#include <cstdint>
#include <istream>
#include <string>

class ATextNumberReader {
public:
    explicit ATextNumberReader(std::istream& in) : in_(in), buffer_(*in.rdbuf()) {}

    // Comment and empty lines (SkipCommentLines); answers the next
    // character without taking it.
    int SkipComments();
    // The rest of the current line (SkipRestOfLine).
    void SkipLine();
    // The next character itself, blanks not skipped; end of file at the end.
    int Peek() { return buffer_.sgetc(); }
    // Takes the next character.
    void Take() { buffer_.sbumpc(); }

    // The lines left up to the end of the text, empty, blank and comment
    // lines aside; the reader is left at the end.
    std::int64_t CountLinesLeft();

    // Blanks, then one character; false at the end of the text.
    bool Character(char& c);
    // Blanks, then a signed decimal integer that fits 32 bits.
    bool Integer(std::int32_t& value);
    // Blanks, then the longest prefix of a real as stream extraction takes
    // it: sign, digits, one point, an exponent after a digit.  An overflow
    // is no number.
    bool Real(double& value);

private:
    void SkipBlanks();
    int Keep(int c);

    std::istream& in_;
    std::streambuf& buffer_;
    std::string token_;
};
