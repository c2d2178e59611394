// A stream that only counts the bytes written to it: the size of a save.
#pragma once

#include "framework/base/AStream.h"

class ACountStream : public AStream {
public:
    // Counts the header too.
    ACountStream();

    std::int32_t GetPosition() override;
    // The largest position reached.
    std::int32_t GetSize() override;
    int WriteBytes(const void* data, std::int32_t count) override;
    int ReadBytes(void* data, std::int32_t count) override;

    // Moves the position; the size stays until the position passes it.
    virtual void SetPosition(std::int32_t position);

private:
    void Count(std::int32_t count);

    std::int32_t position_ = 0;
    std::int32_t largest_ = 0;
};
