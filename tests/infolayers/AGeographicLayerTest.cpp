// The domain layer: its parameter, its intersection rule under the project's
// preference, and its stream form.
#include "infolayers/AGeographicLayer.h"

#include <gtest/gtest.h>

#include <memory>

#include "document/project/AMeshDocument.h"
#include "framework/base/GeneralValue.h"
#include "infolayers/AGeographicContour.h"
#include "infolayers/AGeographicFamily.h"
#include "tests/document/ProjectTestSupport.h"
#include "tests/infolayers/ContourLayerFixture.h"
#include "tests/infolayers/ContourTestSupport.h"

using contourtest::Square;
using contourtest::Vertices;

namespace {

class DomainLayerTest : public contourtest::ContourInLayerTest {
protected:
    bool Domain() const override { return true; }
    // Gives null if the manager makes a layer of another class, so callers check the result before
    // using it.
    AGeographicLayer* NewDomainLayer(const char* name) {
        return dynamic_cast<AGeographicLayer*>(document->GetLayerManager()->AddLayer(name, "Domain", nullptr));
    }
    // The result tells whether the layer took the value: 0 while its rule is fixed, and then the
    // old rule stands; 1 once it is changeable, whether the new value is 0 or 1.
    std::int32_t SetProperty(AContourLayer* target, std::int32_t value) {
        return target->SetLayerProperty("ALLOW INTERSECTION", GeneralValue::Integer(value));
    }
};

TEST_F(DomainLayerTest, ItsParameterAndUnitsAreDensityAndItsFamilyADomainFamily) {
    ASSERT_NE(dynamic_cast<AGeographicLayer*>(layer), nullptr);
    EXPECT_EQ(layer->GetLayerInfo().GetParameterName(ALayer::kAllParameters, 0), "Density");
    EXPECT_EQ(layer->GetLayerInfo().GetUnits(), "Density");
    EXPECT_NE(dynamic_cast<AGeographicFamily*>(family), nullptr);
    // This contour is never added to a family, so the test has to free it.
    const std::unique_ptr<AGraphicContour> made(layer->NewContour(Square(0, 0, 1)));
    EXPECT_NE(dynamic_cast<AGeographicContour*>(made.get()), nullptr);
    // The project's own domain outline is one.
    auto* outline = dynamic_cast<AGeographicLayer*>(document->GetLayerManager()->FindLayerByName("Domain Outline"));
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->GetLayerInfo().GetParameterName(ALayer::kAllParameters, 0), "Density");
}

// The fixture's layer was made while the preference was off, so its rule is fixed at 0 and setting
// it changes nothing.
TEST_F(DomainLayerTest, WithoutThePreferenceTheIntersectionRuleStaysAndCrossingsAreRefused) {
    EXPECT_EQ(document->GetPreferences().domainCanIntersect, false);
    EXPECT_EQ(layer->GetAllowIntersection(), 0);
    EXPECT_EQ(layer->IsAllowIntersectionChangeable(), 0);
    EXPECT_EQ(SetProperty(layer, 1), 0);
    EXPECT_EQ(layer->GetAllowIntersection(), 0);
    Add(Square(0, 0, 4));
    // The squares span 0..4 and 2..6 and so overlap in 2..4. The same pair is asked about again
    // below in a layer that allows crossing.
    EXPECT_EQ(layer->CanPlaceContour(Square(2, 2, 4), 1, 0), 0);
    // With the preference a new domain layer toggles the rule.
    document->GetPreferences().domainCanIntersect = true;
    AGeographicLayer* free = NewDomainLayer("Free");
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(free->IsAllowIntersectionChangeable(), 1);
    // The family made after the rule was set follows it.
    EXPECT_EQ(SetProperty(free, 1), 1);
    EXPECT_EQ(free->GetAllowIntersection(), 1);
    free->AddContour(free->NewContour(Square(0, 0, 4)), true);
    // The overlapping square is only asked about, not added. The layer still holds a single
    // contour when the rule goes back to 0, so nothing in it crosses at that point.
    EXPECT_EQ(free->CanPlaceContour(Square(2, 2, 4), 1, 0), 1);
    EXPECT_EQ(SetProperty(free, 0), 1);
    EXPECT_EQ(free->GetAllowIntersection(), 0);
}

TEST_F(DomainLayerTest, SavedAndReadBackItKeepsItsDomainContoursAndIsChangeableOnlyOnceAttached) {
    document->GetPreferences().domainCanIntersect = true;
    AGeographicLayer* written = NewDomainLayer("Written");
    ASSERT_NE(written, nullptr);
    // Kept in a variable because its vertices are compared with those read back.
    AGraphicContour* outline = written->NewContour(Square(0, 0, 10));
    written->AddContour(outline, true);
    // Spans 2..4 inside 0..10. The rule of this layer is never set to allow crossing, so the
    // square counts as an island.
    written->AddContour(written->NewContour(Square(2, 2, 2)), true);
    // The whole project goes through its saved bytes. The reopened document must outlive the layer
    // and the family looked up in it, which are plain pointers into it.
    std::unique_ptr<AMeshDocument> reopened =
        projecttest::ReadProject(application.get(), projecttest::SavedBytes(*document));
    auto* read = dynamic_cast<AGeographicLayer*>(reopened->GetLayerManager()->FindLayerByName("Written"));
    ASSERT_NE(read, nullptr);
    // Made by the stream: fixed until attached.
    EXPECT_EQ(read->IsAllowIntersectionChangeable(), 0);
    EXPECT_EQ(SetProperty(read, 1), 0);
    auto* family = dynamic_cast<AGeographicFamily*>(read->FindContourFamily());
    ASSERT_NE(family, nullptr);
    // Must stop the test on failure, as the lines below index contours 0 and 1 directly.
    ASSERT_EQ(family->ContourCount(), 2);
    for (int i = 0; i < 2; ++i) EXPECT_NE(dynamic_cast<AGeographicContour*>(family->GetContour(i)), nullptr);
    // The order survives the stream: the outline was added first and is read back first, with its
    // island after it.
    EXPECT_EQ(Vertices(*family->GetContour(0)), Vertices(*outline));
    EXPECT_EQ(dynamic_cast<AGeographicContour*>(family->GetContour(1))->IsIsland(), 1);
    // The preference is the program's, not the project's.
    reopened->GetPreferences().domainCanIntersect = true;
    // The preference has to be set before this call, which attaches the layers that were read. The
    // same two questions that gave 0 above now give 1.
    reopened->SetUpNewDocument(0);
    EXPECT_EQ(read->IsAllowIntersectionChangeable(), 1);
    EXPECT_EQ(SetProperty(read, 1), 1);
}

}  // namespace
