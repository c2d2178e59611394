/*
 * Exercises the preferences through a stream, both in the present format and in older versions,
 * then the switches taken from resources and the export templates. For the old versions, ReadOld
 * writes the fields by hand in stored order, changes the version at the start of the file and lets
 * Read take them back. A marker after the last field shows whether Read consumed what that version
 * holds. The round trip writes the preferences a second time after reading and compares the two
 * files.
 */
#include "document/layers/APreferences.h"

#include "framework/base/AStream.h"
#include "kit/res/res.h"
#include "tests/framework/base/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>

namespace {

constexpr double kPi = std::numbers::pi;

// Fields 1 and 2, then what a file of the version holds up to field 12, a
// marker, and the preferences read back from it under that version.
APreferences ReadOld(const char* version, double maxAngle, bool extraDouble) {
    MemoryFile file;
    streamtest::WriteThrough(file, 1, [&](AStream& out) {
        out.WriteDouble(0.25);
        // Versions are compared as text, which gives the numeric order here because they all have
        // two digits: "41" comes before "42".
        if (std::string(version) >= "42") out.WriteDouble(maxAngle);
        if (std::string(version) >= "28") out.WriteString("^t");
        out.WriteString(",");  // field 6 (from version 12)
        if (std::string(version) >= "28") {
            out.WriteDouble(0.5);
            out.WriteBool(false);
            out.WriteBool(true);
        }
        out.WriteShort(0);
        out.WriteShort(-2);
        // Used for version 21, whose files hold one more number at this place. Read has to step
        // over it, or the fields that follow would shift.
        if (extraDouble) out.WriteDouble(99.0);
        // The 16 bits of -1 are read back as 65535, while the -2 two fields before keeps its sign.
        out.WriteShort(-1);  // field 13, without sign
        // Nine numbers from 0 to 8, so a shifted field shows by its value: the last one must come
        // back as 8 in smallSegmentsAffectDensity.
        for (int i = 0; i < 9; ++i) out.WriteShort(static_cast<std::int16_t>(i));
        // From version 43 on, the file holds removePoints and enhancedCleanup as 0 and 1. These
        // are the opposite of the 1 and 0 expected for older files, so the two cases cannot be
        // confused.
        if (std::string(version) >= "43") {
            out.WriteShort(0);
            out.WriteShort(1);
        }
        out.WriteBool(true);     // field 29
        out.WriteString(";");    // fields 30 to 34
        out.WriteBool(true);
        out.WriteBool(false);
        out.WriteString("e");
        out.WriteString("n");
        out.WriteString("|");    // fields 35, 36
        out.WriteInt(80);
        out.WriteInt(777);
    });
    // The version stands in the first two characters and is changed after writing, so Read follows
    // the rules of that version.
    file.bytes.replace(0, 2, version);
    APreferences preferences;
    streamtest::ReadThrough(file, 1, [&](AStream& in) {
        preferences.Read(in);
        std::int32_t after = 0;
        in.ReadInt(after);
        EXPECT_EQ(after, 777) << version;
    });
    return preferences;
}

TEST(APreferencesTest, OldFilesReadTheirFieldsWithConversions) {
    // In version 43 a stored angle of exactly 135 degrees (3 pi / 4) becomes 165 degrees (11 pi /
    // 12), while 140 degrees is kept. Version 44 keeps 135 as well. Version 41 stores no such
    // angle, so the 1.0 is not written and the result is again 165.
    const struct {
        const char* version;
        double stored, expected;
    } angles[] = {{"43", 3 * kPi / 4, 11 * kPi / 12}, {"43", 140 * kPi / 180, 140 * kPi / 180},
                  {"44", 3 * kPi / 4, 3 * kPi / 4}, {"41", 1.0, 11 * kPi / 12}};
    for (const auto& c : angles) {
        SCOPED_TRACE(c.version);
        APreferences read = ReadOld(c.version, c.stored, false);
        EXPECT_EQ(read.maxAngle, c.expected);
        EXPECT_EQ(read.minAngle, 0.25);
        EXPECT_EQ(read.copyDelimiter, ",");
        EXPECT_EQ(read.smallSegmentAffectDensity, -2);
        EXPECT_EQ(read.numSmoothIterations, 65535);
        EXPECT_EQ(read.smallSegmentsAffectDensity, 8);
        EXPECT_EQ(read.exportWrap, 80);
        EXPECT_FALSE(read.allowRotatedGrid);
        EXPECT_EQ(read.removePoints, std::string(c.version) >= "43" ? 0 : 1);
        EXPECT_EQ(read.enhancedCleanup, std::string(c.version) >= "43" ? 1 : 0);
    }
    EXPECT_EQ(ReadOld("41", 0, false).copyName, false);
    APreferences v21 = ReadOld("21", 0, true);
    EXPECT_EQ(v21.arcSpliceAngle, kPi / 10);
    // Two different fields with almost the same name, stored at different places: one gets ";" and
    // the other "|".
    EXPECT_EQ(v21.exportSeparator, ";");
    EXPECT_EQ(v21.exportSeperator, "|");
    // Version 22 has no extra number, and the first of the nine numbers must still arrive here as
    // 0.
    EXPECT_EQ(ReadOld("22", 0, false).maxEdgeGrowth, 0);
}

TEST(APreferencesTest, EveryStoredFieldRoundTrips) {
    for (int binary : {0, 1}) {
        APreferences written;
        written.minAngle = 0.3;
        written.maxAngle = 2.5;
        written.exportDelimiter = "a";
        written.includeDiagonal = false;
        written.changeLayerLock = false;
        written.copyDelimiter = "b";
        written.arcSpliceAngle = 0.2;
        written.copyName = written.copyParameters = written.copyIcon = false;
        // The fifteen fields get -7 to 7 in turn, so no two are equal and an exchange of two
        // fields would show.
        std::int16_t next = -7;
        for (std::int32_t* field :
             {&written.meshWithWells, &written.smallSegmentAffectDensity, &written.numSmoothIterations,
              &written.maxEdgeGrowth, &written.densityGrowthRate, &written.c2cDistanceAffectDensity,
              &written.c2cThreshold, &written.c2wDistanceAffectDensity, &written.c2wThreshold,
              &written.w2wDistanceAffectDensity, &written.w2wThreshold, &written.smallSegmentsAffectDensity,
              &written.removePoints, &written.enhancedCleanup, &written.aggInactive}) {
            *field = next++;
        }
        // Replaces the -5 from the loop, because this field is stored without sign and a negative
        // number would not come back. 40000 is above 32767, so it also proves that the full 16
        // bits are used.
        written.numSmoothIterations = 40000;
        written.quadriClear = written.allowRotatedGrid = false;
        written.lastRotationAngle = 0.7;
        written.exportSelectionOnly = written.exportTitles = true;
        written.exportParameters = false;
        written.exportSeparator = "c";
        written.elemLinePrefix = "d";
        written.nodeLinePrefix = "e";
        written.exportSeperator = "f";
        written.exportWrap = 123456;
        MemoryFile file;
        streamtest::WriteThrough(file, binary, [&](AStream& out) { written.Write(out); });
        APreferences read;
        streamtest::ReadThrough(file, binary, [&](AStream& in) { read.Read(in); });
        MemoryFile again;
        streamtest::WriteThrough(again, binary, [&](AStream& out) { read.Write(out); });
        // Comparing the files covers the stored fields without listing them: a value that Read put
        // in the wrong member would be written at another place. The checks below pin a few
        // members directly.
        EXPECT_EQ(again.bytes, file.bytes);
        EXPECT_EQ(read.numSmoothIterations, 40000);
        EXPECT_EQ(read.aggInactive, 7);
        EXPECT_EQ(read.exportWrap, 123456);
        EXPECT_EQ(read.exportSeperator, "f");
    }
}

TEST(APreferencesTest, ResourceSwitchesAreOnWhenTheirTextBeginsWithOne) {
    // No library with these strings is open yet, so the switch is off.
    EXPECT_FALSE(APreferences().enableTime);
    kit::res::OpenLibraryText("PreferencesTest", R"(
module PreferencesMod
string flEnableTime "1 - on"
string flDomainCanIntersect "0"
string flUseEffectiveValue "yes"
)", "preferences.dat");
    // Made while the library is open, because the switches are read on construction. They keep
    // their values after the library is closed.
    APreferences preferences;
    kit::res::CloseLibrary("PreferencesTest");
    // "1 - on" begins with 1 and turns the switch on; "0" and "yes" do not, so a word that merely
    // sounds like consent leaves it off.
    EXPECT_TRUE(preferences.enableTime);
    EXPECT_FALSE(preferences.domainCanIntersect);
    EXPECT_FALSE(preferences.useEffectiveValue);
}

TEST(APreferencesTest, MeshTemplatesDifferOnlyInTheirLastNodeLines) {
    const std::string& tri = DefaultMeshExportTemplate();
    const std::string& quad = DefaultQuadMeshExportTemplate();
    // Searching backwards from position 0 can match at the very start only, so this tests how the
    // text begins.
    EXPECT_EQ(tri.rfind("#\nFile: $BaseName$\n\tLine\n", 0), 0u);
    // For triangles the third node ends the line and the loop follows. For quadrilaterals the
    // third node's line gets a separator and a fourth node comes before the loop.
    EXPECT_NE(tri.find("\tExpr: NthNodeNum(3) [G8]\n\tLoop: Parameters\n"), std::string::npos);
    EXPECT_NE(quad.find("\tExpr: NthNodeNum(3); [G8]\n\tExpr: NthNodeNum(4) [G8]\n\tLoop"), std::string::npos);
    // The ending has 11 characters: a tab, the 8 of "End file" and two line ends.
    EXPECT_EQ(tri.substr(tri.size() - 11), "\tEnd file\n\n");
    EXPECT_NE(DefaultGridExportTemplate().find("\tMatrix: BlockIsActive() [I1]\n\tLoop: Block Parameters\n"),
              std::string::npos);
}

}  // namespace
