// Files written by template runs: bytes put in the buffer's room and bytes
// written whole reach the file in the order they came, across the buffer's
// flushes, and a file that failed offers no more room.
#include "export/AFileExportOutput.h"

#include "tests/kit/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

// Writes the piece in place when it fits the room, else whole.
void Put(AFileExportOutput& out, const std::string& piece) {
    if (!out.PutInRoom(piece)) out.Write(piece);
}

TEST(AFileExportOutput, PiecesInTheRoomAndWholeWritesKeepTheirOrder) {
    kittest::TempFolder folder;
    constexpr std::size_t kBuffer = AFileExportOutput::kBufferSize;
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
    };
    std::vector<Case> cases = {
        {"short pieces over several flushes", {}},
        {"a piece that fills the room exactly, then more", {std::string(kBuffer - 3, 'a'), "bcd", "e"}},
        {"a piece larger than the buffer between short ones",
         {"head", std::string(kBuffer + 17, 'x'), "tail", std::string(kBuffer, 'y'), "end"}},
        {"nothing", {}},
    };
    for (int i = 0; i < 20000; ++i) cases[0].pieces.push_back(std::to_string(i * 7919) + (i % 3 == 0 ? "\n" : " "));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / "model.dat";
        std::string expected;
        {
            AFileExportOutput out(path);
            ASSERT_FALSE(out.Failed());
            for (std::size_t i = 0; i < c.pieces.size(); ++i) {
                // Alternate the two ways, so that each follows the other.
                if (i % 2 == 0) {
                    Put(out, c.pieces[i]);
                } else {
                    out.Write(c.pieces[i]);
                }
                expected += c.pieces[i];
            }
            out.Close();
            EXPECT_FALSE(out.Failed());
            EXPECT_EQ(out.RoomSize(), 0u);
        }
        EXPECT_EQ(kittest::ReadText(path), expected);
    }
}

TEST(AFileExportOutput, AFailedFileOffersNoRoomAndKeepsTheOldFile) {
    kittest::TempFolder folder;
    const std::string path = folder / "model.dat";
    kittest::WriteText(path, "old");
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    {
        AFileExportOutput out(path);
        rlimit small = limit;
        small.rlim_cur = 100000;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const std::string piece = "0123456789";
        int written = 0;
        while (!out.Failed() && written < 100000) {
            Put(out, piece);
            ++written;
        }
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        EXPECT_TRUE(out.Failed());
        EXPECT_EQ(out.FailureReason(), "File too large");
        EXPECT_EQ(out.RoomSize(), 0u);
        EXPECT_FALSE(out.PutInRoom("x"));
        out.Close();
        EXPECT_TRUE(out.Failed());
    }
    std::signal(SIGXFSZ, previousSignal);
    EXPECT_EQ(kittest::ReadText(path), "old");
}

}  // namespace
