// A contour drawn with the palette's tool on a real display: clicks on an
// SDL window under a private Xvfb server, the rubber band back to the first
// vertex captured from the screen while the pointer rests, then the values
// dialog accepted.  CTest runs it again under openbox.
#include <gtest/gtest.h>

#include <vector>

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "framework/AToolManager.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "kit/testing/testing.h"
#include "tests/document/ProjectUnderXvfb.h"
#include "tests/infolayers/ContourLayerFixture.h"

namespace {

class ContourCreateUnderXvfb : public projecttest::ProjectUnderXvfb {
protected:
    const char* WhatIsTried() const override { return "drawing a contour with the mouse"; }
    // A screen that holds the whole main window: on a smaller one the window
    // starts at the screen's corner and the layers window beside it covers
    // the drawing where the test clicks.
    int ScreenWidth() const override { return 1280; }
    int ScreenHeight() const override { return 1024; }
};

TEST_F(ContourCreateUnderXvfb, ClicksDrawAClosedContourWithItsClosingRubberBand) {
    AContourLayer* layer = contourtest::ShowDensityLayer(*document);
    ASSERT_NE(layer, nullptr);
    document->GetToolManager()->SelectToolButton("ContourCreateButton");
    ASSERT_EQ(document->GetToolManager()->GetButtonVariant(), 1);
    kit::testing::Drain();
    auto port = [&](double x, double y) { return projecttest::PortPointOf(*layer, x, y); };
    kit::Widget* area = layer->GetPort();
    const ALocalPoint a = port(3, 3), b = port(9, 3), c = port(9, 9), d = port(3, 9), rest = port(1, 11);
    using A = tools_test::StepSupplier::Action;
    tools_test::StepSupplier input(area, {{A::Release, a.x, a.y},
                                          {A::Move, b.x, b.y},
                                          {A::Press, b.x, b.y},
                                          {A::Release, b.x, b.y},
                                          {A::Move, c.x, c.y},
                                          {A::Press, c.x, c.y},
                                          {A::Release, c.x, c.y},
                                          {A::Move, d.x, d.y},
                                          {A::Press, d.x, d.y},
                                          {A::Release, d.x, d.y},
                                          {A::Move, rest.x, rest.y},
                                          {A::Idle},
                                          {A::Idle},
                                          {A::Move, a.x, a.y},
                                          {A::Press, a.x, a.y},
                                          {A::Release, a.x, a.y},
                                          {A::Idle}});
    // Then OK of the values dialog, once it is up.
    input.dialogName = "dGetValuesDBox1";
    input.dialogStep = [](kit::Window* dialog) { kit::testing::Click(kit::testing::FindChild(dialog, "Ok*TButton")); };
    const kit::CairoSurface before = Screen();
    kit::CairoSurface during;
    input.hookAt = 13;
    input.beforeAction = [&] { during = Screen(); };
    kit::testing::Pointer press;
    press.at = kit::Point{static_cast<std::int16_t>(a.x), static_cast<std::int16_t>(a.y)};
    kit::testing::Press(area, press);
    ProcessQueue();
    const kit::CairoSurface after = Screen();
    ASSERT_FALSE(during.IsNull());

    AGraphicContourFamily* family = layer->GetContourFamily();
    ASSERT_EQ(family->ContourCount(), 1);
    AGraphicContour* contour = family->GraphicContourAt(0);
    EXPECT_TRUE(contour->IsClosed());
    EXPECT_EQ(contour->VertexCount(), 5);
    // While the pointer rests: the rubber band from the first vertex to the
    // pointer, and the clicked sides.
    const ALocalPoint midClosing{(a.x + rest.x) / 2, (a.y + rest.y) / 2};
    const ALocalPoint midFirst{(a.x + b.x) / 2, (a.y + b.y) / 2};
    EXPECT_TRUE(DiffersAround(during, before, area, midClosing, 1));
    EXPECT_TRUE(DiffersAround(during, before, area, midFirst, 1));
    // Done: the closing side runs to the first vertex, the rubber band to
    // the resting point is gone.
    const ALocalPoint midLast{(d.x + a.x) / 2, (d.y + a.y) / 2};
    EXPECT_TRUE(DiffersAround(after, before, area, midLast, 1));
    EXPECT_FALSE(DiffersAround(after, before, area, midClosing, 1));
    // Nothing is left of the sides that closed the polygon while it was
    // drawn: the diagonal back from the third vertex.
    const ALocalPoint centre = port(6, 6);
    EXPECT_FALSE(DiffersAround(during, before, area, centre, 2));
    EXPECT_FALSE(DiffersAround(after, before, area, centre, 2));
}

}  // namespace
