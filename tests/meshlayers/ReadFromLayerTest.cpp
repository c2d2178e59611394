// Reading a data layer's points from a mesh layer (115 of the data layer)
// and a mesh from a data layer (115 of the mesh layer): the parameter list
// of "dReadDataFromLayerDBox" clicked as a person would, what is read, and
// the parameters taken by identity.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "document/layers/LayerCommands.h"
#include "expression/AExpression.h"
#include "framework/ADialogBox.h"
#include "framework/AListBox.h"
#include "framework/base/ADataHandlerManager.h"
#include "geometry/XTopologyHandler.h"
#include "infolayers/ADataContainer.h"
#include "infolayers/ADataLayer.h"
#include "infolayers/AReadDataFromLayerCommand.h"
#include "infolayers/AScatteredDataCont.h"
#include "kit/core/keys.h"
#include "kit/testing/testing.h"
#include "kit/widgets/lbox.h"
#include "meshlayers/AReadMeshFromLayerCommand.h"
#include "tests/meshlayers/MeshLayerFixture.h"

namespace {

// Clicks rows of the parameter list (from 1; Control with a negative row)
// and answers the dialog.
struct Clicks {
    explicit Clicks(std::vector<int> clicked, std::int32_t answered = 1) : rows(std::move(clicked)), answer(answered) {}
    std::vector<int> rows;
    std::int32_t answer = 1;
    std::vector<std::string> texts;  // what the list showed

    // A dialog without the parameter list answers 0, the same answer a cancelled dialog gives. The
    // texts are collected before the first click, so they show the list as it opened.
    std::int32_t Play(ADialogBox& dialog) {
        auto* list = dynamic_cast<AListBox*>(dialog.FindChild(AReadDataFromLayerCommand::kList));
        if (list == nullptr) return 0;
        kit::Widget* widget = list->GetKitWidget();
        // Shown, as its modal run would show it.
        dialog.Show();
        kit::testing::Drain();
        // Rows count from 1, and the last used row is included. Each row is made current first,
        // because its text is read through the current cell.
        for (int row = 1; row <= LBOX_GetUsedRows(widget); ++row) {
            LBOX_GoColRow(widget, 1, row);
            texts.push_back(list->GetCurrentText(LBOX_CurQueryCell(widget)));
        }
        for (const int row : rows) {
            kit::testing::Pointer at;
            // The sign of a row only stands for Control; its place comes from the absolute value.
            // Row -5 is clicked at four row heights plus 5 pixels. This holds only while row 1 is
            // the topmost row shown, and row 0 would fall above the list.
            at.at = kit::Point{20, static_cast<std::int16_t>((std::abs(row) - 1) * kit::kListRowHeight + 5)};
            at.mods = row < 0 ? kit::kModControl : 0;
            kit::testing::Click(widget, at);
            kit::testing::Drain();
        }
        return answer;
    }
};

// Only the dialog's run is replaced by the played clicks; choosing a source and reading it stay
// with the command under test.
class PlayedReadData : public AReadDataFromLayerCommand {
public:
    PlayedReadData(ADataLayer* layer, Clicks& clicks) : AReadDataFromLayerCommand(115, layer), clicks_(clicks) {}
    std::int32_t RunDialog(ADialogBox& dialog) override { return clicks_.Play(dialog); }

private:
    // Held by reference so that the test can look at the recorded texts after the run; the Clicks
    // object must therefore outlive the command.
    Clicks& clicks_;
};

// The counterpart for reading a mesh: the same clicks drive its dialog, since Play finds the list
// by the same identifier in both.
class PlayedReadMesh : public AReadMeshFromLayerCommand {
public:
    PlayedReadMesh(AMeshLayer* layer, Clicks& clicks) : AReadMeshFromLayerCommand(115, layer), clicks_(clicks) {}
    std::int32_t RunDialog(ADialogBox& dialog) override { return clicks_.Play(dialog); }

private:
    Clicks& clicks_;
};

class ReadFromLayerTest : public meshtest::MeshLayerTest {
protected:
    // The base fixture goes first, since the document, the mesh layer and its mesh used below come
    // from it.
    void SetUp() override {
        MeshLayerTest::SetUp();
        data = dynamic_cast<ADataLayer*>(document->GetLayerManager()->FindLayerByName("Data"));
        ASSERT_NE(data, nullptr);
        // Only the test's mesh serves as a source.
        for (const char* other : {"TriMesh", "QuadMesh", "Grid"})
            if (ALayer* layer = document->GetLayerManager()->FindLayerByName(other)) RemoveAllParameters(*layer);
        // This is the fixture's own mesh layer; the variable of the same name in the loop above
        // ends with its if statement.
        RemoveAllParameters(*layer);
        meshtest::TriangleGrid(*mesh, 2, 1);  // 6 nodes
    }
    static void RemoveAllParameters(ALayer& layer) {
        ALayerInfo& info = layer.GetLayerInfo();
        // The count is taken once, and the parameter at index 0 is deleted that many times because
        // the later ones move forward. An empty list skips the loop.
        for (std::int32_t n = info.CountParameters(ALayer::kAllParameters); n > 0; --n) info.DeleteParameter(0, 1);
    }
    // Adds a "Real" parameter whose value is the given expression text. A mesh layer also keeps
    // override tables beside its parameter list, so these are synchronised after the addition to
    // match the new list.
    AExpression* AddParameter(ALayer* owner, std::int32_t kind, const std::string& name, const std::string& text) {
        ADataHandler* real = ADataHandlerManager::FindByName("Real");
        auto* expression = new AExpression(owner, real);
        owner->AddParameter(kind, name, "", real, expression);
        expression->SetText(text);
        if (auto* meshLayer = dynamic_cast<AMeshLayer*>(owner))
            meshLayer->GetGraphicMesh().SyncOverrideTables(*meshLayer, meshLayer->GetLayerInfo().GetParameterList(), {});
        return expression;
    }
    // The index counts only the parameters that the mask lets through, so one parameter can have
    // different indexes under different masks.
    std::vector<std::string> Names(ALayer& owner, std::int32_t mask) {
        std::vector<std::string> names;
        for (std::int32_t i = 0; i < owner.CountParameters(mask); ++i) {
            std::string name;
            owner.GetParameterName(name, mask, i);
            names.push_back(name);
        }
        return names;
    }
    // Five points, three triangles and three parameters "P1" to "P3" (P2 of
    // point i is 100 + i).
    void FivePoints() {
        const double x[] = {0, 10, 10, 0, 5};
        const double y[] = {0, 0, 10, 10, 15};
        // Each triangle is a column of these arrays, holding point indexes from 0: (0, 1, 2), (0,
        // 2, 3) and (3, 2, 4). Point 4, at (5, 15), belongs only to the last one.
        const std::int32_t first[] = {0, 0, 3}, second[] = {1, 2, 2}, third[] = {2, 3, 4};
        const double p1[] = {1, 2, 3, 4, 5}, p2[] = {100, 101, 102, 103, 104}, p3[] = {-1, -2, -3, -4, -5};
        // One array for each parameter, with one value for each point, in the order of the names
        // below.
        const double* values[] = {p1, p2, p3};
        const std::vector<std::string> names{"P1", "P2", "P3"};
        data->SetTriangulatedData(5, x, y, 3, first, second, third, 3, values, &names);
    }

    ADataLayer* data = nullptr;
};

TEST_F(ReadFromLayerTest, AMeshLayerIsListedAndItsTitleRowReadsAllItsParameters) {
    AddParameter(layer, ALayer::kLayerParameters, "Kx", "2.5");
    AddParameter(layer, ALayer::kLayerParameters, "Ky", "4");
    AddParameter(layer, ALayer::kNodeParameters, "Head", "NodeNumber() * 10");
    EXPECT_EQ(IsReadDataSourceAvailable(data), 1);
    // Row 1 is the layer's title, and clicking it stands for all of the layer's parameters.
    Clicks clicks({1});
    auto* command = new PlayedReadData(data, clicks);
    Run(command);
    EXPECT_EQ(clicks.texts, (std::vector<std::string>{"Mesh", " Kx", " Ky", " Head"}));
    ASSERT_EQ(Names(*data, ALayer::kAllParameters), (std::vector<std::string>{"Kx", "Ky", "Head"}));
    // All three arrive as layer parameters of the data layer, "Head" too, although it is a node
    // parameter in the mesh layer.
    EXPECT_EQ(data->CountParameters(ALayer::kLayerParameters), 3);
    EXPECT_EQ(data->GetParameterHandler(ALayer::kAllParameters, 2), ADataHandlerManager::FindByName("Real"));
    auto* points = dynamic_cast<AScatteredDataCont*>(data->GetContainer());
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(points->CountPoints(), 6);
    EXPECT_EQ(data->GetDataSource(), "Mesh Layer");
    for (std::int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(points->PointAt(i), mesh->GetNode(i)->Position());
        // A layer parameter has one value for the whole mesh, so it is repeated at each point,
        // while "Head" at index 2 differs from node to node.
        EXPECT_EQ(points->GetValue(0, i), 2.5);
        EXPECT_EQ(points->GetValue(2, i), mesh->GetNode(i)->GetNumber() * 10.0);
    }
}

TEST_F(ReadFromLayerTest, ChoosingKeepsWithinOneLayerAndNothingChosenReadsPointsWithoutValues) {
    AddParameter(layer, ALayer::kLayerParameters, "Kx", "1");
    AddParameter(layer, ALayer::kNodeParameters, "Head", "3");
    auto* second = dynamic_cast<AMeshLayer*>(document->GetLayerManager()->AddLayer("Other", "Mesh", nullptr));
    ASSERT_NE(second, nullptr);
    RemoveAllParameters(*second);
    // One cell by one gives 4 nodes against the 6 of the first mesh, so the number of points tells
    // which layer was read.
    meshtest::TriangleGrid(second->GetGraphicMesh(), 1, 1);
    AddParameter(second, ALayer::kNodeParameters, "Depth", "7");
    // A choice never spans two layers: a click on row 5, with or without Control, drops what was
    // chosen in "Mesh". In the third case the title turns on " Kx" and " Head", and Control on row
    // 2 takes " Kx" off again. In the last one no parameter is left, yet the 6 points of "Mesh"
    // are still read.
    struct Case {
        const char* what;
        std::vector<int> rows;
        std::vector<std::string> names;
        std::int32_t points;
    };
    // Rows: 1 "Mesh", 2 " Kx", 3 " Head", 4 "Other", 5 " Depth".
    const Case cases[] = {
        {"a title row, then a parameter of another layer", {1, 5}, {"Depth"}, 4},
        {"a parameter, then Control on another layer's", {2, -5}, {"Depth"}, 4},
        {"the title row and one parameter off", {1, -2}, {"Head"}, 6},
        {"touched, then everything taken off", {2, -2}, {}, 6},
    };
    // The cases share one data layer, so each reading must also replace the names and points left
    // by the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clicks clicks(c.rows);
        Run(new PlayedReadData(data, clicks));
        // The row numbers of the cases hold only for exactly these five rows.
        ASSERT_EQ(clicks.texts.size(), 5u);
        EXPECT_EQ(Names(*data, ALayer::kAllParameters), c.names);
        ASSERT_NE(data->GetContainer(), nullptr);
        EXPECT_EQ(data->GetContainer()->CountPoints(), c.points);
    }
}

TEST_F(ReadFromLayerTest, ANodeParameterAfterABlockParameterIsReadByIdentity) {
    // Under the list's mask the node parameter is the second; under the
    // reader's (layer and node) it is the first.
    AddParameter(layer, 0x80, "Block", "99");
    AddParameter(layer, ALayer::kNodeParameters, "Head", "NodeNumber() + 0.5");
    // Row 3 is " Head", after the title and " Block". Its list index 1, used unchanged under the
    // reader's mask, would point past the only parameter there.
    Clicks clicks({3});
    Run(new PlayedReadData(data, clicks));
    EXPECT_EQ(clicks.texts, (std::vector<std::string>{"Mesh", " Block", " Head"}));
    EXPECT_EQ(Names(*data, ALayer::kAllParameters), (std::vector<std::string>{"Head"}));
    ASSERT_NE(data->GetContainer(), nullptr);
    // "Block" is listed but was not chosen, so its value 99 must not turn up as a second
    // parameter.
    ASSERT_EQ(data->GetContainer()->CountParameters(), 1);
    for (std::int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(data->GetContainer()->GetValue(0, i), mesh->GetNode(i)->GetNumber() + 0.5) << i;
}

TEST_F(ReadFromLayerTest, CancellingLeavesTheDataLayerAsItWas) {
    AddParameter(layer, ALayer::kNodeParameters, "Head", "3");
    FivePoints();
    // The title row is still clicked, so a choice exists when the dialog answers 0. The 5 old
    // points differ from the mesh's 6, which would show a reading that happened anyway.
    Clicks clicks({1}, 0);
    Run(new PlayedReadData(data, clicks));
    EXPECT_EQ(Names(*data, ALayer::kAllParameters), (std::vector<std::string>{"P1", "P2", "P3"}));
    EXPECT_EQ(data->GetContainer()->CountPoints(), 5);
}

TEST_F(ReadFromLayerTest, ADataLayerBecomesTheMeshWithTheChosenParameterAsNodeValues) {
    RemoveAllParameters(*layer);
    // The 6 nodes from SetUp must go, so that the 5 nodes and 3 elements counted below can only
    // come from the data layer.
    mesh->RemoveAll();
    FivePoints();
    EXPECT_EQ(layer->IsReadMeshSourceAvailable(), 1);
    // Rows: 1 "Data", 2 " P1", 3 " P2", 4 " P3".
    Clicks clicks({3});
    Run(new PlayedReadMesh(layer, clicks));
    EXPECT_EQ(clicks.texts, (std::vector<std::string>{"Data", " P1", " P2", " P3"}));
    // The new parameter's name joins the chosen parameter and the layer it came from.
    ASSERT_EQ(Names(*layer, ALayer::kAllParameters), (std::vector<std::string>{"P2 from Data"}));
    EXPECT_EQ(layer->CountParameters(ALayer::kNodeParameters), 1);
    // The values read for the nodes are kept as overrides of the parameter's expression, so a
    // table must exist for it.
    EXPECT_NE(mesh->GetNodeOverrides().HasTable(layer->GetParameterExpression(ALayer::kNodeParameters, 0)), 0);
    EXPECT_EQ(layer->GetParameterHandler(ALayer::kNodeParameters, 0), ADataHandlerManager::FindByName("Real"));
    ASSERT_EQ(mesh->NodeCount(), 5);
    ASSERT_EQ(mesh->ElementCount(), 3);
    for (std::int32_t i = 0; i < 5; ++i) {
        // Numbers start at 1 while indexes start at 0. The value 100 + i belongs to P2; P1 would
        // give 1 + i.
        EXPECT_EQ(mesh->GetNode(i)->GetNumber(), i + 1);
        EXPECT_EQ(layer->NodeParameterValue(0, i).RealValue(), 100.0 + i) << "the second parameter's value";
    }
    for (std::int32_t e = 0; e < 3; ++e) EXPECT_EQ(mesh->GetElement(e)->GetNumber(), e + 1);
    // The last corner of the third triangle is point 4, which shows that corner order and
    // coordinates both came across.
    EXPECT_EQ(mesh->GetElement(2)->GetNode(2)->Position(), ARealPoint(5, 15));
    // The menu offers 115 only to an empty mesh (MeshMenuTest): not again.
    EXPECT_GT(mesh->NodeCount(), 0);
}

}  // namespace
