/*
 * Reads characters and numbers directly from the stream's buffer, so these reads neither check nor
 * set the stream's state flags. Integer and Real skip blanks, gather the longest run that fits
 * their grammar in the shared token_ and convert it with std::from_chars. Characters taken for a
 * token are not put back when the conversion fails.
 */
#include "framework/base/ATextNumberReader.h"

#include <charconv>

#include "framework/base/TextLines.h"

namespace {

// The longest number token read; longer ones do not convert.
constexpr std::size_t kMaxToken = 64;

bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

}  // namespace

int ATextNumberReader::SkipComments() { return SkipCommentLines(in_); }

void ATextNumberReader::SkipLine() { SkipRestOfLine(in_); }

std::int64_t ATextNumberReader::CountLinesLeft() {
    constexpr int kEnd = std::char_traits<char>::eof();
    std::int64_t lines = 0;
    for (;;) {
        while (buffer_.sgetc() == ' ' || buffer_.sgetc() == '\t' || buffer_.sgetc() == '\r') buffer_.sbumpc();
        const int next = buffer_.sgetc();
        if (next == kEnd) return lines;
        // Leading blanks are gone by now, so a line of spaces stands at its newline and is not
        // counted. "3 4", an empty line, "# x" and "5" count as 2.
        if (next != '\n' && next != '#') ++lines;
        // Taken from the buffer itself: a line of any length, whatever the
        // state of the stream.
        while (buffer_.sgetc() != '\n' && buffer_.sgetc() != kEnd) buffer_.sbumpc();
        buffer_.sbumpc();
    }
}

bool ATextNumberReader::Character(char& c) {
    SkipBlanks();
    const int next = buffer_.sgetc();
    if (next == std::char_traits<char>::eof()) return false;
    buffer_.sbumpc();
    c = static_cast<char>(next);
    return true;
}

bool ATextNumberReader::Integer(std::int32_t& value) {
    SkipBlanks();
    token_.clear();
    int next = buffer_.sgetc();
    if (next == '+' || next == '-') next = Keep(next);
    while (IsDigit(next)) next = Keep(next);
    const char* first = token_.data();
    // std::from_chars accepts a leading minus but no plus, so the plus is stepped over.
    if (!token_.empty() && token_[0] == '+') ++first;
    const char* last = token_.data() + token_.size();
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last && token_.size() <= kMaxToken;
}

bool ATextNumberReader::Real(double& value) {
    SkipBlanks();
    token_.clear();
    bool point = false;
    bool exponent = false;
    bool digits = false;
    int next = buffer_.sgetc();
    if (next == '+' || next == '-') next = Keep(next);
    for (;;) {
        if (IsDigit(next)) {
            // Only digits before the exponent count, so "5." and ".5" are numbers while "." is
            // not.
            digits = digits || !exponent;
        } else if (next == '.' && !point && !exponent) {
            point = true;
        } else if ((next == 'e' || next == 'E') && digits && !exponent) {
            exponent = true;
            next = Keep(next);
            if (next == '+' || next == '-') next = Keep(next);
            // The next character is already in hand but not yet taken; the loop's closing Keep
            // would store it unchecked.
            continue;
        } else {
            break;
        }
        next = Keep(next);
    }
    if (!digits || token_.size() > kMaxToken) return false;
    const char* first = token_.data();
    if (token_[0] == '+') ++first;
    const char* last = token_.data() + token_.size();
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    // An exponent without digits ("1e") reads as the mantissa, as the
    // stream does; an overflow is no number.
    return error == std::errc() && end != first;
}

void ATextNumberReader::SkipBlanks() {
    while (IsBlank(buffer_.sgetc())) buffer_.sbumpc();
}

int ATextNumberReader::Keep(int c) {
    // Stores at most 65 characters, one more than kMaxToken, so that the callers can tell an
    // overlong token by its size. The rest is still taken from the buffer.
    if (token_.size() <= kMaxToken) token_.push_back(static_cast<char>(c));
    buffer_.sbumpc();
    return buffer_.sgetc();
}
