/*
 * Checks the bounds a drag record unites from its objects and which objects of its source it
 * collects. Both tests fill a container, hand its object list to a record, and compare what the
 * record reports afterwards.
 */
#include <gtest/gtest.h>

#include "SelectionTestSupport.h"

namespace selection_test {
namespace {

struct UnionCase {
    const char* name;
    std::vector<ALocalRect> objects;
    ALocalRect bounds;
};

void PrintTo(const UnionCase& c, std::ostream* os) { *os << c.name; }

class ADragSelectInfoBounds : public testing::TestWithParam<UnionCase> {};

TEST_P(ADragSelectInfoBounds, EmptyBoundsNeverWidenTheUnion) {
    RectContainer container;
    RectDragRecord record(&container.objects);
    // In the first case the union starts at 0,0 without size, gives way to 20,30 with size 10 by
    // 10, and stays there when 100,100 arrives, because a width of 0 is empty even with a height
    // of 5.
    for (const ALocalRect& r : GetParam().objects) record.AddObject(container.Add(r));
    EXPECT_EQ(record.GetBounds(nullptr), GetParam().bounds);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ADragSelectInfoBounds,
    testing::Values(
        UnionCase{"EmptyFirstGivesWayThenEmptyThirdChangesNothing",
                  {ALocalRect{0, 0, 0, 0}, ALocalRect{20, 30, 10, 10}, ALocalRect{100, 100, 0, 5}},
                  ALocalRect{20, 30, 10, 10}},
        UnionCase{"TwoRectangles", {ALocalRect{0, 0, 10, 10}, ALocalRect{20, 5, 10, 10}}, ALocalRect{0, 0, 30, 15}},
        UnionCase{"Nothing", {}, ALocalRect{}}),
    [](const testing::TestParamInfo<UnionCase>& info) { return std::string(info.param.name); });

TEST(ADragSelectInfo, CollectsTheSelectedObjectsOfItsSource) {
    RectContainer container;
    container.Add(ALocalRect{0, 0, 5, 5}, "a");
    container.Add(ALocalRect{0, 0, 5, 5}, "b")->Select(nullptr);
    container.Add(ALocalRect{0, 0, 5, 5}, "c")->Select(nullptr);
    RectDragRecord record(&container.objects);
    // Object a is not selected, so only b and c arrive, in source order.
    record.CollectSelected();
    ASSERT_EQ(record.GetObjects().Count(), 2);
    EXPECT_EQ(static_cast<RectObject*>(record.GetObjects()[0])->name, "b");
    EXPECT_EQ(static_cast<RectObject*>(record.GetObjects()[1])->name, "c");
}

}  // namespace
}  // namespace selection_test
