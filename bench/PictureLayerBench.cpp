// The picture layer ("Maps") of a headless project window with 10 000 and
// 100 000 small polygons spread over the drawing: a full redraw (an update
// rectangle over the whole drawing) and the click search at 10 000 random
// points.  A full redraw of 100 000 polygons is meant to stay under 0.5 s.
#include "bench/HeadlessProject.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/project/ALoomwrightWindow.h"
#include "document/project/AMeshDocument.h"
#include "geometry/APolygon.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"
#include "picture/APictLayer.h"
#include "picture/APictPolygon.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

// Builds a project with randomly placed rectangles on its picture layer and times two jobs on it.
// Project does the untimed set-up and tear-down, so a fresh one is built for each call of a
// benchmark function and is gone when it returns. The drawing benchmark repaints one rectangle
// that covers the drawing area; the search benchmark turns a fixed list of screen points back into
// real coordinates and looks for an object at each.
constexpr double kSide = 1000.0;

struct Project {
    explicit Project(int count) {
        document = benchsupport::NewHeadlessProject();
        ALayerManager* manager = document->GetLayerManager();
        layer = dynamic_cast<APictLayer*>(manager->FindLayerByName("Maps"));
        std::mt19937 random(7);
        // The margin of 5 keeps each 4 by 3 rectangle inside the drawing area: no corner passes
        // 995 + 4 = 999.
        std::uniform_real_distribution<double> place(0.0, kSide - 5.0);
        for (int i = 0; i < count; ++i) {
            const double x = place(random);
            const double y = place(random);
            layer->GetContainer().AddObject(
                nullptr, new APictPolygon(APolygon{ARealPoint(x, y), ARealPoint(x + 4, y), ARealPoint(x + 4, y + 3),
                                                   ARealPoint(x, y + 3), ARealPoint(x, y)}));
        }
        static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(0, 0, kSide, kSide));
        manager->SetCurrentLayer(layer);
        layer->SetVisible(1);
        document->GetMainWindow()->Show();
        kit::testing::Drain();
    }
    ~Project() {
        // The document goes before the libraries are closed. Left to the member's own destructor
        // it would go after this body, with the libraries already closed.
        document.reset();
        kit::res::CloseAllLibraries();
    }
    std::unique_ptr<AMeshDocument> document;
    APictLayer* layer = nullptr;
};

void BM_DrawEveryPolygon(benchmark::State& state) {
    Project project(static_cast<int>(state.range(0)));
    ALocalRect whole;
    project.layer->RealRectToScreen(ARealRect(0, 0, kSide, kSide), whole);
    for (auto _ : state) project.layer->DrawContents(whole);
    state.counters["objects"] = static_cast<double>(project.layer->GetContainer().Count());
}
BENCHMARK(BM_DrawEveryPolygon)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FindObjectAt(benchmark::State& state) {
    Project project(static_cast<int>(state.range(0)));
    std::mt19937 random(11);
    std::uniform_real_distribution<double> place(0.0, kSide);
    std::vector<ALocalPoint> clicks(10000);
    // Converted before timing; the loop below then times the way back to real coordinates together
    // with the search.
    for (ALocalPoint& click : clicks) project.layer->RealToScreen(ARealPoint(place(random), place(random)), click);
    const ARealPoint tolerance = project.layer->GetScaleManager()->GetPickTolerance();
    for (auto _ : state) {
        int found = 0;
        for (const ALocalPoint& click : clicks) {
            ARealPoint real;
            project.layer->ScreenToReal(click, real);
            found += project.layer->GetContainer().FindObjectAt(project.layer, click, real, tolerance) != nullptr;
        }
        benchmark::DoNotOptimize(found);
    }
    // The time reported is for a whole pass, so 1 ms means 100 ns per click.
    state.counters["clicks"] = static_cast<double>(clicks.size());
}
BENCHMARK(BM_FindObjectAt)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
