#include "framework/base/ACountStream.h"
#include "framework/base/AFileStream.h"
#include "tests/framework/base/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace streamtest;

namespace {

class AFileStreamTest : public testing::Test {
protected:
    void SetUp() override { ERR_Clear(); }
    void TearDown() override { ERR_Clear(); }

    // A write stream whose header has already reached the file.
    std::unique_ptr<AFileStream> OpenFlushed() {
        auto stream = std::make_unique<AFileStream>(file, AStream::kWriteMode);
        stream->Flush();
        header = file.bytes.size();
        file.writes.clear();
        return stream;
    }

    void WriteBytes(AFileStream& stream, std::size_t count, char byte = 'b') {
        std::string data(count, byte);
        EXPECT_NE(stream.WriteBytes(data.data(), static_cast<std::int32_t>(count)), 0);
    }

    MemoryFile file;
    std::size_t header = 0;
};

TEST_F(AFileStreamTest, SmallWritesGatherUntilTheBufferWouldFill) {
    auto stream = OpenFlushed();
    for (int i = 0; i < 511; ++i) WriteBytes(*stream, 1);
    EXPECT_TRUE(file.writes.empty());
    EXPECT_EQ(stream->GetPosition(), static_cast<std::int32_t>(header + 511));
    WriteBytes(*stream, 1);  // the 512th flushes the 511 and is buffered
    EXPECT_EQ(file.writes, std::vector<std::int32_t>{511});
    EXPECT_EQ(stream->GetPosition(), static_cast<std::int32_t>(header + 512));
    stream->Flush();
    EXPECT_EQ(file.writes, (std::vector<std::int32_t>{511, 1}));
    EXPECT_EQ(file.bytes.size(), header + 512);
}

TEST_F(AFileStreamTest, LargeWritesGoStraightThroughAfterTheBufferedBytes) {
    auto stream = OpenFlushed();
    WriteBytes(*stream, 600, 'a');
    EXPECT_EQ(file.writes, std::vector<std::int32_t>{600});
    WriteBytes(*stream, 10, 'b');
    WriteBytes(*stream, 600, 'c');
    EXPECT_EQ(file.writes, (std::vector<std::int32_t>{600, 10, 600}));
    EXPECT_EQ(file.bytes.substr(header), std::string(600, 'a') + std::string(10, 'b') +
                                             std::string(600, 'c'));
}

TEST_F(AFileStreamTest, DeletingTheStreamWritesTheBufferedBytes) {
    auto stream = OpenFlushed();
    WriteBytes(*stream, 5);
    stream.reset();
    EXPECT_EQ(file.writes, std::vector<std::int32_t>{5});
}

TEST_F(AFileStreamTest, SeekWritesPendingBytesFirst) {
    auto stream = OpenFlushed();
    WriteBytes(*stream, 5, 'x');
    stream->Seek(0);
    EXPECT_EQ(file.bytes.substr(header), "xxxxx");
    stream->WriteChar('8');
    stream->Flush();
    EXPECT_EQ(file.bytes[0], '8');
    EXPECT_EQ(file.bytes.size(), header + 5);
}

TEST_F(AFileStreamTest, RefusedWritesRaise) {
    auto stream = OpenFlushed();
    stream->WriteString("kept in the buffer");
    file.refuseWrites = true;
    kit::ErrorRecord flushError = ErrorOf([&] { stream->Flush(); });
    EXPECT_EQ(flushError.severity, 3);
    EXPECT_EQ(flushError.code, -999);

    stream->WriteInt(1);
    kit::ErrorRecord bigWrite = ErrorOf([&] { stream->WriteString(std::string(1000, 'z')); });
    EXPECT_EQ(bigWrite.code, -999);
}

// Stops after a number of ticks, recording a cancellation when told to.
struct Stopper {
    int ticksLeft;
    bool recordCancel;
    std::vector<std::int32_t> positions;
};

int StopAfter(std::int32_t position, void* data) {
    auto* stopper = static_cast<Stopper*>(data);
    stopper->positions.push_back(position);
    if (stopper->ticksLeft-- > 0) return 1;
    if (stopper->recordCancel) {
        kit::PendingError() = kit::ErrorRecord{0, -998, 0, {}};
    }
    return 0;
}

TEST_F(AFileStreamTest, ProgressSeesPositionsAndCanStopTheTransfer) {
    auto stream = OpenFlushed();
    Stopper stopper{2, true, {}};
    stream->SetProgressCallback(&StopAfter, &stopper);
    stream->WriteInt(1);
    stream->WriteInt(2);
    kit::ErrorRecord error = ErrorOf([&] { stream->WriteInt(3); });
    EXPECT_EQ(error.severity, 0);  // the cancellation the function recorded
    EXPECT_EQ(error.code, -998);
    const auto h = static_cast<std::int32_t>(header);
    EXPECT_EQ(stopper.positions, (std::vector<std::int32_t>{h, h + 12, h + 24}));

    // Reading: a stop without a recorded reason is a refused stream.
    MemoryFile readable(file.bytes);
    readable.bytes += std::string(36, '0');
    AFileStream in(readable, AStream::kReadMode);
    Stopper quiet{0, false, {}};
    in.SetProgressCallback(&StopAfter, &quiet);
    std::int32_t value = 0;
    ExpectRefused(ErrorOf([&] { in.ReadInt(value); }), "Bad file format.");
}

// A read checks every text and count against the bytes left in the file,
// and asks the file's size once for all of them (a system call each time
// made a large project slow to open): a text that claims more bytes than
// the file still holds is refused all the same.
TEST_F(AFileStreamTest, ReadingAsksTheSizeOnceAndStillRefusesOverlongTexts) {
    for (int binary : {0, 1}) {
        SCOPED_TRACE(binary != 0 ? "binary" : "text");
        MemoryFile written;
        WriteThrough(written, binary, [](AStream& out) {
            for (int i = 0; i < 300; ++i) out.WriteString("node " + std::to_string(i));
            out.WriteString(std::string(50, 'z'));
        });
        written.bytes.resize(written.bytes.size() - 10);  // the last text cut short
        ReadThrough(written, binary, [](AStream& in) {
            std::string text;
            for (int i = 0; i < 300; ++i) {
                in.ReadString(text);
                ASSERT_EQ(text, "node " + std::to_string(i));
            }
            ExpectRefused(ErrorOf([&] { in.ReadString(text); }), "Bad file format.");
        });
        EXPECT_EQ(written.sizeQueries, 1);
    }
}

// Writes a small document: texts and numbers in both sub-modes.
void WriteContent(AStream& stream) {
    stream.WriteString("title").WriteInt(3).WriteDouble(2.5);
    stream.SetBinary(1);
    for (int i = 0; i < 200; ++i) stream.WriteInt(i).WriteShort(1).WriteBool(true);
    stream.WriteString(std::string(700, 'x'));
}

TEST_F(AFileStreamTest, CountStreamCountsExactlyWhatASaveWrites) {
    ACountStream count;
    WriteContent(count);
    {
        AFileStream stream(file, AStream::kWriteMode);
        WriteContent(stream);
        stream.Flush();
    }
    EXPECT_EQ(count.GetSize(), static_cast<std::int32_t>(file.bytes.size()));
    EXPECT_EQ(count.GetPosition(), count.GetSize());
}

TEST_F(AFileStreamTest, CountStreamKeepsItsLargestPosition) {
    ACountStream count;
    const std::int32_t header = count.GetSize();
    count.SetPosition(0);
    count.WriteInt(1);  // 12 bytes in the text sub-mode
    EXPECT_EQ(count.GetPosition(), 12);
    EXPECT_EQ(count.GetSize(), header);
    count.SetPosition(header - 4);
    count.WriteInt(1);
    EXPECT_EQ(count.GetSize(), header + 8);
}

}  // namespace
