/*
 * Checks how questions about layer types are answered from a table of registered records, and how
 * identifiers are tested and repaired. A registration object fills the table, and the manager then
 * looks up each type by its exact name, with a neutral answer for unknown ones. The table is
 * shared beyond a single manager, so a test that replaces a record has to put the standard one
 * back. The identifier tests need no manager, but they depend on a setting taken from the
 * environment.
 */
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
    // Declared before the manager so that the records are there when it is built and go away only
    // after it is destroyed.
    layertypes::Registration types;
    ALayerManager manager;
};

TEST_F(LayerTypeTest, QuestionsReadTheRegisteredRecords) {
    // type, value source, parameters, class code, the one kind test that holds
    const struct {
        // Class code 0 stands for the two mesh types and 2 for Grid. Everything else gets 3, even
        // an unknown name such as "grid", so 3 does not prove that a type is registered.
        const char* type;
        bool valueSource, parameters;
        int classCode;
        bool (ALayerManager::*kind)(const std::string&) const;
    } cases[] = {
        {"Information", true, true, 3, nullptr},
        {"Domain", true, true, 3, &ALayerManager::IsDomainType},
        {"Grid", false, true, 2, &ALayerManager::IsGridType},
        {"Mesh", false, true, 0, &ALayerManager::IsTriMeshType},
        {"Data", true, true, 3, &ALayerManager::IsDataType},
        {"QuadMesh", false, true, 0, &ALayerManager::IsQuadMeshType},
        {"Maps", false, false, 3, &ALayerManager::IsMapsType},
        {"Group", false, false, 3, &ALayerManager::IsGroupType},
        {"grid", false, false, 3, nullptr},  // names are exact
    };
    const decltype(cases[0].kind) kinds[] = {&ALayerManager::IsDomainType, &ALayerManager::IsGridType,
                                             &ALayerManager::IsTriMeshType, &ALayerManager::IsDataType,
                                             &ALayerManager::IsQuadMeshType, &ALayerManager::IsMapsType,
                                             &ALayerManager::IsGroupType};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(manager.IsValueSourceType(c.type), c.valueSource);
        EXPECT_EQ(manager.IsParameterType(c.type), c.parameters);
        EXPECT_EQ(manager.TypeClassCode(c.type), c.classCode);
        // All kind tests run on every row, so a type that answers to two kinds fails here. A row
        // with a null pointer expects each of them to say no.
        for (auto kind : kinds) EXPECT_EQ((manager.*kind)(c.type), kind == c.kind);
        EXPECT_EQ(manager.IsMeshType(c.type), c.classCode == 0);
    }
}

TEST_F(LayerTypeTest, DisplayNamesAndCommandTables) {
    AStringBlock names;
    // The old entry shows that listing replaces the block's contents: had it been kept, the count
    // would be 9.
    names.InsertAt("old");
    manager.ListLayerTypeNames(names);
    // The order is that of the type names, not of the display names: "Tri Mesh" belongs to Mesh
    // and so comes before "Quad Mesh".
    const char* expected[] = {"Data", "Domain", "Grid", "Group", "Information", "Maps", "Tri Mesh", "Quad Mesh"};
    ASSERT_EQ(names.Count(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(names[i], expected[i]);
    EXPECT_EQ(manager.GetTypeDisplayName("QuadMesh"), "Quad Mesh");
    EXPECT_EQ(manager.TypeNameFromDisplayName("Tri Mesh"), "Mesh");
    EXPECT_EQ(manager.TypeNameFromDisplayName("tri mesh"), "");
    EXPECT_EQ(manager.GetTypeDisplayName("Nothing"), "");
    EXPECT_TRUE(manager.HasTypeCommandTable("Mesh"));
    // A registered type without commands answers like an unknown one, so this question cannot tell
    // the two apart.
    EXPECT_FALSE(manager.HasTypeCommandTable("Grid"));
    EXPECT_FALSE(manager.HasTypeCommandTable("Nothing"));
    // Both mesh types share the same command entry.
    EXPECT_EQ(manager.GetTypeCommandInfo("QuadMesh", 0), manager.GetTypeCommandInfo("Mesh", 0));
    EXPECT_EQ(manager.GetTypeCommandInfo("Domain", 1), nullptr);
    EXPECT_EQ(LayerTypes().count("Nothing"), 0u);  // lookups add no entries
    EXPECT_TRUE(ALayerManager::IsRootName("Root"));
    EXPECT_FALSE(ALayerManager::IsRootName("root"));
}

TEST_F(LayerTypeTest, ASecondRecordReplacesTheFirst) {
    static ALayerTypeInfo replacement{nullptr, 0, 0, ALayerTypeInfo::kMaps, "Other Maps", nullptr};
    RegisterLayerType("Maps", &replacement);
    EXPECT_EQ(manager.GetTypeDisplayName("Maps"), "Other Maps");
    // Registering everything again overwrites the replacement in turn, so the last record
    // registered for a name wins.
    layertypes::RegisterAll();
    EXPECT_EQ(manager.GetTypeDisplayName("Maps"), "Maps");
}

TEST(IdentifiersTest, NamesAreCheckedAndRepaired) {
    const struct {
        // A bad character is replaced one for one, so the length stays the same, and a leading
        // digit is replaced too, not prefixed: "1abc" gives "_abc". Only the empty name grows. For
        // "_x" the repair returns true although the text is the same, so the result does not mean
        // that the text differs.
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
    // The row of punctuation above holds 21 of the 22 refused characters, so digits must count as
    // allowed here. That a name may not begin with one is a separate rule.
    EXPECT_EQ(allowed, 256 - 22);
}

TEST(IdentifiersTest, HebrewModeAllowsALeadingHighLetter) {
    setenv("VELMO_HEBREW", "1", 1);
    // Must follow each change of the variable, so that the next check uses the new value and the
    // mode does not carry over into other tests.
    ForgetHebrewSetting();
    EXPECT_TRUE(IsValidIdentifier("\xe0x"));
    unsetenv("VELMO_HEBREW");
    ForgetHebrewSetting();
    EXPECT_FALSE(IsValidIdentifier("\xe0x"));
}

}  // namespace
