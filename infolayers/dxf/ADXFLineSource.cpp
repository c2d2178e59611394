/*
 * Splits a stream into lines held in one buffer. Next searches from position_ and has Refill
 * append a chunk whenever no line break is found. Refill first drops the bytes already taken,
 * which moves the rest and ends earlier views.
 */
#include "infolayers/dxf/ADXFLineSource.h"

#include <cstring>

namespace {

constexpr std::size_t kChunk = std::size_t{1} << 16;

}  // namespace

bool ADXFLineSource::Refill() {
    if (atEnd_) return false;
    buffer_.erase(0, position_);
    // Moves the dropped bytes into consumed_ before position_ becomes 0, so Position() stays the
    // same.
    consumed_ += position_;
    position_ = 0;
    const std::size_t kept = buffer_.size();
    buffer_.resize(kept + kChunk);
    in_.read(buffer_.data() + kept, static_cast<std::streamsize>(kChunk));
    const auto got = static_cast<std::size_t>(in_.gcount());
    buffer_.resize(kept + got);
    if (got == 0) atEnd_ = true;
    return got != 0;
}

bool ADXFLineSource::Next(std::string_view& line) {
    // Bytes after the line's start already searched for its line break.
    std::size_t searched = 0;
    for (;;) {
        const std::size_t from = position_ + searched;
        const void* found = std::memchr(buffer_.data() + from, '\n', buffer_.size() - from);
        if (found == nullptr) {
            // Counted from position_, so it still holds after Refill moves the line's start to 0.
            searched = buffer_.size() - position_;
            if (Refill()) continue;
            // The last line, without a line break.
            if (position_ >= buffer_.size()) return false;
        }
        const std::size_t end = found != nullptr
                                    ? static_cast<std::size_t>(static_cast<const char*>(found) - buffer_.data())
                                    : buffer_.size();
        line = std::string_view(buffer_.data() + position_, end - position_);
        // An unterminated last line leaves position_ at the buffer's end, so the next call returns
        // false.
        position_ = found != nullptr ? end + 1 : end;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return true;
    }
}
