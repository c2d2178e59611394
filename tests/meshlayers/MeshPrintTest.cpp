// Printing a project with a mesh: the page shows the elements' fill where
// the drawing has them, from the drawing's origin whatever the view's
// scroll, and none of the screen's margins beyond the drawing area; a
// drawing wider than a page prints each part on its own page.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "document/project/ALoomwrightWindow.h"
#include "framework/AScroller.h"
#include "kit/dialogs/print.h"
#include "kit/testing/testing.h"
#include "tests/kit/PdfTools.h"
#include "tests/meshlayers/MeshInLayerFixture.h"
#include "tests/meshlayers/WidePrint.h"
#include "tests/support/NeededTools.h"

namespace {

// Page margins of the default page, in points; the print comes out at one
// point a screen pixel.
constexpr int kMargin = 36;

class MeshPrintTest : public meshtest::MeshInLayerTest {
protected:
    void SetUp() override {
        MeshInLayerTest::SetUp();
        while (!application->QueueIsEmpty()) delete application->NextEvent();
        PRINT_DefQueryPageInfo(defaultPage);
        folder = testing::TempDir() + "mesh-print";
        std::filesystem::create_directories(folder);
        pdf = folder + "/mesh.pdf";
        std::filesystem::remove(pdf);
    }
    void TearDown() override {
        PRINT_DefSetPageInfo(defaultPage);
        MeshInLayerTest::TearDown();
    }
    // The page's pixel of a real point of the drawing.
    kit::Point OnPage(double x, double y) {
        const ALocalPoint p = Pixel(x, y);
        return kit::Point{static_cast<std::int16_t>(kMargin + p.x), static_cast<std::int16_t>(kMargin + p.y)};
    }
    static bool Blank(std::uint32_t pixel) { return (pixel & 0xFFFFFFu) == 0xFFFFFFu; }

    kit::PageInfoRecord defaultPage{};
    std::string folder;
    std::string pdf;
};

TEST_F(MeshPrintTest, ThePageShowsTheElementsFromTheDrawingsOriginWithoutMargins) {
    if (!pdftest::HavePdfTools()) VELMO_SKIP_WITHOUT_TOOL() << "pdfinfo or pdftoppm is not installed: printed files are not read";
    meshtest::Lattice(*mesh, 3, 1, 2, 3, 3);
    meshtest::Lattice(*mesh, 3, 1, 2, 7, 3);
    layer->SetSetting(AMeshLayer::kShowNodeIcons, 0);
    layer->SetSetting(AMeshLayer::kShowElementOutlines, 0);
    document->GetLayerManager()->SetCurrentLayer(layer);
    layer->SetVisible(1);
    document->GetMainWindow()->Show();
    kit::testing::Drain();
    // The view is scrolled: the print must not follow it.
    document->GetDrawingScroller()->ScrollTo(ALocalPoint{60, 40}, 1);
    kit::testing::Drain();

    kit::testing::AnswerFile(pdf, "Print to PDF file:");
    ASSERT_EQ(document->Print(), 1);
    const kit::CairoSurface page = pdftest::RenderPage(pdf, 1, folder);
    ASSERT_FALSE(page.IsNull());

    const struct {
        double x, y;
        bool filled;
    } cases[] = {
        {3.5, 4.5, true},     // inside the lower band of elements
        {9.5, 8.5, true},     // inside the upper band
        {6.5, 6.5, false},    // between the bands
        {1.0, 4.5, false},    // left of the mesh
        {16.0, 4.5, false},   // beyond the drawing area: the screen's margin
        {7.0, -1.0, false},   // below the drawing area: the screen's margin
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        const kit::Point at = OnPage(c.x, c.y);
        ASSERT_LT(at.x, page.Width());
        ASSERT_LT(at.y, page.Height());
        EXPECT_EQ(!Blank(page.Pixel(at.x, at.y)), c.filled) << std::hex << page.Pixel(at.x, at.y);
    }
    EXPECT_FALSE(PRINT_IsPrinting());
}

// A drawing three pages wide prints as three pages, left to right: each page
// shows its own part of the drawing, and every element is on the page where
// its part lies.
TEST_F(MeshPrintTest, ADrawingWiderThanAPagePrintsEachPartOnItsOwnPage) {
    if (!pdftest::HavePdfTools()) VELMO_SKIP_WITHOUT_TOOL() << "pdfinfo or pdftoppm is not installed: printed files are not read";
    document->GetMainWindow()->Show();
    kit::testing::Drain();
    wideprint::ExpectEachPartOnItsOwnPage(*document, *layer, folder);
}

}  // namespace
