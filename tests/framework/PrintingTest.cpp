// Page set-up (command 1000) of a document, and a document that prints its
// window's drawing area to PDF through the scroller.
#include <gtest/gtest.h>

#include <vector>

#include "ToolsTestSupport.h"
#include "framework/Commands.h"
#include "kit/dialogs/print.h"
#include "kit/draw/color.h"
#include "kit/draw/draw.h"
#include "kit/objects/wgt.h"
#include "kit/testing/Capture.h"
#include "tests/kit/PdfTools.h"
#include "tests/kit/TempFolder.h"
#include "tests/support/NeededTools.h"

namespace {

// Bands of colour across the content, and a frame around it.
class BandsLayer : public tools_test::TestLayer {
public:
    // Runs once for the window and once for each printed page, so what it records tells those
    // apart. GetPort and LocalRectToPort give it the surface and the coordinates of the current
    // one, and the same code serves both.
    void Draw(const ALocalRect&) override {
        kit::Widget* port = GetPort();
        // One entry per call: the length of the vector counts the drawings, and each value tells
        // whether that drawing was for the printer.
        printing.push_back(PRINT_IsPrinting());
        // Twenty-five bands, for x from 0 to 960. At x = 960 the red is 57600 and the blue 17535,
        // so both stay within 16 bits. The tops step through 0, 60, 120, 180 and 240, so that a
        // shift in either direction shows up in the comparison.
        for (int x = 0; x < 1000; x += 40) {
            kit::Color* c = COLOR_Create();
            COLOR_SetRgb(c, static_cast<std::uint16_t>(x * 60), 30000, static_cast<std::uint16_t>(65535 - x * 50));
            DRAW_SetColors(port, c, COLOR_White);
            kit::Rect r;
            LocalRectToPort(ALocalRect{x, (x / 40 % 5) * 60, 40, 180}, r);
            DRAW_FillRect(port, r);
            // The band has been filled by now, so the reference that COLOR_Create gave can go.
            kit::Unref(c);
        }
        DRAW_SetColors(port, COLOR_Black, COLOR_White);
        kit::Rect frame;
        LocalRectToPort(ALocalRect{2, 2, 980, 476}, frame);
        DRAW_Rect(port, frame);
    }
    std::vector<bool> printing;
};

// Prints the drawing area of its window with its page information.
class PrintingDocument : public tools_test::ToolsDocument {
public:
    int Print() override {
        kit::PrintDoc* doc = PRINT_DocNew();
        // Without page information of its own the document prints with what PRINT_DocNew set up.
        if (fPageInfo) PRINT_DocSetPageInfo(doc, *fPageInfo);
        PRINT_DocSetSourceWgtContents(doc, scroller->GetScrollArea());
        kit::PrintJob* job = PRINT_JobNew(doc);
        // A zero from the dialog means no printing, but the job and the document are still
        // disposed of, the job first because it was made from the document.
        if (PRINT_JobDialog(job) != 0) PRINT_JobProcess(job);
        PRINT_JobDispose(job);
        PRINT_DocDispose(doc);
        return 1;
    }
};

class PrintingTest : public tools_test::ToolsTest {
protected:
    tools_test::ToolsDocument* MakeDocument() override { return new PrintingDocument; }
    void SetUp() override {
        ToolsTest::SetUp();
        // Page set-up also changes the default page information, which outlives the test, so it is
        // kept here and put back in TearDown.
        PRINT_DefQueryPageInfo(savedDefault);
    }
    void TearDown() override {
        PRINT_DefSetPageInfo(savedDefault);
        ToolsTest::TearDown();
    }
    kit::PageInfoRecord savedDefault{};
    kittest::TempFolder folder;
};

// Two script lines for one field: Ctrl+A selects the old text, so the typed text replaces it
// instead of being added. Retype("Left*TField", "20") leaves exactly 20 in the left margin.
std::string Retype(const std::string& child, const std::string& text) {
    return "key PageSetup/" + child + " Ctrl+A\ntype PageSetup/" + child + " \"" + text + "\"\n";
}

TEST_F(PrintingTest, PageSetUpStoresTheAnswerInTheDocumentAndTheDefaultAndCancelKeepsBoth) {
    // The script has to be started before the command, because it waits for the window that the
    // command opens.
    kit::testing::PlayScriptText("wait window PageSetup\n" + Retype("Paper*TField", "A4") +
                                     "click PageSetup/Landscape*TButton\n" + Retype("Left*TField", "20") +
                                     Retype("Right*TField", "20") + Retype("Top*TField", "20") +
                                     Retype("Bottom*TField", "20") + "click PageSetup/Ok*TButton\n",
                                 "pagesetup.script");
    document->DoMenuCommand(cmd::kPageSetup);
    kit::testing::StopScript();
    const kit::PageInfoRecord stored = document->PageInfo();
    const kit::PageSetting s = kit::DecodePageInfo(stored);
    EXPECT_TRUE(s.landscape);
    EXPECT_EQ(s.paper, 0);
    // A4 is 210 by 297 mm. Landscape turns it, so the width is the long side. The margins are
    // typed in millimetres and stored in points.
    EXPECT_NEAR(s.PageWidth(), 297 * kit::kPointsPerMm, 1e-9);
    EXPECT_NEAR(s.top, 20 * kit::kPointsPerMm, 1e-9);
    kit::PageInfoRecord byDefault{};
    PRINT_DefQueryPageInfo(byDefault);
    // Ok writes the same record to the document and to the default.
    EXPECT_EQ(byDefault, stored);

    kit::testing::PlayScriptText("wait window PageSetup\n" + Retype("Left*TField", "5") +
                                     "click PageSetup/Cancel*TButton\n",
                                 "cancel.script");
    document->DoMenuCommand(cmd::kPageSetup);
    kit::testing::StopScript();
    // The 5 typed for the left margin must reach neither record. Both are compared with the one
    // stored by the first round.
    EXPECT_EQ(document->PageInfo(), stored);
    PRINT_DefQueryPageInfo(byDefault);
    EXPECT_EQ(byDefault, stored);
}

// With no printer to choose, "Print Setup..." is the page set-up.
TEST_F(PrintingTest, PrintSetupOpensThePageSetUp) {
    kit::testing::PlayScriptText("wait window PageSetup\n" + Retype("Left*TField", "12") +
                                     "click PageSetup/Ok*TButton\n",
                                 "printsetup.script");
    document->DoMenuCommand(cmd::kPrintSetup);
    kit::testing::StopScript();
    EXPECT_NEAR(kit::DecodePageInfo(document->PageInfo()).left, 12 * kit::kPointsPerMm, 1e-9);
}

TEST_F(PrintingTest, TheScrollerPrintsItsWholeContentOverPagesLikeItsDrawing) {
    if (!pdftest::HavePdfTools()) VELMO_SKIP_WITHOUT_TOOL() << "pdfinfo or pdftoppm is not installed: printed files are not read";
    auto* bands = new BandsLayer;
    bands->InitView(document, scroller, ALocalPoint{});
    kit::ScrollInfo info = SAREA_QueryInfo(area);
    // 1000 - 16 = 984 needs two pages of 523, and 500 - 16 = 484 fits in one of 770. The frame,
    // which ends at 982 and 478, lies just inside.
    info.extentWidth = 1000;  // less the print layout's 16: two pages of 523 across, one of 770 down
    info.extentHeight = 500;
    SAREA_SetInfo(area, info);
    scroller->UpdateFrame();
    // The capture is the picture that the printed page is compared with later, so it is taken
    // after the new extent is in place and before printing.
    const kit::CairoSurface drawn = kit::testing::CaptureWindow(window->GetKitWindow());
    ASSERT_FALSE(bands->printing.empty());
    EXPECT_EQ(bands->printing.back(), false);
    // Forgets the window's drawings, so that the entries checked below come from printing alone.
    bands->printing.clear();

    const std::string pdf = folder / "drawing.pdf";
    // The file name is asked for while the command runs, so the answer must be ready beforehand.
    kit::testing::AnswerFile(pdf, "Print to PDF file:");
    document->DoMenuCommand(cmd::kPrint);
    // One drawing for each of the two pages, both with the printing flag on. The flag must be off
    // again afterwards.
    EXPECT_EQ(bands->printing, std::vector<bool>(2, true));
    EXPECT_FALSE(PRINT_IsPrinting());
    EXPECT_EQ(SAREA_QueryInfo(area), info) << "the area scrolls back where it was";

    const pdftest::PdfInfo pages = pdftest::ReadInfo(pdf);
    EXPECT_EQ(pages.pages, 2);
    EXPECT_NEAR(pages.width, 210 * kit::kPointsPerMm, 0.01);
    const kit::CairoSurface page = pdftest::RenderPage(pdf, 1, folder.Path().string());
    ASSERT_FALSE(page.IsNull());
    // The part of the content that the window shows: part 1 of the area.
    const kit::Rect part = SAREA_PartToRect(area, 1);
    // The part's rectangle counts from the area and the capture from the window, so a pixel is
    // found by adding the area's box and the part's offset.
    const kit::Rect box = WGT_GetBox(area);
    kit::CairoSurface shown(part.w, part.h);
    for (int y = 0; y < part.h; ++y)
        for (int x = 0; x < part.w; ++x) shown.SetPixel(x, y, drawn.Pixel(box.x + part.x + x, box.y + part.y + y));
    // Fills match; the frame's thin lines may fall on neighbouring pixels.
    EXPECT_LE(pdftest::FarPixels(page, 36, 36, shown, 24), part.w * part.h / 100) << "within one per cent";
}

}  // namespace
