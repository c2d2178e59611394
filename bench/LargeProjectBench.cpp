// A project of about a million elements, as a user makes one: a 1000 m
// square meshed by the program's generator at a size of 1.52 m into the mesh
// layer of a new project (about 976 000 triangles and 489 000 nodes), with
// two node parameters, saved once beside the benchmark binaries
// (fixtures/LargeProject.lwb, about 50 MB, made on the first run and never
// part of the sources).  On it, in wall time:
// - reopening the project in the program (open and set up), beside reading
//   the same bytes from the file in large blocks, as `dd` does;
// - Save As, beside writing as many bytes to a new file and syncing it;
// - drawing every element after Scale to Fit, and a pan of a tenth of the
//   window (goals 0.3 s and 0.1 s);
// - Export by template with the default mesh template, beside the
//   hand-written loop writing the same file;
// - the colour map of a node parameter: Compute beside the bare evaluation of
//   the same nodes, and a full redraw.
#include "bench/GeneratedSquare.h"
#include "bench/HandWrittenMeshExport.h"
#include "bench/HeadlessProject.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AParameterInfo.h"
#include "document/layers/APreferences.h"
#include "document/layers/AScaleManager.h"
#include "document/project/ALoomwrightWindow.h"
#include "document/project/AMeshDocument.h"
#include "export/AExportTemplate.h"
#include "export/AFileExportOutput.h"
#include "expression/AExpression.h"
#include "expression/ExpressionValues.h"
#include "framework/ADocument.h"
#include "framework/AFile.h"
#include "framework/AScroller.h"
#include "framework/base/AErrorState.h"
#include "framework/base/ANumberFormat.h"
#include "geometry/AElement.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"
#include "meshlayers/AMeshLayer.h"
#include "overlays/AColorMapOverlay.h"
#include "overlays/AOverlayKindRegistry.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kMeshLayer = "TriMesh";

// The folder of the running binary.
fs::path BinaryFolder() {
    std::error_code failed;
    const fs::path exe = fs::read_symlink("/proc/self/exe", failed);
    return failed ? fs::temp_directory_path() : exe.parent_path();
}

fs::path FixturePath() { return BinaryFolder() / "fixtures" / "LargeProject.lwb"; }
fs::path ScratchPath(const char* name) { return BinaryFolder() / "fixtures" / name; }

AMeshLayer* MeshLayerOf(AMeshDocument& document) {
    return dynamic_cast<AMeshLayer*>(document.GetLayerManager()->FindLayerByName(kMeshLayer));
}

// Makes the project and saves it at the fixture's path.
void MakeFixture() {
    auto document = benchsupport::NewHeadlessProject();
    AMeshLayer* layer = MeshLayerOf(*document);
    benchsupport::GenerateSquareMesh(*document, layer, 1.52);
    for (const auto& [name, text] : {std::pair{"Head", "X() * 0.5 + Y()"}, std::pair{"Conc", "X() / 3"}}) {
        auto* expression = new AExpression(layer, nullptr);
        expression->SetText(text);
        layer->AddParameter(AParameterInfo::kNodeKind, name, "", expr::RealHandler(), expression);
    }
    fs::create_directories(FixturePath().parent_path());
    const fs::path made = ScratchPath("LargeProject.making.lwb");
    kit::testing::AnswerFile(made.string());
    document->SaveAs(ADocument::kSaveAs);
    if (AErrorState::Severity() != 0) return;
    fs::rename(made, FixturePath());
}

const fs::path& Fixture() {
    static const fs::path path = [] {
        if (!fs::exists(FixturePath())) {
            benchsupport::OpenHeadlessResources();
            MakeFixture();
            kit::res::CloseAllLibraries();
        }
        return FixturePath();
    }();
    return path;
}

// With VELMO_BENCH_READY naming a file, the file is made once a benchmark's
// set-up is done, so that a profiler can attach to the timed part alone.
void ReadyForProfile() {
    if (const char* path = std::getenv("VELMO_BENCH_READY")) std::ofstream(path) << "ready\n";
}

// The resident size and its peak, in bytes, from /proc.
std::int64_t StatusBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0) return std::stoll(line.substr(length + 1)) * 1024;
    }
    return 0;
}

// What the kernel counts of this thread: the time it ran, the time it waited
// on the run queue for a processor, page faults and waits of its own (I/O,
// locks), from /proc and getrusage.
struct ThreadAccount {
    double ranSeconds = 0;
    double queuedSeconds = 0;
    double minorFaults = 0;
    double majorFaults = 0;
    double voluntaryWaits = 0;
    double preemptions = 0;

    static ThreadAccount Now() {
        ThreadAccount now;
        std::ifstream schedstat("/proc/thread-self/schedstat");
        std::int64_t ran = 0;
        std::int64_t queued = 0;
        if (schedstat >> ran >> queued) {
            now.ranSeconds = static_cast<double>(ran) / 1e9;
            now.queuedSeconds = static_cast<double>(queued) / 1e9;
        }
        rusage usage{};
        if (::getrusage(RUSAGE_THREAD, &usage) == 0) {
            now.minorFaults = static_cast<double>(usage.ru_minflt);
            now.majorFaults = static_cast<double>(usage.ru_majflt);
            now.voluntaryWaits = static_cast<double>(usage.ru_nvcsw);
            now.preemptions = static_cast<double>(usage.ru_nivcsw);
        }
        return now;
    }
    ThreadAccount operator-(const ThreadAccount& earlier) const {
        return {ranSeconds - earlier.ranSeconds,         queuedSeconds - earlier.queuedSeconds,
                minorFaults - earlier.minorFaults,       majorFaults - earlier.majorFaults,
                voluntaryWaits - earlier.voluntaryWaits, preemptions - earlier.preemptions};
    }
    void operator+=(const ThreadAccount& more) {
        ranSeconds += more.ranSeconds;
        queuedSeconds += more.queuedSeconds;
        minorFaults += more.minorFaults;
        majorFaults += more.majorFaults;
        voluntaryWaits += more.voluntaryWaits;
        preemptions += more.preemptions;
    }
};

// Forgets the peak so far: the next peak is that of what follows.
void ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// The project opened by the program from the fixture, its main window shown.
struct OpenedProject {
    // The fixture first: making it closes the resources it opened, which
    // the project needs open.
    OpenedProject() {
        const fs::path& path = Fixture();
        benchsupport::OpenHeadlessResources();
        RunStartupFunctions();
        document = Open(path);
    }
    ~OpenedProject() {
        document.reset();
        kit::res::CloseAllLibraries();
    }
    static std::unique_ptr<AMeshDocument> Open(const fs::path& path) {
        auto* file = new AFile;
        file->SetName(path.string());
        auto opened = std::make_unique<AMeshDocument>();
        opened->InitDocument(nullptr, file, nullptr);
        opened->Open(0);
        opened->SetUpNewDocument(0);
        return opened;
    }
    void Show() {
        document->GetMainWindow()->Show();
        kit::testing::Drain();
    }
    AMeshLayer* Mesh() const { return MeshLayerOf(*document); }
    std::unique_ptr<AMeshDocument> document;
};

// ------------------------------------------------------------------ open

void BM_ReopenProject(benchmark::State& state) {
    const fs::path& path = Fixture();
    benchsupport::OpenHeadlessResources();
    RunStartupFunctions();
    // Memory is measured in the first run, on a process that has held no
    // project yet (the allocator keeps what a project frees).
    std::int64_t grown = 0;
    std::int64_t peak = 0;
    std::int32_t elements = 0;
    bool first = true;
    ThreadAccount account;
    for (auto _ : state) {
        state.PauseTiming();
        const std::int64_t before = StatusBytes("VmRSS:");
        ResetPeak();
        const ThreadAccount start = ThreadAccount::Now();
        state.ResumeTiming();
        std::unique_ptr<AMeshDocument> document = OpenedProject::Open(path);
        state.PauseTiming();
        account += ThreadAccount::Now() - start;
        if (first) {
            grown = StatusBytes("VmRSS:") - before;
            peak = StatusBytes("VmHWM:") - before;
            first = false;
        }
        elements = MeshLayerOf(*document)->GetGraphicMesh().ElementCount();
        document.reset();
        state.ResumeTiming();
    }
    kit::res::CloseAllLibraries();
    state.counters["elements"] = elements;
    state.counters["file_MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
    state.counters["resident_MB"] = static_cast<double>(grown) / 1e6;
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["peak_per_resident"] = grown > 0 ? static_cast<double>(peak) / static_cast<double>(grown) : 0.0;
    // Where the wall time goes besides running: waiting for a processor,
    // faults and waits of the thread itself, per open.
    const double opens = static_cast<double>(state.iterations());
    state.counters["ran_s"] = account.ranSeconds / opens;
    state.counters["queued_s"] = account.queuedSeconds / opens;
    state.counters["minor_faults"] = account.minorFaults / opens;
    state.counters["major_faults"] = account.majorFaults / opens;
    state.counters["waits"] = account.voluntaryWaits / opens;
    state.counters["preempted"] = account.preemptions / opens;
}
BENCHMARK(BM_ReopenProject)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The limit of a reopen: the file's bytes read in blocks of 1 MiB, as `dd`
// reads them (after the first run they come from the page cache, as the
// program's do).
void BM_ReadProjectBytes(benchmark::State& state) {
    const fs::path& path = Fixture();
    std::vector<char> block(1 << 20);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        bytes = 0;
        for (ssize_t got; (got = ::read(fd, block.data(), block.size())) > 0;) bytes += got;
        ::close(fd);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_ReadProjectBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// ------------------------------------------------------------------ save

// Whether the two files hold the same bytes, compared in blocks of 1 MiB.
bool SameBytes(const fs::path& a, const fs::path& b) {
    std::ifstream first(a, std::ios::binary);
    std::ifstream second(b, std::ios::binary);
    if (!first || !second) return false;
    std::vector<char> x(1 << 20);
    std::vector<char> y(1 << 20);
    while (first && second) {
        first.read(x.data(), static_cast<std::streamsize>(x.size()));
        second.read(y.data(), static_cast<std::streamsize>(y.size()));
        if (first.gcount() != second.gcount() ||
            !std::equal(x.begin(), x.begin() + first.gcount(), y.begin())) {
            return false;
        }
    }
    return first.eof() && second.eof();
}

void BM_SaveProjectAs(benchmark::State& state) {
    OpenedProject project;
    const fs::path target = ScratchPath("LargeProject.saved.lwb");
    ReadyForProfile();
    for (auto _ : state) {
        // A new name each time, as Save As to a new file is.
        state.PauseTiming();
        fs::remove(target);
        state.ResumeTiming();
        kit::testing::AnswerFile(target.string());
        project.document->SaveAs(ADocument::kSaveAs);
        if (AErrorState::Severity() != 0) state.SkipWithError("the save failed");
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(target));
    // The saved file holds the very bytes of the file it was opened from.
    state.counters["same_bytes"] = SameBytes(target, Fixture()) ? 1 : 0;
    fs::remove(target);
}
BENCHMARK(BM_SaveProjectAs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The limit of a save: as many bytes written to a new file in blocks of
// 1 MiB, synced to the disk as the program's save is.
void BM_WriteProjectBytes(benchmark::State& state) {
    const auto size = static_cast<std::int64_t>(fs::file_size(Fixture()));
    const fs::path target = ScratchPath("LargeProject.written");
    std::vector<char> block(1 << 20, 'x');
    for (auto _ : state) {
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (std::int64_t left = size; left > 0;) {
            const auto piece = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(block.size())));
            if (::write(fd, block.data(), piece) != static_cast<ssize_t>(piece)) state.SkipWithError("write failed");
            left -= static_cast<std::int64_t>(piece);
        }
        ::fsync(fd);
        ::close(fd);
    }
    state.SetBytesProcessed(state.iterations() * size);
    fs::remove(target);
}
BENCHMARK(BM_WriteProjectBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// ------------------------------------------------------------------ draw

// Scale to Fit and the redraw it causes; then the drawing of the whole
// window alone.
void BM_ScaleToFitAndDraw(benchmark::State& state) {
    OpenedProject project;
    project.Show();
    ReadyForProfile();
    for (auto _ : state) {
        project.document->ScaleToFit();
        kit::testing::Drain();
    }
    state.counters["elements"] = project.Mesh()->GetGraphicMesh().ElementCount();
}
BENCHMARK(BM_ScaleToFitAndDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DrawEveryElement(benchmark::State& state) {
    OpenedProject project;
    project.Show();
    project.document->ScaleToFit();
    kit::testing::Drain();
    ALocalRect visible;
    project.Mesh()->GetVisibleRect(visible);
    ReadyForProfile();
    for (auto _ : state) project.Mesh()->DrawContents(visible);
    state.counters["width"] = visible.width;
    state.counters["height"] = visible.height;
}
BENCHMARK(BM_DrawEveryElement)->Unit(benchmark::kMillisecond)->UseRealTime();

// After Scale to Fit and a zoom by two about the centre, a pan of a tenth of
// the window's width, to and fro, each with the drawing of what it brings
// into view.
void BM_Pan(benchmark::State& state) {
    OpenedProject project;
    project.Show();
    project.document->ScaleToFit();
    kit::testing::Drain();
    AScroller* scroller = project.document->GetDrawingScroller();
    auto* scale = static_cast<AScaleManager*>(project.document->GetScaleManager());
    const ARealPoint centre{500.0, 500.0};
    scale->SetZoom(scale->GetZoom() * 2.0, scroller, &centre, 1);
    kit::testing::Drain();
    ALocalRect visible;
    project.Mesh()->GetVisibleRect(visible);
    std::int32_t way = 1;
    ReadyForProfile();
    for (auto _ : state) {
        scroller->ScrollBy(ALocalPoint{way * visible.width / 10, 0}, 1);
        kit::testing::Drain();
        way = -way;
    }
    ALocalPoint at{};
    scroller->GetScrollPosition(at);
    state.counters["scrolled_x"] = at.x;
}
BENCHMARK(BM_Pan)->Unit(benchmark::kMillisecond)->UseRealTime();

// ------------------------------------------------------------------ export

void BM_ExportByTemplate(benchmark::State& state) {
    OpenedProject project;
    const fs::path path = ScratchPath("LargeProject.exp");
    ReadyForProfile();
    for (auto _ : state) {
        AExportTemplate run(DefaultMeshExportTemplate());
        run.SetShowsProgress(false);
        run.Run(project.Mesh(), path.string(), " ", 0);
        if (!run.GetErrors().empty()) state.SkipWithError(run.GetErrors().substr(0, 200).c_str());
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(path));
    fs::remove(path);
}
BENCHMARK(BM_ExportByTemplate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same file by a hand-written loop: the same formats, the parameters
// computed in place.
void BM_ExportByHand(benchmark::State& state) {
    OpenedProject project;
    const AGraphicMesh& mesh = project.Mesh()->GetGraphicMesh();
    const fs::path path = ScratchPath("LargeProject.hand.exp");
    ANumberFormat g8;
    g8.Parse("G8");
    ReadyForProfile();
    for (auto _ : state) {
        benchsupport::WriteMeshByHand(mesh, path.string(), g8);
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(path));
    fs::remove(path);
}
BENCHMARK(BM_ExportByHand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// ------------------------------------------------------------------ colour map

// The project with a "Maps" layer holding a colour map of "Head" over the
// mesh layer, drawn over the whole window.
struct ColourMapProject {
    ColourMapProject() {
        ALayerManager* layers = project.document->GetLayerManager();
        host = layers->AddLayer("Charts", "Maps", nullptr);
        overlay.reset(static_cast<AColorMapOverlay*>(NewOverlayOfKind(AColorMapOverlay::kKindName, host)));
        overlay->SetValueName("Head");
        overlay->SetSourceLayerName(kMeshLayer);
        overlay->SetOverlaySourceData(1);
        overlay->SetShowLegend(0);
        overlay->SetDrawAxes(0);
        overlay->SetShowHeadTitle(0);
        project.Show();
    }
    ~ColourMapProject() { overlay.reset(); }
    OpenedProject project;
    ALayer* host = nullptr;
    std::unique_ptr<AColorMapOverlay> overlay;
};

// The page faults this thread has taken so far: on a virtual machine each
// costs microseconds of kernel time, which the processor time includes.
std::int64_t PageFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// A time of getrusage in seconds.
double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// The processor time this thread has spent in the kernel (page faults,
// clearing fresh pages) and in the program, in seconds.
std::pair<double, double> KernelAndUserSeconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {Seconds(usage.ru_stime), Seconds(usage.ru_utime)};
}

// The processor time of every thread of the process so far, in seconds:
// the Compute runs parts of its work on helper threads.
double ProcessSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// Runs Compute over a fresh colour map, after one Compute already made when
// computedBefore, and counts the page faults of the timed ones and the
// processor time they spent in the kernel and in the program (the calling
// thread's), and that of all threads.
void RunColourMapCompute(benchmark::State& state, bool computedBefore) {
    ColourMapProject chart;
    if (computedBefore) chart.overlay->Compute(chart.host, 1, nullptr);
    ReadyForProfile();
    const std::int64_t faults = PageFaults();
    // The resident memory the Compute adds: on the first, mostly fresh pages
    // that the kernel clears (the freed memory of the project's reading is
    // handed back to the system when it ends).
    const std::int64_t resident = StatusBytes("VmRSS:");
    const auto [kernelBefore, userBefore] = KernelAndUserSeconds();
    const double processBefore = ProcessSeconds();
    for (auto _ : state) chart.overlay->Compute(chart.host, 1, nullptr);
    const double processAfter = ProcessSeconds();
    const auto [kernelAfter, userAfter] = KernelAndUserSeconds();
    state.counters["page_faults"] =
        benchmark::Counter(static_cast<double>(PageFaults() - faults), benchmark::Counter::kAvgIterations);
    state.counters["kernel_ms"] =
        benchmark::Counter((kernelAfter - kernelBefore) * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["user_ms"] = benchmark::Counter((userAfter - userBefore) * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["all_threads_ms"] =
        benchmark::Counter((processAfter - processBefore) * 1e3, benchmark::Counter::kAvgIterations);
    if (!computedBefore)
        state.counters["resident_added_MB"] = static_cast<double>(StatusBytes("VmRSS:") - resident) / (1 << 20);
    state.counters["triangles"] = chart.overlay->CountCells();
}

// The first Compute of a new colour map, which builds the mesh layer's
// topology: one iteration, since every later one finds the topology made.
void BM_ColourMapCompute(benchmark::State& state) { RunColourMapCompute(state, false); }
BENCHMARK(BM_ColourMapCompute)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Compute again over the unchanged mesh (a new value range, say).
void BM_ColourMapComputeAgain(benchmark::State& state) { RunColourMapCompute(state, true); }
BENCHMARK(BM_ColourMapComputeAgain)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bare evaluation that Compute makes: the parameter at every node.
void BM_ColourMapBareValues(benchmark::State& state) {
    ColourMapProject chart;
    ARealBlock xs;
    ARealBlock ys;
    chart.project.Mesh()->BuildTopology(xs, ys, nullptr);
    const std::vector<double> x(xs.begin(), xs.end());
    const std::vector<double> y(ys.begin(), ys.end());
    std::vector<double> values;
    ReadyForProfile();
    for (auto _ : state) {
        chart.project.Mesh()->GetParameterValuesAt("Head", x, y, values);
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["nodes"] = static_cast<double>(values.size());
}
BENCHMARK(BM_ColourMapBareValues)->Unit(benchmark::kMillisecond)->UseRealTime();

// The limit of the bare evaluation: the formula of "Head" written as a plain
// loop over the nodes' positions, into the same array.
void BM_ColourMapPlainLoop(benchmark::State& state) {
    OpenedProject project;
    ARealBlock xs;
    ARealBlock ys;
    project.Mesh()->BuildTopology(xs, ys, nullptr);
    const std::vector<double> x(xs.begin(), xs.end());
    const std::vector<double> y(ys.begin(), ys.end());
    std::vector<double> values;
    for (auto _ : state) {
        values.resize(x.size());
        for (std::size_t i = 0; i < x.size(); ++i) values[i] = x[i] * 0.5 + y[i];
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["nodes"] = static_cast<double>(values.size());
}
BENCHMARK(BM_ColourMapPlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ColourMapRedraw(benchmark::State& state) {
    ColourMapProject chart;
    chart.overlay->Compute(chart.host, 1, nullptr);
    const ALocalRect everything{-1000000, -1000000, 2000000, 2000000};
    ReadyForProfile();
    for (auto _ : state) chart.overlay->Draw(chart.host, everything, 0, 0);
    state.counters["triangles"] = chart.overlay->CountCells();
}
BENCHMARK(BM_ColourMapRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();

// The redraw after Scale to Fit, which brings every triangle into view (most
// of them smaller than a pixel), drawn over the layer's visible part.
void BM_ColourMapRedrawInView(benchmark::State& state) {
    ColourMapProject chart;
    chart.project.document->ScaleToFit();
    kit::testing::Drain();
    chart.overlay->Compute(chart.host, 1, nullptr);
    ALocalRect visible;
    chart.host->GetVisibleRect(visible);
    ReadyForProfile();
    for (auto _ : state) chart.overlay->Draw(chart.host, visible, 0, 0);
    state.counters["triangles"] = chart.overlay->CountCells();
    state.counters["width"] = visible.width;
    state.counters["height"] = visible.height;
    // Every screen point inside the drawn part.
    std::int32_t outside = 0;
    for (const ALocalPoint& p : chart.overlay->GetPointScreenPoints()) {
        if (p.x < visible.x || p.y < visible.y || p.x >= visible.x + visible.width || p.y >= visible.y + visible.height)
            ++outside;
    }
    state.counters["points_outside"] = outside;
}
BENCHMARK(BM_ColourMapRedrawInView)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
