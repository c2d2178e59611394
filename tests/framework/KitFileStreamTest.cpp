// The file stream over a real file of the kit.
#include "framework/base/AFileStream.h"
#include "kit/files/file.h"
#include "kit/files/fmgr.h"
#include "tests/framework/base/StreamTestSupport.h"
#include "tests/kit/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace streamtest;

namespace {

// An open kit file seen as the stream's file.
class KitFile : public XFileAccess {
public:
    // The object owns the kit file from here to its destructor. Only the name is set; one of the
    // Open methods must succeed before any reading or writing.
    explicit KitFile(const std::string& path) : file_(FILE_New()) { FILE_SetSpecName(file_, path); }
    ~KitFile() override { FILE_Dispose(file_); }

    bool OpenForWriting() { return FILE_TryCreateOpen(file_, 0664, 0, 0); }
    bool OpenForReading() { return FILE_TryOpen(file_, FILE_ModeRead); }
    void Close() { FILE_Close(file_); }

    int Write(const void* data, std::int32_t count) override {
        FILE_WriteNBytes(file_, data, static_cast<std::size_t>(count));
        return 1;
    }
    // Only a full read counts as success. A file that ends early gives fewer bytes than asked for
    // and so 0, which is how the stream learns of the cut copy below.
    int Read(void* data, std::int32_t count) override {
        return FILE_ReadNBytes(file_, data, static_cast<std::size_t>(count)) ==
                       static_cast<std::size_t>(count)
                   ? 1
                   : 0;
    }
    std::int32_t GetPosition() override {
        return static_cast<std::int32_t>(FILE_CurBinaryOffset(file_));
    }
    void SetPosition(std::int32_t offset) override { FILE_SeekBinaryTo(file_, offset); }
    // The size is asked of the file system by name, not of the open file; a name that cannot be
    // queried counts as size 0.
    std::int32_t GetSize() override {
        FMGR_NodeInfo info{};
        if (!FMGR_QueryNodeInfo(FILE_GetSpecName(file_), &info)) return 0;
        return static_cast<std::int32_t>(info.size);
    }

private:
    FILE_File* file_;
};

TEST(KitFileStreamTest, SavedFileReadsBackAndACutCopyIsRefused) {
    kittest::TempFolder folder;
    const std::string path = folder / "project.lwb";
    {
        KitFile file(path);
        ASSERT_TRUE(file.OpenForWriting());
        AFileStream out(file, AStream::kWriteMode);
        out.SetBinary(1);
        for (int i = 0; i < 1000; ++i) out.WriteInt(i).WriteString("value " + std::to_string(i));
        // The flush must come before Close, because the stream itself is destroyed only after the
        // file has been closed.
        out.Flush();
        file.Close();
    }
    // Used twice, on the whole file and on the cut one. A failing ASSERT leaves only this lambda,
    // not the test.
    auto readAll = [&] {
        KitFile file(path);
        ASSERT_TRUE(file.OpenForReading());
        AFileStream in(file, AStream::kReadMode);
        in.SetBinary(1);
        for (int i = 0; i < 1000; ++i) {
            std::int32_t number = 0;
            std::string text;
            in.ReadInt(number).ReadString(text);
            ASSERT_EQ(number, i);
            ASSERT_EQ(text, "value " + std::to_string(i));
        }
    };
    readAll();

    // Half the bytes cannot hold all 1000 pairs, so the same reading runs out of data on the way.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    // Clears any error left from before, so that the refusal checked next comes from this reading
    // alone.
    ERR_Clear();
    ExpectRefused(ErrorOf(readAll), "Bad file format.");
}

}  // namespace
