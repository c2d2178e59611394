// The polygon tracker on a real display: an SDL window under a private Xvfb
// server, captured from the screen while vertices are clicked.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "SelectionTestSupport.h"
#include "document/tools/AStretchPolygon.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "tests/framework/ToolsOnDisplay.h"

namespace selection_test {
namespace {

using kit::testsupport::Crop;

// A polygon that, once finished, repaints where it was drawn, as the tools
// that create objects do.
class RepaintingPolygon : public AStretchPolygon {
public:
    using AStretchPolygon::AStretchPolygon;
    void DoIt() override {
        Log().push_back("polygon of " + std::to_string(GetPolygon().VertexCount()));
        ALocalPoint low = GetScreenVertices().front(), high = low;
        for (const ALocalPoint& p : GetScreenVertices()) {
            low = ALocalPoint{std::min(low.x, p.x), std::min(low.y, p.y)};
            high = ALocalPoint{std::max(high.x, p.x), std::max(high.y, p.y)};
        }
        GetLayer()->InvalidateRect(ALocalRect{low.x - 4, low.y - 4, high.x - low.x + 9, high.y - low.y + 9});
    }
};

class PolygonUnderXvfb : public tools_test::OnDisplay<SelectionTest> {
protected:
    void Reopened() override { UseSelectionLayer(); }
};

TEST_F(PolygonUnderXvfb, ClickedVerticesShowTheirMarksAndTheRubberSegmentUntilFinished) {
    using A = tools_test::StepSupplier::Action;
    PressAt(40, 40);
    kit::testing::Drain();
    const kit::CairoSurface before = Screen();
    auto* polygon = new RepaintingPolygon(sel, ALocalPoint{40, 40}, false, true, false, false);
    tools_test::StepSupplier input(area, {{A::Release, 40, 40},
                               {A::Move, 120, 40},
                               {A::Press, 120, 40},
                               {A::Release, 120, 40},
                               {A::Move, 160, 110},
                               {A::Idle},
                               {A::Press, 121, 41},
                               {A::Release, 121, 41},
                               {A::Idle}});
    kit::CairoSurface during;
    input.hookAt = 5;
    input.beforeAction = [&] { during = Screen(); };
    polygon->Run();
    kit::testing::Drain();
    const kit::CairoSurface after = Screen();
    EXPECT_EQ(Log().back(), "polygon of 2") << testing::PrintToString(Log());
    ASSERT_FALSE(during.IsNull());
    // The area's place in the window: its part 1 holds the layer's origin.
    kit::Point origin{};
    WGT_ConvertWgtToAbs(area, origin);
    kit::Point windowOrigin{};
    WGT_ConvertWgtToAbs(window->GetKitWindow(), windowOrigin);
    const int dx = origin.x - windowOrigin.x, dy = origin.y - windowOrigin.y;
    const auto box = [&](int x, int y, int w, int h) {
        return kit::Rect{static_cast<std::int16_t>(x + dx), static_cast<std::int16_t>(y + dy),
                         static_cast<std::int16_t>(w), static_cast<std::int16_t>(h)};
    };
    // The marks of both vertices, and the rubber segment half-way to the
    // pointer.
    for (const kit::Rect& r : {box(37, 37, 7, 7), box(117, 37, 7, 7), box(135, 68, 10, 10)}) {
        EXPECT_GT(Crop(during, r).CountDifferences(Crop(before, r)), 0) << r.x << "," << r.y;
    }
    EXPECT_EQ(after.CountDifferences(before), 0);
}

}  // namespace
}  // namespace selection_test
