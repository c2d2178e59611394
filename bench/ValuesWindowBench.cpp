// The values window and reading data between layers: opening the window on
// a data layer of 1 000 000 points (its table shows the first 32 766) and
// scrolling to its end; copying all of 32 766 rows x 20 columns as text; and
// reading a mesh layer of 1 000 000 nodes with two node parameters into a
// data layer.  Opening should take under 0.1 s whatever the rows; the read
// should grow linearly with the nodes (the bench reads 250 000 and
// 1 000 000 nodes).
#include "bench/HeadlessProject.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "expression/AExpression.h"
#include "framework/base/ADataHandlerManager.h"
#include "infolayers/ADataContainer.h"
#include "infolayers/ADataLayer.h"
#include "document/project/ADataValuesList.h"
#include "document/project/ADataValuesWindow.h"
#include "infolayers/AReadDataFromLayerCommand.h"
#include "kit/objects/wgt.h"
#include "kit/testing/testing.h"
#include "kit/widgets/lbox.h"
#include "document/layers/XValuesTable.h"
#include "document/project/AValuesWindowState.h"
#include "meshlayers/AGraphicMesh.h"
#include "meshlayers/AGraphicNode.h"
#include "meshlayers/AGraphicTriElement.h"

namespace {

// A source of `columns` columns of numbers, without a layer's data.
class NumberSource : public ALayer, public XValuesTable {
public:
    explicit NumberSource(ALayerManager* manager) : ALayer(nullptr, nullptr, ALocalPoint{}, "Data", manager) {}
    AValuesTable DescribeValuesTable(std::intptr_t) override { return {.rows = 32766, .columns = 20}; }
    AValuesWindowState& ValuesWindowState(std::intptr_t) override { return state_; }
    // Row 0 asks for the headings and later rows for numbers: row 4 of column 2 gives 4 * 0.25 +
    // 2, which std::to_string writes with six decimals as 3.000000.
    void GetValuesCellText(std::string& out, std::intptr_t, std::int32_t row, std::int32_t column) override {
        out = row == 0 ? "Column " + std::to_string(column) : std::to_string(row * 0.25 + column);
    }

private:
    AValuesWindowState state_;
};

// One project for every benchmark: making another resets the kit under the
// first.
AMeshDocument& Project() {
    // Built on the first call and kept until the program ends, so what one benchmark puts into the
    // layers is still there when the next one runs.
    static std::unique_ptr<AMeshDocument> document = benchsupport::NewHeadlessProject();
    return *document;
}

// Null when the project has no layer of this name or the layer is of another class; the callers
// count on a data layer named Data.
ADataLayer* DataLayer(AMeshDocument& document) {
    return dynamic_cast<ADataLayer*>(document.GetLayerManager()->FindLayerByName("Data"));
}

void BM_OpenValuesWindowOnAMillionPointsAndScrollToTheEnd(benchmark::State& state) {
    AMeshDocument* document = &Project();
    ADataLayer* layer = DataLayer(*document);
    // The library may call this function several times while it settles the number of iterations.
    // The shared layer keeps its points, so they are set once, outside the timed loop.
    static bool filled = false;
    if (!filled) {
        // 1000 x 1000 points of a grid with two parameters.
        std::vector<double> xs(1000), ys(1000), a(1000000), b(1000000);
        for (int i = 0; i < 1000; ++i) xs[static_cast<std::size_t>(i)] = ys[static_cast<std::size_t>(i)] = i;
        for (std::size_t i = 0; i < a.size(); ++i) a[i] = b[i] = static_cast<double>(i);
        const double* values[] = {a.data(), b.data()};
        layer->SetGriddedData(ARealPoint(0.0, 0.0), 0.0, 1000, 1000, xs.data(), ys.data(), 2, nullptr, values);
        filled = true;
    }
    for (auto _ : state) {
        // The window is given the count of all the points, not just of the rows its table shows,
        // so the time covers whatever depends on that count. The columns are the parameters plus
        // two, 4 with the two set above.
        auto* window = new ADataValuesWindow(document, nullptr, layer, layer->GetContainer()->CountPoints(),
                                             layer->GetContainer()->CountParameters() + 2, 0);
        window->SetUp("Data", "Bench");
        window->Show();
        kit::testing::Drain();
        kit::Widget* list = window->GetTable()->GetKitWidget();
        // Moves the view to the last used row. The invalidation and the second Drain bring the
        // work at that end into the measured time, as is the closing.
        LBOX_SetViewOrigin(list, LBOX_GetUsedRows(list));
        WGT_Inval(list, nullptr);
        kit::testing::Drain();
        window->Close(0);
    }
}
BENCHMARK(BM_OpenValuesWindowOnAMillionPointsAndScrollToTheEnd)->Unit(benchmark::kMillisecond);

void BM_CopyAllOf32766RowsBy20Columns(benchmark::State& state) {
    AMeshDocument* document = &Project();
    NumberSource source(document->GetLayerManager());
    // The source serves both as the layer and as the table. The window is set up but not shown, so
    // the loop times the making of the text alone. The source is a local, hence the window is
    // closed before the function returns.
    auto* window = new ADataValuesWindow(document, nullptr, &source, 32766, 20, 0, &source);
    window->SetUp("Data", "Bench");
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = window->GetTable()->SelectionText(0);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    window->Close(0);
}
BENCHMARK(BM_CopyAllOf32766RowsBy20Columns)->Unit(benchmark::kMillisecond);

// A mesh of n x n cells (two triangles each) with two node parameters.
void FillMesh(AMeshLayer& layer, int n) {
    AGraphicMesh& mesh = layer.GetGraphicMesh();
    // The layer is shared by the runs of both sizes, so the former mesh has to go before the new
    // nodes and elements are added.
    mesh.RemoveAll();
    std::vector<AGraphicNode*> nodes;
    nodes.reserve(static_cast<std::size_t>((n + 1) * (n + 1)));
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            auto* node = new AGraphicNode(ARealPoint(i, j));
            mesh.AddNode(node);
            nodes.push_back(node);
        }
    // Relies on the nodes having been pushed row by row, n + 1 to a row: with n = 499, at(2, 1) is
    // entry 1 * 500 + 2 = 502.
    auto at = [&](int i, int j) { return nodes[static_cast<std::size_t>(j * (n + 1) + i)]; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // The cell is cut along the diagonal from (i, j) to (i + 1, j + 1), and both triangles
            // list their nodes in the same turning sense.
            mesh.AddElement(new AGraphicTriElement(at(i, j), at(i + 1, j), at(i + 1, j + 1)));
            mesh.AddElement(new AGraphicTriElement(at(i, j), at(i + 1, j + 1), at(i, j + 1)));
        }
    // A later call finds the parameters already on the layer and must not add a second Head and
    // Depth.
    if (layer.CountParameters(ALayer::kNodeParameters) < 2) {
        ADataHandler* real = ADataHandlerManager::FindByName("Real");
        for (const char* name : {"Head", "Depth"}) {
            auto* expression = new AExpression(&layer, real);
            layer.AddParameter(ALayer::kNodeParameters, name, "", real, expression);
            expression->SetText("NodeNumber() * 0.5");
        }
        mesh.SyncOverrideTables(layer, layer.GetLayerInfo().GetParameterList(), {});
    }
}

void BM_ReadAMeshLayerIntoADataLayer(benchmark::State& state) {
    AMeshDocument* document = &Project();
    auto* mesh = dynamic_cast<AMeshLayer*>(document->GetLayerManager()->FindLayerByName("TriMesh"));
    ADataLayer* data = DataLayer(*document);
    const int n = static_cast<int>(state.range(0));
    FillMesh(*mesh, n);
    ALayerParameterPicker::Choice choice;
    choice.layer = document->GetLayerManager()->IndexOfLayer(mesh);
    // The index runs over every kind in the mask, so the places of Head and Depth are not assumed
    // but found by comparing expression pointers. The two lists of the choice grow together, entry
    // by entry.
    for (std::int32_t i = 0; i < mesh->CountParameters(AReadDataFromLayerCommand::kKindMask); ++i) {
        AExpression* expression = mesh->GetParameterExpression(AReadDataFromLayerCommand::kKindMask, i);
        if (expression == mesh->GetParameterExpressionByName(ALayer::kNodeParameters, "Head") ||
            expression == mesh->GetParameterExpressionByName(ALayer::kNodeParameters, "Depth")) {
            choice.parameters.push_back(i);
            choice.expressions.push_back(expression);
        }
    }
    choice.kinds = ALayer::kNodeParameters;
    for (auto _ : state) {
        AReadDataFromLayerCommand command(115, data);
        command.Read(choice, 0);
    }
    // n counts the cells along a side, so 499 gives 500 * 500 = 250 000 nodes and 999 gives 1 000
    // 000.
    state.counters["nodes"] = static_cast<double>((n + 1) * (n + 1));
    state.SetComplexityN(static_cast<std::int64_t>(n + 1) * (n + 1));
}
BENCHMARK(BM_ReadAMeshLayerIntoADataLayer)->Arg(499)->Arg(999)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
