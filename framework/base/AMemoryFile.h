// Bytes in memory as a file: what a stream writes there and reads back
// (a document's copy for a revert, tests, benchmarks).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "framework/base/XFileAccess.h"

class AMemoryFile : public XFileAccess {
public:
    AMemoryFile() = default;
    explicit AMemoryFile(std::vector<char> bytes) : bytes_(std::move(bytes)) {}

    // Writes at the position, growing the file as needed.
    int Write(const void* data, std::int32_t count) override;
    // Nonzero only when all the bytes were there.
    int Read(void* data, std::int32_t count) override;
    std::int32_t GetPosition() override { return static_cast<std::int32_t>(position_); }
    void SetPosition(std::int32_t offset) override { position_ = offset < 0 ? 0 : static_cast<std::size_t>(offset); }
    std::int32_t GetSize() override { return static_cast<std::int32_t>(bytes_.size()); }
    const std::vector<char>& Bytes() const { return bytes_; }

private:
    std::vector<char> bytes_;
    std::size_t position_ = 0;
};
