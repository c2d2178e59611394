// Writing a document's many small values through the object stream.
#include "framework/base/ACountStream.h"
#include "framework/base/AFileStream.h"

#include <benchmark/benchmark.h>

namespace {

// A file that takes every byte and keeps none.
class NullFile : public XFileAccess {
public:
    // Reports 1 whatever the count and only moves the position on. The writes are counted by call,
    // not by byte.
    int Write(const void*, std::int32_t count) override {
        position_ += count;
        ++writes;
        return 1;
    }
    int Read(void*, std::int32_t) override { return 0; }
    std::int32_t GetPosition() override { return position_; }
    void SetPosition(std::int32_t offset) override { position_ = offset; }
    // The size is simply the current position, so moving back also shrinks the file.
    std::int32_t GetSize() override { return position_; }
    std::int64_t writes = 0;

private:
    std::int32_t position_ = 0;
};

constexpr int kValues = 10000;

// Three values a round, 30000 in all, hence the factor 3 in the items processed.
void WriteValues(AStream& stream) {
    for (int i = 0; i < kValues; ++i) {
        stream.WriteInt(i).WriteDouble(i * 0.5).WriteBool((i & 1) != 0);
    }
}

void BM_FileStreamBinary(benchmark::State& state) {
    for (auto _ : state) {
        NullFile file;
        AFileStream stream(file, AStream::kWriteMode);
        stream.SetBinary(1);
        WriteValues(stream);
        // Hands over what the stream still holds, so it must come before the count of file writes
        // is read. The file is new in each pass, so that count covers one pass.
        stream.Flush();
        state.counters["file writes"] = static_cast<double>(file.writes);
    }
    state.SetItemsProcessed(state.iterations() * kValues * 3);
}
BENCHMARK(BM_FileStreamBinary);

void BM_FileStreamText(benchmark::State& state) {
    for (auto _ : state) {
        NullFile file;
        AFileStream stream(file, AStream::kWriteMode);
        // SetBinary is not called here, the one difference in the writing from
        // BM_FileStreamBinary.
        WriteValues(stream);
        stream.Flush();
    }
    state.SetItemsProcessed(state.iterations() * kValues * 3);
}
BENCHMARK(BM_FileStreamText);

void BM_CountStreamBinary(benchmark::State& state) {
    for (auto _ : state) {
        ACountStream stream;
        stream.SetBinary(1);
        WriteValues(stream);
        benchmark::DoNotOptimize(stream.GetSize());
    }
    state.SetItemsProcessed(state.iterations() * kValues * 3);
}
BENCHMARK(BM_CountStreamBinary);

}  // namespace
