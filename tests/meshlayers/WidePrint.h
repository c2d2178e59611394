// Printing a drawing three pages wide: a block of elements in the middle of
// each page's part of the drawing, printed to PDF and read back with
// poppler's tools; each page must show its own block and only it, and the
// pages must differ.  Shared by the headless test and the real-display one.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/layers/AScaleManager.h"
#include "document/project/AMeshDocument.h"
#include "framework/AScroller.h"
#include "kit/dialogs/print.h"
#include "kit/testing/testing.h"
#include "meshlayers/AMeshLayer.h"
#include "tests/kit/PdfTools.h"
#include "tests/meshlayers/MeshInLayerFixture.h"

namespace wideprint {

// The default page: A4 upright with margins of 36 points prints 523 points
// across, one point a screen pixel.
constexpr int kMargin = 36;
constexpr double kPageWidth = 523.0;

inline void ExpectEachPartOnItsOwnPage(AMeshDocument& document, AMeshLayer& layer, const std::string& folder) {
    const auto pixel = [&](double x, double y) {
        ALocalPoint p;
        layer.RealToScreen(ARealPoint(x, y), p);
        return p;
    };
    auto* scale = static_cast<AScaleManager*>(document.GetScaleManager());
    const double perUnit = pixel(1.0, 0.0).x - pixel(0.0, 0.0).x;
    ASSERT_GT(perUnit, 0.0);
    const double pageUnits = kPageWidth / perUnit;
    ASSERT_NE(scale->SetDrawingArea(ARealRect(0.0, 0.0, 2.6 * pageUnits, 12.0)), 0);
    const double size = 40.0 / perUnit;
    const std::vector<double> centres{0.5 * pageUnits, 1.5 * pageUnits, 2.3 * pageUnits};
    for (const double centre : centres)
        meshtest::Lattice(layer.GetGraphicMesh(), 1, 1, centre - size / 2, 6.0 - size / 2, size);
    layer.SetSetting(AMeshLayer::kShowNodeIcons, 0);
    document.GetLayerManager()->SetCurrentLayer(&layer);
    layer.SetVisible(1);
    kit::testing::Drain();
    // The view scrolled away from the drawing's corner prints the same.
    document.GetDrawingScroller()->ScrollTo(ALocalPoint{200, 0}, 1);
    kit::testing::Drain();

    const std::string pdf = folder + "/wide.pdf";
    kit::testing::AnswerFile(pdf, "Print to PDF file:");
    ASSERT_EQ(document.Print(), 1);
    ASSERT_EQ(pdftest::ReadInfo(pdf).pages, 3);
    std::vector<kit::CairoSurface> pages;
    for (int page = 1; page <= 3; ++page) {
        pages.push_back(pdftest::RenderPage(pdf, page, folder));
        ASSERT_FALSE(pages.back().IsNull()) << page;
    }
    const auto blank = [](std::uint32_t p) { return (p & 0xFFFFFFu) == 0xFFFFFFu; };
    for (int page = 0; page < 3; ++page) {
        for (int block = 0; block < 3; ++block) {
            SCOPED_TRACE(testing::Message() << "page " << page + 1 << ", block " << block + 1);
            // Where the block's middle falls on this page, when it does.
            const double x = kMargin + pixel(centres[static_cast<std::size_t>(block)], 6.0).x - page * kPageWidth;
            const int y = kMargin + pixel(0.0, 6.0).y;
            if (x < kMargin || x >= kMargin + kPageWidth) continue;
            const std::uint32_t shown = pages[static_cast<std::size_t>(page)].Pixel(static_cast<int>(x), y);
            EXPECT_EQ(!blank(shown), block == page) << std::hex << shown;
        }
    }
    for (std::size_t a = 0; a < pages.size(); ++a)
        for (std::size_t b = a + 1; b < pages.size(); ++b)
            EXPECT_GT(pdftest::FarPixels(pages[a], 0, 0, pages[b], 24), 100) << "pages " << a + 1 << " and " << b + 1;
}

}  // namespace wideprint
