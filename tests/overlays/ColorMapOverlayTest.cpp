// The colour map over a real mesh layer: the kept triangles and their
// colour classes, the exclusions, the value name's fall-back, the project
// record (checked against its stored points) and the drawing.
#include "overlays/AColorMapOverlay.h"

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "expression/AExpression.h"
#include "framework/base/XProgress.h"
#include "framework/base/ADataHandlerManager.h"
#include "kit/draw/color.h"
#include "kit/draw/draw.h"
#include "kit/draw/patt.h"
#include "kit/draw/pen.h"
#include "kit/objects/wgt.h"
#include "kit/testing/Capture.h"
#include "meshlayers/AMeshLayer.h"
#include "overlays/AOverlayKindRegistry.h"
#include "picture/APictPostProc.h"
#include "tests/document/OldLayerStream.h"
#include "tests/overlays/ColorMapFixture.h"
#include "tests/overlays/FrameProjectSupport.h"
#include "tests/picture/PictureTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <numeric>
#include <string>
#include <memory>
#include <vector>

namespace {

using colormaptest::ColorMapTest;

// A cell as its class and its three corners.
using Cell = std::array<std::int32_t, 4>;

// Every triangle of the topology whose corners pass the conditions, in the
// topology's order, with the class of its mean corner value, worked out the
// plain way one triangle at a time.
std::vector<Cell> PlainCells(const AColorMapOverlay& overlay, XTopologyHandler& topology) {
    std::vector<Cell> cells;
    for (std::int32_t t = 0; t < topology.TriangleCount(); ++t) {
        Cell cell{};
        bool passes = true;
        double sum = 0.0;
        for (int k = 0; k < 3; ++k) {
            cell[static_cast<std::size_t>(k) + 1] = topology.TriangleVertex(t, k);
            const double v = *topology.VertexValue(topology.TriangleVertex(t, k), 0);
            passes = passes && overlay.GetConditions().Accepts(v);
            sum += v;
        }
        cell[0] = overlay.ColorIndexOfReal(sum * 0.3333333333333333);
        if (passes) cells.push_back(cell);
    }
    return cells;
}

// Per run of 64 triangles of the topology, a bit for each class that one of
// its triangles passing the conditions has.
std::vector<std::uint64_t> PlainRuns(const AColorMapOverlay& overlay, XTopologyHandler& topology) {
    std::vector<std::uint64_t> runs((static_cast<std::size_t>(topology.TriangleCount()) + 63) / 64, 0);
    for (std::int32_t t = 0; t < topology.TriangleCount(); ++t) {
        bool passes = true;
        double sum = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double v = *topology.VertexValue(topology.TriangleVertex(t, k), 0);
            passes = passes && overlay.GetConditions().Accepts(v);
            sum += v;
        }
        if (passes) runs[static_cast<std::size_t>(t) / 64] |= std::uint64_t{1} << overlay.ColorIndexOfReal(sum * 0.3333333333333333);
    }
    return runs;
}

// The cells the colour map keeps.
std::vector<Cell> ShownCells(const AColorMapOverlay& overlay) {
    std::vector<Cell> cells;
    for (std::int32_t i = 0; i < overlay.CountCells(); ++i) {
        cells.push_back(
            {overlay.CellColor(i), overlay.CellCorner(i, 0), overlay.CellCorner(i, 1), overlay.CellCorner(i, 2)});
    }
    return cells;
}

TEST_F(ColorMapTest, EachTriangleTakesTheClassOfItsMeanCornerValue) {
    // Corners 10, 20 and 30 in both triangles.
    ASSERT_NE(Mesh(1, 1, {{"Head", "X() * 10 + Y() * 10 + 10"}}), nullptr);
    overlay->SetValueName("Head");
    overlay->SetValueRange(0.0, 100.0);
    overlay->Compute(host, 0, nullptr);
    ASSERT_EQ(overlay->CountCells(), 2);
    EXPECT_EQ(overlay->CellColor(0), 10);
    EXPECT_EQ(overlay->CellColor(1), 10);
    // The corners are the mesh's triangles, in its order.
    EXPECT_EQ(Corner(0, 0), ARealPoint(0.0, 0.0));
    EXPECT_EQ(Corner(0, 1), ARealPoint(1.0, 0.0));
    EXPECT_EQ(Corner(0, 2), ARealPoint(1.0, 1.0));
    EXPECT_EQ(Corner(1, 2), ARealPoint(0.0, 1.0));
    EXPECT_EQ(overlay->GetExtent(), ARealRect(0.0, 0.0, 1.0, 1.0));
    EXPECT_TRUE(overlay->HasData());

    // With the range recomputed from the values (10 to 30) the mean 20 is
    // the middle class.
    overlay->Compute(host, 1, nullptr);
    double low = 0.0;
    double high = 0.0;
    overlay->GetDataRange(low, high);
    EXPECT_EQ(low, 10.0);
    EXPECT_EQ(high, 30.0);
    EXPECT_EQ(overlay->CellColor(0), 25);
    EXPECT_EQ(overlay->GetMinimumValue(), 10.0);
    EXPECT_EQ(overlay->GetMaximumValue(), 30.0);
    // One screen point per source point, shared by the triangles.
    EXPECT_EQ(overlay->GetPointScreenPoints().size(), 4u);
}

TEST_F(ColorMapTest, AnExcludedCornerDropsItsTrianglesAndTheRangeComesFromTheRest) {
    // Values 0, 1, 2 along x: the first column of cells has corners at 0.
    ASSERT_NE(Mesh(2, 1, {{"Head", "X()"}}), nullptr);
    overlay->SetValueName("Head");
    overlay->SetExcludeType1(AOverlayValidRangInfo::kGreater);
    overlay->SetExcludeValue1(0.0);
    overlay->Compute(host, 1, nullptr);
    ASSERT_EQ(overlay->CountCells(), 2);
    for (std::int32_t cell = 0; cell < overlay->CountCells(); ++cell) {
        for (int k = 0; k < 3; ++k) EXPECT_GT(Corner(cell, k).x, 0.0) << cell << " " << k;
    }
    double low = 0.0;
    double high = 0.0;
    overlay->GetDataRange(low, high);
    EXPECT_EQ(low, 1.0);
    EXPECT_EQ(high, 2.0);
    // The extent still holds every source point.
    EXPECT_EQ(overlay->GetExtent(), ARealRect(0.0, 0.0, 2.0, 1.0));
}

// Every kept triangle, in the topology's order, with the class of its mean
// corner value, worked out the plain way from the topology's triangles and
// values: none, some and every triangle left out, and a second Compute over
// the same mesh with other conditions.
TEST_F(ColorMapTest, TheCellsAreTheTopologysTrianglesWhoseCornersPass) {
    AMeshLayer* mesh = Mesh(7, 5, {{"Head", "X() * X() - Y() * 3"}});
    ASSERT_NE(mesh, nullptr);
    XTopologyHandler* topology = mesh->GetTopologyHandler();
    const struct {
        const char* name;
        std::int32_t type1;
        double value1;
        std::int32_t type2;
        double value2;
    } cases[] = {
        {"none left out", AOverlayValidRangInfo::kNone, 0.0, AOverlayValidRangInfo::kNone, 0.0},
        {"values above 2", AOverlayValidRangInfo::kGreater, 2.0, AOverlayValidRangInfo::kNone, 0.0},
        {"values from -6 to 20", AOverlayValidRangInfo::kGreaterOrEqual, -6.0, AOverlayValidRangInfo::kLess, 20.0},
        {"nothing passes", AOverlayValidRangInfo::kGreater, 1000.0, AOverlayValidRangInfo::kNone, 0.0},
        {"none left out again", AOverlayValidRangInfo::kNone, 0.0, AOverlayValidRangInfo::kNone, 0.0},
    };
    overlay->SetValueName("Head");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        overlay->SetExcludeType1(c.type1);
        overlay->SetExcludeValue1(c.value1);
        overlay->SetExcludeType2(c.type2);
        overlay->SetExcludeValue2(c.value2);
        overlay->SetValueRange(-20.0, 50.0);
        overlay->Compute(host, 0, nullptr);
        const std::vector<Cell> expected = PlainCells(*overlay, *topology);
        const std::vector<Cell> cells = ShownCells(*overlay);
        EXPECT_EQ(cells, expected);
        EXPECT_EQ(expected.empty(), c.type1 == AOverlayValidRangInfo::kGreater && c.value1 == 1000.0);
        EXPECT_EQ(expected.size() == 70u, c.type1 == AOverlayValidRangInfo::kNone);
        // With the range taken from the values: the range of the values
        // that pass, as the plain pass over them finds it.
        overlay->Compute(host, 1, nullptr);
        std::vector<double> values;
        for (std::int32_t node = 0; node < topology->VertexCount(); ++node) {
            values.push_back(*topology->VertexValue(node, 0));
        }
        double low = 1.0;
        double high = -1.0;
        overlay->ComputeValueRange(values, low, high);
        double shownLow = 0.5;
        double shownHigh = -0.5;
        overlay->GetDataRange(shownLow, shownHigh);
        EXPECT_EQ(shownLow, low);
        EXPECT_EQ(shownHigh, high);
        EXPECT_EQ(overlay->GetMinimumValue(), low);
        EXPECT_EQ(overlay->GetMaximumValue(), high);
    }
}

// A mesh large enough to be classed in parts on several threads gives the
// cells of the plain way, and each source point the screen point of its own
// conversion.
TEST_F(ColorMapTest, ALargeMeshGivesTheCellsAndScreenPointsOfThePlainWay) {
    AMeshLayer* mesh = Mesh(300, 250, {{"Head", "X() * X() - Y() * 3"}});
    ASSERT_NE(mesh, nullptr);
    XTopologyHandler* topology = mesh->GetTopologyHandler();
    overlay->SetValueName("Head");
    // No condition, one every node passes, one that leaves some out.
    for (const double above : {0.0, -1e9, 20000.0}) {
        SCOPED_TRACE(above);
        overlay->SetExcludeType1(above == 0.0 ? AOverlayValidRangInfo::kNone : AOverlayValidRangInfo::kGreater);
        overlay->SetExcludeValue1(above);
        overlay->Compute(host, 1, nullptr);
        ASSERT_EQ(topology->TriangleCount(), 150000);
        const std::vector<Cell> expected = PlainCells(*overlay, *topology);
        EXPECT_EQ(ShownCells(*overlay), expected);
        EXPECT_EQ(expected.size() == 150000u, above <= 0.0);
        EXPECT_EQ(overlay->GetRunClasses(), PlainRuns(*overlay, *topology));
        const auto& screen = overlay->GetPointScreenPoints();
        ASSERT_EQ(screen.size(), static_cast<std::size_t>(overlay->GetSourceX().Count()));
        for (std::size_t i = 0; i < screen.size(); ++i) {
            ALocalPoint one;
            host->RealToScreen(overlay->DataToPicture(overlay->GetSourceX()[static_cast<std::int32_t>(i)],
                                                      overlay->GetSourceY()[static_cast<std::int32_t>(i)]),
                               one);
            ASSERT_EQ(screen[i], one) << i;
        }
    }
}

// The screen places a layout keeps over an unchanged mesh are those a plain
// conversion gives after every change of the mapping or of the points.
TEST_F(ColorMapTest, TheScreenPlacesFollowEveryChangeOfMapping) {
    ASSERT_NE(Mesh(20, 10, {{"Head", "X() - Y()"}}, "Mesh", 40.0, 15.0), nullptr);
    overlay->SetValueName("Head");
    auto* scale = dynamic_cast<AScaleManager*>(host->GetScaleManager());
    ASSERT_NE(scale, nullptr);
    const auto expectPlain = [&](const char* step) {
        SCOPED_TRACE(step);
        const auto& screen = overlay->GetPointScreenPoints();
        ASSERT_EQ(screen.size(), static_cast<std::size_t>(overlay->GetSourceX().Count()));
        for (std::int32_t i = 0; i < overlay->GetSourceX().Count(); ++i) {
            ALocalPoint one;
            host->RealToScreen(overlay->DataToPicture(overlay->GetSourceX()[i], overlay->GetSourceY()[i]), one);
            ASSERT_EQ(screen[static_cast<std::size_t>(i)], one) << i;
        }
    };
    overlay->Compute(host, 1, nullptr);
    expectPlain("computed");
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"computed again", [&] { overlay->Compute(host, 1, nullptr); }},
        {"zoomed", [&] { scale->SetZoom(2.5, nullptr, nullptr, 0); }},
        {"moved", [&] { overlay->MoveBy(ARealPoint(3.0, -2.0)); }},
        {"another extent", [&] { overlay->SetExtent(ARealRect(-5.0, -5.0, 80.0, 30.0)); }},
        {"a point changed by hand", [&] { overlay->SourceX()[3] = 7.5; }},
        {"zoomed back", [&] { scale->SetZoom(1.0, nullptr, nullptr, 0); }},
    };
    for (const auto& [name, change] : changes) {
        change();
        overlay->UpdateLayout(host, 1);
        expectPlain(name);
    }
}

// The chart keeps the triangles it was computed from while the source's
// topology is changed under it, until it is computed again.
TEST_F(ColorMapTest, AChartKeepsItsTrianglesWhenTheTopologyChanges) {
    AMeshLayer* mesh = Mesh(3, 2, {{"Head", "X() + Y() * 2"}});
    ASSERT_NE(mesh, nullptr);
    XTopologyHandler* topology = mesh->GetTopologyHandler();
    overlay->SetValueName("Head");
    overlay->Compute(host, 1, nullptr);
    ASSERT_EQ(overlay->CountCells(), 12);
    const MemoryFile before = picturetest::WrittenAgain(overlay);
    const std::vector<std::pair<const char*, void (*)(XTopologyHandler&)>> changes = {
        {"a triangle added", [](XTopologyHandler& h) { h.AddTriangle(3, 2, 1); }},
        {"cleared and filled again",
         [](XTopologyHandler& h) {
             h.Clear();
             for (int i = 0; i < 12; ++i) h.AddNode(ARealPoint(i, i * i), 1.0);
             h.AddTriangle(11, 10, 9);
             h.AddTriangle(2, 1, 0);
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        change(*topology);
        EXPECT_EQ(picturetest::WrittenAgain(overlay).bytes, before.bytes);
        // Computed again, the chart is the mesh's as before.
        overlay->Compute(host, 1, nullptr);
        EXPECT_EQ(topology->TriangleCount(), 12);
        EXPECT_EQ(picturetest::WrittenAgain(overlay).bytes, before.bytes);
    }
}

TEST_F(ColorMapTest, ALostValueNameFallsBackToTheFirstParameter) {
    ASSERT_NE(Mesh(1, 1, {{"Head", "1"}, {"Conc", "2"}}), nullptr);
    overlay->SetValueName("Gone");
    overlay->Compute(host, 1, nullptr);
    EXPECT_EQ(overlay->GetValueName(), "Head");
    EXPECT_EQ(overlay->CountCells(), 2);
    overlay->SetValueName("Conc");
    overlay->Compute(host, 1, nullptr);
    EXPECT_EQ(overlay->GetValueName(), "Conc");
}

// Compute after Compute: over the same mesh the arrays are reused (the
// topology's values stay in the same memory), yet every chart equals the one
// a new colour map computes, through changes of the values and of the mesh.
TEST_F(ColorMapTest, ComputeAgainEqualsAFreshColourMap) {
    AMeshLayer* mesh = Mesh(3, 2, {{"Head", "X() * Y() + X()"}});
    ASSERT_NE(mesh, nullptr);
    XTopologyHandler* topology = mesh->GetTopologyHandler();
    const auto chart = [&](AColorMapOverlay& map) {
        std::vector<std::int32_t> out;
        for (std::int32_t i = 0; i < map.CountCells(); ++i)
            out.insert(out.end(), {map.CellColor(i), map.CellCorner(i, 0), map.CellCorner(i, 1), map.CellCorner(i, 2)});
        return out;
    };
    // Each node's value in the topology and by the bare evaluation.
    const auto values = [&] {
        std::vector<double> held;
        for (std::int32_t i = 0; i < topology->VertexCount(); ++i) {
            const double* cell = topology->VertexValue(i, 0);
            held.push_back(cell != nullptr ? *cell : -999.0);
        }
        std::vector<double> bare;
        mesh->GetParameterValuesAt("Head", std::vector<double>(held.size()), std::vector<double>(held.size()), bare);
        EXPECT_EQ(held, bare);
        return held;
    };
    const auto expectFresh = [&](const char* step) {
        SCOPED_TRACE(step);
        std::unique_ptr<AOverlay> owner(NewOverlayOfKind(AColorMapOverlay::kKindName, host));
        auto* fresh = static_cast<AColorMapOverlay*>(owner.get());
        fresh->SetValueName("Head");
        const std::vector<std::int32_t> again = chart(*overlay);
        const std::vector<double> held = values();
        fresh->Compute(host, 1, nullptr);
        EXPECT_EQ(chart(*fresh), again);
        EXPECT_EQ(values(), held);
        EXPECT_FALSE(again.empty());
        // The points, whether taken again or kept, their extent and places
        // on the screen, and the range.
        const auto points = [](AColorMapOverlay& map) {
            std::vector<double> out;
            for (std::int32_t i = 0; i < map.GetSourceX().Count(); ++i)
                out.insert(out.end(), {map.GetSourceX()[i], map.GetSourceY()[i]});
            return out;
        };
        EXPECT_EQ(points(*overlay), points(*fresh));
        EXPECT_EQ(overlay->GetExtent(), fresh->GetExtent());
        EXPECT_EQ(std::vector<ALocalPoint>(overlay->GetPointScreenPoints().begin(),
                                           overlay->GetPointScreenPoints().end()),
                  std::vector<ALocalPoint>(fresh->GetPointScreenPoints().begin(),
                                           fresh->GetPointScreenPoints().end()));
        double low[2] = {0.0, 0.0};
        double high[2] = {0.0, 0.0};
        overlay->GetDataRange(low[0], high[0]);
        fresh->GetDataRange(low[1], high[1]);
        EXPECT_EQ(low[0], low[1]);
        EXPECT_EQ(high[0], high[1]);
    };
    overlay->SetValueName("Head");
    overlay->Compute(host, 1, nullptr);
    expectFresh("first");
    const double* cell = topology->VertexValue(0, 0);
    overlay->Compute(host, 1, nullptr);
    EXPECT_EQ(topology->VertexValue(0, 0), cell);
    expectFresh("again");
    mesh->GetParameterExpressionByName(ALayer::kNodeParameters, "Head")->SetText("10 - X() * X()");
    overlay->Compute(host, 1, nullptr);
    expectFresh("other values");
    mesh->GetGraphicMesh().GetGraphicNode(5)->SetPosition(ARealPoint(1.5, 1.25));
    overlay->Compute(host, 1, nullptr);
    expectFresh("a node moved");
    EXPECT_EQ(overlay->GetSourceX()[5], 1.5);
    // Lists changed by hand are not taken for the source's.
    overlay->SourceX()[5] = 40.0;
    overlay->Compute(host, 1, nullptr);
    expectFresh("the lists changed");
    EXPECT_EQ(overlay->GetSourceX()[5], 1.5);
    mesh->GetGraphicMesh().GetGraphicNode(5)->SetPosition(ARealPoint(-4.0, 1.25));
    overlay->Compute(host, 1, nullptr);
    expectFresh("a node moved out of the extent");
    EXPECT_EQ(overlay->GetExtent().x, -4.0);
}

// A progress display whose user has asked to break off.
class BrokenOff : public AObject, public XProgress {
public:
    void SetRange(double, double, double) override {}
    void SetValue(double, int) override {}
    void Step(double) override {}
    void Close(int) override {}
    bool AbortRequested() const override { return true; }
};

TEST_F(ColorMapTest, WorkBrokenOffKeepsThePreviousChart) {
    AMeshLayer* mesh = Mesh(2, 1, {{"Head", "X()"}});
    ASSERT_NE(mesh, nullptr);
    overlay->SetValueName("Head");
    overlay->Compute(host, 1, nullptr);
    ASSERT_EQ(overlay->CountCells(), 4);
    const std::int32_t firstClass = overlay->CellColor(0);
    // Other values, but the user breaks off.
    mesh->GetParameterExpressionByName(ALayer::kNodeParameters, "Head")->SetText("-X()");
    BrokenOff progress;
    overlay->Compute(host, 1, &progress);
    EXPECT_EQ(overlay->CountCells(), 4);
    EXPECT_EQ(overlay->CellColor(0), firstClass);
    EXPECT_EQ(overlay->GetSourceX().Count(), 6);
}

TEST_F(ColorMapTest, WithoutASourceLayerNothingIsComputedAndNothingChanges) {
    overlay->SetValueName("Head");
    overlay->SetExtent(ARealRect(1.0, 2.0, 3.0, 4.0));
    overlay->Compute(host, 1, nullptr);
    EXPECT_EQ(overlay->CountCells(), 0);
    EXPECT_EQ(overlay->GetExtent(), ARealRect(1.0, 2.0, 3.0, 4.0));
    EXPECT_FALSE(overlay->HasData());
}

// ---- the project record

// A colour-map record by hand: three stored points, then one triangle.
MemoryFile ColorMapFile(std::int32_t color, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t count = 1) {
    return oldlayer::OldFile(82, [&](AStream& out) {
        AColorMapOverlay stored;
        for (double v : {0.0, 1.0, 1.0}) stored.SourceX().InsertAt(v);
        for (double v : {0.0, 0.0, 1.0}) stored.SourceY().InsertAt(v);
        stored.SetValueRange(0.0, 1.0);
        out.WriteInt(1);
        out.WriteTag(AStreamTag("CMOv"));
        stored.AOverlay::Write(out);
        out.WriteString("Head");
        out.WriteInt(count);
        out.WriteInt(color).WriteInt(a).WriteInt(b).WriteInt(c);
        oldlayer::WriteEnd(out);
    });
}

TEST(ColorMapStream, CornersAndClassesOutsideTheStoredPointsAreABadFormat) {
    const struct {
        std::int32_t color, a, b, c;
    } refused[] = {{0, 0, 1, 3}, {0, -1, 1, 2}, {0, 0, 3000, 2}, {51, 0, 1, 2}, {-1, 0, 1, 2}};
    for (const auto& r : refused) {
        SCOPED_TRACE(testing::Message() << r.color << " " << r.a << " " << r.b << " " << r.c);
        MemoryFile file = ColorMapFile(r.color, r.a, r.b, r.c);
        picturetest::ExpectRefusedObject<AColorMapOverlay>(file);
    }
    // A count of triangles beyond the bytes left, or below 0.
    for (const std::int32_t count : {1000000, -1}) {
        MemoryFile file = ColorMapFile(0, 0, 1, 2, count);
        picturetest::ExpectRefusedObject<AColorMapOverlay>(file);
    }
    MemoryFile good = ColorMapFile(50, 0, 1, 2);
    std::int32_t after = 0;
    std::unique_ptr<AColorMapOverlay> read(oldlayer::ReadLayer<AColorMapOverlay>(good, after));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(after, oldlayer::kAfter);
    ASSERT_EQ(read->CountCells(), 1);
    EXPECT_EQ(read->CellColor(0), 50);
    EXPECT_EQ(read->CellCorner(0, 2), 2);
    EXPECT_EQ(read->GetValueName(), "Head");
    EXPECT_EQ(picturetest::WrittenAgain(read.get()).bytes, good.bytes);
}

TEST_F(ColorMapTest, ASavedChartDrawsTheSameBeforeAnyRecomputation) {
    AMeshLayer* mesh = Mesh(4, 3, {{"Head", "X() * X() + Y()"}});
    ASSERT_NE(mesh, nullptr);
    auto* scale = static_cast<AScaleManager*>(document->GetScaleManager());
    scale->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));
    overlay->SetValueName("Head");
    overlay->StoreBoundRect(ARealRect(1.0, 1.0, 12.0, 10.0));
    overlay->Compute(host, 1, nullptr);
    ASSERT_EQ(overlay->CountCells(), 24);
    APictPostProc* frame = NewPictPostProcForOverlay(host, owned.release());
    host->objects.push_back(frame);
    layers->SetCurrentLayer(host);
    mesh->SetVisible(0);
    document->GetMainWindow()->Show();
    layers->InvalidateDrawing();
    kit::testing::Drain();
    kit::Window* window = document->GetMainWindow()->GetKitWindow();
    const kit::CairoSurface before = kit::testing::CaptureWindow(window);

    MemoryFile file;
    streamtest::WriteThrough(file, 1, [&](AStream& out) { WriteObjectRef(out, frame); });
    APictPostProc* read = nullptr;
    streamtest::ReadThrough(file, 1, [&](AStream& in) { ReadObjectRef(in, read); });
    ASSERT_NE(read, nullptr);
    auto* readMap = dynamic_cast<AColorMapOverlay*>(read->GetOverlay());
    ASSERT_NE(readMap, nullptr);
    // Other values in the source: a recomputed chart would differ.
    mesh->GetParameterExpressionByName(ALayer::kNodeParameters, "Head")->SetText("-X()");
    host->objects.back() = read;
    read->AttachToLayer(host);
    read->AdaptToLayer(host);
    ASSERT_EQ(readMap->CountCells(), 24);
    for (std::int32_t i = 0; i < 24; ++i) EXPECT_EQ(readMap->CellColor(i), overlay->CellColor(i)) << i;
    delete frame;
    layers->InvalidateDrawing();
    kit::testing::Drain();
    const kit::CairoSurface after = kit::testing::CaptureWindow(window);
    EXPECT_TRUE(before.SamePixels(after));
}

// The pixels of the window inside the real rectangle that are neither
// grey nor white nor black.
int Coloured(AMeshDocument& document, ALayer& layer, const ARealRect& r) {
    kit::Window* window = document.GetMainWindow()->GetKitWindow();
    const kit::CairoSurface shot = kit::testing::CaptureWindow(window);
    // The capture holds the menu bar above the client area.
    const int bar = shot.Height() - WGT_GetBox(window).h;
    const kit::Point a = frametest::WindowPixel(document, layer, r.x, r.y + r.height);
    const kit::Point b = frametest::WindowPixel(document, layer, r.x + r.width, r.y);
    int n = 0;
    for (int y = std::min(a.y, b.y); y < std::max(a.y, b.y); ++y) {
        for (int x = std::min(a.x, b.x); x < std::max(a.x, b.x); ++x) {
            const std::uint32_t p = shot.Pixel(x, y + bar);
            if (((p >> 16) & 0xff) != (p & 0xff)) ++n;
        }
    }
    return n;
}

// Each kept triangle drawn alone, class by class and in order within a
// class, as a closed polygon of the colour map's pen in its class's colour.
void DrawEachTriangleAlone(const AColorMapOverlay& map, ALayer& layer) {
    kit::Widget* port = layer.GetPort();
    DRAW_SetPen(port, PEN_LoadById(0));
    DRAW_SetPattern(port, PATT_Plain());
    std::vector<std::int32_t> order(static_cast<std::size_t>(map.CountCells()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::int32_t a, std::int32_t b) { return map.CellColor(a) < map.CellColor(b); });
    const auto& screen = map.GetPointScreenPoints();
    for (const std::int32_t i : order) {
        const AColor* colour = map.ColorOfClass(map.CellColor(i));
        ASSERT_NE(colour, nullptr);
        DRAW_SetColors(port, colour->Get(), colour->Get());
        const ALocalPoint first = screen[static_cast<std::size_t>(map.CellCorner(i, 0))];
        layer.DrawPolygon({first, screen[static_cast<std::size_t>(map.CellCorner(i, 1))],
                           screen[static_cast<std::size_t>(map.CellCorner(i, 2))], first});
    }
}

TEST_F(ColorMapTest, TheDrawingLightsThePixelsOfEachTriangleDrawnAlone) {
    // 72 200 triangles, most smaller than a pixel, in the map's corner of
    // the window: in one class (more than are handed to the layer at once)
    // and in many, and with the triangles of small values left out.
    const struct {
        const char* head;
        bool rangeFromValues;
        bool wholeWindow;
        double above;  // only the triangles whose corners are all above it (with leaveOut)
        bool leaveOut;
    } cases[] = {
        {"X() * 0.001", false, true, 0.0, false},  // one class over 0 to 100
        {"X() * X() + Y() * 37", true, true, 0.0, false},
        {"X() * X() + Y() * 37", true, false, 0.0, false},
        {"Y() * 0.001 + X() * 0.0001", true, false, 0.0, false},
        {"X() * X() + Y() * 37", true, true, 9000.0, true},
        {"X() * X() + Y() * 37", true, false, 9000.0, true},
    };
    AMeshLayer* mesh = Mesh(190, 190, {{"Head", cases[0].head}});
    ASSERT_NE(mesh, nullptr);
    auto* scale = static_cast<AScaleManager*>(document->GetScaleManager());
    scale->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));
    overlay->SetValueName("Head");
    overlay->SetShowLegend(0);
    overlay->SetDrawAxes(0);
    overlay->SetShowHeadTitle(0);
    overlay->StoreBoundRect(ARealRect(1.0, 1.0, 3.0, 2.5));
    mesh->SetVisible(0);
    document->GetMainWindow()->Show();
    kit::testing::Drain();
    kit::Window* window = document->GetMainWindow()->GetKitWindow();
    kit::Widget* port = host->GetPort();
    ASSERT_NE(port, nullptr);
    ALocalRect visible;
    host->GetVisibleRect(visible);
    const auto blank = [&] {
        DRAW_SetColors(port, COLOR_White, COLOR_White);
        kit::Rect all;
        host->LocalRectToPort(visible, all);
        DRAW_FillRect(port, all);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.head) + (c.wholeWindow ? ", the whole window" : ", a band through the map"));
        mesh->GetParameterExpressionByName(ALayer::kNodeParameters, "Head")->SetText(c.head);
        overlay->SetValueRange(0.0, 100.0);
        overlay->SetExcludeType1(c.leaveOut ? AOverlayValidRangInfo::kGreater : AOverlayValidRangInfo::kNone);
        overlay->SetExcludeValue1(c.above);
        overlay->Compute(host, c.rangeFromValues ? 1 : 0, nullptr);
        if (c.leaveOut) {
            ASSERT_GT(overlay->CountCells(), 1000);
            ASSERT_LT(overlay->CountCells(), 70000);
        } else {
            ASSERT_EQ(overlay->CountCells(), 72200);
        }
        std::vector<bool> classes(static_cast<std::size_t>(AOverlay::kColorCount));
        for (std::int32_t i = 0; i < overlay->CountCells(); ++i)
            classes[static_cast<std::size_t>(overlay->CellColor(i))] = true;
        EXPECT_EQ(std::count(classes.begin(), classes.end(), true) > 1, c.rangeFromValues);
        const auto& screen = overlay->GetPointScreenPoints();
        const auto [left, right] = std::minmax_element(screen.begin(), screen.end(),
                                                       [](ALocalPoint a, ALocalPoint b) { return a.x < b.x; });
        ASSERT_LT(right->x - left->x, 190) << "the triangles are smaller than a pixel";
        // The band misses the map's first and last columns of pixels.
        const ALocalRect update = c.wholeWindow ? visible
                                                : ALocalRect{left->x + 7, visible.y, (right->x - left->x) / 3,
                                                             visible.height};
        kit::Rect clip;
        host->LocalRectToPort(update, clip);
        DRAW_ClipRect(port, clip);
        blank();
        overlay->Draw(host, update, 0, 0);
        const kit::CairoSurface drawn = kit::testing::CaptureWindow(window);
        blank();
        DrawEachTriangleAlone(*overlay, *host);
        overlay->AOverlay::Draw(host, update, 0, 0);
        const kit::CairoSurface alone = kit::testing::CaptureWindow(window);
        DRAW_ClipEnd(port);
        EXPECT_TRUE(drawn.SamePixels(alone));
        EXPECT_GT(Coloured(*document, *host, ARealRect(1.0, 1.0, 3.0, 2.5)), 100);
    }
}

TEST_F(ColorMapTest, AnEmptyValueNameDrawsOnlyTheChart) {
    AMeshLayer* mesh = Mesh(2, 2, {{"Head", "X()"}});
    ASSERT_NE(mesh, nullptr);
    static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));
    overlay->SetValueName("Head");
    overlay->SetShowLegend(0);
    overlay->StoreBoundRect(ARealRect(1.0, 1.0, 12.0, 10.0));
    overlay->Compute(host, 1, nullptr);
    ASSERT_GT(overlay->CountCells(), 0);
    host->objects.push_back(NewPictPostProcForOverlay(host, owned.release()));
    layers->SetCurrentLayer(host);
    mesh->SetVisible(0);
    document->GetMainWindow()->Show();
    layers->InvalidateDrawing();
    kit::testing::Drain();
    const ARealRect chart(1.0, 1.0, 12.0, 10.0);
    EXPECT_GT(Coloured(*document, *host, chart), 1000) << "the triangles are filled";

    overlay->SetValueName("");
    EXPECT_FALSE(overlay->HasData());
    layers->InvalidateDrawing();
    kit::testing::Drain();
    EXPECT_EQ(Coloured(*document, *host, chart), 0);
}

}  // namespace
