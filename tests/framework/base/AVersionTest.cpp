/*
 * Checks how a program version is turned into text and which stored versions it accepts. A helper
 * builds sample versions that differ only in the fields a test cares about, and they are compared
 * with fixed texts or handed to the shared program version.
 */
#include "framework/base/AVersion.h"

#include <gtest/gtest.h>

namespace {

AVersion Version(std::int32_t minor, std::int32_t release, std::int32_t sFlag = 0,
                 std::int16_t data = 82, const char* name = "Loomwright") {
    return AVersion(4, minor, release, 3, sFlag, "display", data, 4, name);
}

TEST(AVersionTest, ProgramVersion) {
    const AVersion& version = ProgramVersion();
    EXPECT_EQ(gVersion, &version);
    EXPECT_EQ(version.Name(), "Loomwright");
    EXPECT_EQ(version.VersionText(), "Loomwright 4.20.23");
    EXPECT_EQ(version.GetVersionText(), "4.2.0w");
    EXPECT_EQ(version.DataVersion(), 82);
    EXPECT_EQ(version.OldestDataVersion(), 4);
    EXPECT_EQ(version.Kind(), 3);
    EXPECT_LE(version.DisplayText().size(), 128u);
}

TEST(AVersionTest, VersionTexts) {
    EXPECT_EQ(Version(20, 0).GetVersionText(), "4.2.0 ");
    // Minor 37 is split into the digits 3 and 7, and release 1 becomes the letter a; release 0
    // gives a blank.
    EXPECT_EQ(Version(37, 1).GetVersionText(), "4.3.7a");
    EXPECT_EQ(Version(5, 40).GetVersionText(), "4.0.5z");  // the release is capped at 26
    EXPECT_EQ(Version(20, 23, 1).VersionText(), "Loomwright 4.20.23(s)");
}

TEST(AVersionTest, CompatibilityWithStoredVersions) {
    const AVersion& program = ProgramVersion();
    EXPECT_TRUE(program.IsCompatible(Version(20, 23)));
    // Both bounds are inclusive: 4 and 82 pass, 3 and 83 fail.
    EXPECT_TRUE(program.IsCompatible(Version(20, 23, 0, 4)));
    EXPECT_FALSE(program.IsCompatible(Version(20, 23, 0, 3)));
    EXPECT_FALSE(program.IsCompatible(Version(20, 23, 0, 83)));
    EXPECT_FALSE(program.IsCompatible(Version(20, 23, 0, 82, "Loom")));
    EXPECT_TRUE(program.IsCompatible(Version(20, 23, 0, 82, "Loomwrightly")));
}

}  // namespace
