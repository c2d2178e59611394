// The object stream over an open file, with a small write buffer.
#pragma once

#include "framework/base/AStream.h"
#include "framework/base/XFileAccess.h"

class AFileStream : public AStream {
public:
    static constexpr std::int32_t kBufferSize = 512;

    // The file must be open in the direction of the mode (1 read, 2 write);
    // it is not owned.  The header is transferred here: written, or read and
    // checked (a refused header raises "Bad file format.").
    AFileStream(XFileAccess& file, std::int32_t mode);
    // Writes bytes still buffered, best effort: a save calls Flush first, so
    // that a failure is reported.
    ~AFileStream() override;

    // The file's position plus the buffered bytes.
    std::int32_t GetPosition() override;
    // Gathers small writes in the buffer; writes of a buffer's size or more
    // go straight to the file after the buffered bytes.
    int WriteBytes(const void* data, std::int32_t count) override;
    int ReadBytes(void* data, std::int32_t count) override;

    // Writes the buffered bytes, then moves the file's position.
    virtual void Seek(std::int32_t position);

    // Writes the buffered bytes; raises when the file refuses them.
    void Flush();

protected:
    // The file's size is asked at the first check of a read and kept until
    // the stream writes: a file being read does not change its size, and
    // asking costs a system call.
    std::int64_t BytesLeft() override;

private:
    XFileAccess& file_;
    char buffer_[kBufferSize];
    std::int32_t buffered_ = 0;
    std::int64_t size_ = -1;  // not asked yet
};
