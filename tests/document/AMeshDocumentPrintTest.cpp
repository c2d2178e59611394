// Printing a project: the page record keeps its cleared fit-to-page flag
// and the next save writes it; a failing print tells the user and leaves
// the zoom, the scale and the kit's default page as they were.  A preview
// prints the same job to a file of its own and opens it.
#include "document/project/AMeshDocument.h"

#include "document/layers/AScaleManager.h"
#include "kit/core/err.h"
#include "framework/Commands.h"
#include "kit/dialogs/print.h"
#include "kit/platform/process.h"
#include "kit/testing/testing.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/document/ProjectTestSupport.h"
#include "tests/kit/PdfTools.h"
#include "tests/support/NeededTools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The caller names a byte offset into the raw record. Copying the bytes avoids reading through a
// cast pointer, and nothing checks the range, so at + 4 has to stay within the record.
std::int32_t IntAt(const ADocument::PageInformation& record, std::size_t at) {
    std::int32_t value = 0;
    std::memcpy(&value, record.data() + at, sizeof value);
    return value;
}

double DoubleAt(const ADocument::PageInformation& record, std::size_t at) {
    double value = 0.0;
    std::memcpy(&value, record.data() + at, sizeof value);
    return value;
}

// The fixture gives a project a page record and a zoom that differ from plain defaults, so a print
// that resets either one shows up in ExpectSettingsKept.
class ProjectPrintTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        NewProjectTest::SetUp();
        // A page record asking to fit one page, at 1.5 points a pixel.
        kit::PageInfoRecord record{};
        // Starting from the kit's default record leaves the other fields valid; the fit flag and
        // the two scales are changed through decode and encode.
        PRINT_DefQueryPageInfo(record);
        kit::PageSetting setting = kit::DecodePageInfo(record);
        setting.fitToPage = true;
        setting.scaleX = setting.scaleY = 1.5;
        kit::EncodePageInfo(setting, record);
        document->PageInfo() = record;
        // 1.5 is exact in binary, so the tests can compare the zoom and the stored scale with
        // EXPECT_EQ and need no tolerance.
        scale().SetZoom(1.5, nullptr, nullptr, 0);
        // Taken before the test body runs, this copy is what ExpectSettingsKept later holds the
        // kit's default page against.
        PRINT_DefQueryPageInfo(defaultPage);
        pdf = testing::TempDir() + "project-print.pdf";
        // The tests share one file name. A file left by an earlier test would make the checks on
        // whether printing wrote one meaningless.
        std::filesystem::remove(pdf);
    }
    void TearDown() override {
        // Some hooks capture locals of the test body by reference, and those are gone by now, so
        // the hook must not outlive the test.
        kit::SetOpenActionHook({});
        NewProjectTest::TearDown();
    }
    AScaleManager& scale() { return *document->GetProjectScaleManager(); }
    // Holds after success, failure and cancelling alike: printing may change these values while it
    // runs but has to put them back, and must leave the printing state.
    void ExpectSettingsKept() {
        EXPECT_EQ(scale().GetZoom(), 1.5);
        EXPECT_EQ(scale().GetScreenUnitsCount(), 1.0);
        kit::PageInfoRecord now{};
        PRINT_DefQueryPageInfo(now);
        EXPECT_EQ(now, defaultPage) << "the kit's default page";
        EXPECT_FALSE(PRINT_IsPrinting());
    }

    kit::PageInfoRecord defaultPage{};
    std::string pdf;
};

TEST_F(ProjectPrintTest, PrintingClearsFitToPageAndTheNextSaveWritesIt) {
    // The answer is queued first because Print asks for the file while it runs.
    kit::testing::AnswerFile(pdf, "Print to PDF file:");
    EXPECT_EQ(document->Print(), 1);
    EXPECT_TRUE(std::filesystem::exists(pdf));
    EXPECT_TRUE(kit::testing::Alerts().empty());
    ExpectSettingsKept();
    EXPECT_EQ(IntAt(document->PageInfo(), 8), 0);
    // The job got the scales halved; the project's record keeps its own.
    EXPECT_EQ(DoubleAt(document->PageInfo(), 72), 1.5);

    std::unique_ptr<AMeshDocument> reopened =
        projecttest::ReadProject(application.get(), projecttest::SavedBytes(*document));
    ASSERT_TRUE(reopened->HasPageInfo());
    EXPECT_EQ(IntAt(reopened->PageInfo(), 8), 0);
    EXPECT_EQ(DoubleAt(reopened->PageInfo(), 72), 1.5);
}

TEST_F(ProjectPrintTest, AFailingPrintTellsTheUserAndKeepsZoomAndScale) {
    // With zero writes allowed the job gets past the file dialog and fails at its first output.
    kit::testing::FailPrintWritesAfter(0);
    kit::testing::AnswerFile(pdf, "Print to PDF file:");
    kit::testing::AnswerAlert(1);
    EXPECT_EQ(document->Print(), 0);
    ASSERT_EQ(kit::testing::Alerts().size(), 1u);
    EXPECT_EQ(kit::testing::Alerts()[0].text,
              "A problem encountered while trying to print. Please check the printer configuration.");
    EXPECT_FALSE(ERR_InError());
    // A failed job must not leave a partial file behind.
    EXPECT_FALSE(std::filesystem::exists(pdf));
    ExpectSettingsKept();
}

TEST_F(ProjectPrintTest, ACancelledPrintChangesNothingButTheFlag) {
    kit::testing::CancelFile("Print to PDF file:");
    // Cancelling returns 0 just as a failure does; the empty alert list is what tells the two
    // apart.
    EXPECT_EQ(document->Print(), 0);
    EXPECT_TRUE(kit::testing::Alerts().empty());
    ExpectSettingsKept();
}

TEST_F(ProjectPrintTest, APreviewPrintsWhatPrintWouldIntoAFileOfItsOwnAndOpensIt) {
    if (!pdftest::HavePdfTools()) VELMO_SKIP_WITHOUT_TOOL() << "pdfinfo is not installed: printed files are not read";
    kit::testing::AnswerFile(pdf, "Print to PDF file:");
    ASSERT_EQ(document->Print(), 1);
    // Counted after the real print, so an unchanged count later proves that the preview asked for
    // no file.
    const std::size_t dialogs = kit::testing::FileDialogs().size();
    std::vector<std::string> opened;
    kit::SetOpenActionHook([&](const std::string& target) {
        opened.push_back(target);
        return kit::StartResult{true, 0};
    });

    document->DoMenuCommand(cmd::kPrintPreview);
    EXPECT_EQ(kit::testing::FileDialogs().size(), dialogs) << "no file is asked for";
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(std::filesystem::path(opened[0]).extension(), ".pdf");
    const pdftest::PdfInfo preview = pdftest::ReadInfo(opened[0]);
    const pdftest::PdfInfo printed = pdftest::ReadInfo(pdf);
    // Without this check, two unreadable files with zero pages could pass as equal.
    EXPECT_GT(preview.pages, 0);
    EXPECT_EQ(preview.pages, printed.pages);
    EXPECT_EQ(preview.width, printed.width);
    EXPECT_EQ(preview.height, printed.height);
    EXPECT_TRUE(kit::testing::Alerts().empty());
    ExpectSettingsKept();

    // Again: the same file, printed anew for a viewer that has it open.
    document->DoMenuCommand(cmd::kPrintPreview);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], opened[0]);
}

TEST_F(ProjectPrintTest, APreviewThatNothingCanShowTellsTheUser) {
    kit::SetOpenActionHook([](const std::string&) { return kit::StartResult{false, 31}; });
    kit::testing::AnswerAlert(1);
    EXPECT_EQ(document->PrintPreview(), 0);
    ASSERT_EQ(kit::testing::Alerts().size(), 1u);
    EXPECT_NE(kit::testing::Alerts()[0].text.find("No program to open"), std::string::npos);
    ExpectSettingsKept();
}

TEST_F(ProjectPrintTest, AFailingPreviewTellsTheUserAndOpensNothing) {
    kit::testing::FailPrintWritesAfter(0);
    bool opened = false;
    kit::SetOpenActionHook([&](const std::string&) {
        opened = true;
        // The hook would report success, so the single alert below has to come from the failed
        // print.
        return kit::StartResult{true, 0};
    });
    kit::testing::AnswerAlert(1);
    EXPECT_EQ(document->PrintPreview(), 0);
    EXPECT_FALSE(opened);
    ASSERT_EQ(kit::testing::Alerts().size(), 1u);
    EXPECT_EQ(kit::testing::Alerts()[0].text,
              "A problem encountered while trying to print. Please check the printer configuration.");
    ExpectSettingsKept();
}

}  // namespace
