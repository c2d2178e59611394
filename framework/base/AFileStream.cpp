/*
 * Carries the object stream's bytes to and from an open file. The base class's WriteBytes and
 * ReadBytes run first and can turn a transfer down. Small writes wait in the buffer until one
 * would fill it, or until Flush, Seek or the destructor sends them out.
 */
#include "framework/base/AFileStream.h"

#include "kit/core/err.h"

#include <cstring>
#include <exception>

AFileStream::AFileStream(XFileAccess& file, std::int32_t mode) : file_(file) { SetMode(mode); }

AFileStream::~AFileStream() {
    if (buffered_ == 0) return;
    // A destructor cannot report: the pending error stays what it was.
    kit::QuietFrame([this] { file_.Write(buffer_, buffered_); });
    buffered_ = 0;
}

std::int32_t AFileStream::GetPosition() {
    std::int64_t position = std::int64_t{file_.GetPosition()} + buffered_;
    return position > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(position);
}

int AFileStream::WriteBytes(const void* data, std::int32_t count) {
    if (AStream::WriteBytes(data, count) == 0) return 0;
    if (count < 0) return 0;
    size_ = -1;  // the file may grow: asked again at the next read
    int answer = 1;
    // With 500 bytes buffered, 12 more already reach the limit (512 - 500): the 500 go out and the
    // 12 start the buffer afresh.
    if (count >= kBufferSize - buffered_) {
        std::int32_t pending = buffered_;
        // Cleared before the write, so that bytes the file refused are not sent a second time by
        // the destructor.
        buffered_ = 0;
        if (pending > 0) answer = file_.Write(buffer_, pending);
    }
    if (answer == 0) return 0;
    if (count >= kBufferSize) return file_.Write(data, count);
    std::memcpy(buffer_ + buffered_, data, static_cast<std::size_t>(count));
    buffered_ += count;
    return answer;
}

int AFileStream::ReadBytes(void* data, std::int32_t count) {
    if (AStream::ReadBytes(data, count) == 0) return 0;
    if (count < 0) return 0;
    return file_.Read(data, count);
}

void AFileStream::Flush() {
    if (buffered_ == 0) return;
    std::int32_t pending = buffered_;
    buffered_ = 0;
    if (file_.Write(buffer_, pending) == 0) FailWrite();
}

void AFileStream::Seek(std::int32_t position) {
    Flush();
    file_.SetPosition(position);
}

std::int64_t AFileStream::BytesLeft() {
    if (size_ < 0) size_ = file_.GetSize();
    const std::int64_t size = size_;
    if (size <= 0) return -1;
    std::int64_t left = size - file_.GetPosition();
    return left < 0 ? 0 : left;
}
