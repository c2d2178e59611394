// Files written by template runs: bytes put in the buffer's room and bytes
// written whole reach the file in the order they came, across the buffer's
// flushes, and a file that failed offers no more room.
#include "export/AFileExportOutput.h"

#include "tests/kit/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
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

// A model file named through a symbolic link: the file the link names takes
// the new text, beside it, and the link stays as it was, pointing at it; no
// temporary file is left in either folder.  Links that loop write nothing
// and say why.
TEST(AFileExportOutput, ALinkKeepsItsPlaceAndItsFileTakesTheText) {
    namespace fs = std::filesystem;
    const struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link, what it names
        const char* target;  // the file written, or empty when nothing is
        bool existed;  // the link named real/target.dat
    } cases[] = {
        {"a link into another folder", {{"model.dat", "real/target.dat"}}, "real/target.dat", true},
        {"a link by its full path", {{"model.dat", "@/real/target.dat"}}, "real/target.dat", true},
        {"a link to a link", {{"model.dat", "chain.dat"}, {"chain.dat", "real/target.dat"}}, "real/target.dat", true},
        {"a link to a file not yet there", {{"model.dat", "real/new.dat"}}, "real/new.dat", false},
        {"links in a loop", {{"model.dat", "other.dat"}, {"other.dat", "model.dat"}}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kittest::TempFolder folder;
        fs::create_directory(folder.Path() / "real");
        kittest::WriteText(folder / "real/target.dat", "old");
        for (const auto& [link, named] : c.links) {
            const std::string to = named[0] == '@' ? folder.Path().string() + named.substr(1) : named;
            fs::create_symlink(to, folder / link);
        }
        auto listing = [&] {
            std::set<std::string> names;
            for (const char* sub : {"", "real/"}) {
                for (const auto& entry : fs::directory_iterator(folder.Path() / sub)) {
                    names.insert(sub + entry.path().filename().string());
                }
            }
            return names;
        };
        std::set<std::string> expected = listing();
        {
            AFileExportOutput out(folder / "model.dat");
            Put(out, "new");
            out.Close();
            if (*c.target == '\0') {
                EXPECT_TRUE(out.Failed());
                EXPECT_EQ(out.FailureReason(), "Too many levels of symbolic links");
            } else {
                EXPECT_FALSE(out.Failed()) << out.FailureReason();
            }
        }
        for (const auto& [link, named] : c.links) {
            ASSERT_TRUE(fs::is_symlink(folder / link)) << link;
        }
        if (*c.target != '\0') {
            EXPECT_EQ(kittest::ReadText(folder / c.target), "new");
            expected.insert(c.target);
        }
        EXPECT_EQ(kittest::ReadText(folder / "real/target.dat"), c.existed ? "new" : "old");
        EXPECT_EQ(listing(), expected);
    }
}

}  // namespace
