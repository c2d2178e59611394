// Value records of the data handlers on the object stream.
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AFileStream.h"
#include "tests/framework/base/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace streamtest;

namespace {

// Round-trips handler values through an in-memory file, and feeds the handlers hand-composed
// records to pin down refusals and the rules of older format versions. A writing test closes its
// output stream in an inner scope after a flush; where the record is read back, the test rewinds
// the shared file and reads in the same sub-mode. Handler dereferences the lookup result
// unchecked, so a test may only pass codes that FindByCode knows.
ADataHandler& Handler(std::int32_t code) { return *ADataHandlerManager::FindByCode(code); }

// The error state is cleared on both sides of a test, so a refusal provoked in one cannot colour
// the next.
class ValueRecordTest : public testing::Test {
protected:
    void SetUp() override { ERR_Clear(); }
    void TearDown() override { ERR_Clear(); }
};

// Builds a value under a code the caller picks, such as 34, which the round trip expects to come
// back as 32.
GeneralValue Plain(std::int32_t code, std::int32_t integer) {
    GeneralValue::Payload payload{};
    payload.integer = integer;
    GeneralValue v;
    v.SetPlain(code, payload);
    return v;
}

TEST_F(ValueRecordTest, EveryTypeRoundTripsInBothSubModes) {
    struct Case {
        std::int32_t handler;
        GeneralValue value;
        std::int32_t readCode;  // the code that comes back
    };
    const Case cases[] = {
        {16, GeneralValue::Boolean(true), 16},
        {16, GeneralValue::Boolean(false), 16},
        {32, GeneralValue::Integer(-42), 32},
        {32, Plain(34, 9), 32},  // the mark of an integer is not stored
        {48, GeneralValue::Real(-2.5e-7), 48},
        {48, GeneralValue::Special(valuetype::kNaN), 49},
        {48, GeneralValue::Special(valuetype::kNA), 50},
        {4160, GeneralValue::Text("with \"quotes\" and\nlines"), 4160},
        {4160, GeneralValue::Text(""), 4160},
        {4160, GeneralValue::Special(valuetype::kNA), 50},
    };
    for (int binary : {0, 1}) {
        MemoryFile file;
        {
            // The inner scope ends the writer before the reader opens on the same MemoryFile.
            AFileStream out(file, AStream::kWriteMode);
            out.SetBinary(binary);
            for (const Case& c : cases) Handler(c.handler).WriteValue(out, c.value);
            out.Flush();
        }
        // Writing leaves the position at the end; without the rewind the reader would start behind
        // the records.
        file.position = 0;
        AFileStream in(file, AStream::kReadMode);
        in.SetBinary(binary);
        for (const Case& c : cases) {
            // Starting from an unrelated string exposes a read that leaves its target alone:
            // either the code or the text then differs from the expected one.
            GeneralValue read = GeneralValue::Text("replaced");
            Handler(c.handler).ReadValue(in, read);
            EXPECT_EQ(read.TypeCode(), c.readCode) << c.handler << " binary " << binary;
            // The branch follows the written value, not the handler: a special written through
            // 4160 that has no text falls through to the integer comparison.
            if (c.value.TextValue() != nullptr) {
                ASSERT_NE(read.TextValue(), nullptr);
                EXPECT_EQ(*read.TextValue(), *c.value.TextValue());
            } else if (c.handler == 48) {
                EXPECT_EQ(read.RealValue(), c.value.RealValue());
            } else {
                EXPECT_EQ(read.IntegerValue(), c.value.IntegerValue());
            }
        }
        // Ending exactly at the last byte shows that the reads consumed as much as the writes
        // produced, in both sub-modes.
        EXPECT_EQ(file.position, static_cast<std::int32_t>(file.bytes.size()));
    }
}

TEST_F(ValueRecordTest, RealRecordsCarryOtherPlainPayloads) {
    // An integer written through the "Real" handler keeps its payload bytes
    // and its code in the binary sub-mode.
    MemoryFile file;
    {
        AFileStream out(file, AStream::kWriteMode);
        out.SetBinary(1);
        Handler(48).WriteValue(out, GeneralValue::Integer(123456));
        out.Flush();
    }
    file.position = 0;
    AFileStream in(file, AStream::kReadMode);
    in.SetBinary(1);
    GeneralValue read;
    Handler(48).ReadValue(in, read);
    EXPECT_EQ(read.TypeCode(), 32);
    EXPECT_EQ(read.IntegerValue(), 123456);
}

TEST_F(ValueRecordTest, CodeThatDoesNotBelongToTheHandlerIsRefused) {
    // The explicit length is needed because the literal holds zero bytes, at which a plain string
    // constructor would stop.
    std::string realBytes("\0\0\0\0\0\0\xF0\x3F", 8);
    std::string text("\4\0\0\0text", 8);
    struct Case {
        std::int32_t handler;
        std::string record;
    };
    // The two bytes after each payload are the code, low byte first: 0x40 0x10 is 64 + 16 * 256 =
    // 4160.
    const Case cases[] = {
        {48, realBytes + std::string("\x40\x10", 2)},  // 4160: a string without its text
        {48, realBytes + std::string("\x80\0", 2)},    // 128: the payload would be pointers
        {48, realBytes + std::string("\x30\x30", 2)},  // 12336: a timed real
        {48, realBytes + std::string("\xFF\xFF", 2)},  // -1
        {4160, text + std::string("\x30\0", 2)},       // 48: a plain real
        {4160, text + std::string("\x40\x30", 2)},     // 12352: a timed string
    };
    for (const Case& c : cases) {
        MemoryFile file(Header(82) + c.record);
        AFileStream in(file, AStream::kReadMode);
        in.SetBinary(1);
        GeneralValue read;
        ExpectRefused(ErrorOf([&] { Handler(c.handler).ReadValue(in, read); }), "Bad file format.");
        // A refused record must not leave a half-read value behind: the target still has code 0.
        EXPECT_EQ(read.TypeCode(), 0) << c.handler;
    }
}

TEST_F(ValueRecordTest, OldRealsHaveNoCode) {
    // Before format version 24 a real is the double alone.
    MemoryFile file(Header(23) + Field("1.5", 25) + TextInt(7));
    AFileStream in(file, AStream::kReadMode);
    GeneralValue read;
    std::int32_t next = 0;
    Handler(48).ReadValue(in, read);
    in.ReadInt(next);
    EXPECT_EQ(read.TypeCode(), 48);
    EXPECT_EQ(read.RealValue(), 1.5);
    EXPECT_EQ(next, 7);

    MemoryFile newer(Header(24) + Field("0", 25) + TextShort(49));
    AFileStream in24(newer, AStream::kReadMode);
    // The target still holds code 48 from the first read, so the 49 can only come from this
    // record.
    Handler(48).ReadValue(in24, read);
    EXPECT_EQ(read.TypeCode(), 49);
}

TEST_F(ValueRecordTest, HandlerCodesCountFromVersion46) {
    // Both versions store the same two codes, 4160 and 16; at 45 the reader answers "Real" for
    // either, at 46 it follows them.
    for (int version : {45, 46}) {
        MemoryFile file(Header(version) + TextShort(4160) + TextShort(16));
        AFileStream in(file, AStream::kReadMode);
        ADataHandler* first = nullptr;
        ADataHandler* second = nullptr;
        ReadHandlerCode(in, first);
        ReadHandlerCode(in, second);
        EXPECT_EQ(first->GetTypeName(), version == 45 ? "Real" : "String");
        EXPECT_EQ(second->GetTypeName(), version == 45 ? "Real" : "Boolean");
    }
    MemoryFile file;
    {
        AFileStream out(file, AStream::kWriteMode);
        WriteHandlerCode(out, &Handler(4160));
        out.Flush();
    }
    // Only the tail is compared, since the stream writes its own bytes ahead of the code. The 7
    // has to equal the length of TextShort's result.
    EXPECT_EQ(file.bytes.substr(file.bytes.size() - 7), TextShort(4160));
}

}  // namespace
