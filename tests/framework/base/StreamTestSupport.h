// Helpers of the stream tests: hand-built stream images and error checks.
#pragma once

#include "framework/base/AFileStream.h"
#include "kit/core/err.h"
#include "tests/framework/base/MemoryFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace streamtest {

// A text sub-mode field: the text, then NUL bytes up to the width.
inline std::string Field(const std::string& text, std::size_t width) {
    std::string field = text;
    field.resize(width, '\0');
    return field;
}

inline std::string TextShort(int value) { return Field(std::to_string(value), 7); }
inline std::string TextInt(long long value) { return Field(std::to_string(value), 12); }
inline std::string TextString(const std::string& text) {
    return TextInt(static_cast<long long>(text.size())) + text;
}

// A stream header in the text sub-mode.
inline std::string Header(int formatVersion, const std::string& versionText = "Loomwright 4.20.23",
                          const std::string& banner = "hand-made") {
    return TextShort(formatVersion) + TextInt(4) + TextInt(20) + TextInt(23) + TextShort(3) +
           TextString(versionText) + TextString(banner);
}

// Runs the body and answers the error it raised; fails the test when it
// raised none.
inline kit::ErrorRecord ErrorOf(const std::function<void()>& body) {
    ERR_Clear();
    kit::ErrorRecord raised;
    if (kit::CatchFrame(body, [&](const kit::ErrorRecord& record) {
            raised = record;
            EXPECT_EQ(record, kit::PendingError());
        })) {
        ADD_FAILURE() << "no error was raised";
    }
    ERR_Clear();
    return raised;
}

// The refusal of a stream: severity 3, code -996, message 7.
inline void ExpectRefused(const kit::ErrorRecord& error, const std::string& text) {
    EXPECT_EQ(error.severity, 3);
    EXPECT_EQ(error.code, -996);
    EXPECT_EQ(error.messageId, 7);
    EXPECT_EQ(error.args[1], text);
}

// Writes through a file stream in the binary (1) or text (0) sub-mode and
// flushes; answers the size of the stream's header.
inline std::int32_t WriteThrough(MemoryFile& file, int binary,
                                 const std::function<void(AStream&)>& body) {
    AFileStream stream(file, AStream::kWriteMode);
    const std::int32_t headerSize = stream.GetPosition();
    stream.SetBinary(binary);
    body(stream);
    stream.Flush();
    return headerSize;
}

// Reads what WriteThrough wrote, from the start of the file.
inline void ReadThrough(MemoryFile& file, int binary, const std::function<void(AStream&)>& body) {
    file.position = 0;
    AFileStream stream(file, AStream::kReadMode);
    stream.SetBinary(binary);
    body(stream);
}

}  // namespace streamtest
