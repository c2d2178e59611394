// Commands run with the program's memory held to a limit from the start of
// the main loop (tests/children/CommandUnderMemoryLimit.cpp): where the
// memory runs out the program shows its memory alert and leaves nothing
// half done; with memory enough the command does its work.  Never does a
// value that could not be evaluated go out as "$NaN" while the command
// reports success, nor does Place Image take the memory for a bad picture
// or say nothing.
#include "tests/support/ChildProcesses.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string kMemoryAlert = "alert There is not enough memory to complete the operation.\n";

// Export by template of a node parameter whose formula (a sum of 200 000
// terms) is compiled when its first value is asked for.
TEST(CommandUnderMemoryLimit, AnEvaluationThatRunsOutEndsInTheMemoryAlertNeverInAValue) {
    const std::string values = "200000.\n200000.\n200000.\n";
    const char* const limits[] = {"1", "2", "4", "8", "16", "32", "256"};
    std::vector<std::vector<std::string>> runs;
    for (const char* limit : limits) {
        runs.push_back({limit, "export", "200000", testing::TempDir() + "export-under-" + limit + "MB.txt"});
    }
    const std::vector<testsupport::ChildEnd> ends = testsupport::RunChildren(VELMO_COMMAND_UNDER_MEMORY_LIMIT, runs, 3);
    int ranOut = 0;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        SCOPED_TRACE(std::string(limits[k]) + " MB");
        EXPECT_EQ(ends[k].status, 0) << "signal " << ends[k].signal << ": " << ends[k].output;
        const bool alert = ends[k].output == kMemoryAlert + "no file\n";
        EXPECT_TRUE(alert || ends[k].output == "file\n" + values) << ends[k].output;
        if (alert) ++ranOut;
    }
    EXPECT_GT(ranOut, 0) << "some limit ran out";
    EXPECT_EQ(ends.back().output, "file\n" + values) << "with memory enough";
}

// An uncompressed picture of 1200 by 1000 pixels (3.6 MB), placed with
// less memory than reading it takes, and with enough.
TEST(CommandUnderMemoryLimit, PlaceImageThatRunsOutEndsInTheMemoryAlert) {
    const std::string path = testing::TempDir() + "memory-picture.bmp";
    {
        constexpr std::int32_t kWidth = 1200;
        constexpr std::int32_t kHeight = 1000;
        constexpr std::uint32_t kRow = kWidth * 3;
        constexpr std::uint32_t kPixels = kRow * kHeight;
        std::ofstream out(path, std::ios::binary);
        auto word = [&out](std::uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
        };
        out << "BM";
        word(54 + kPixels, 4);
        word(0, 4);
        word(54, 4);
        word(40, 4);
        word(kWidth, 4);
        word(kHeight, 4);
        word(1, 2);
        word(24, 2);
        word(0, 4);
        word(kPixels, 4);
        word(2835, 4);
        word(2835, 4);
        word(0, 4);
        word(0, 4);
        for (std::uint32_t i = 0; i < kPixels; ++i) out.put(static_cast<char>(i * 7 % 251));
    }
    const char* const limits[] = {"1", "2", "256"};
    std::vector<std::vector<std::string>> runs;
    for (const char* limit : limits) runs.push_back({limit, "image", path});
    const std::vector<testsupport::ChildEnd> ends = testsupport::RunChildren(VELMO_COMMAND_UNDER_MEMORY_LIMIT, runs, 3);
    for (std::size_t k = 0; k + 1 < runs.size(); ++k) {
        SCOPED_TRACE(std::string(limits[k]) + " MB");
        EXPECT_EQ(ends[k].status, 0) << "signal " << ends[k].signal << ": " << ends[k].output;
        EXPECT_EQ(ends[k].output, kMemoryAlert + "objects 0\n");
    }
    EXPECT_EQ(ends.back().output, "objects 1\n") << "with memory enough";
}

}  // namespace
