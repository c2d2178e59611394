// Printing: the page information record, the page set-up dialog driven by a
// script, and jobs that render a widget to PDF (read back with poppler).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <optional>
#include <fstream>

#include <cstring>
#include <filesystem>
#include <vector>

#include "../PdfTools.h"
#include "../TempFolder.h"
#include "kit/core/err.h"
#include "kit/core/keys.h"
#include "kit/dialogs/print.h"
#include "kit/draw/color.h"
#include "kit/draw/draw.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/res/res.h"
#include "kit/testing/Capture.h"
#include "kit/testing/testing.h"
#include "tests/support/NeededTools.h"

namespace {

constexpr double kA4Width = 210 * kit::kPointsPerMm, kA4Height = 297 * kit::kPointsPerMm;

// What the drawing saw of PRINT_IsPrinting, draw by draw.
std::vector<bool>& PrintingSeen() {
    // One list shared by DrawBands and the tests. It outlives a single test, so SetUp empties it,
    // and a test that counts draws must empty it again after the window has been drawn on screen.
    static std::vector<bool> seen;
    return seen;
}

// Bands of colour, a frame and a diagonal, so that every page differs.
std::intptr_t DrawBands(kit::Object* object, int code) {
    if (code != kit::kNfyDraw) return object->DefaultNotify(code);
    kit::Widget* w = object->AsWidget();
    PrintingSeen().push_back(PRINT_IsPrinting());
    const kit::Rect box = WGT_GetBox(w);
    // The widget is 800 wide, so x runs from 0 to 750 in 16 bands. The largest red is 750 * 80 =
    // 60000 and the smallest green 65535 - 750 * 60 = 20535, so neither wraps in 16 bits.
    for (int x = 0; x < box.w; x += 50) {
        kit::Color* c = COLOR_Create();
        COLOR_SetRgb(c, static_cast<std::uint16_t>(x * 80), static_cast<std::uint16_t>(65535 - x * 60), 20000);
        DRAW_SetColors(w, c, COLOR_White);
        DRAW_FillRect(w, {static_cast<std::int16_t>(x), 0, 50, static_cast<std::int16_t>(box.h / 2)});
        // A new colour is made for every band, and the reference from COLOR_Create is given up
        // once the band is filled.
        kit::Unref(c);
    }
    DRAW_SetColors(w, COLOR_Black, COLOR_White);
    DRAW_Rect(w, {5, 5, static_cast<std::int16_t>(box.w - 10), static_cast<std::int16_t>(box.h - 10)});
    DRAW_Line(w, {0, 0}, {box.w, box.h});
    return 0;
}

class PrintTest : public testing::Test {
protected:
    // The default page information outlasts a test, so it is saved here and TearDown puts it back.
    // The window is 900 wide and its widget 800, wider than the printable part of one A4 page.
    void SetUp() override {
        kit::testing::Reset();
        kit::res::OpenLibraryText("PrintTest", R"(
module PrintTest
window wWide box 0 0 900 330 label "Wide" {
  widget Bands*Area box 0 0 800 300
}
)",
                                  "printtest.dat");
        PrintingSeen().clear();
        saved = {};
        PRINT_DefQueryPageInfo(saved);
    }
    void TearDown() override {
        PRINT_DefSetPageInfo(saved);
        kit::testing::Reset();
        kit::res::CloseLibrary("PrintTest");
        // Tests that provoke a failure leave an error pending, which must not reach the next test.
        ERR_Clear();
    }

    // The notify procedure is set before Drain, so that the drawing still waiting in the queue
    // goes through DrawBands.
    kit::Widget* ShowBands() {
        kit::Window* window = WIN_Load("PrintTest", "wWide");
        WIN_Show(window);
        kit::Widget* bands = kit::testing::FindChild(window, "Bands*Area");
        WGT_SetNfyProc(bands, &DrawBands);
        kit::testing::Drain();
        return bands;
    }

    // Plays the page set-up dialog with the script's lines, then answers
    // what the dialog answered and the document's page information.
    int RunSetUp(kit::PrintDoc* doc, const std::string& lines) {
        // The script has to be in place before PRINT_DocDialog, which returns only when the dialog
        // has been answered. Its first line waits for the dialog's window, so the later lines find
        // their fields. The result is 1 for OK and 0 for Cancel; callers read the page information
        // themselves with PRINT_DocQueryPageInfo.
        kit::testing::PlayScriptText("wait window PageSetup\n" + lines, "pagesetup.script");
        const int answer = PRINT_DocDialog(doc);
        kit::testing::StopScript();
        return answer;
    }

    kit::PageInfoRecord saved{};
    kittest::TempFolder folder;
};

// Ctrl+A selects the old text so that the typed text replaces it instead of being added to it.
// Both script lines end in a newline, so results can be joined with + in any order.
std::string Retype(const std::string& child, const std::string& text) {
    return "key PageSetup/" + child + " Ctrl+A\ntype PageSetup/" + child + " \"" + text + "\"\n";
}

TEST_F(PrintTest, ARecordOfZerosIsTheDefaultAndAFilledOneKeepsItsFields) {
    const kit::PageSetting d = kit::DecodePageInfo(kit::PageInfoRecord{});
    EXPECT_NEAR(d.paperWidth, kA4Width, 1e-9);
    EXPECT_NEAR(d.paperHeight, kA4Height, 1e-9);
    EXPECT_EQ(d.left, 36);
    EXPECT_EQ(d.scaleX, 1);

    kit::PageInfoRecord r{};
    r[100] = 0x5A;  // a byte of its own, kept
    kit::PageSetting s = d;
    // Paper -1 goes with a size given in the record itself, here 300 by 400. Landscape swaps the
    // two when the page is measured, so PageWidth() answers 400 while paperWidth stays 300.
    s.paper = -1;
    s.landscape = true;
    s.paperWidth = 300;
    s.paperHeight = 400;
    s.top = 12.5;
    s.scaleY = 0.5;
    kit::EncodePageInfo(s, r);
    const kit::PageSetting back = kit::DecodePageInfo(r);
    EXPECT_EQ(back.paper, -1);
    EXPECT_TRUE(back.landscape);
    EXPECT_EQ(back.PageWidth(), 400);
    EXPECT_EQ(back.top, 12.5);
    EXPECT_EQ(back.scaleY, 0.5);
    EXPECT_EQ(r[100], 0x5A);
    // Reading the raw bytes pins the layout of the record, which an encode and decode that moved
    // the field together would not reveal.
    double width = 0;
    std::memcpy(&width, r.data() + 16, sizeof width);
    EXPECT_EQ(width, 300) << "paper width at byte 16";

    // A record that makes no page prints on the default paper.
    s.paperWidth = -5;
    // Encoding accepts the negative width; it is decoding that notices and falls back to A4.
    kit::EncodePageInfo(s, r);
    EXPECT_NEAR(kit::DecodePageInfo(r).paperWidth, kA4Width, 1e-9);
}

TEST_F(PrintTest, PageSetUpTakesTheScriptsAnswersAndCancelLeavesThePageAsItWas) {
    kit::PrintDoc* doc = PRINT_DocNew();
    kit::PageInfoRecord before{};
    PRINT_DocQueryPageInfo(doc, before);

    // Headless without a script nobody answers: cancelled.
    EXPECT_EQ(PRINT_DocDialog(doc), 0);
    // The new left margin is typed before Cancel, so this shows that edits stay in the dialog
    // until OK.
    EXPECT_EQ(RunSetUp(doc, Retype("Left*TField", "5") + "click PageSetup/Cancel*TButton\n"), 0);
    kit::PageInfoRecord after{};
    PRINT_DocQueryPageInfo(doc, after);
    EXPECT_EQ(after, before);

    // A margin that leaves no room beeps and keeps the dialog open.
    const int beeps = kit::testing::Beeps();
    // A left margin of 300 mm is more than the 210 mm width of A4, so OK is refused. The Cancel
    // that follows is needed to close the dialog, and it makes the answer 0.
    EXPECT_EQ(RunSetUp(doc, Retype("Left*TField", "300") + "click PageSetup/Ok*TButton\n" +
                                "click PageSetup/Cancel*TButton\n"),
              0);
    EXPECT_EQ(kit::testing::Beeps(), beeps + 1);

    // Margins are typed in millimetres and the scale in per cent: 20 becomes 20 * kPointsPerMm
    // points, and 50 becomes a factor of 0.5. The page starts upright, so one click on Landscape
    // turns it and its width becomes the 297 mm side.
    EXPECT_EQ(RunSetUp(doc, Retype("Paper*TField", "A4") + "click PageSetup/Landscape*TButton\n" +
                                Retype("Left*TField", "20") + Retype("Right*TField", "20") +
                                Retype("Top*TField", "20") + Retype("Bottom*TField", "20") +
                                Retype("Scale*TField", "50") + "click PageSetup/Ok*TButton\n"),
              1);
    PRINT_DocQueryPageInfo(doc, after);
    const kit::PageSetting s = kit::DecodePageInfo(after);
    EXPECT_TRUE(s.landscape);
    EXPECT_NEAR(s.PageWidth(), kA4Height, 1e-9);
    EXPECT_NEAR(s.left, 20 * kit::kPointsPerMm, 1e-9);
    EXPECT_NEAR(s.bottom, 20 * kit::kPointsPerMm, 1e-9);
    EXPECT_EQ(s.scaleX, 0.5);
    PRINT_DocDispose(doc);
}

TEST_F(PrintTest, AWidgetTwoPagesWidePrintsTwoPagesLikeItsDrawing) {
    if (!pdftest::HavePdfTools()) VELMO_SKIP_WITHOUT_TOOL() << "pdfinfo or pdftoppm is not installed: printed files are not read";
    kit::Widget* bands = ShowBands();
    // The screen drawing is captured before printing and serves as the reference for the first
    // page.
    const kit::CairoSurface drawn = kit::testing::CaptureWindow(bands->GetWindow());
    ASSERT_FALSE(PrintingSeen().empty());
    // The draws for the screen were recorded too; without this they would be counted as pages
    // below.
    PrintingSeen().clear();

    const std::string pdf = folder / "bands.pdf";
    kit::testing::AnswerFile(pdf, "Print to PDF file:");
    EXPECT_FALSE(PRINT_IsPrinting());
    PRINT_WgtContents(bands);
    EXPECT_FALSE(PRINT_IsPrinting());
    // 800 pixels at 523 a page need two pages across, and 300 pixels fit in one page's height, so
    // two draws are expected.
    EXPECT_EQ(PrintingSeen(), std::vector<bool>(2, true)) << "drawn once a page, and only while printing";
    // The suggested name comes from the window's label "Wide".
    EXPECT_EQ(kit::testing::FileDialogs().back().initialName, "Wide.pdf");

    const pdftest::PdfInfo info = pdftest::ReadInfo(pdf);
    EXPECT_EQ(info.pages, 2);
    EXPECT_NEAR(info.width, kA4Width, 0.01);
    EXPECT_NEAR(info.height, kA4Height, 0.01);

    // Page 1 holds the left part, 523 points wide (the width less two
    // margins of 36), at one point a pixel.
    const kit::CairoSurface page = pdftest::RenderPage(pdf, 1, folder.Path().string());
    ASSERT_FALSE(page.IsNull());
    // The widget sits at 0, 0 in its window, so window and widget coordinates agree and the left
    // 523 columns can be copied straight across.
    kit::CairoSurface left(523, 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 523; ++x) left.SetPixel(x, y, drawn.Pixel(x, y));
    // Fills match; thin lines may fall on neighbouring pixels (poppler and
    // Cairo rasterise a slanted line each their own way).
    EXPECT_LE(pdftest::FarPixels(page, 36, 36, left, 24), 523 * 300 / 100) << "within one per cent";
    EXPECT_EQ(page.Pixel(20, 20), 0xFFFFFFFFu) << "the margin stays blank";
}

TEST_F(PrintTest, AJobGivenItsFileRendersThereWithoutAskingForOne) {
    kit::Widget* bands = ShowBands();
    kit::PrintDoc* doc = PRINT_DocNew();
    PRINT_DocSetSourceWgtContents(doc, bands);
    kit::PrintJob* job = PRINT_JobNew(doc);
    const std::string pdf = folder / "preview.pdf";
    // The file is set before the job is processed, so no file dialog opens. The page count is read
    // while the job still exists, and the job is disposed of before its document.
    PRINT_JobSetFile(job, pdf);
    PRINT_JobProcess(job);
    EXPECT_EQ(PRINT_JobGetPageCount(job), 2);
    PRINT_JobDispose(job);
    PRINT_DocDispose(doc);
    EXPECT_TRUE(kit::testing::FileDialogs().empty());
    // Reading the first five bytes needs no PDF tools, so this test also runs where poppler is not
    // installed.
    std::ifstream in(pdf, std::ios::binary);
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
}

TEST_F(PrintTest, AJobThatCannotWriteItsFileRaisesAndLeavesNoFile) {
    kit::Widget* bands = ShowBands();
    struct Case {
        const char* what;
        std::string path;
        std::int64_t failAfter;
    };
    // The first case fails because the folder does not exist, the second because writing is made
    // to fail after it has begun.
    const Case cases[] = {
        {"a missing folder", folder / "missing/out.pdf", -1},
        {"a write failing midway", folder / "out.pdf", 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kit::testing::FailPrintWritesAfter(c.failAfter);
        kit::testing::AnswerFile(c.path);
        bool raised = false;
        try {
            PRINT_WgtContents(bands);
        } catch (const kit::Failure&) {
            raised = true;
            // The exception only signals the failure; the code and the path are read from the
            // pending error, which stays until ERR_Clear.
            EXPECT_EQ(kit::PendingError().code, kit::kPrintWriteFailed);
            EXPECT_EQ(kit::PendingError().args[0], c.path);
        }
        EXPECT_TRUE(raised);
        // The printing state must end even when the job is left through an exception.
        EXPECT_FALSE(PRINT_IsPrinting());
        EXPECT_TRUE(std::filesystem::is_empty(folder.Path())) << "no file, whole or partial";
        ERR_Clear();
    }
}

// A printed file is an ordinary file of the user's: the umask decides a new
// one's mode, and one it replaces keeps its own.
TEST_F(PrintTest, APrintedFileHasTheModeOfAnOrdinaryFileOrOfTheFileItReplaces) {
    namespace fs = std::filesystem;
    kit::Widget* bands = ShowBands();
    struct Case {
        const char* what;
        mode_t umask;
        std::optional<fs::perms> before;
        fs::perms after;
    };
    constexpr fs::perms rw_r__r__ = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                    fs::perms::others_read;
    constexpr fs::perms rw_r_____ = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    // An ordinary new file starts from 0666, so umask 022 gives 0644 and 027 gives 0640. In the
    // last case a new file would get 0644, so finding 0640 proves that the old mode was kept.
    const Case cases[] = {
        {"new, umask 022", 022, std::nullopt, rw_r__r__},
        {"new, umask 027", 027, std::nullopt, rw_r_____},
        {"replacing a 0640 file, umask 022", 022, rw_r_____, rw_r_____},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string pdf = folder / "mode.pdf";
        // All cases use the same name, so the file of the case before must go first.
        fs::remove(pdf);
        if (c.before) {
            std::ofstream(pdf) << "old";
            fs::permissions(pdf, *c.before);
        }
        // The umask belongs to the whole process, so it is changed just around the print and then
        // put back.
        const mode_t saved = ::umask(c.umask);
        kit::testing::AnswerFile(pdf);
        PRINT_WgtContents(bands);
        ::umask(saved);
        EXPECT_EQ(fs::status(pdf).permissions(), c.after);
    }
}

}  // namespace
