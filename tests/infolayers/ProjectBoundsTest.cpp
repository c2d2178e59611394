// The project's bounds, which Scale to Fit shows: the union of the layers
// that hold something, whatever the empty layers around them.
#include <gtest/gtest.h>

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "framework/Commands.h"
#include "tests/infolayers/ContourLayerFixture.h"

namespace contourtest {
namespace {

class ProjectBoundsTest : public ContourInLayerTest {
protected:
    // A second information layer holding one contour.
    void AddOtherLayerWith(const APolygon& polygon) {
        auto* other = dynamic_cast<AContourLayer*>(
            document->GetLayerManager()->AddLayer("Wells", "Information", nullptr));
        ASSERT_NE(other, nullptr);
        AGraphicContourFamily& otherFamily = other->EnsureContourFamily();
        otherFamily.AddLayerContour(other, otherFamily.NewContour(polygon), true);
    }
};

TEST_F(ProjectBoundsTest, EmptyLayersDoNotPullTheBoundsToTheOrigin) {
    // Every other layer of the new project is empty; their zero rectangles
    // would stretch the bounds to (0, 0).
    ASSERT_TRUE(document->IsEmpty());
    Add(Square(1000.0, 2000.0, 10.0));
    ASSERT_FALSE(document->IsEmpty());
    EXPECT_EQ(document->GetProjectBounds(), ARealRect(1000.0, 2000.0, 10.0, 10.0));
}

TEST_F(ProjectBoundsTest, TheBoundsJoinEveryLayerThatHoldsSomething) {
    Add(Square(1000.0, 2000.0, 10.0));
    AddOtherLayerWith(Line({{-50.0, 2005.0}, {-40.0, 2030.0}}));
    EXPECT_EQ(document->GetProjectBounds(), ARealRect(-50.0, 2000.0, 1060.0, 30.0));
}

TEST_F(ProjectBoundsTest, AnEmptyProjectHasNoBounds) {
    ASSERT_TRUE(document->IsEmpty());
    const ARealRect bounds = document->GetProjectBounds();
    EXPECT_EQ(bounds.width, 0.0);
    EXPECT_EQ(bounds.height, 0.0);
}

}  // namespace
}  // namespace contourtest
