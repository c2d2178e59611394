// Mesh generation end to end, beside gmsh on the same outline, holes, wells
// and size field: Velmo's generator from the command's lists to the
// smoothed mesh in a layer, and gmsh's Frontal-Delaunay (algorithm 6) and
// Delaunay (5), given Velmo's background size grid through gmsh's mesh-size
// callback with every other size source of gmsh switched off.
//
// Fixtures of a 1000 m domain: a square at one size; the same with a
// 64-vertex hole, three wells and a finer density square; an L shape with a
// slit that stops 15 m short of the inner wall; a domain that allows its
// contours to cross, with two crossing closed contours of finer density and
// two wells, meshed by the second generator and given to gmsh as the
// regions' edges embedded in the square.  The argument is the size
// in centimetres (1520, 480, 152 give about 1e4, 1e5 and 1e6 triangles in
// the square).  Both meshes go through one quality function (counters);
// BM_VelmoStages times the generator's stages.
//
// Quadrilaterals: Velmo's conversion of its triangles beside gmsh's
// recombination of its Frontal-Delaunay triangles (algorithm 6) and its
// Frontal-Delaunay for quads (8), on the size grid of Velmo's quadrilateral
// run.  The sizes 1000, 316 and 100 cm give about 1e4, 1e5 and 1e6
// quadrilaterals in the square.  Counters: corner angles (smallest,
// largest, 1st and 99th percentiles), the shape 1 - max|90 - a|/90 per
// quadrilateral (negative when not convex; smallest, 1st and 5th
// percentiles, mean) and the triangles left.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <set>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "bench/HeadlessProject.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/APreferences.h"
#include "geometry/AContour.h"
#include "geometry/AContourFamily.h"
#include "geometry/APolygon.h"
#include "geometry/AXformMatrix.h"
#include "kit/res/res.h"
#include "meshgen/AQuendAMG.h"
#include "meshgen/AQuendMWAMG.h"
#include "meshgen/GeneratedMeshCheck.h"
#include "meshgen/MeshValidity.h"
#include "meshgen/RegionPreprocessor.h"
#include "meshgen/SizeGrid.h"
#include "meshlayers/AMeshLayer.h"
#include "tests/meshgen/GeneratorInputsFixture.h"
#include "tests/meshgen/HardDomainSupport.h"
#include "tests/meshgen/HardDomains.h"

#ifdef VELMO_HAVE_GMSH
#include <gmsh.h>
#endif

namespace {

constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------- fixtures

struct Domain {
    APolygon outline;
    std::vector<APolygon> holes;
    std::vector<APolygon> slits;  // open contours
    std::vector<ARealPoint> wells;
    std::vector<double> wellSizes;
    std::vector<std::pair<APolygon, double>> densities;  // after the outline's
    // Inner contours that carry a density and may cross each other.
    std::vector<std::pair<APolygon, double>> crossing;
    double size = 0.0;
    bool Intersecting() const { return !crossing.empty(); }
};

APolygon Square(double x, double y, double a) {
    return APolygon{{x, y}, {x + a, y}, {x + a, y + a}, {x, y + a}, {x, y}};
}

APolygon Circle(double cx, double cy, double r, int n) {
    APolygon ring;
    for (int i = 0; i <= n; ++i) {
        const double a = 2.0 * kPi * (i % n) / n;
        ring.AppendVertex({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return ring;
}

// 0 the square, 1 the square with a hole, wells and a fine square, 2 the L
// shape with a slit and a 15 m gap, 3 the square with two crossing contours.
Domain MakeDomain(int fixture, double size) {
    Domain d;
    d.size = size;
    if (fixture == 3) {
        d.outline = Square(0, 0, 1000);
        d.crossing.emplace_back(Circle(400, 450, 250, 96), size * 0.7);
        d.crossing.emplace_back(APolygon{{350, 150}, {850, 300}, {750, 750}, {450, 600}, {350, 150}}, size * 0.5);
        d.wells = {{500, 450}, {150, 850}};
        d.wellSizes = {size / 5, size / 5};
        return d;
    }
    if (fixture == 2) {
        d.outline = APolygon{{0, 0}, {1000, 0}, {1000, 400}, {400, 400}, {400, 1000}, {0, 1000}, {0, 0}};
        d.slits.push_back(APolygon{{150, 700}, {385, 700}});
        return d;
    }
    d.outline = Square(0, 0, 1000);
    if (fixture == 1) {
        d.holes.push_back(Circle(650, 650, 120, 64));
        d.wells = {{250, 750}, {800, 250}, {300, 300}};
        d.wellSizes = {size / 5, size / 5, size / 5};
        d.densities.emplace_back(Square(100, 450, 200), size / 3);
    }
    return d;
}

// The command's lists for the domain (the contours they point at owned).
struct Lists {
    explicit Lists(const Domain& d) {
        in.Geometry(d.outline);
        for (const APolygon& hole : d.holes) in.Geometry(hole);
        for (const APolygon& slit : d.slits) in.Geometry(slit);
        for (const auto& contour : d.crossing) in.Geometry(contour.first);
        in.density.InsertAt(in.geometry[0]);
        in.densityValues.InsertAt(d.size);
        // The crossing contours carry their densities themselves, as the
        // domain layer's contours do.
        for (std::size_t i = 0; i < d.crossing.size(); ++i) {
            in.density.InsertAt(in.geometry[in.geometry.Count() - static_cast<int>(d.crossing.size() - i)]);
            in.densityValues.InsertAt(d.crossing[i].second);
        }
        for (const auto& [polygon, value] : d.densities) in.Density(polygon, value);
        for (std::size_t i = 0; i < d.wells.size(); ++i) in.Well(d.wells[i].x, d.wells[i].y, d.wellSizes[i]);
    }
    AAMGInput Input(AMeshLayer* layer, APreferences* prefs) {
        AAMGInput input = in.s.input;
        input.meshLayer = layer;
        input.prefs = prefs;
        input.domainName = "bench";
        input.toLocal = &in.identity;
        input.toReal = &in.identity;
        return input;
    }
    meshgentest::GeneratorInputs in;
};

// ---------------------------------------------------------------- quality

// One triangle mesh as coordinates and corner indices.
struct TriangleSet {
    std::vector<double> xy;
    std::vector<std::int64_t> corners;
};

struct Quality {
    double minAngle = 180;
    double maxAngle = 0;
    double ratioMin = 1;
    double ratioP1 = 0;
    double ratioP5 = 0;
    double ratioMean = 0;
    double under20 = 0;  // share of triangles with a corner under 20 degrees
    double under30 = 0;
    double bad = 0;  // inverted or zero-area triangles
    double count = 0;
};

// Angles, the radius ratio 2 r_in / R (1 for an equilateral triangle) and
// the faulty triangles of the set.
Quality QualityOf(const TriangleSet& mesh) {
    Quality q;
    const std::size_t n = mesh.corners.size() / 3;
    std::vector<double> ratios;
    ratios.reserve(n);
    std::size_t under20 = 0;
    std::size_t under30 = 0;
    for (std::size_t t = 0; t < n; ++t) {
        double x[3];
        double y[3];
        for (int k = 0; k < 3; ++k) {
            const auto i = static_cast<std::size_t>(mesh.corners[3 * t + static_cast<std::size_t>(k)]);
            x[k] = mesh.xy[2 * i];
            y[k] = mesh.xy[2 * i + 1];
        }
        const double area = 0.5 * ((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]));
        if (!(area > 0.0)) {
            ++q.bad;
            continue;
        }
        const double a = std::hypot(x[1] - x[2], y[1] - y[2]);
        const double b = std::hypot(x[2] - x[0], y[2] - y[0]);
        const double c = std::hypot(x[0] - x[1], y[0] - y[1]);
        const double angles[3] = {std::acos(std::clamp((b * b + c * c - a * a) / (2 * b * c), -1.0, 1.0)),
                                  std::acos(std::clamp((a * a + c * c - b * b) / (2 * a * c), -1.0, 1.0)),
                                  std::acos(std::clamp((a * a + b * b - c * c) / (2 * a * b), -1.0, 1.0))};
        const double smallest = *std::min_element(angles, angles + 3) * 180.0 / kPi;
        const double largest = *std::max_element(angles, angles + 3) * 180.0 / kPi;
        q.minAngle = std::min(q.minAngle, smallest);
        q.maxAngle = std::max(q.maxAngle, largest);
        under20 += smallest < 20.0 ? 1 : 0;
        under30 += smallest < 30.0 ? 1 : 0;
        ratios.push_back(16.0 * area * area / ((a + b + c) * a * b * c));
    }
    q.count = static_cast<double>(n);
    if (!ratios.empty()) {
        std::sort(ratios.begin(), ratios.end());
        const auto at = [&](double share) {
            return ratios[std::min(ratios.size() - 1, static_cast<std::size_t>(share * ratios.size()))];
        };
        q.ratioMin = ratios.front();
        q.ratioP1 = at(0.01);
        q.ratioP5 = at(0.05);
        q.ratioMean = std::accumulate(ratios.begin(), ratios.end(), 0.0) / ratios.size();
        q.under20 = static_cast<double>(under20) / n;
        q.under30 = static_cast<double>(under30) / n;
    }
    return q;
}

void Report(benchmark::State& state, const Quality& q) {
    state.counters["triangles"] = q.count;
    state.counters["minAngle"] = q.minAngle;
    state.counters["maxAngle"] = q.maxAngle;
    state.counters["rrMin"] = q.ratioMin;
    state.counters["rrP1"] = q.ratioP1;
    state.counters["rrP5"] = q.ratioP5;
    state.counters["rrMean"] = q.ratioMean;
    state.counters["under20"] = q.under20;
    state.counters["under30"] = q.under30;
    state.counters["inverted"] = q.bad;
}

// One quadrilateral mesh as coordinates and corner indices, and the
// triangles the mesher left beside it.
struct QuadSet {
    std::vector<double> xy;
    std::vector<std::int64_t> corners;
    double triangles = 0;
};

// The interior angles of each quadrilateral (a reflex corner above 180) and
// its shape.
void ReportQuads(benchmark::State& state, const QuadSet& mesh) {
    const std::size_t n = mesh.corners.size() / 4;
    std::vector<double> angles;
    std::vector<double> shapes;
    angles.reserve(4 * n);
    shapes.reserve(n);
    for (std::size_t q = 0; q < n; ++q) {
        double x[4];
        double y[4];
        for (std::size_t k = 0; k < 4; ++k) {
            const auto i = static_cast<std::size_t>(mesh.corners[4 * q + k]);
            x[k] = mesh.xy[2 * i];
            y[k] = mesh.xy[2 * i + 1];
        }
        double twice = 0.0;
        for (std::size_t k = 0; k < 4; ++k) twice += x[k] * y[(k + 1) % 4] - x[(k + 1) % 4] * y[k];
        const double orientation = twice < 0.0 ? -1.0 : 1.0;
        double worst = 0.0;
        for (std::size_t k = 0; k < 4; ++k) {
            const std::size_t p = (k + 3) % 4;
            const std::size_t m = (k + 1) % 4;
            const double ax = x[p] - x[k], ay = y[p] - y[k], bx = x[m] - x[k], by = y[m] - y[k];
            double a = std::acos(std::clamp((ax * bx + ay * by) / (std::hypot(ax, ay) * std::hypot(bx, by)), -1.0, 1.0)) *
                       180.0 / kPi;
            const double turn = (x[k] - x[p]) * (y[m] - y[k]) - (y[k] - y[p]) * (x[m] - x[k]);
            if (turn * orientation < 0.0) a = 360.0 - a;
            angles.push_back(a);
            worst = std::max(worst, std::fabs(90.0 - a));
        }
        shapes.push_back(1.0 - worst / 90.0);
    }
    std::sort(angles.begin(), angles.end());
    std::sort(shapes.begin(), shapes.end());
    const auto at = [](const std::vector<double>& v, double share) {
        return v.empty() ? 0.0 : v[std::min(v.size() - 1, static_cast<std::size_t>(share * v.size()))];
    };
    state.counters["quads"] = static_cast<double>(n);
    state.counters["triangles"] = mesh.triangles;
    state.counters["minAngle"] = at(angles, 0.0);
    state.counters["angleP1"] = at(angles, 0.01);
    state.counters["angleP99"] = at(angles, 0.99);
    state.counters["maxAngle"] = angles.empty() ? 0.0 : angles.back();
    state.counters["shapeMin"] = at(shapes, 0.0);
    state.counters["shapeP1"] = at(shapes, 0.01);
    state.counters["shapeP5"] = at(shapes, 0.05);
    state.counters["shapeMean"] =
        shapes.empty() ? 0.0 : std::accumulate(shapes.begin(), shapes.end(), 0.0) / static_cast<double>(n);
}

// ---------------------------------------------------------------- Velmo

// The project and its mesh layer, made once.
benchsupport::TriMeshProject& TheProject() { return benchsupport::TheTriMeshProject(); }

// The size grid of a run, as gmsh is to see it.
struct SizeRaster {
    double cellSize = 1;
    double originX = 0;
    double originY = 0;
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    std::vector<double> sizes;
    // The grid as the run's lookup reads it, with the cells that finer
    // sources refine.
    std::shared_ptr<AMGState> grid;
    double At(double x, double y) const {
        if (grid != nullptr) return SizeAt(*grid, x - originX, y - originY);
        double i = std::trunc((x - originX) / cellSize);
        double j = std::trunc((y - originY) / cellSize);
        i = std::clamp(i, 0.0, static_cast<double>(columns));
        j = std::clamp(j, 0.0, static_cast<double>(rows));
        return sizes[static_cast<std::size_t>(j) * static_cast<std::size_t>(columns + 1) + static_cast<std::size_t>(i)];
    }
};

using Clock = std::chrono::steady_clock;

// The processor time the process has used (user and system), seconds:
// the one clock of a run and of its parts.
double ProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// The program's generator (either of the two) without the question,
// keeping the size grid and the processor time of each stage.
template <class Generator>
class TimedGeneratorOf : public Generator {
public:
    using AQuendAMG::kDone;

    SizeRaster raster;
    std::map<std::string, double> seconds;

    std::int32_t ConfirmElementCount(AMGState&, std::int32_t, std::int32_t) override { return kDone; }
    std::int32_t BuildDensityGrid(AMGState& s) override { return Timed("size grid", [&] { return Generator::BuildDensityGrid(s); }); }
    std::int32_t BuildSizeGrid(AMGState& s, const ASizeTerms& terms) override {
        const std::int32_t r = Timed("size grid", [&] { return Generator::BuildSizeGrid(s, terms); });
        raster.cellSize = s.cellSize;
        raster.originX = s.originX;
        raster.originY = s.originY;
        raster.columns = s.gridColumns;
        raster.rows = s.gridRows;
        const std::size_t cells = static_cast<std::size_t>(s.gridColumns + 1) * static_cast<std::size_t>(s.gridRows + 1);
        raster.sizes.assign(&s.sizeGrid.At<double>(0), &s.sizeGrid.At<double>(0) + cells);
        raster.grid = std::make_shared<AMGState>();
        raster.grid->cellSize = s.cellSize;
        raster.grid->gridColumns = s.gridColumns;
        raster.grid->gridRows = s.gridRows;
        if (*raster.grid->sizeGrid.New(sizeof(double)) != nullptr &&
            raster.grid->sizeGrid.SetCount(static_cast<std::int32_t>(cells)) == 0) {
            std::copy(raster.sizes.begin(), raster.sizes.end(), &raster.grid->sizeGrid.At<double>(0));
        }
        raster.grid->fineSizes = s.fineSizes;
        return r;
    }
    std::int32_t BridgeHoles(AMGState& s) override { return Timed("bridging", [&] { return Generator::BridgeHoles(s); }); }
    std::int32_t DiscretiseBoundary(AMGState& s) override {
        return Timed("discretisation", [&] { return Generator::DiscretiseBoundary(s); });
    }
    std::int32_t AdvanceFront(AMGState& s) override { return Timed("front", [&] { return Generator::AdvanceFront(s); }); }
    std::int32_t JoinBridgeNodes(AMGState& s) override {
        return Timed("joining", [&] { return Generator::JoinBridgeNodes(s); });
    }
    std::int32_t BuildTriMesh(AMGState& s) override {
        return TimedBuild([&] { return Generator::BuildTriMesh(s); });
    }
    std::int32_t ConvertToQuads(AMGState& s) override {
        return Timed("conversion", [&] { return Generator::ConvertToQuads(s); });
    }
    std::int32_t BuildQuadMesh(AMGState& s) override {
        return TimedBuild([&] { return Generator::BuildQuadMesh(s); });
    }
    void BeginSmoothingPass(AMGState& s, std::int32_t n, std::int32_t t, std::int32_t passes) override {
        passStart_ = ProcessorSeconds();
        Generator::BeginSmoothingPass(s, n, t, passes);
    }
    void EndSmoothingPass(AMGState& s) override {
        Generator::EndSmoothingPass(s);
        smoothing_ += ProcessorSeconds() - passStart_;
    }

private:
    // The build without its smoothing passes, and the passes apart.
    template <class F>
    std::int32_t TimedBuild(F&& f) {
        smoothing_ = 0;
        const std::int32_t r = Timed("build", f);
        seconds["build"] -= smoothing_;
        seconds["smoothing"] += smoothing_;
        return r;
    }
    template <class F>
    std::int32_t Timed(const char* stage, F&& f) {
        const double start = ProcessorSeconds();
        const std::int32_t r = f();
        seconds[stage] += ProcessorSeconds() - start;
        return r;
    }
    double passStart_ = 0;
    double smoothing_ = 0;
};

using TimedGenerator = TimedGeneratorOf<AQuendAMG>;
using TimedCrossingGenerator = TimedGeneratorOf<AQuendMWAMG>;

// Meshes the domain into the project's layer (emptied first): whether it
// worked.
template <class Generator>
bool RunVelmo(Generator& g, const Domain& d, bool quads = false) {
    benchsupport::TriMeshProject& project = TheProject();
    project.layer->GetGraphicMesh().RemoveAll();
    Lists lists(d);
    const AAMGInput input = lists.Input(project.layer, &project.document->GetPreferences());
    return kit::CatchFrame([&] {
        if (quads) {
            g.MeshQuads(input);
        } else {
            g.MeshTriangles(input);
        }
    });
}

// The layer's nodes and the corners of its elements of n nodes: how many
// elements have another count.
double LayerElements(std::int16_t n, std::vector<double>& xy, std::vector<std::int64_t>& corners) {
    const AGraphicMesh& mesh = TheProject().layer->GetGraphicMesh();
    std::map<const ANode*, std::int64_t> index;
    for (AGraphicNode* node : mesh.Nodes()) {
        index.emplace(node, static_cast<std::int64_t>(xy.size() / 2));
        xy.push_back(node->Position().x);
        xy.push_back(node->Position().y);
    }
    double others = 0;
    for (AGraphicElement* handle : mesh.Elements()) {
        const AElement* e = handle->GetElement();
        if (e->NodeCount() != n) {
            ++others;
            continue;
        }
        for (std::int16_t i = 0; i < n; ++i) corners.push_back(index[e->GetNode(i)]);
    }
    return others;
}

TriangleSet LayerTriangles() {
    TriangleSet set;
    LayerElements(3, set.xy, set.corners);
    return set;
}

void BM_Velmo(benchmark::State& state) {
    const Domain d = MakeDomain(static_cast<int>(state.range(0)), state.range(1) / 100.0);
    TheProject();  // made before the clock runs
    bool ok = true;
    for (auto _ : state) {
        if (d.Intersecting()) {
            TimedCrossingGenerator g;
            ok = RunVelmo(g, d) && ok;
        } else {
            TimedGenerator g;
            ok = RunVelmo(g, d) && ok;
        }
    }
    if (!ok) state.SkipWithError("the domain could not be meshed");
    Report(state, QualityOf(LayerTriangles()));
    TheProject().layer->GetGraphicMesh().RemoveAll();
}

QuadSet LayerQuads() {
    QuadSet set;
    set.triangles = LayerElements(4, set.xy, set.corners);
    return set;
}

void BM_VelmoQuads(benchmark::State& state) {
    const Domain d = MakeDomain(static_cast<int>(state.range(0)), state.range(1) / 100.0);
    TheProject();
    bool ok = true;
    for (auto _ : state) {
        TimedGenerator g;
        ok = RunVelmo(g, d, true) && ok;
    }
    if (!ok) state.SkipWithError("the domain could not be meshed");
    ReportQuads(state, LayerQuads());
    TheProject().layer->GetGraphicMesh().RemoveAll();
}

// The stages of one run, in seconds, and the process's peak memory.
// The third argument 1 asks for quadrilaterals.
void BM_VelmoStages(benchmark::State& state) {
    const Domain d = MakeDomain(static_cast<int>(state.range(0)), state.range(1) / 100.0);
    TimedGenerator g;
    for (auto _ : state) {
        g.seconds.clear();
        if (!RunVelmo(g, d, state.range(2) != 0)) state.SkipWithError("the domain could not be meshed");
    }
    for (const auto& [stage, s] : g.seconds) state.counters[stage] = s;
    state.counters["triangles"] = TheProject().layer->GetGraphicMesh().ElementCount();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peakMiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    TheProject().layer->GetGraphicMesh().RemoveAll();
}

// ---------------------------------------------------------------- gmsh

#ifdef VELMO_HAVE_GMSH

// A closed ring (last vertex repeating the first) as a curve loop of gmsh.
int CurveLoop(const APolygon& ring) {
    std::vector<int> points;
    for (int i = 0; i + 1 < ring.VertexCount(); ++i) {
        const ARealPoint p = ring.GetVertex(i);
        points.push_back(gmsh::model::geo::addPoint(p.x, p.y, 0));
    }
    std::vector<int> lines;
    for (std::size_t i = 0; i < points.size(); ++i) {
        lines.push_back(gmsh::model::geo::addLine(points[i], points[(i + 1) % points.size()]));
    }
    return gmsh::model::geo::addCurveLoop(lines);
}

// The crossing contours as gmsh's embedded lines: every edge of the
// regions they cut the domain into that lies on one of them, each once,
// with one point per place.
std::vector<int> RegionEdges(const Domain& d) {
    if (!d.Intersecting()) return {};
    AContour outline(d.outline);
    std::vector<std::unique_ptr<AContour>> inner;
    AContourFamily scratch;
    for (const auto& contour : d.crossing) {
        inner.push_back(std::make_unique<AContour>(contour.first));
        scratch.AddContour(inner.back().get(), false);
    }
    AContourFamily regionFamily;
    ARegionContainers containers;
    ARegionEdgeKinds kinds;
    regions::PrepareRegions(outline, scratch, regionFamily, containers, kinds);
    for (const auto& contour : inner) scratch.RemoveContour(contour.get(), false);
    std::map<std::pair<double, double>, int> points;
    const auto point = [&points](const ARealPoint& p) {
        const auto it = points.find({p.x, p.y});
        if (it != points.end()) return it->second;
        return points[{p.x, p.y}] = gmsh::model::geo::addPoint(p.x, p.y, 0);
    };
    std::set<std::pair<int, int>> edges;
    std::vector<int> lines;
    for (int r = 0; r < regionFamily.ContourCount(); ++r) {
        const APolygon& region = regionFamily.GetContour(r)->GetPolygon();
        for (int i = 0; i + 1 < region.VertexCount(); ++i) {
            const ARealPoint a = region.GetVertex(i);
            const ARealPoint b = region.GetVertex(i + 1);
            const ARealPoint middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
            if (kinds[static_cast<std::size_t>(r)][static_cast<std::size_t>(i)] == 0 ||
                d.outline.ClassifyPoint(middle) == APolygon::kOnEdge) {
                continue;
            }
            const int pa = point(a);
            const int pb = point(b);
            if (pa == pb || !edges.insert(std::minmax(pa, pb)).second) continue;
            lines.push_back(gmsh::model::geo::addLine(pa, pb));
        }
    }
    return lines;
}

// gmsh's mesh of the domain with the raster as its only size source.
// With `quads`, gmsh recombines its triangles into quadrilaterals, which go
// there with the count of triangles left.
TriangleSet RunGmsh(const Domain& d, const SizeRaster& raster, int algorithm, QuadSet* quads = nullptr) {
    gmsh::initialize();
    gmsh::option::setNumber("General.Terminal", 0);
    gmsh::option::setNumber("General.NumThreads", 1);
    gmsh::option::setNumber("Mesh.Algorithm", algorithm);
    gmsh::option::setNumber("Mesh.MeshSizeFromPoints", 0);
    gmsh::option::setNumber("Mesh.MeshSizeFromCurvature", 0);
    gmsh::option::setNumber("Mesh.MeshSizeExtendFromBoundary", 0);
    if (quads != nullptr) gmsh::option::setNumber("Mesh.RecombineAll", 1);
    gmsh::model::add("bench");
    std::vector<int> loops{CurveLoop(d.outline)};
    for (const APolygon& hole : d.holes) loops.push_back(CurveLoop(hole));
    const int surface = gmsh::model::geo::addPlaneSurface(loops);
    std::vector<int> wells;
    for (const ARealPoint& w : d.wells) wells.push_back(gmsh::model::geo::addPoint(w.x, w.y, 0));
    std::vector<int> slits = RegionEdges(d);
    for (const APolygon& slit : d.slits) {
        std::vector<int> points;
        for (int i = 0; i < slit.VertexCount(); ++i) {
            points.push_back(gmsh::model::geo::addPoint(slit.GetVertex(i).x, slit.GetVertex(i).y, 0));
        }
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            slits.push_back(gmsh::model::geo::addLine(points[i], points[i + 1]));
        }
    }
    gmsh::model::geo::synchronize();
    if (!wells.empty()) gmsh::model::mesh::embed(0, wells, 2, surface);
    if (!slits.empty()) gmsh::model::mesh::embed(1, slits, 2, surface);
    gmsh::model::mesh::setSizeCallback(
        [&raster](int, int, double x, double y, double) { return raster.At(x, y); });
    gmsh::model::mesh::generate(2);

    TriangleSet set;
    std::vector<std::size_t> tags;
    std::vector<double> coords;
    std::vector<double> parametric;
    gmsh::model::mesh::getNodes(tags, coords, parametric, -1, -1, true, false);
    std::size_t maxTag = 0;
    for (std::size_t tag : tags) maxTag = std::max(maxTag, tag);
    std::vector<std::int64_t> index(maxTag + 1, -1);
    for (std::size_t i = 0; i < tags.size(); ++i) {
        index[tags[i]] = static_cast<std::int64_t>(i);
        set.xy.push_back(coords[3 * i]);
        set.xy.push_back(coords[3 * i + 1]);
    }
    std::vector<std::size_t> elementTags;
    std::vector<std::size_t> nodeTags;
    gmsh::model::mesh::getElementsByType(2, elementTags, nodeTags, surface);
    for (std::size_t tag : nodeTags) set.corners.push_back(index[tag]);
    if (quads != nullptr) {
        quads->xy = set.xy;
        quads->triangles = static_cast<double>(elementTags.size());
        gmsh::model::mesh::getElementsByType(3, elementTags, nodeTags, surface);
        for (std::size_t tag : nodeTags) quads->corners.push_back(index[tag]);
    }
    gmsh::finalize();
    return set;
}

void Gmsh(benchmark::State& state, int algorithm) {
    const Domain d = MakeDomain(static_cast<int>(state.range(0)), state.range(1) / 100.0);
    // The size field of Velmo's run on the same domain.
    SizeRaster raster;
    if (d.Intersecting()) {
        TimedCrossingGenerator g;
        if (!RunVelmo(g, d)) state.SkipWithError("Velmo could not mesh the domain");
        raster = g.raster;
    } else {
        TimedGenerator g;
        if (!RunVelmo(g, d)) state.SkipWithError("Velmo could not mesh the domain");
        raster = g.raster;
    }
    TheProject().layer->GetGraphicMesh().RemoveAll();
    TriangleSet mesh;
    for (auto _ : state) mesh = RunGmsh(d, raster, algorithm);
    Report(state, QualityOf(mesh));
}

void BM_GmshFrontalDelaunay(benchmark::State& state) { Gmsh(state, 6); }
void BM_GmshDelaunay(benchmark::State& state) { Gmsh(state, 5); }

void GmshQuads(benchmark::State& state, int algorithm) {
    const Domain d = MakeDomain(static_cast<int>(state.range(0)), state.range(1) / 100.0);
    // The size field of Velmo's quadrilateral run on the same domain.
    TimedGenerator g;
    if (!RunVelmo(g, d, true)) state.SkipWithError("Velmo could not mesh the domain");
    TheProject().layer->GetGraphicMesh().RemoveAll();
    QuadSet mesh;
    for (auto _ : state) {
        mesh = QuadSet{};
        RunGmsh(d, g.raster, algorithm, &mesh);
    }
    ReportQuads(state, mesh);
}

void BM_GmshRecombinedFrontalDelaunay(benchmark::State& state) { GmshQuads(state, 6); }
void BM_GmshFrontalDelaunayForQuads(benchmark::State& state) { GmshQuads(state, 8); }

#endif


// ---------------------------------------------------------------- hard domains beside gmsh

// The domains a modeller meets (tests/meshgen/HardDomains.h) at about 1e4,
// 1e5 and 1e6 triangles, the geometry drawn for the size of the 1e4 mesh:
// both of Velmo's generators, and gmsh's Frontal-Delaunay on one thread
// with Velmo's size field of the same domain as its only size source (the
// grid and the cells finer sources refine).  Each run goes in a child
// process of its own, so that its peak memory is its own: the counter
// peakMiB is the rise of the child's resident peak above what it held when
// the run began.  Every run is on one thread, so its time is the child's
// processor time (user and system), which a machine shared with other work
// disturbs far less than the wall clock; wallSeconds stands beside it.
// BM_VelmoHardPlainQuads and BM_VelmoHardCrossingQuads mesh the same
// domains in quadrilaterals: counters quads, the triangles left where none
// fits, the quadrilaterals' smallest and largest corners (minAngle,
// maxAngle) and the triangles' smallest angle.  checkSeconds is the part
// of a run's time that the check of the generated mesh takes.

// A few numbers a child hands back to its parent.
using Numbers = std::map<std::string, double>;

std::int64_t ResidentKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) return std::stoll(line.substr(key.size()));
    }
    return 0;
}

// Runs the work in a child process: the work gives its numbers and the
// seconds of its measured part through `measure`, which also notes the
// peak memory of that part.
template <class Work>
Numbers InChild(Work&& work) {
    int channel[2];
    if (pipe(channel) != 0) return {{"failed", 1.0}};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        Numbers numbers;
        std::int64_t start = 0;
        Clock::time_point begun;
        double cpuBegun = 0.0;
        const auto begin = [&] {
            std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts from what is resident now
            start = ResidentKiB("VmRSS");
            begun = Clock::now();
            cpuBegun = ProcessorSeconds();
        };
        const auto end = [&] {
            numbers["seconds"] = ProcessorSeconds() - cpuBegun;
            numbers["wallSeconds"] = std::chrono::duration<double>(Clock::now() - begun).count();
            numbers["peakMiB"] = static_cast<double>(ResidentKiB("VmHWM") - start) / 1024.0;
        };
        work(numbers, begin, end);
        std::string text;
        for (const auto& [key, value] : numbers) text += key + " " + std::to_string(value) + "\n";
        const char* data = text.data();
        std::size_t left = text.size();
        while (left > 0) {
            const ssize_t written = write(channel[1], data, left);
            if (written <= 0) break;
            data += written;
            left -= static_cast<std::size_t>(written);
        }
        close(channel[1]);
        _exit(0);
    }
    close(channel[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    Numbers numbers;
    std::istringstream lines(text);
    std::string key;
    double value = 0.0;
    while (lines >> key >> value) numbers[key] = value;
    if (numbers.count("seconds") == 0) numbers["failed"] = 1.0;
    return numbers;
}

// The domain of the kind at about 10^scale triangles.
meshgentest::HardDomain HardDomainAt(int kind, int scale) {
    const auto k = static_cast<meshgentest::HardKind>(kind);
    const double design = meshgentest::SizeForTriangles(k, 1e4);
    return meshgentest::MakeHardDomain(k, meshgentest::SizeForTriangles(k, std::pow(10.0, scale)), design);
}

// Velmo's run on the hard domain into the project's layer (emptied
// first): whether it worked.
template <class Generator>
bool RunHard(Generator& g, const meshgentest::HardDomain& d, bool removePoints = true, bool quads = false) {
    benchsupport::TriMeshProject& project = TheProject();
    project.layer->GetGraphicMesh().RemoveAll();
    meshgentest::HardLists lists(d);
    APreferences defaults;
    defaults.removePoints = removePoints ? 1 : 0;
    const AAMGInput input = lists.Input(project.layer, &defaults);
    return kit::CatchFrame([&] {
        if (quads) {
            g.MeshQuads(input);
        } else {
            g.MeshTriangles(input);
        }
    });
}

// The seconds of the check every generated mesh passes before its layer
// takes it (generatedmesh::FirstFault), run again on the layer's mesh: what
// Generate Mesh would take less without it.  Processor time, as the run's
// own, so that its share of the run does not grow with the machine's load.
double CheckSeconds(const meshgentest::HardDomain& d) {
    benchsupport::TriMeshProject& project = TheProject();
    meshgentest::HardLists lists(d);
    APreferences defaults;
    const AAMGInput input = lists.Input(project.layer, &defaults);
    std::vector<const AElement*> elements;
    for (const AGraphicElement* handle : project.layer->GetGraphicMesh().Elements()) {
        elements.push_back(handle->GetElement());
    }
    const double start = ProcessorSeconds();
    const std::string fault = generatedmesh::FirstFault(elements, input);
    const double seconds = ProcessorSeconds() - start;
    benchmark::DoNotOptimize(fault);
    return seconds;
}

void Count(Numbers& numbers, const Quality& q) {
    numbers["triangles"] = q.count;
    numbers["minAngle"] = q.minAngle;
    numbers["maxAngle"] = q.maxAngle;
    numbers["rrP1"] = q.ratioP1;
    numbers["inverted"] = q.bad;
}

// A quadrilateral mesh's elements and corners: its quadrilaterals, the
// triangles left where none fits, their smallest angle and the
// quadrilaterals' smallest and largest corners.
void CountQuads(Numbers& numbers) {
    const meshvalidity::Mesh mesh = meshvalidity::FromMesh(TheProject().layer->GetGraphicMesh());
    double quads = 0.0;
    for (const auto& element : mesh.elements) quads += element.size() == 4 ? 1.0 : 0.0;
    numbers["quads"] = quads;
    numbers["triangles"] = static_cast<double>(mesh.elements.size()) - quads;
    numbers["minTriangleAngle"] = meshvalidity::SmallestTriangleAngle(mesh);
    numbers["minAngle"] = meshvalidity::SmallestQuadrilateralAngle(mesh);
    numbers["maxAngle"] = meshvalidity::LargestQuadrilateralAngle(mesh);
}

void ReportNumbers(benchmark::State& state, const Numbers& numbers) {
    if (numbers.count("failed") != 0 || numbers.count("ok") == 0 || numbers.at("ok") == 0.0) {
        state.SkipWithError("the domain could not be meshed");
    }
    for (auto _ : state) state.SetIterationTime(numbers.count("seconds") != 0 ? numbers.at("seconds") : 0.0);
    for (const auto& [key, value] : numbers) {
        if (key != "seconds" && key != "ok") state.counters[key] = value;
    }
}

// The validity check's faults of the layer's mesh (at most one counted),
// each told on the standard error.
void CountFaults(Numbers& out, const meshgentest::HardDomain& d) {
    const meshgentest::HardDomainSizes sizes(d);
    meshvalidity::Limits limits;
    limits.size = [&sizes](const ARealPoint& p, int contour) { return sizes(p, contour); };
    const std::vector<std::string> faults = meshvalidity::Faults(
        meshvalidity::FromMesh(TheProject().layer->GetGraphicMesh()), sizes.CheckedDomain(), limits, 1);
    out["faults"] = static_cast<double>(faults.size());
    for (const std::string& fault : faults) std::fprintf(stderr, "%s: %s\n", d.name.c_str(), fault.c_str());
}

// Velmo: the whole run into the layer (smoothing included); with the
// validity check's faults (at most one counted) beside the quality.
template <class Generator>
void VelmoHard(benchmark::State& state) {
    const meshgentest::HardDomain d = HardDomainAt(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    TheProject();  // made before the child starts
    const Numbers numbers = InChild([&](Numbers& out, auto begin, auto end) {
        Generator g;
        begin();
        out["ok"] = RunHard(g, d) ? 1.0 : 0.0;
        end();
        for (const auto& [stage, seconds] : g.seconds) {
            std::string key = "stage_" + stage;
            std::replace(key.begin(), key.end(), ' ', '_');
            out[key] = seconds;
        }
        out["checkSeconds"] = CheckSeconds(d);
        const TriangleSet mesh = LayerTriangles();
        Count(out, QualityOf(mesh));
        CountFaults(out, d);
    });
    ReportNumbers(state, numbers);
}

void BM_VelmoHardPlain(benchmark::State& state) { VelmoHard<TimedGenerator>(state); }
void BM_VelmoHardCrossing(benchmark::State& state) { VelmoHard<TimedCrossingGenerator>(state); }

// The same domains in quadrilaterals.
template <class Generator>
void VelmoHardQuads(benchmark::State& state) {
    const meshgentest::HardDomain d = HardDomainAt(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    TheProject();
    const Numbers numbers = InChild([&](Numbers& out, auto begin, auto end) {
        Generator g;
        begin();
        out["ok"] = RunHard(g, d, true, true) ? 1.0 : 0.0;
        end();
        out["checkSeconds"] = CheckSeconds(d);
        CountQuads(out);
        CountFaults(out, d);
    });
    ReportNumbers(state, numbers);
}

void BM_VelmoHardPlainQuads(benchmark::State& state) { VelmoHardQuads<TimedGenerator>(state); }
void BM_VelmoHardCrossingQuads(benchmark::State& state) { VelmoHardQuads<TimedCrossingGenerator>(state); }

// The second generator without its size grid's variant: the first
// generator's scan lines in both directions over the density contours.
class WithoutCrossingVariant : public TimedCrossingGenerator {
public:
    void CountScanLineCrossings(AMGState& s) override { AQuendAMG::CountScanLineCrossings(s); }
};
void BM_VelmoHardCrossingWithoutVariant(benchmark::State& state) { VelmoHard<WithoutCrossingVariant>(state); }

#ifdef VELMO_HAVE_GMSH

// The hard domain for gmsh: the outline and the islands as curve loops,
// the wells as embedded points, the slits and the crossing contours' region
// edges as embedded lines.
Domain GmshDomain(const meshgentest::HardDomain& d) {
    const auto polygon = [](const std::vector<ARealPoint>& points) {
        APolygon p;
        for (const ARealPoint& v : points) p.AppendVertex(v);
        return p;
    };
    Domain g;
    g.outline = polygon(d.outline);
    for (const auto& island : d.islands) g.holes.push_back(polygon(island));
    for (const auto& slit : d.slits) g.slits.push_back(polygon(slit));
    g.wells = d.wells;
    g.wellSizes = d.wellSizes;
    for (const auto& [ring, value] : d.crossing) g.crossing.emplace_back(polygon(ring), value);
    g.size = d.size;
    return g;
}

void BM_GmshHard(benchmark::State& state) {
    const meshgentest::HardDomain d = HardDomainAt(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    TheProject();
    const Numbers numbers = InChild([&](Numbers& out, auto begin, auto end) {
        // Velmo's size field of the same domain, then gmsh alone.
        SizeRaster raster;
        if (d.crossing.empty()) {
            TimedGenerator g;
            if (!RunHard(g, d)) return;
            raster = g.raster;
        } else {
            TimedCrossingGenerator g;
            if (!RunHard(g, d)) return;
            raster = g.raster;
        }
        TheProject().layer->GetGraphicMesh().RemoveAll();
        const Domain domain = GmshDomain(d);
        begin();
        const TriangleSet mesh = RunGmsh(domain, raster, 6);
        end();
        out["ok"] = 1.0;
        Count(out, QualityOf(mesh));
    });
    ReportNumbers(state, numbers);
}

#endif

// ---------------------------------------------------------------- a finely digitised outline

// An outline of 20 000 vertices 1.1 m apart with 0.25 m of noise
// (meshgentest::NoisyOutline), at the density that asks for about 1e4 and
// 1e5 triangles (95 m and 30 m): Velmo through "Generate mesh" at the
// dialog's defaults, and gmsh's Frontal-Delaunay on one thread with the
// outline as lines through its vertices and the density as its only size
// (no size from the points, the curvature or the boundary), as its users
// mesh a digitised outline.  Counters: triangles and their ratio to the
// density's estimate, Velmo's seconds in the size grid.

meshgentest::HardDomain NoisyAt(int scale) {
    meshgentest::HardDomain d = meshgentest::NoisyOutlineDomain(1.0);
    d.size = std::sqrt(0.85 * d.Area() / (0.433 * std::pow(10.0, scale)));
    return d;
}

// The second argument 0 keeps every vertex (the preference "Remove
// Points" off): the mesh then follows the 1.1 m steps, and the size grid's
// time is what counts.
void BM_VelmoNoisyOutline(benchmark::State& state) {
    const meshgentest::HardDomain d = NoisyAt(static_cast<int>(state.range(0)));
    const bool removePoints = state.range(1) != 0;
    TheProject();
    const Numbers numbers = InChild([&](Numbers& out, auto begin, auto end) {
        TimedGenerator g;
        begin();
        out["ok"] = RunHard(g, d, removePoints) ? 1.0 : 0.0;
        end();
        const TriangleSet mesh = LayerTriangles();
        Count(out, QualityOf(mesh));
        out["estimate"] = meshgentest::TrianglesForDensity(d, d.size);
        out["perEstimate"] = out["triangles"] / out["estimate"];
        out["sizeGridSeconds"] = g.seconds["size grid"];
        out["density"] = d.size;
        CountFaults(out, d);
    });
    ReportNumbers(state, numbers);
}

#ifdef VELMO_HAVE_GMSH
void BM_GmshNoisyOutline(benchmark::State& state) {
    const meshgentest::HardDomain d = NoisyAt(static_cast<int>(state.range(0)));
    TheProject();
    const Numbers numbers = InChild([&](Numbers& out, auto begin, auto end) {
        // The density everywhere: a grid of one cell.
        SizeRaster constant;
        constant.sizes = {d.size};
        const Domain domain = GmshDomain(d);
        begin();
        const TriangleSet mesh = RunGmsh(domain, constant, 6);
        end();
        out["ok"] = 1.0;
        Count(out, QualityOf(mesh));
        out["estimate"] = meshgentest::TrianglesForDensity(d, d.size);
        out["perEstimate"] = out["triangles"] / out["estimate"];
    });
    ReportNumbers(state, numbers);
}
#endif

void NoisyScales(benchmark::internal::Benchmark* b) {
    for (int scale : {4, 5}) b->Args({scale});
    b->ArgNames({"scale"})->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
}

BENCHMARK(BM_VelmoNoisyOutline)
    ->Args({4, 1})
    ->Args({5, 1})
    ->Args({4, 0})
    ->ArgNames({"scale", "removePoints"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();
#ifdef VELMO_HAVE_GMSH
BENCHMARK(BM_GmshNoisyOutline)->Apply(NoisyScales);
#endif

// Kind, scale (10^scale triangles).
void HardArguments(benchmark::internal::Benchmark* b, bool crossingOnly) {
    for (const meshgentest::HardKind kind : meshgentest::kHardKinds) {
        if (!crossingOnly && kind == meshgentest::HardKind::Crossing) continue;
        for (int scale : {4, 5, 6}) b->Args({static_cast<int>(kind), scale});
    }
    b->ArgNames({"domain", "scale"})->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
}
void HardPlain(benchmark::internal::Benchmark* b) { HardArguments(b, false); }
void HardCrossing(benchmark::internal::Benchmark* b) { HardArguments(b, true); }
void CrossingVariant(benchmark::internal::Benchmark* b) {
    for (int scale : {4, 5, 6}) b->Args({static_cast<int>(meshgentest::HardKind::Crossing), scale});
    b->ArgNames({"domain", "scale"})->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
}

BENCHMARK(BM_VelmoHardPlain)->Apply(HardPlain);
BENCHMARK(BM_VelmoHardCrossing)->Apply(HardCrossing);
BENCHMARK(BM_VelmoHardPlainQuads)->Apply(HardPlain);
BENCHMARK(BM_VelmoHardCrossingQuads)->Apply(HardCrossing);
BENCHMARK(BM_VelmoHardCrossingWithoutVariant)->Apply(CrossingVariant);
#ifdef VELMO_HAVE_GMSH
BENCHMARK(BM_GmshHard)->Apply(HardCrossing);
#endif

// Fixture, size in centimetres.
void Sizes(benchmark::internal::Benchmark* b) {
    for (int fixture = 0; fixture < 3; ++fixture) {
        for (int size : {1520, 480, 152}) b->Args({fixture, size});
    }
    // The crossing contours at about 1e5 and 1e6 triangles.
    for (int size : {480, 152}) b->Args({3, size});
    b->ArgNames({"fixture", "sizeCm"})->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
}

// Fixture, quadrilateral size in centimetres.
void QuadSizes(benchmark::internal::Benchmark* b) {
    for (int fixture = 0; fixture < 3; ++fixture) {
        for (int size : {1000, 316, 100}) b->Args({fixture, size});
    }
    b->ArgNames({"fixture", "sizeCm"})->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
}

BENCHMARK(BM_Velmo)->Apply(Sizes);
BENCHMARK(BM_VelmoQuads)->Apply(QuadSizes);
#ifdef VELMO_HAVE_GMSH
BENCHMARK(BM_GmshRecombinedFrontalDelaunay)->Apply(QuadSizes);
BENCHMARK(BM_GmshFrontalDelaunayForQuads)->Apply(QuadSizes);
#endif
#ifdef VELMO_HAVE_GMSH
BENCHMARK(BM_GmshFrontalDelaunay)->Apply(Sizes);
BENCHMARK(BM_GmshDelaunay)->Apply(Sizes);
#endif
BENCHMARK(BM_VelmoStages)
    ->Args({1, 152, 0})
    ->Args({1, 100, 1})
    ->ArgNames({"fixture", "sizeCm", "quads"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
