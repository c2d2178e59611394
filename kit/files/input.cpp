/*
 * Opens a path with FILE_OpenRegular and wraps the descriptor in a stream buffer that the object
 * owns, or leaves the stream failed with the error number kept for Reason().
 */
#include "kit/files/input.h"

#include "kit/files/file.h"

#include <cerrno>
#include <ext/stdio_filebuf.h>
#include <unistd.h>

namespace kit::files {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

}  // namespace

InputFile::InputFile(const std::string& path) : std::istream(nullptr) {
    const int fd = FILE_OpenRegular(path, &error_);
    if (fd >= 0) {
        auto buffer = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(fd, std::ios::in | std::ios::binary,
                                                                         kBufferSize);
        if (buffer->is_open()) {
            buffer_ = std::move(buffer);
        } else {
            error_ = errno != 0 ? errno : EBADF;
            ::close(fd);
        }
    }
    if (buffer_ != nullptr) {
        // The null buffer given to the base set badbit; rdbuf clears it, so the stream becomes
        // usable here.
        rdbuf(buffer_.get());
    } else {
        setstate(std::ios::failbit);
    }
}

InputFile::~InputFile() = default;

std::string InputFile::Reason() const { return error_ != 0 ? FILE_ErrorReason(error_) : std::string(); }

}  // namespace kit::files
