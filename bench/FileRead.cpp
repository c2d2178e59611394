// Reading and writing a file in the small pieces a binary stream uses.
#include "kit/files/file.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Times moving 8 MiB through a FILE_File in pieces of a given number of bytes, once writing and
// once reading. Each pass opens its own handle, so opening is timed along with the transfer. The
// temporary file is created empty up front to reserve its name, reopened by that name in each pass
// and unlinked after the last.
std::string TempName() {
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/kitbenchXXXXXX";
    const int fd = mkstemp(name.data());
    if (fd >= 0) close(fd);
    return name;
}

// A piece of 25 does not divide this: 335545 writes put down 8388625 bytes, 17 more than are
// counted.
constexpr std::size_t kFileSize = 8 << 20;

void BM_WriteSmallPieces(benchmark::State& state) {
    const std::string name = TempName();
    const std::size_t piece = static_cast<std::size_t>(state.range(0));
    const std::string data(piece, 'x');
    for (auto _ : state) {
        FILE_File* file = FILE_New();
        FILE_SetSpecName(file, name);
        FILE_TryOpen(file, FILE_ModeWrite);
        for (std::size_t done = 0; done < kFileSize; done += piece) {
            FILE_WriteNBytes(file, data.data(), piece);
        }
        FILE_Close(file);
        FILE_Dispose(file);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
    unlink(name.c_str());
}
BENCHMARK(BM_WriteSmallPieces)->Arg(4)->Arg(25);

void BM_ReadSmallPieces(benchmark::State& state) {
    const std::string name = TempName();
    const std::size_t piece = static_cast<std::size_t>(state.range(0));
    {
        FILE_File* file = FILE_New();
        FILE_SetSpecName(file, name);
        FILE_TryOpen(file, FILE_ModeWrite);
        // The file is filled before timing starts; 64 KiB divides the size, so 128 writes give
        // exactly 8 MiB.
        const std::string block(1 << 16, 'y');
        for (std::size_t done = 0; done < kFileSize; done += block.size()) {
            FILE_WriteNBytes(file, block.data(), block.size());
        }
        FILE_Close(file);
        FILE_Dispose(file);
    }
    // Bounds the piece size: an Arg above 64 would overrun it.
    char buffer[64];
    for (auto _ : state) {
        FILE_File* file = FILE_New();
        FILE_SetSpecName(file, name);
        FILE_TryOpen(file, FILE_ModeRead);
        // A short count ends the loop; with 25, 335544 full reads leave 8 bytes.
        while (FILE_ReadNBytes(file, buffer, piece) == piece) {
        }
        FILE_Dispose(file);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
    unlink(name.c_str());
}
BENCHMARK(BM_ReadSmallPieces)->Arg(1)->Arg(4)->Arg(25);

}  // namespace
