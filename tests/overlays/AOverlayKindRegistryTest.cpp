/*
 * Checks how overlay kinds are registered by name, listed, looked up and used to make overlays.
 * The registry keeps the addresses of the records it is given, so the test that adds local ones
 * saves the registry first and puts it back at the end. The test kind is already registered when
 * the tests start, which is why it appears in the list as well.
 */
#include "overlays/AOverlayKindRegistry.h"

#include "overlays/AOverlay.h"
#include "tests/overlays/TestOverlayKind.h"
#include "picture/APictLayer.h"
#include "tests/picture/PictureTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using overlaytest::ATestOverlay;

// Kinds registered for one test; the registry is as it was afterwards.
class ScopedOverlayKinds {
public:
    ScopedOverlayKinds() : saved_(SavedOverlayKinds()) {}
    ~ScopedOverlayKinds() { RestoreOverlayKinds(saved_); }

private:
    AOverlayKindMap saved_;
};

// Fills the factory field of records that are only listed and looked up, never used to make an
// overlay.
AOverlay* MakeNothing() { return nullptr; }

class OverlayKindRegistryTest : public ::testing::Test {
protected:
    ALayerManager manager;
    APictLayer layer{nullptr, nullptr, ALocalPoint{}, "Maps", &manager};
};

TEST_F(OverlayKindRegistryTest, KindsAreListedInByteOrderOnceEach) {
    ScopedOverlayKinds scope;
    // The program's six names, registered in another order, and one twice.
    const std::vector<std::string> names = {"Path Lines Diagram", "Color Map", "3D Mesh",     "Cross Section",
                                            "Contours Map",       "Color Map", "Arrows Diagram"};
    std::vector<AOverlayKindRecord> records;
    records.reserve(names.size());
    for (const std::string& name : names) records.push_back({name, name + " Chart", &MakeNothing, nullptr});
    // Registration starts only once the vector has stopped growing, because the addresses of its
    // elements are what the registry holds.
    for (AOverlayKindRecord& record : records) RegisterOverlayKind(&record);
    std::vector<std::string> listed;
    ListOverlayKinds(listed);
    // Seven names go in and "Color Map" counts once; "Test Kind" makes seven again. The digit of
    // "3D Mesh" sorts before the letters.
    EXPECT_EQ(listed, (std::vector<std::string>{"3D Mesh", "Arrows Diagram", "Color Map", "Contours Map",
                                                "Cross Section", "Path Lines Diagram", "Test Kind"}));
    // The second record of a name replaced the first.
    EXPECT_EQ(FindOverlayKind("Color Map"), &records[5]);
    // These records have a null last field, and such a kind is available.
    EXPECT_TRUE(AOverlayKindAvailable("Color Map", &layer));
}

TEST_F(OverlayKindRegistryTest, UnknownKindsAreNotAvailableAndAddNothing) {
    std::vector<std::string> before;
    ListOverlayKinds(before);
    EXPECT_FALSE(AOverlayKindAvailable("Unknown", &layer));
    EXPECT_EQ(FindOverlayKind("Unknown"), nullptr);
    EXPECT_EQ(NewOverlayOfKind("Unknown", &layer), nullptr);
    EXPECT_FALSE(AOverlayKindAvailable("test kind", &layer)) << "names are compared exactly";
    std::vector<std::string> after;
    // Listed again because a lookup that inserted the missing name would otherwise go unnoticed.
    ListOverlayKinds(after);
    EXPECT_EQ(after, before);
}

TEST_F(OverlayKindRegistryTest, TheTestKindAnswersThroughItsRecord) {
    EXPECT_TRUE(AOverlayKindAvailable(overlaytest::kTestKindName, &layer));
    layer.SetName("Closed");
    EXPECT_FALSE(AOverlayKindAvailable(overlaytest::kTestKindName, &layer));

    // The layer is still named "Closed" here: making an overlay does not depend on the kind being
    // available.
    AOverlay* overlay = NewOverlayOfKind(overlaytest::kTestKindName, &layer);
    ASSERT_NE(dynamic_cast<ATestOverlay*>(overlay), nullptr);
    EXPECT_EQ(overlay->GetLayer(), &layer);
    EXPECT_EQ(overlay->GetHeadTitle(), "Title");
    EXPECT_EQ(overlay->GetShowHeadTitle(), 1);
    const AOverlayKindRecord* record = overlay->GetKindRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->chartName, overlaytest::kTestChartName);
    // The new overlay belongs to the caller.
    delete overlay;
}

}  // namespace
