/*
 * Feeds a lasso pointer positions and compares the path it keeps.
 */
#include <gtest/gtest.h>

#include "ToolsTestSupport.h"
#include "framework/AStretchLasso.h"

namespace tools_test {
namespace {

class AStretchLassoTest : public ToolsTest {};

TEST_F(AStretchLassoTest, APointIsTakenOnlyAfterFivePixels) {
    AStretchLasso lasso(layer, ALocalPoint{50, 50}, false, false);
    EXPECT_EQ(lasso.GetContext(), document);
    ALocalPoint anchor{50, 50}, previous = anchor;
    // The distance counts along one axis, from the last point taken: (54, 54) is only 4 away on
    // each, while (55, 50) reaches 5. From there (59, 46) is refused again.
    for (ALocalPoint at : {ALocalPoint{54, 54}, ALocalPoint{46, 46}, ALocalPoint{55, 50}, ALocalPoint{59, 46},
                           ALocalPoint{55, 45}}) {
        lasso.TrackStep(1, anchor, previous, at, 1);
    }
    EXPECT_EQ(lasso.GetPath(), (std::vector<ALocalPoint>{{50, 50}, {55, 50}, {55, 45}}));
}

}  // namespace
}  // namespace tools_test
