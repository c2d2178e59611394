#include "document/layers/ALayerManager.h"
#include "document/layers/Identifiers.h"
#include "document/layers/LayerTypeRegistry.h"
#include "framework/base/CharClasses.h"
#include "tests/document/LayerTypesFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class LayerTypeTest : public ::testing::Test {
protected:
    layertypes::Registration types;
    ALayerManager manager;
};

TEST_F(LayerTypeTest, EachKindAnswersFromItsRecord) {
    // type, value source, parameters, search class, cell kind, plug-in code,
    // contour values, selectable
    const struct {
        const char* type;
        bool valueSource, parameters;
        int searchClass, cellKind, plugInCode;
        bool contours, selectable;
    } cases[] = {
        {"Information", true, true, 3, 0x80, 4, true, true},
        {"Domain", true, true, 3, 0x80, 64, true, true},
        {"Grid", false, true, 2, 0x80, 8, false, true},
        {"Mesh", false, true, 0, 0x20, 1, false, true},
        {"Data", true, true, 3, 0x80, 16, false, true},
        {"QuadMesh", false, true, 0, 0x20, 2, false, true},
        {"Maps", false, false, 3, 0x80, 32, false, true},
        {"Group", false, false, 3, 0x80, 128, false, false},
        {"grid", false, false, 3, 0x80, 0, false, true},  // names are exact
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const ALayerTypeInfo& kind = LayerKind(c.type);
        EXPECT_EQ(kind.valueSource, c.valueSource);
        EXPECT_EQ(kind.parameters, c.parameters);
        EXPECT_EQ(kind.searchClass, c.searchClass);
        EXPECT_EQ(kind.cellKind, c.cellKind);
        EXPECT_EQ(kind.plugInTypeCode, c.plugInCode);
        EXPECT_EQ(kind.contourValues, c.contours);
        EXPECT_EQ(kind.selectable, c.selectable);
    }
    // The questions only one kind answers yes to.
    const struct {
        bool ALayerTypeInfo::*question;
        const char* kind;
    } only[] = {{&ALayerTypeInfo::parameterTakesLayerName, "Information"},
                {&ALayerTypeInfo::outlinesDomain, "Domain"},
                {&ALayerTypeInfo::scatteredData, "Data"},
                {&ALayerTypeInfo::gridFlags, "Grid"},
                {&ALayerTypeInfo::drawingColors, "Maps"}};
    for (const auto& o : only) {
        for (const char* type : layertypes::Names()) EXPECT_EQ(LayerKind(type).*o.question, type == std::string(o.kind)) << type;
    }
    for (const char* type : layertypes::Names()) {
        const std::string name = type;
        EXPECT_EQ(LayerKind(type).scalable, name == "Information" || name == "Domain" || name == "Maps") << type;
    }
}

TEST_F(LayerTypeTest, DisplayNamesAndCommandTables) {
    AStringBlock names;
    names.InsertAt("old");
    manager.ListLayerTypeNames(names);
    const char* expected[] = {"Data", "Domain", "Grid", "Group", "Information", "Maps", "Tri Mesh", "Quad Mesh"};
    ASSERT_EQ(names.Count(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(names[i], expected[i]);
    EXPECT_EQ(manager.GetTypeDisplayName("QuadMesh"), "Quad Mesh");
    EXPECT_EQ(manager.TypeNameFromDisplayName("Tri Mesh"), "Mesh");
    EXPECT_EQ(manager.TypeNameFromDisplayName("tri mesh"), "");
    EXPECT_EQ(manager.GetTypeDisplayName("Nothing"), "");
    EXPECT_TRUE(manager.HasTypeCommandTable("Mesh"));
    EXPECT_FALSE(manager.HasTypeCommandTable("Grid"));
    EXPECT_FALSE(manager.HasTypeCommandTable("Nothing"));
    EXPECT_EQ(manager.GetTypeCommandInfo("QuadMesh", 0), manager.GetTypeCommandInfo("Mesh", 0));
    EXPECT_EQ(manager.GetTypeCommandInfo("Domain", 1), nullptr);
    EXPECT_EQ(LayerTypes().count("Nothing"), 0u);  // lookups add no entries
    EXPECT_TRUE(ALayerManager::IsRootName("Root"));
    EXPECT_FALSE(ALayerManager::IsRootName("root"));
}

TEST_F(LayerTypeTest, ASecondRecordReplacesTheFirst) {
    static ALayerTypeInfo replacement{.displayName = "Other Maps"};
    RegisterLayerType("Maps", &replacement);
    EXPECT_EQ(manager.GetTypeDisplayName("Maps"), "Other Maps");
    layertypes::RegisterAll();
    EXPECT_EQ(manager.GetTypeDisplayName("Maps"), "Maps");
}

TEST(IdentifiersTest, NamesAreCheckedAndRepaired) {
    const struct {
        const char* name;
        bool valid;
        const char* repaired;
        bool changed;
    } cases[] = {
        {"Domain Outline", true, "Domain Outline", false},
        {"a.b", false, "a_b", true},
        {"1abc", false, "_abc", true},
        {"_x", true, "_x", true},
        {"", false, "_", true},
        {"x,*/+-=><&|~\"().[];'\\\ny", false, "x_____________________y", true},
        {"\xe0x", false, "_x", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsValidIdentifier(c.name), c.valid);
        std::string name = c.name;
        EXPECT_EQ(MakeValidIdentifier(name), c.changed);
        EXPECT_EQ(name, c.repaired);
    }
    int allowed = 0;
    for (int c = 0; c < 256; ++c) allowed += IsIdentifierChar(static_cast<unsigned char>(c));
    EXPECT_EQ(allowed, 256 - 22);
}

TEST(IdentifiersTest, HebrewModeAllowsALeadingHighLetter) {
    setenv("VELMO_HEBREW", "1", 1);
    ForgetHebrewSetting();
    EXPECT_TRUE(IsValidIdentifier("\xe0x"));
    unsetenv("VELMO_HEBREW");
    ForgetHebrewSetting();
    EXPECT_FALSE(IsValidIdentifier("\xe0x"));
}

}  // namespace
