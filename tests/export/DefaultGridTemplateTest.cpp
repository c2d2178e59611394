// The default grid template run over a small grid: its text against the
// stored file, and that text read back by the grid import.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "document/layers/APreferences.h"
#include "export/AExportTemplate.h"
#include "export/AMemoryExportOutput.h"
#include "expression/AExpression.h"
#include "framework/base/ADataHandlerManager.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"
#include "kit/core/err.h"
#include "tests/grid/GridTestSupport.h"
#include "tests/support/ExpectedFiles.h"
#include "tests/support/TestData.h"

namespace {

constexpr std::int32_t kBlockParameters = 128;

TEST(DefaultGridTemplateTest, AThreeByTwoGridWritesTheStoredTextThatReadsBack) {
    ALayerManager manager;
    auto* layer = dynamic_cast<AGridLayer*>(manager.AddLayer("Grid", "Grid", nullptr));
    ASSERT_NE(layer, nullptr);
    ADataHandler* real = ADataHandlerManager::FindByName("Real");
    layer->AddParameter(kBlockParameters, "K", "", real, new AExpression(layer, real));
    layer->GetParameterExpressionByName(kBlockParameters, "K")->SetText("BlockCenterX() + BlockCenterY() / 10");
    // Four column lines and three row lines bound three by two blocks. The position away from the
    // origin is there so that an offset lost in the text shows when it is read back. The layer
    // takes the grid over from the released pointer.
    layer->SetGraphicGrid(gridtest::MakeGrid({0, 2, 5, 9}, {0, 4, 10}, 0, {1.5, -2}, layer).release());
    layer->GetGraphicGrid()->DeactivateBlock({2, 1});

    AExportTemplate exportTemplate(DefaultGridExportTemplate());
    ASSERT_TRUE(exportTemplate.IsValid()) << exportTemplate.GetErrors();
    AMemoryExportOutput outputs;
    exportTemplate.SetOutputOpener(&outputs);
    exportTemplate.SetShowsProgress(false);
    exportTemplate.Run(layer, "/export/Grid.exp", "\t", 0);
    ASSERT_EQ(outputs.Paths().size(), 1u);
    // The path is asked of the outputs, so the test does not depend on how the template names its
    // file.
    const std::string text = outputs.Text(outputs.Paths()[0]);
    testsupport::ExpectBytesLikeStored(std::vector<std::uint8_t>(text.begin(), text.end()),
                                       testsupport::DataPath("export/DefaultGridTemplate.exp"));

    // The lines are copied by value before the grid is dropped; with no grid left on the layer,
    // what is compared below can only come from the text.
    const std::vector<double> columns = layer->GetGraphicGrid()->ColumnLines();
    const std::vector<double> rows = layer->GetGraphicGrid()->RowLines();
    layer->SetGraphicGrid(nullptr);
    std::istringstream in(text);
    ARealRect extent;
    // Import may raise, so it runs in a frame that turns an error into a failed assertion. The
    // object it returns is owned here and freed at once, since only the grid set on the layer
    // matters.
    ASSERT_TRUE(kit::CatchFrame([&] { std::unique_ptr<AObject>(layer->Import(in, 0, extent, 0, 0, 0, nullptr)); }));
    ASSERT_NE(layer->GetGraphicGrid(), nullptr);
    EXPECT_EQ(layer->GetGraphicGrid()->ColumnLines(), columns);
    EXPECT_EQ(layer->GetGraphicGrid()->RowLines(), rows);
    EXPECT_EQ(layer->GetGraphicGrid()->GetExtent().x, 1.5);
    EXPECT_EQ(layer->GetGraphicGrid()->GetExtent().y, -2.0);
    manager.DeleteLayerTree();
}

}  // namespace
