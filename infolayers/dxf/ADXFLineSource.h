// The lines of a text stream, read in large chunks: each line without its
// line break ("\n", "\r\n" or a lone "\r" before "\n"), the last one also
// when no line break ends it.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

class ADXFLineSource {
public:
    explicit ADXFLineSource(std::istream& in) : in_(in) {}

    // The next line, valid until the next call; false at the end.
    bool Next(std::string_view& line);
    // Bytes of the stream taken so far.
    std::uint64_t Position() const { return consumed_ + position_; }

private:
    // Reads another chunk behind what is left; false when none came.
    bool Refill();

    std::istream& in_;
    std::string buffer_;
    std::size_t position_ = 0;
    std::uint64_t consumed_ = 0;
    bool atEnd_ = false;
};
