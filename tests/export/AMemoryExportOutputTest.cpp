// Outputs kept in memory: blocks joined in order, truncation on reopening,
// and the bound on what a dry run may write.
#include "export/AMemoryExportOutput.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AMemoryExportOutput, KeepsLongTextsWholeAndTruncatesOnReopening) {
    AMemoryExportOutput memory;
    std::string expected;
    {
        auto output = memory.Open("a");
        // Each part is half a block plus 7 bytes, so the second already runs over a block's end,
        // and the five together make two and a half blocks and 35 bytes.
        for (int i = 0; i < 5; ++i) {
            const std::string part(AMemoryExportOutput::kBlockSize / 2 + 7, static_cast<char>('a' + i));
            output->Write(part);
            expected += part;
        }
        output->Write(std::string(3 * AMemoryExportOutput::kBlockSize, 'z'));
        expected += std::string(3 * AMemoryExportOutput::kBlockSize, 'z');
        EXPECT_FALSE(output->Failed());
    }
    EXPECT_EQ(memory.Text("a"), expected);
    EXPECT_EQ(memory.TotalBytes(), expected.size());
    memory.Open("b")->Write("b");
    memory.Open("a")->Write("again");
    EXPECT_EQ(memory.Text("a"), "again");
    // The 5 bytes of "again" and the 1 of "b": reopening "a" must also take its old bytes out of
    // the total.
    EXPECT_EQ(memory.TotalBytes(), 6u);
    EXPECT_EQ(memory.Paths(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(memory.Text("never"), "");
}

TEST(AMemoryExportOutput, FailsBeyondTheLimit) {
    AMemoryExportOutput memory;
    memory.SetLimit(10);
    auto first = memory.Open("a");
    first->Write("12345678");
    auto second = memory.Open("b");
    second->Write("123");
    EXPECT_TRUE(second->Failed());
    EXPECT_FALSE(first->Failed());
    // 8 + 3 passes 10, and nothing of "123" is kept; this byte alone would fit, 8 + 1, but a
    // failed output stays failed.
    second->Write("1");
    EXPECT_EQ(memory.Text("b"), "");
    EXPECT_EQ(memory.TotalBytes(), 8u);
}

}  // namespace
