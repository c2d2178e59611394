// Ctrl-C while a large DXF drawing is converted: the import stops, the
// layer and the project are as they were, and the person is told.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "document/commands/ExportByTemplateMaker.h"
#include "document/layers/LayerCommands.h"
#include "framework/ACommandHandler.h"
#include "framework/AFile.h"
#include "framework/base/AErrorState.h"
#include "kit/testing/testing.h"
#include "tests/infolayers/ContourLayerFixture.h"

namespace {

class DXFImportBreakTest : public contourtest::ContourInLayerTest {
protected:
    void TearDown() override {
        gAbortRequested = 0;
        AErrorState::Clear();
        ContourInLayerTest::TearDown();
    }
    // A drawing of many short lines apart from each other, within the
    // project's drawing area: long enough for the conversion to ask about
    // a break several times.
    static std::string ManyLines(int count) {
        const std::string path = testing::TempDir() + "many-lines.dxf";
        std::ofstream out(path, std::ios::binary);
        out << "0\nSECTION\n2\nENTITIES\n";
        for (int i = 0; i < count; ++i) {
            const double x = 0.1 * (i % 100);
            const double y = 0.1 * (i / 100);
            out << "0\nLINE\n8\n0\n10\n" << x << "\n20\n" << y << "\n30\n0\n11\n" << x + 0.05 << "\n21\n"
                << y << "\n31\n0\n";
        }
        out << "0\nENDSEC\n0\nEOF\n";
        return path;
    }
};

TEST_F(DXFImportBreakTest, ABreakDuringTheConversionImportsNothingAndSaysSo) {
    Add(contourtest::Square(12.0, 12.0, 2.0));
    const std::string path = ManyLines(3000);
    auto* file = new AFile();
    kit::testing::AnswerFile(path);
    ASSERT_EQ(file->ChooseExistingFile("Choose DXF file to import:", std::string()), 1);
    ACommand* command = MakeDXFImportCommand(cmd::kImportDXF, layer, file);
    ASSERT_NE(command, nullptr);
    const std::int32_t changes = document->GetChangeCount();
    const std::size_t alerts = kit::testing::Alerts().size();
    gAbortRequested = 1;
    document->PerformCommand(command);
    EXPECT_EQ(gAbortRequested, 0) << "cleared when the command ends";
    EXPECT_EQ(family->ContourCount(), 1);
    EXPECT_EQ(document->GetChangeCount(), changes);
    EXPECT_EQ(document->GetLastCommand(), nullptr);
    ASSERT_EQ(kit::testing::Alerts().size(), alerts + 1);
    EXPECT_EQ(kit::testing::Alerts().back().text,
              "The import of the DXF drawing \"" + path + "\" was stopped. The layer holds what it held before.");

    // Without the break the same drawing comes in whole.
    auto* again = new AFile();
    kit::testing::AnswerFile(path);
    ASSERT_EQ(again->ChooseExistingFile("Choose DXF file to import:", std::string()), 1);
    document->PerformCommand(MakeDXFImportCommand(cmd::kImportDXF, layer, again));
    EXPECT_EQ(family->ContourCount(), 3001);
}

}  // namespace
