// The export-template language: parsing a long template, and a run's macro
// expansion and output of a million lines of five values into memory (the
// shape of a node table: a number, three coordinates-like values and a
// parameter column, with "$NODE$" changing on every line).
#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "export/AExportItem.h"
#include "export/AExportTemplate.h"
#include "export/AMemoryExportOutput.h"
#include "export/ParseExportTemplate.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// A template of `lines` lines: node and element sections like the default
// templates', repeated.
std::string LongTemplate(int lines) {
    const std::string block =
        "File: $BaseName$-$LAYER$.dat\n"
        "\tLoop: Nodes\n"
        "\tLine\n"
        "\tExpr: \"N\";\n"
        "\tExpr: NodeNumber(); [G8]\n"
        "\tExpr: PositionX(); [F12.4]\n"
        "\tExpr: PositionY() [F12.4]\n"
        "\tLoop: Parameters\n"
        "\tExpr: ;$Parameter$ [G8]\n"
        "\tEnd loop\n"
        "\tEnd line\n"
        "\tEnd loop\n"
        "# elements\n"
        "\tIf: NumElements() > 0\n"
        "\tSet: count := count + 1\n"
        "\tEnd if\n"
        "End file\n";
    std::string text;
    int count = 0;
    while (count < lines) {
        text += block;
        count += 17;
    }
    return text;
}

void BM_ParseTemplate(benchmark::State& state) {
    const std::string text = LongTemplate(static_cast<int>(state.range(0)));
    std::string errors;
    for (auto _ : state) {
        int items = 0;
        const int result = ParseExportTemplate(
            text, &items,
            [](void* receiver, AExportItem* item, std::int32_t) {
                ++*static_cast<int*>(receiver);
                delete item;
            },
            errors);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(items);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetLabel("lines");
}
BENCHMARK(BM_ParseTemplate)->Arg(10000)->Unit(benchmark::kMillisecond);

// Does what the benchmark asks when it runs.
class AActionItem : public AFlatExportItem {
public:
    explicit AActionItem(std::function<void(AExportTemplate&)> action) : fAction(std::move(action)) {}
    void Execute(AExportTemplate& exportTemplate) override { fAction(exportTemplate); }

private:
    std::function<void(AExportTemplate&)> fAction;
};

// Writes its text expanded, with delimiters before and after.
class AWriteItem : public AFlatExportItem {
public:
    AWriteItem(std::string text, int before, int after) : fText(std::move(text)), fBefore(before), fAfter(after) {}
    void Execute(AExportTemplate& exportTemplate) override {
        exportTemplate.WriteText(exportTemplate.ExpandMacros(fText), fBefore, fAfter, 0);
    }

private:
    std::string fText;
    int fBefore;
    int fAfter;
};

void BM_ExpandAndWriteLines(benchmark::State& state) {
    const auto lines = static_cast<std::int32_t>(state.range(0));
    ALayerManager manager;
    ALayer* layer = manager.AddLayer("Wells", "Information", nullptr);
    std::size_t bytes = 0;
    for (auto _ : state) {
        // 0 File, 1 scope, 2 Line, 3-7 values, 8 End line, 9 next, 10 End file.
        AExportTemplate run("File: $BaseName$\n#\nLine\n#\n#\n#\n#\n#\nEnd line\n#\nEnd file");
        auto node = std::make_shared<std::int32_t>(1);
        run.ReplaceItem(1, std::make_unique<AActionItem>([node](AExportTemplate& t) {
            t.BeginScope("$NODE$", nullptr);
            t.SetMacroValue("1");
        }));
        run.ReplaceItem(3, std::make_unique<AWriteItem>("N", 0, 1));
        run.ReplaceItem(4, std::make_unique<AWriteItem>("$NODE$", 0, 1));
        run.ReplaceItem(5, std::make_unique<AWriteItem>("1234.5678", 0, 1));
        run.ReplaceItem(6, std::make_unique<AWriteItem>("$node$.25", 0, 1));
        run.ReplaceItem(7, std::make_unique<AWriteItem>("Head$HT$", 0, 0));
        run.ReplaceItem(9, std::make_unique<AActionItem>([node, lines](AExportTemplate& t) {
            if (++*node > lines) {
                t.EndScope();
                return;
            }
            t.SetMacroValue(std::to_string(*node));
            t.JumpTo(2);
        }));
        AMemoryExportOutput outputs;
        run.SetOutputOpener(&outputs);
        run.SetShowsProgress(false);
        run.Run(layer, "/bench/Model.dat", ", ", 0);
        bytes = outputs.TotalBytes();
        benchmark::DoNotOptimize(bytes);
    }
    manager.DeleteLayerTree();
    state.SetItemsProcessed(state.iterations() * lines);
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ExpandAndWriteLines)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
