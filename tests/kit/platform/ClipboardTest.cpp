/*
 * Checks that clipboard calls go to an installed provider and otherwise to text kept inside the
 * process. The provider pointer and that text are both global, so the fixture resets them after
 * each test.
 */
#include "kit/platform/clipboard.h"

#include <gtest/gtest.h>

namespace {

class ClipboardTest : public testing::Test {
protected:
    void TearDown() override {
        kit::clipboard::SetProvider(nullptr);
        kit::clipboard::local::Clear();
    }
};

TEST_F(ClipboardTest, InProcessClipboardKeepsTextAsGiven) {
    kit::clipboard::local::Clear();
    EXPECT_EQ(kit::clipboard::GetText(), std::nullopt);
    EXPECT_TRUE(kit::clipboard::SetText("Layer:\r\nName: a\n"));
    EXPECT_EQ(kit::clipboard::GetText(), "Layer:\r\nName: a\n");
    EXPECT_EQ(kit::clipboard::local::GetText(), "Layer:\r\nName: a\n");
    kit::clipboard::local::SetText("");  // empty text is still text
    EXPECT_EQ(kit::clipboard::GetText(), "");
}

TEST_F(ClipboardTest, AnInstalledProviderServesTheClipboard) {
    struct Recorder : kit::clipboard::Provider {
        std::optional<std::string> GetText() override { return "system text"; }
        bool SetText(const std::string& text) override {
            put = text;
            // Answering false, unlike the in-process clipboard, shows that the caller gets the
            // provider's own result.
            return false;
        }
        std::string put;
    } system;
    kit::clipboard::local::SetText("local");
    kit::clipboard::SetProvider(&system);
    EXPECT_EQ(kit::clipboard::GetText(), "system text");
    EXPECT_FALSE(kit::clipboard::SetText("copied"));
    EXPECT_EQ(system.put, "copied");
    // Neither call above touched the in-process text: a provider takes its place and is not
    // mirrored into it.
    EXPECT_EQ(kit::clipboard::local::GetText(), "local");
    kit::clipboard::SetProvider(nullptr);
    EXPECT_EQ(kit::clipboard::GetText(), "local");
}

}  // namespace
