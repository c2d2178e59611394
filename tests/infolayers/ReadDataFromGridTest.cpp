// Read Data From Layer over a grid layer: the block centres (entry 1 of
// "ImportType*CBox", the dialog's choice when it opens) or the grid's nodes
// (entry 0) become a gridded container with the chosen block parameter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "document/layers/LayerTypeRegistry.h"
#include "expression/AExpression.h"
#include "framework/ADialogBox.h"
#include "framework/base/ADataHandlerManager.h"
#include "infolayers/ADataLayer.h"
#include "infolayers/AGridedDataCont.h"
#include "infolayers/AReadDataFromLayerCommand.h"
#include "tests/document/ProjectTestSupport.h"
#include "tests/infolayers/GridDouble.h"
#include "tests/support/ScopedLayerTypes.h"

namespace {

// A grid layer with blocks to read.
class GridSource : public datatest::FixedGridLayer {
public:
    using FixedGridLayer::FixedGridLayer;
    std::int32_t IsEmpty() override { return 0; }
};

ALayer* MakeGridSource(ACommandHandler* next, ALayer* parent, const std::string& type, ALayerManager* manager) {
    return new GridSource(next, parent, ALocalPoint{}, type, manager);
}

// Answers the dialog with OK and the import type it found, or the one asked.
class PlayedRead : public AReadDataFromLayerCommand {
public:
    PlayedRead(ADataLayer* layer, int row, int importType) : AReadDataFromLayerCommand(115, layer), row_(row), type_(importType) {}
    std::int32_t RunDialog(ADialogBox& dialog) override {
        shownType = dialog.GetComboIndex(kImportType);
        if (type_ >= 0) dialog.SelectComboIndex(kImportType, type_);
        auto* list = dynamic_cast<AListBox*>(dialog.FindChild(kList));
        LBOX_GoColRow(list->GetKitWidget(), 1, row_);
        LBOX_CurSelect(list->GetKitWidget());
        ListNotify(*list);
        return 1;
    }
    int shownType = -1;

private:
    int row_;
    int type_;
};

class ReadDataFromGridTest : public projecttest::ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        static ALayerTypeInfo record{.factory = &MakeGridSource, .displayName = "Fixed Grid",
                                     .plugInTypeCode = ALayerTypeInfo::kPlugInGrid};
        RegisterLayerType("FixedGrid", &record);
        document = NewProject();
        data = dynamic_cast<ADataLayer*>(document->GetLayerManager()->FindLayerByName("Data"));
        ASSERT_NE(data, nullptr);
        grid = dynamic_cast<GridSource*>(document->GetLayerManager()->AddLayer("Wells", "FixedGrid", nullptr));
        ASSERT_NE(grid, nullptr);
        ADataHandler* real = ADataHandlerManager::FindByName("Real");
        grid->AddParameter(0x80, "Cond", "", real, new AExpression(grid, real));
    }

    ScopedLayerTypes types;
    AMeshDocument* document = nullptr;
    ADataLayer* data = nullptr;
    GridSource* grid = nullptr;
};

TEST_F(ReadDataFromGridTest, BlockCentresByDefaultAndTheNodesOnEntryZero) {
    ASSERT_EQ(IsReadDataSourceAvailable(data), 1);
    struct Case {
        int importType;
        std::int32_t points;
        ARealPoint first;
        double firstValue;
    };
    // Blocks (column, row) hold column x 10 + row; a node the mean of the
    // blocks that touch it.
    const Case cases[] = {{-1, 4, ARealPoint(102.5, 205.0), 11.0}, {0, 9, ARealPoint(100.0, 200.0), 11.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.importType);
        // The title row is row 1 of the grid's (after any other sources).
        PlayedRead command(data, 1, c.importType);
        command.DoIt();
        EXPECT_EQ(command.shownType, 1) << "the dialog opens on block centres";
        auto* gridded = dynamic_cast<AGridedDataCont*>(data->GetContainer());
        ASSERT_NE(gridded, nullptr);
        ASSERT_EQ(gridded->CountPoints(), c.points);
        EXPECT_EQ(gridded->PointAt(0), c.first);
        EXPECT_EQ(gridded->GetValue(0, 0), c.firstValue);
        EXPECT_EQ(data->GetDataSource(), "Wells Layer");
        std::string name;
        data->GetParameterName(name, ALayer::kAllParameters, 0);
        EXPECT_EQ(name, "Cond");
    }
}

}  // namespace
