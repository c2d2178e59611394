// The binary file under every shapefile and DBF file: one file open for
// reading or writing, a sticky good flag and the byte position, with the
// 16-bit, 32-bit and double values of the files converted between their
// byte order and the processor's.
//
// Every operation does nothing while the flag is down; the first failing
// one lowers it for good.  Callers test IsGood after each step.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class ShapeStream {
public:
    ShapeStream() = default;
    ~ShapeStream();
    ShapeStream(const ShapeStream&) = delete;
    ShapeStream& operator=(const ShapeStream&) = delete;

    // Good when the file opened (for reading: and its size is known).  Only
    // a regular file opens for reading; Error() says what else was found.
    bool OpenForReading(const std::string& path);
    // Creates or truncates the file.
    bool OpenForWriting(const std::string& path);
    // Writes the file open for writing (`fd`, a new empty file), which the
    // stream takes over and closes.
    bool OpenForWriting(int fd);
    void Close();
    // Writes what is buffered and waits until the disk holds it (a disk
    // that fills may say so only here); the good flag.
    bool Sync();

    bool IsGood() const { return good_; }
    // A caller stops the stream on a fault of its own.
    void Fail() { good_ = false; }
    // The system's error number of the operation that lowered the flag (0
    // when the file was only short or a caller stopped the stream), or the
    // kit's own of an open that found no regular file (FILE_ErrorReason
    // words either).
    int Error() const { return error_; }

    // Test seam of the file layer: after so many more bytes written by any
    // stream, writes fail with the error number (ENOSPC: a disk that
    // fills); a negative count takes the seam away.
    static void FailWritesAfterForTesting(std::int64_t bytes, int error);
    std::int64_t Position() const { return position_; }
    // The file's size at the open (reading).
    std::int64_t Size() const { return size_; }

    std::uint8_t ReadByte();
    // Fewer than n bytes lower the flag; with the flag down the buffer is
    // filled with zeros.
    void ReadBytes(void* buffer, std::size_t n);
    std::int16_t ReadInt16LE();
    std::int32_t ReadInt32BE();
    std::int32_t ReadInt32LE();
    double ReadDoubleLE();
    // The next byte without taking it; -1 at the end or with the flag down.
    int Peek();
    void Skip(std::int64_t n);
    // Forward by skipping, backward by seeking; the position becomes p.
    void SeekTo(std::int64_t p);

    void WriteByte(std::uint8_t value);
    void WriteBytes(const void* buffer, std::size_t n);
    void WriteInt16LE(std::int16_t value);
    void WriteInt32BE(std::int32_t value);
    void WriteInt32LE(std::int32_t value);
    void WriteDoubleLE(double value);

private:
    // Lowers the flag with the error number.
    void Failed(int error);

    std::FILE* file_ = nullptr;
    bool good_ = false;
    int error_ = 0;
    bool writing_ = false;
    std::int64_t position_ = 0;
    std::int64_t size_ = 0;
};

// Byte order helpers shared by the readers and writers of whole blocks.
namespace shapebytes {
inline std::int32_t Int32BE(const std::uint8_t* p) {
    return static_cast<std::int32_t>((std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                     (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]});
}
inline std::int32_t Int32LE(const std::uint8_t* p) {
    return static_cast<std::int32_t>((std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) |
                                     (std::uint32_t{p[1]} << 8) | std::uint32_t{p[0]});
}
double DoubleLE(const std::uint8_t* p);
void PutInt32BE(std::uint8_t* p, std::int32_t value);
void PutInt32LE(std::uint8_t* p, std::int32_t value);
void PutDoubleLE(std::uint8_t* p, double value);
}  // namespace shapebytes
