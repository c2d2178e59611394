// Project settings by keyword: the kinds that setting requires and getting
// answers, the 16-bit setting, and the name that cannot be set.
#include "document/layers/AProjectSettings.h"

#include "document/layers/APreferences.h"
#include "framework/base/GeneralValue.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>

namespace {

class ProjectSettingsTest : public ::testing::Test {
protected:
    GeneralValue Get(const std::string& keyword) {
        GeneralValue value;
        // An unknown keyword fails the test here but does not stop it, and the value is returned
        // as it was made.
        EXPECT_EQ(settings.GetSetting(keyword, value), 1) << keyword;
        return value;
    }

    // Declared before the settings, which work on this very object: what a test sets by keyword
    // appears here, and what it changes here is what the keyword gets.
    APreferences preferences;
    AProjectSettings settings{preferences, "Aquifer.lwb"};
};

TEST_F(ProjectSettingsTest, KeywordsMatchInAnyLetterCase) {
    for (const char* keyword : {"minangle", "MINANGLE", "MinAngle"}) {
        EXPECT_EQ(Get(keyword).TypeCode(), 48);
        // The starting value is pi / 8, or 22.5 degrees, stored in radians.
        EXPECT_DOUBLE_EQ(Get(keyword).RealValue(), std::numbers::pi / 8) << keyword;
    }
    EXPECT_EQ(settings.SetSetting("minAngle", GeneralValue::Real(0.5)), 1);
    EXPECT_EQ(Get("MINANGLE").RealValue(), 0.5);
    EXPECT_EQ(preferences.minAngle, 0.5);
}

TEST_F(ProjectSettingsTest, SettingRequiresTheKindOfTheSetting) {
    const struct {
        const char* keyword;
        GeneralValue value;
        int accepted;
    } cases[] = {
        {"INCLUDEDIAGONAL", GeneralValue::Integer(0), 0},
        {"INCLUDEDIAGONAL", GeneralValue::Boolean(false), 1},
        {"MINANGLE", GeneralValue::Integer(1), 0},
        {"MAXEDGEGROWTH", GeneralValue::Real(7.0), 0},
        {"MAXEDGEGROWTH", GeneralValue::Integer(7), 1},
        {"EXPORTSEPERATOR", GeneralValue::Integer(7), 0},
        {"EXPORTSEPERATOR", GeneralValue::Text(";"), 1},
        {"PROJECTNAME", GeneralValue::Text("Other"), 0},
        {"NOSUCHSETTING", GeneralValue::Integer(1), 0},
        // A "$NaN" real passes the kind test; its payload is stored as it is.
        {"LASTROTATIONANGLE", GeneralValue::Special(1), 1},
    };
    // The cases run in order on the same preferences, so the checks below see the sum of the
    // accepted ones.
    for (const auto& c : cases) EXPECT_EQ(settings.SetSetting(c.keyword, c.value), c.accepted) << c.keyword;
    EXPECT_EQ(preferences.includeDiagonal, false);
    EXPECT_EQ(preferences.maxEdgeGrowth, 7);
    EXPECT_EQ(preferences.exportSeperator, ";");
    // The setting accepted above has almost the same name, but this field must keep its initial
    // space.
    EXPECT_EQ(preferences.exportSeparator, " ");
    EXPECT_EQ(preferences.lastRotationAngle, 0.0);
}

TEST_F(ProjectSettingsTest, GettingAnswersIntegersForSwitchesAndTextsForStrings) {
    // Type code 32 is an integer, although setting this keyword takes a boolean and refuses an
    // integer. A value got here can't be handed straight back to SetSetting.
    EXPECT_EQ(Get("INCLUDEDIAGONAL").TypeCode(), 32);
    EXPECT_EQ(Get("INCLUDEDIAGONAL").IntegerValue(), 1);
    EXPECT_EQ(Get("ENHANCEDCLEANUP").IntegerValue(), 0);
    EXPECT_EQ(*Get("EXPORTDELIMITER").TextValue(), "^t");
    EXPECT_EQ(*Get("ELEMLINEPREFIX").TextValue(), "E");
    EXPECT_EQ(*Get("projectname").TextValue(), "Aquifer.lwb");

    // An unknown keyword leaves the value as it was.
    GeneralValue untouched = GeneralValue::Integer(42);
    // One letter more than a known keyword: the whole word has to match, not just its beginning.
    EXPECT_EQ(settings.GetSetting("MINANGLES", untouched), 0);
    EXPECT_EQ(untouched.IntegerValue(), 42);
}

TEST_F(ProjectSettingsTest, SmoothingIterationsKeepSixteenBitsWithTheirSign) {
    // The low 16 bits are kept and read with a sign: 70000 - 65536 is 4464, and 40000 - 65536 is
    // -25536. Numbers from -32768 to 32767 come back unchanged.
    const struct {
        int set;
        int got;
    } cases[] = {{70000, 4464}, {40000, -25536}, {-1, -1}, {3, 3}};
    for (const auto& c : cases) {
        ASSERT_EQ(settings.SetSetting("NUMSMOOTHITERATIONS", GeneralValue::Integer(c.set)), 1);
        EXPECT_EQ(Get("NUMSMOOTHITERATIONS").IntegerValue(), c.got) << c.set;
    }
    // The stored 16 bits as an unsigned file field reads them back.
    preferences.numSmoothIterations = 40000;
    // Getting narrows the number as well, so a 40000 placed directly in the preferences gives the
    // same answer as one set by keyword.
    EXPECT_EQ(Get("NUMSMOOTHITERATIONS").IntegerValue(), -25536);
}

}  // namespace
