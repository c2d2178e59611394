// A file in memory for the stream tests: it records every write that reaches
// it, counts the questions about its size and can be told to refuse writes.
#pragma once

#include "framework/base/XFileAccess.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

class MemoryFile : public XFileAccess {
public:
    MemoryFile() = default;
    explicit MemoryFile(std::string content) : bytes(std::move(content)) {}

    int Write(const void* data, std::int32_t count) override {
        writes.push_back(count);
        if (refuseWrites) return 0;
        std::size_t end = static_cast<std::size_t>(position) + static_cast<std::size_t>(count);
        if (bytes.size() < end) bytes.resize(end);
        std::memcpy(bytes.data() + position, data, static_cast<std::size_t>(count));
        position += count;
        return 1;
    }

    int Read(void* data, std::int32_t count) override {
        std::size_t left = bytes.size() - std::min(bytes.size(), static_cast<std::size_t>(position));
        std::size_t taken = std::min(left, static_cast<std::size_t>(count));
        std::memcpy(data, bytes.data() + position, taken);
        position += static_cast<std::int32_t>(taken);
        return taken == static_cast<std::size_t>(count) ? 1 : 0;
    }

    std::int32_t GetPosition() override { return position; }
    void SetPosition(std::int32_t offset) override { position = offset; }
    std::int32_t GetSize() override {
        ++sizeQueries;
        return static_cast<std::int32_t>(bytes.size());
    }

    std::string bytes;
    std::int32_t position = 0;
    std::vector<std::int32_t> writes;  // the count of every write that reached the file
    bool refuseWrites = false;
    int sizeQueries = 0;  // asking a real file's size costs a system call
};
