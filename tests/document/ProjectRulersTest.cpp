// The rulers of a project's main window read, at the place where a layer
// draws a point of the map, that point's coordinates, wherever the drawing
// is scrolled: the rulers, the drawing and the pointer share one origin.
#include <gtest/gtest.h>

#include "ProjectTestSupport.h"
#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "framework/ARulerBase.h"
#include "framework/AScroller.h"

namespace projecttest {
namespace {

using ProjectRulersTest = ProjectTest;

TEST_F(ProjectRulersTest, ARulerReadsAtAPointWhereTheLayersDrawIt) {
    AMeshDocument* document = NewProject();
    AScroller* scroller = document->GetDrawingScroller();
    ASSERT_NE(scroller, nullptr);
    ALayer* root = document->GetLayerManager()->GetRootLayer();
    ASSERT_NE(root, nullptr);
    ARulerBase* horizontal = scroller->GetHorizontalRuler();
    ARulerBase* vertical = scroller->GetVerticalRuler();
    ASSERT_NE(horizontal, nullptr);
    ASSERT_NE(vertical, nullptr);
    for (const ALocalPoint scroll : {ALocalPoint{0, 0}, ALocalPoint{37, 0}, ALocalPoint{0, 53}, ALocalPoint{120, 90}}) {
        scroller->ScrollTo(scroll, 0);
        ALocalPoint at;
        scroller->GetScrollPosition(at);
        for (const ALocalPoint pixel : {ALocalPoint{0, 0}, ALocalPoint{150, 100}, ALocalPoint{at.x + 5, at.y + 7}}) {
            // Where the layers draw the map's pixel, and where each ruler
            // puts its tick for it.
            kit::Point drawn{};
            root->LocalToPort(pixel, drawn);
            kit::Point alongTop{}, alongSide{};
            horizontal->ContentToRuler(alongTop, pixel);
            vertical->ContentToRuler(alongSide, pixel);
            EXPECT_EQ(alongTop.x, drawn.x) << "scrolled to " << at.x << "," << at.y << ", pixel " << pixel.x;
            EXPECT_EQ(alongSide.y, drawn.y) << "scrolled to " << at.x << "," << at.y << ", pixel " << pixel.y;
            // The pointer over that place reads the same pixel.
            ALocalPoint back;
            root->PortToLocal(drawn, back);
            EXPECT_EQ(back, pixel);
        }
    }
}

}  // namespace
}  // namespace projecttest
