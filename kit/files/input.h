// A regular file read as a standard input stream.  What is no regular file
// (a folder, a named pipe, a device, a socket) does not open, at once, and
// the stream is failed from the start; Reason() says why.
#pragma once

#include <istream>
#include <memory>
#include <streambuf>
#include <string>

namespace kit::files {

class InputFile : public std::istream {
public:
    explicit InputFile(const std::string& path);
    ~InputFile() override;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // 0 once open, else the error number (see FILE_ErrorReason).
    int Error() const { return error_; }
    // Why the file did not open, in the system's words; empty when it did.
    std::string Reason() const;

private:
    std::unique_ptr<std::streambuf> buffer_;
    int error_ = 0;
};

}  // namespace kit::files
