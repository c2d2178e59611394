// Printing a project: the page record keeps its cleared fit-to-page flag
// and the next save writes it; a failing print tells the user and leaves
// the zoom, the scale and the kit's default page as they were.
#include "document/project/AMeshDocument.h"

#include "document/layers/AScaleManager.h"
#include "kit/core/err.h"
#include "kit/dialogs/print.h"
#include "kit/testing/testing.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/document/ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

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

class ProjectPrintTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        NewProjectTest::SetUp();
        // A page record asking to fit one page, at 1.5 points a pixel.
        kit::PageInfoRecord record{};
        PRINT_DefQueryPageInfo(record);
        kit::PageSetting setting = kit::DecodePageInfo(record);
        setting.fitToPage = true;
        setting.scaleX = setting.scaleY = 1.5;
        kit::EncodePageInfo(setting, record);
        document->PageInfo() = record;
        scale().SetZoom(1.5, nullptr, nullptr, 0);
        PRINT_DefQueryPageInfo(defaultPage);
        pdf = testing::TempDir() + "project-print.pdf";
        std::filesystem::remove(pdf);
    }
    AScaleManager& scale() { return *document->GetProjectScaleManager(); }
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
    kit::testing::FailPrintWritesAfter(0);
    kit::testing::AnswerFile(pdf, "Print to PDF file:");
    kit::testing::AnswerAlert(1);
    EXPECT_EQ(document->Print(), 0);
    ASSERT_EQ(kit::testing::Alerts().size(), 1u);
    EXPECT_EQ(kit::testing::Alerts()[0].text,
              "A problem encountered while trying to print. Please check the printer configuration.");
    EXPECT_FALSE(ERR_InError());
    EXPECT_FALSE(std::filesystem::exists(pdf));
    ExpectSettingsKept();
}

TEST_F(ProjectPrintTest, ACancelledPrintChangesNothingButTheFlag) {
    kit::testing::CancelFile("Print to PDF file:");
    EXPECT_EQ(document->Print(), 0);
    EXPECT_TRUE(kit::testing::Alerts().empty());
    ExpectSettingsKept();
}

}  // namespace
