/*
 * Exercises the buffered FILE_ calls on real files in a temporary folder, with /dev/full and
 * special files standing for the failing paths. A test names a handle with FILE_SetSpecName, opens
 * it, then reads, writes or seeks, and checks the disk through ReadText, which does not go through
 * the handle. Failure comes in two forms: the Try calls answer false and leave no error, while
 * FILE_Open, writes, seeks, syncs and a flushing FILE_Close raise. testsupport::RaisedBy captures
 * a raised error as an optional, yet the error stays pending until ERR_Clear.
 */
#include "kit/files/file.h"

#include "kit/core/err.h"
#include "kit/files/input.h"
#include "tests/kit/TempFolder.h"
#include "tests/support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>
#include "tests/support/ErrorFrame.h"

namespace {

using kittest::ReadText;
using kittest::WriteText;

// gtest builds a new fixture object for each test, so neither the folder nor the handle is shared
// between tests. The pending error lives outside the fixture and has to be cleared by hand.
class FileTest : public testing::Test {
protected:
    void SetUp() override {
        ERR_Clear();
        file_ = FILE_New();
    }
    void TearDown() override {
        // Disposing writes what is still buffered, so it happens here, before the members and with
        // them the folder are destroyed. The clearing comes last to drop whatever the test left
        // pending.
        FILE_Dispose(file_);
        ERR_Clear();
    }

    kittest::TempFolder dir_;
    FILE_File* file_ = nullptr;
};

// A stream reads a file back in pieces of 1 to 25 bytes.
TEST_F(FileTest, WrittenBytesReadBackInSmallPiecesWithAShortCountAtTheEnd) {
    std::string content;
    // As 7 and 26 share no factor, the letters run a, h, o, v, c and so on and repeat only after
    // 26 bytes, so a piece that is lost, doubled or shifted by a few bytes shows up in the
    // comparison.
    for (int i = 0; i < 200000; ++i) content += static_cast<char>('a' + (i * 7) % 26);
    FILE_SetSpecName(file_, dir_ / "data.bin");
    ASSERT_TRUE(FILE_TryCreateOpen(file_, 0664, 0, 0));
    // The step adds the old piece before choosing the next, and 25 wraps to 1. One round is 325
    // bytes: 615 rounds make 199875, pieces 1 to 15 add 120, and the last piece of 16 is cut to
    // the 5 bytes left.
    for (std::size_t at = 0, piece = 1; at < content.size(); at += piece, piece = piece % 25 + 1) {
        FILE_WriteNBytes(file_, content.data() + at, std::min(piece, content.size() - at));
    }
    EXPECT_EQ(FILE_CurBinaryOffset(file_), 200000);
    EXPECT_TRUE(FILE_Close(file_));
    EXPECT_EQ(ReadText(dir_ / "data.bin"), content);

    ASSERT_TRUE(FILE_TryOpen(file_, FILE_ModeRead));
    std::string back;
    char piece[25];
    std::size_t size = 1;
    for (;;) {
        const std::size_t got = FILE_ReadNBytes(file_, piece, size);
        back.append(piece, got);
        // Reading repeats the sizes used for writing, so the last call asks for 16 bytes and gets
        // 5. The bytes are appended before this test, otherwise that short tail would be lost.
        if (got < size) break;
        size = size % 25 + 1;
    }
    EXPECT_EQ(back, content);
    EXPECT_EQ(FILE_CurBinaryOffset(file_), 200000);
    // At the end a read answers 0 and raises nothing, as the next check shows.
    EXPECT_EQ(FILE_ReadNBytes(file_, piece, 10), 0u);
    EXPECT_FALSE(ERR_InError());
}

TEST_F(FileTest, ReadPastTheEndReportsTheShortCount) {
    WriteText(dir_ / "ten", "0123456789");
    FILE_SetSpecName(file_, dir_ / "ten");
    ASSERT_TRUE(FILE_TryOpen(file_, FILE_ModeRead));
    char data[100] = {};
    EXPECT_EQ(FILE_ReadNBytes(file_, data, 4), 4u);
    // Four of the ten bytes are consumed, so 25 asked for yields the remaining 6.
    EXPECT_EQ(FILE_ReadNBytes(file_, data, 25), 6u);
    EXPECT_EQ(std::string(data, 6), "456789");
    EXPECT_EQ(FILE_ReadNBytes(file_, data, 25), 0u);
    // A read larger than the buffer goes past the end the same way.
    FILE_SeekBinaryTo(file_, 0);
    std::vector<char> big(1 << 20);
    EXPECT_EQ(FILE_ReadNBytes(file_, big.data(), big.size()), 10u);
    EXPECT_FALSE(ERR_InError());
}

TEST_F(FileTest, WritingToAFullDeviceRaisesThroughTheErrorFrames) {
    // Small writes wait in the buffer: closing must raise, never leave a
    // silently short file.
    FILE_SetSpecName(file_, "/dev/full");
    ASSERT_TRUE(FILE_TryOpen(file_, FILE_ModeWrite));
    // Set between the two calls, the flag tells which of them raised: true afterwards means the
    // write only filled the buffer and the error came from FILE_Close.
    bool wrote = false;
    auto error = testsupport::RaisedBy([&] {
        FILE_WriteNBytes(file_, "header", 6);
        wrote = true;
        FILE_Close(file_);
    });
    EXPECT_TRUE(wrote);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->severity, 3);
    EXPECT_EQ(error->code, -999);
    EXPECT_EQ(error->messageId, 0);
    EXPECT_FALSE(error->args[0].empty());  // the system's reason
    EXPECT_EQ(error->args[2], "/dev/full");
    EXPECT_TRUE(ERR_InError());
    // Capturing the error does not consume it; the same one is still pending.
    EXPECT_EQ(kit::PendingError(), *error);
    EXPECT_FALSE(FILE_Close(file_));  // closed all the same
    ERR_Clear();

    // A write too large for the buffer fails at once; so does a flush
    // forced by a seek.
    ASSERT_TRUE(FILE_TryOpen(file_, FILE_ModeWrite));
    std::vector<char> big(1 << 20, 'x');
    EXPECT_TRUE(testsupport::RaisedBy([&] { FILE_WriteNBytes(file_, big.data(), big.size()); }).has_value());
    // The failed large write leaves the file open, so these three bytes are accepted into the
    // buffer.
    FILE_WriteNBytes(file_, "abc", 3);
    EXPECT_TRUE(testsupport::RaisedBy([&] { FILE_SeekBinaryTo(file_, 0); }).has_value());
    // The flush that failed in the seek has dropped "abc". If it were kept, closing would try to
    // write it again and raise.
    EXPECT_TRUE(FILE_Close(file_));  // nothing left to write
}

TEST_F(FileTest, SeekWritesPendingDataAndPositionsReadsAndWrites) {
    const std::string path = dir_ / "seek.txt";
    FILE_SetSpecName(file_, path);
    ASSERT_TRUE(FILE_TryCreateOpen(file_, 0664, 0, 0));
    FILE_WriteNBytes(file_, "abcdef", 6);
    FILE_SeekBinaryTo(file_, 2);
    EXPECT_EQ(ReadText(path), "abcdef");  // on disk before the close
    // Overwrites "cd" at offsets 2 and 3, giving "abXYef" with the position at 4, so the read that
    // follows finds just the two bytes "ef".
    FILE_WriteNBytes(file_, "XY", 2);
    EXPECT_EQ(FILE_CurBinaryOffset(file_), 4);
    char data[8] = {};
    EXPECT_EQ(FILE_ReadNBytes(file_, data, 8), 2u);  // a write mode file reads too
    EXPECT_EQ(std::string(data, 2), "ef");
    FILE_SeekBinaryTo(file_, 8);  // past the end: the gap becomes zero bytes
    FILE_WriteNBytes(file_, "!", 1);
    EXPECT_TRUE(FILE_Close(file_));
    // The length is given because the text holds zero bytes at offsets 6 and 7; without it the
    // string would stop after "abXYef".
    EXPECT_EQ(ReadText(path), std::string("abXYef\0\0!", 9));

    ASSERT_TRUE(FILE_TryOpen(file_, FILE_ModeRead));
    EXPECT_EQ(FILE_ReadNBytes(file_, data, 3), 3u);
    // Goes back into data already read: the next two bytes must be those at offsets 1 and 2, which
    // leaves the position at 3.
    FILE_SeekBinaryTo(file_, 1);
    EXPECT_EQ(FILE_ReadNBytes(file_, data, 2), 2u);
    EXPECT_EQ(std::string(data, 2), "bX");
    EXPECT_EQ(FILE_CurBinaryOffset(file_), 3);
    // A negative offset raises; it is not taken as the start of the file.
    auto error = testsupport::RaisedBy([&] { FILE_SeekBinaryTo(file_, -1); });
    EXPECT_TRUE(error.has_value());
}

TEST_F(FileTest, OpeningForWritingEmptiesTheFileAndTryOpenNeverRaises) {
    const std::string path = dir_ / "reused.tmp";
    // Longer than what is written later: if opening did not empty the file, it would end up as
    // "newong stale content".
    WriteText(path, "a long stale content");
    FILE_SetSpecName(file_, path);
    ASSERT_TRUE(FILE_Find(file_));
    ASSERT_TRUE(FILE_TryOpen(file_, FILE_ModeWrite));
    FILE_WriteNBytes(file_, "new", 3);
    EXPECT_TRUE(FILE_Close(file_));
    EXPECT_EQ(ReadText(path), "new");

    struct Case {
        std::string path;
        int mode;
    };
    // FILE_TryOpen does not create, so a missing file is refused in write mode too. A folder is
    // refused for reading.
    for (const Case& c : {Case{dir_ / "missing", FILE_ModeRead}, Case{dir_ / "missing", FILE_ModeWrite},
                          Case{dir_.Path().string(), FILE_ModeRead},
                          Case{dir_ / "no/such/folder/f", FILE_ModeWrite}}) {
        FILE_SetSpecName(file_, c.path);
        EXPECT_FALSE(FILE_TryOpen(file_, c.mode)) << c.path;
    }
    FILE_SetSpecName(file_, dir_ / "no/such/folder/f");
    EXPECT_FALSE(FILE_TryCreateOpen(file_, 0664, 0, 0));
    EXPECT_FALSE(FILE_Find(file_));
    EXPECT_FALSE(ERR_InError());
    // No attempt above left the file open, so there is nothing to close and the answer is false.
    EXPECT_FALSE(FILE_Close(file_));
}

TEST_F(FileTest, CreatedFilesGetThePermissionsAskedFor) {
    // The process mask takes bits away from the mode asked for: with 022, 0664 would come out as
    // 0644.
    const mode_t old = umask(0);
    FILE_SetSpecName(file_, dir_ / "new.lwb");
    const bool created = FILE_TryCreateOpen(file_, 0664, 0x4C574B72, 0x4C576B64);
    // Restored before the assertion, because a failing ASSERT leaves the function at once and the
    // empty mask would stay in force for the tests after it.
    umask(old);
    ASSERT_TRUE(created);
    EXPECT_TRUE(FILE_Close(file_));
    struct stat st {};
    ASSERT_EQ(stat((dir_ / "new.lwb").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0664u);
}

TEST_F(FileTest, OpenRaisesOnFailureAndCreatesInWriteMode) {
    FILE_SetSpecName(file_, dir_ / "icon.png");
    // Unlike FILE_TryOpen, this makes the missing file in write mode.
    FILE_Open(file_, FILE_ModeWrite, 0);
    FILE_WriteNBytes(file_, "png", 3);
    EXPECT_TRUE(FILE_Close(file_));
    EXPECT_EQ(ReadText(dir_ / "icon.png"), "png");

    const std::string bad = dir_ / "none/icon.png";
    FILE_SetSpecName(file_, bad);
    auto error = testsupport::RaisedBy([&] { FILE_Open(file_, FILE_ModeWrite, 0); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->severity, 3);
    // An opening that fails has its own code and message, with the reason in args[1]. Failed
    // writes carry -999 and message 0, with the reason in args[0]. The path is in args[2] for
    // both.
    EXPECT_EQ(error->code, -996);
    EXPECT_EQ(error->messageId, 7);
    EXPECT_FALSE(error->args[1].empty());
    EXPECT_EQ(error->args[2], bad);
}

// What is no regular file is not read: a named pipe that nobody writes
// would keep the opening waiting, /dev/zero would never end.  Every way of
// opening for reading refuses them, and a folder, at once, naming what
// they are; a regular file, also through a link, opens as before.
TEST_F(FileTest, WhatIsNoRegularFileIsRefusedForReadingAtOnce) {
    // Puts one path through all four ways of opening and expects the same reason from each. An
    // ASSERT that fails in here leaves only the lambda, not the test.
    const auto refused = [&](const testsupport::SpecialFiles::Case& c) {
        FILE_SetSpecName(file_, c.path.string());
        EXPECT_FALSE(FILE_TryOpen(file_, FILE_ModeRead));
        const auto error = testsupport::RaisedBy([&] { FILE_Open(file_, FILE_ModeRead, 0); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->code, -996);
        EXPECT_EQ(error->messageId, 7);
        EXPECT_EQ(error->args[1], c.reason);
        EXPECT_EQ(error->args[2], c.path.string());
        // FILE_Open has left its error pending; it must not reach the next case.
        ERR_Clear();
        int err = 0;
        EXPECT_EQ(FILE_OpenRegular(c.path.string(), &err), -1);
        EXPECT_EQ(FILE_ErrorReason(err), c.reason);
        kit::files::InputFile in(c.path.string());
        EXPECT_FALSE(in);
        EXPECT_EQ(in.Reason(), c.reason);
    };
    // The folder goes in as an extra case beside the special files, with the reason expected for
    // it.
    testsupport::EachRefusedAtOnce(dir_.Path(), "model.lwb", refused, {{dir_.Path(), "Is a directory"}});
    WriteText(dir_ / "model.lwb", "0123456789");
    std::filesystem::create_symlink(dir_.Path() / "model.lwb", dir_.Path() / "link.lwb");
    FILE_SetSpecName(file_, dir_ / "link.lwb");
    ASSERT_TRUE(FILE_TryOpen(file_, FILE_ModeRead));
    char data[4] = {};
    EXPECT_EQ(FILE_ReadNBytes(file_, data, 4), 4u);
    kit::files::InputFile in(dir_ / "link.lwb");
    ASSERT_TRUE(in);
    EXPECT_EQ(in.Error(), 0);
    EXPECT_EQ(in.Reason(), "");
    in.seekg(0, std::ios::end);
    EXPECT_EQ(in.tellg(), 10);
    in.seekg(6);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "6789");
    EXPECT_EQ(kit::files::InputFile(dir_ / "none").Reason(), "No such file or directory");
}

TEST_F(FileTest, NamesConvertBackslashesAndTheRealNameIsAbsolute) {
    std::filesystem::create_directory(dir_.Path() / "sub");
    WriteText(dir_ / "model.lwb", "x");
    const std::string windowsStyle = dir_.Path().string() + "\\sub\\..\\model.lwb";
    FILE_SetSpecName(file_, windowsStyle);
    EXPECT_EQ(FILE_GetSpecName(file_), dir_.Path().string() + "/sub/../model.lwb");
    ASSERT_TRUE(FILE_TryOpen(file_, FILE_ModeRead));
    // The temporary folder may itself be reached through a link, so the expected name is built
    // from its canonical path.
    const std::string real = std::filesystem::canonical(dir_.Path()).string() + "/model.lwb";
    EXPECT_EQ(FILE_GetRealName(file_), real);
}

TEST_F(FileTest, DisposingAnOpenFileWritesWhatIsBuffered) {
    // A handle of its own, since TearDown disposes file_ and a handle may not be disposed twice.
    FILE_File* other = FILE_New();
    FILE_SetSpecName(other, dir_ / "kept");
    ASSERT_TRUE(FILE_TryCreateOpen(other, 0664, 0, 0));
    FILE_WriteNBytes(other, "kept", 4);
    FILE_Dispose(other);
    EXPECT_EQ(ReadText(dir_ / "kept"), "kept");
}

TEST_F(FileTest, WritingToAFileOpenForReadingRaises) {
    WriteText(dir_ / "ro", "x");
    FILE_SetSpecName(file_, dir_ / "ro");
    ASSERT_TRUE(FILE_TryOpen(file_, FILE_ModeRead));
    EXPECT_TRUE(testsupport::RaisedBy([&] { FILE_WriteNBytes(file_, "y", 1); }).has_value());
    EXPECT_EQ(ReadText(dir_ / "ro"), "x");
}

// Each call makes a new file beside the others; an existing file of any name
// is never opened or emptied.
TEST_F(FileTest, CreateUniqueMakesANewFileInTheFolderEachTime) {
    WriteText(dir_ / "keep", "old");
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) {
        FILE_File* f = FILE_New();
        FILE_CreateUnique(f, dir_.Path().string(), "Velmo-", 0664);
        const std::string path = FILE_GetSpecName(f);
        EXPECT_EQ(path.rfind(dir_ / "Velmo-", 0), 0u) << path;
        // The name is the prefix followed by six characters that make it unique.
        EXPECT_EQ(path.size(), (dir_ / "Velmo-").size() + 6);
        FILE_WriteNBytes(f, "new", 3);
        EXPECT_TRUE(FILE_Close(f));
        FILE_Dispose(f);
        EXPECT_EQ(ReadText(path), "new");
        names.push_back(path);
    }
    // std::unique finds only neighbouring duplicates, so the names are sorted first.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
    EXPECT_EQ(ReadText(dir_ / "keep"), "old");
}

// Folders where no file can be made, even for root: a path through a
// regular file, and the process file system.
TEST_F(FileTest, CreateUniqueRaisesWithTheReasonWhenNoFileCanBeMade) {
    WriteText(dir_ / "plain", "x");
    for (const std::string& folder : {dir_ / "plain", std::string("/proc"), dir_ / "missing"}) {
        // A marker name: a failed call must leave the handle's name as it was.
        FILE_SetSpecName(file_, "before");
        auto error = testsupport::RaisedBy([&] { FILE_CreateUnique(file_, folder, "Velmo-", 0664); });
        ASSERT_TRUE(error.has_value()) << folder;
        EXPECT_EQ(error->severity, 3);
        EXPECT_EQ(error->code, -999);
        EXPECT_FALSE(error->args[0].empty());
        // No file exists to be named, so the error carries the folder.
        EXPECT_EQ(error->args[2], folder);
        EXPECT_EQ(FILE_GetSpecName(file_), "before");
        ERR_Clear();
    }
    // Only "plain" may be left: a failed call leaves no stray file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(FileTest, SyncWritesTheBufferAndRaisesWhenTheDeviceRefuses) {
    FILE_SetSpecName(file_, dir_ / "synced");
    ASSERT_TRUE(FILE_TryCreateOpen(file_, 0664, 0, 0));
    FILE_WriteNBytes(file_, "data", 4);
    FILE_Sync(file_);
    EXPECT_EQ(ReadText(dir_ / "synced"), "data");  // before closing
    EXPECT_TRUE(FILE_Close(file_));

    FILE_SetSpecName(file_, "/dev/full");
    ASSERT_TRUE(FILE_TryOpen(file_, FILE_ModeWrite));
    FILE_WriteNBytes(file_, "data", 4);
    // The four bytes fit the buffer, so the device's refusal first shows when the sync flushes
    // them.
    auto error = testsupport::RaisedBy([&] { FILE_Sync(file_); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, -999);
    EXPECT_EQ(error->args[2], "/dev/full");
    ERR_Clear();
}

}  // namespace
