/*
 * A stdio file is wrapped here so that a run of reads or writes can be made without checking each
 * one. The typed reads and writes build or split their bytes by shifts, which gives the same
 * result on any processor, and pass them through ReadBytes and WriteBytes, which move the position
 * by what was transferred. Each open first closes the file before it and then resets the position,
 * size and error. The first failure decides the error number, and later calls leave it alone. The
 * byte limit for tests is shared by all streams of the process.
 */
#include "plugins/polyport/ShapeStream.h"

#include "kit/files/file.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The test seam: bytes that may still be written, and the error after them.
std::int64_t gWritesLeft = -1;
// Used only while the count above is not negative. A test has to set a negative count again, or
// streams opened later run into the same limit.
int gWriteError = 0;

}  // namespace

namespace shapebytes {

// Starts at the highest byte, p[7], so that p[0] ends in the lowest bits: 3F in p[7] and F0 in
// p[6] with zeros below give 3FF0000000000000, which is 1.0. Copying the bits also works where p
// is not aligned for a double.
double DoubleLE(const std::uint8_t* p) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void PutInt32BE(std::uint8_t* p, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

void PutInt32LE(std::uint8_t* p, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

void PutDoubleLE(std::uint8_t* p, double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof value);
    for (int i = 0; i < 8; ++i) {
        p[i] = static_cast<std::uint8_t>(bits);
        bits >>= 8;
    }
}

}  // namespace shapebytes

ShapeStream::~ShapeStream() { Close(); }

void ShapeStream::FailWritesAfterForTesting(std::int64_t bytes, int error) {
    gWritesLeft = bytes;
    gWriteError = error;
}

// A failure that follows another, such as a closing flush after a failed write, must not replace
// the number of the first.
void ShapeStream::Failed(int error) {
    if (good_) error_ = error;
    good_ = false;
}

bool ShapeStream::OpenForReading(const std::string& path) {
    // Has to come before the resets: Close looks at writing_ of the old file and may still set the
    // error.
    Close();
    writing_ = false;
    position_ = 0;
    size_ = 0;
    error_ = 0;
    // Only a regular file: a named pipe would keep the opening waiting for
    // a writer, a device such as /dev/zero would never end.
    const int fd = FILE_OpenRegular(path, &error_);
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0) {
        file_ = ::fdopen(fd, "rb");
        if (file_ == nullptr) error_ = errno;
    } else if (fd >= 0) {
        error_ = errno;
    }
    // fdopen owns the descriptor only when it succeeds; otherwise it is closed here, after errno
    // was saved.
    if (fd >= 0 && file_ == nullptr) ::close(fd);
    good_ = file_ != nullptr;
    if (good_) size_ = static_cast<std::int64_t>(info.st_size);
    return good_;
}

bool ShapeStream::OpenForWriting(const std::string& path) {
    Close();
    writing_ = true;
    position_ = 0;
    size_ = 0;
    error_ = 0;
    file_ = std::fopen(path.c_str(), "wb");
    good_ = file_ != nullptr;
    if (!good_) error_ = errno;
    return good_;
}

// The descriptor is taken over even when this fails, so the caller must not close it afterwards.
bool ShapeStream::OpenForWriting(int fd) {
    Close();
    writing_ = true;
    position_ = 0;
    size_ = 0;
    error_ = 0;
    file_ = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    good_ = file_ != nullptr;
    if (!good_) {
        error_ = fd >= 0 ? errno : EBADF;
        if (fd >= 0) ::close(fd);
    }
    return good_;
}

// The flag is not reset, so IsGood after Close still tells whether the buffered bytes were
// written. A second call does nothing, which lets the destructor follow an explicit Close.
void ShapeStream::Close() {
    if (file_ != nullptr) {
        // A write that the closing flush loses is a failed write.
        if (std::fclose(file_) != 0 && writing_) Failed(errno);
        file_ = nullptr;
    }
}

bool ShapeStream::Sync() {
    if (file_ == nullptr || !writing_ || !good_) return good_;
    // The flush must come first, since fsync knows nothing of bytes still in the stdio buffer.
    if (std::fflush(file_) != 0 || ::fsync(::fileno(file_)) != 0) Failed(errno);
    return good_;
}

void ShapeStream::ReadBytes(void* buffer, std::size_t n) {
    if (n == 0) return;
    if (!good_) {
        std::memset(buffer, 0, n);
        return;
    }
    const std::size_t got = std::fread(buffer, 1, n, file_);
    position_ += static_cast<std::int64_t>(got);
    // With 3 bytes left, a read of 8 moves the position by 3, zeroes the other 5 and leaves error
    // 0, as the end of the file is no system error.
    if (got < n) {
        Failed(std::ferror(file_) != 0 ? errno : 0);
        std::memset(static_cast<char*>(buffer) + got, 0, n - got);
    }
}

std::uint8_t ShapeStream::ReadByte() {
    std::uint8_t b = 0;
    ReadBytes(&b, 1);
    return b;
}

std::int16_t ShapeStream::ReadInt16LE() {
    std::uint8_t b[2];
    ReadBytes(b, 2);
    return static_cast<std::int16_t>(b[0] | (b[1] << 8));
}

std::int32_t ShapeStream::ReadInt32BE() {
    std::uint8_t b[4];
    ReadBytes(b, 4);
    return shapebytes::Int32BE(b);
}

std::int32_t ShapeStream::ReadInt32LE() {
    std::uint8_t b[4];
    ReadBytes(b, 4);
    return shapebytes::Int32LE(b);
}

double ShapeStream::ReadDoubleLE() {
    std::uint8_t b[8];
    ReadBytes(b, 8);
    return shapebytes::DoubleLE(b);
}

// Reaching the end here leaves the flag up, so a caller can ask whether more follows without
// stopping the stream.
int ShapeStream::Peek() {
    if (!good_) return -1;
    const int c = std::fgetc(file_);
    if (c == EOF) return -1;
    std::ungetc(c, file_);
    return c;
}

// fseek would accept a place beyond the end, hence the check against the size: at byte 100 of 120,
// skipping 20 is good and 21 lowers the flag.
void ShapeStream::Skip(std::int64_t n) {
    if (!good_ || n <= 0) return;
    // A file read never skips past its end.
    if ((!writing_ && position_ + n > size_) || std::fseek(file_, static_cast<long>(n), SEEK_CUR) != 0) {
        good_ = false;
        return;
    }
    position_ += n;
}

void ShapeStream::SeekTo(std::int64_t p) {
    if (!good_) return;
    if (p > position_) {
        Skip(p - position_);
        return;
    }
    if (p < 0 || std::fseek(file_, static_cast<long>(p), SEEK_SET) != 0) {
        good_ = false;
        return;
    }
    position_ = p;
}

void ShapeStream::WriteBytes(const void* buffer, std::size_t n) {
    if (!good_ || n == 0) return;
    if (gWritesLeft >= 0) {
        // A block that does not fit is refused whole: with 10 bytes left, a write of 8 leaves 2,
        // and a following write of 4 fails with nothing written.
        if (static_cast<std::int64_t>(n) > gWritesLeft) {
            gWritesLeft = 0;
            Failed(gWriteError);
            return;
        }
        gWritesLeft -= static_cast<std::int64_t>(n);
    }
    if (std::fwrite(buffer, 1, n, file_) != n) {
        Failed(errno);
        return;
    }
    position_ += static_cast<std::int64_t>(n);
}

void ShapeStream::WriteByte(std::uint8_t value) { WriteBytes(&value, 1); }

void ShapeStream::WriteInt16LE(std::int16_t value) {
    const auto v = static_cast<std::uint16_t>(value);
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
    WriteBytes(b, 2);
}

void ShapeStream::WriteInt32BE(std::int32_t value) {
    std::uint8_t b[4];
    shapebytes::PutInt32BE(b, value);
    WriteBytes(b, 4);
}

void ShapeStream::WriteInt32LE(std::int32_t value) {
    std::uint8_t b[4];
    shapebytes::PutInt32LE(b, value);
    WriteBytes(b, 4);
}

void ShapeStream::WriteDoubleLE(double value) {
    std::uint8_t b[8];
    shapebytes::PutDoubleLE(b, value);
    WriteBytes(b, 8);
}
