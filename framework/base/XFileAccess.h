// What a file stream needs of an open file: the byte transfers and the
// position.  The program's file object provides it.
#pragma once

#include <cstdint>

class XFileAccess {
public:
    virtual ~XFileAccess() = default;

    // Nonzero when all the bytes were written.
    virtual int Write(const void* data, std::int32_t count) = 0;
    // Nonzero only when exactly count bytes were read.
    virtual int Read(void* data, std::int32_t count) = 0;
    virtual std::int32_t GetPosition() = 0;
    virtual void SetPosition(std::int32_t offset) = 0;
    // The file's size in bytes; 0 when it cannot be told.
    virtual std::int32_t GetSize() = 0;
};
