// The 3D chart over a real mesh layer: what Compute builds (parameters,
// scale, triangles, colour classes, walls), the shading and its colours,
// the drawing, the chart text and the project record.
#include "overlays/A3DOverlay.h"

#include "document/layers/AScaleManager.h"
#include "framework/base/AResourceParser.h"
#include "kit/draw/color.h"
#include "kit/objects/wgt.h"
#include "kit/testing/Capture.h"
#include "overlays/APict3DChartParser.h"
#include "picture/APictPostProc.h"
#include "tests/document/OldLayerStream.h"
#include "tests/overlays/ColorMapFixture.h"
#include "tests/overlays/FrameProjectSupport.h"
#include "tests/picture/PictureTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>

namespace {

// Runs the 3D chart from a source mesh to screen pixels, chart text and project record, checking
// the values each stage leaves behind. The fixture makes a chart on the host layer, and the source
// mesh has to exist before that, because a new chart takes its colour parameter from it. Names,
// points, triangles, classes and painting order are read after Compute; small helper tests feed
// the shading and colour functions directly. The stream tests build records by hand, field by
// field, for several versions, so the order of writes there is itself the format under test.
class ThreeDTest : public colormaptest::ColorMapTest {
protected:
    // A new 3D chart on the host layer, after the source layers exist.
    A3DOverlay* New3D() {
        // A chart of another kind would come out of the cast as null, which callers check. Calling
        // this again deletes the chart made before, so an earlier raw pointer must not be used
        // afterwards.
        three.reset(dynamic_cast<A3DOverlay*>(NewOverlayOfKind(A3DOverlay::kKindName, host)));
        return three.get();
    }
    // Owns the chart until a test passes it on with release(); New3D only lends the pointer.
    std::unique_ptr<A3DOverlay> three;
};

// The mesh has 2 by 1 cells, so 3 by 2 nodes and two triangles a cell: 6 points and 4 triangles.
// The colour parameter is set from the start, while the value parameters stay empty until Compute
// fills in the first one.
TEST_F(ThreeDTest, AFreshChartColoursAndShowsTheFirstParameter) {
    ASSERT_NE(Mesh(2, 1, {{"Head", "X() * 10 + 10"}, {"Top", "1"}}, "Mesh", 2.0, 1.0), nullptr);
    A3DOverlay* o = New3D();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->GetColorParameter(), "Head");
    EXPECT_TRUE(o->GetValueParameters().empty());
    EXPECT_EQ(o->GetKindName(), "3D Mesh");
    EXPECT_FALSE(o->HasAxes());
    o->Compute(host, 0, nullptr);
    EXPECT_EQ(o->GetValueParameters(), std::vector<std::string>{"Head"});
    // Values 10 to 30: four units of height over a range of 20.
    EXPECT_DOUBLE_EQ(o->GetVerticalScale(), 0.2);
    EXPECT_EQ(o->CountTriangles(), 4);
    EXPECT_EQ(o->GetPoints().size(), 6u);
    EXPECT_EQ(o->GetDrawOrder().size(), 4u);
    // Screen points are kept per triangle corner and not shared between triangles: 4 times 3 is
    // 12, against 6 shared points.
    EXPECT_EQ(o->GetScreenPoints().size(), 12u);
    EXPECT_EQ(o->GetMinimumValue(), 10.0);
    EXPECT_EQ(o->GetMaximumValue(), 30.0);
    EXPECT_TRUE(o->HasData());
    // Equal values give the scale 1; a typed scale stays when auto is off.
    ASSERT_NE(Mesh(1, 1, {{"Flat", "7"}}, "Flat"), nullptr);
    // Flat is 7 at every node, so the range is 0 and the height of four units has nothing to be
    // divided by; Compute falls back to 1.
    o->SetSourceLayerName("Flat");
    o->ClearValueParameters();
    o->Compute(host, 0, nullptr);
    EXPECT_DOUBLE_EQ(o->GetVerticalScale(), 1.0);
    // With auto scale left on, the next Compute would put the fitted 1.0 back in place of the
    // typed 3.5.
    o->SetAutoScale(0);
    o->SetVerticalScale(3.5);
    o->Compute(host, 0, nullptr);
    EXPECT_DOUBLE_EQ(o->GetVerticalScale(), 3.5);
}

TEST_F(ThreeDTest, NamesTheSourceNoLongerHasAreDroppedAndRenamesFollow) {
    ASSERT_NE(Mesh(1, 1, {{"Head", "X()"}, {"Conc", "Y()"}}), nullptr);
    A3DOverlay* o = New3D();
    o->AddValueParameter("Gone");
    o->AddValueParameter("Conc");
    o->SetColorParameter("Lost");
    o->Compute(host, 0, nullptr);
    // One valid name survives, so Compute does not add the first parameter as it does for an empty
    // list. The colour has no valid name left and does fall back to the first, Head.
    EXPECT_EQ(o->GetValueParameters(), std::vector<std::string>{"Conc"});
    EXPECT_EQ(o->GetColorParameter(), "Head");
    // Names compare upper-cased, letters a to z only.
    o->ClearValueParameters();
    o->AddValueParameter("head");
    o->AddValueParameter("Conc");
    o->SetColorParameter("HEAD");
    // The rename reaches both the value list and the colour, and the new name keeps its place in
    // the list. Compute is not run after it: the mesh still calls the parameter Head, so Top would
    // be dropped as unknown.
    o->RenameSourceLayer("Head", "Top");
    EXPECT_EQ(o->GetValueParameters(), (std::vector<std::string>{"Top", "Conc"}));
    EXPECT_EQ(o->GetColorParameter(), "Top");
}

// Both triangles of the left cell touch a node at x = 0, whichever way the diagonal runs, so only
// the right cell's two triangles remain, with its 4 nodes as corners.
TEST_F(ThreeDTest, AnExcludedNodeTakesItsTrianglesAlong) {
    // Values 0, 1, 2 along x: the nodes at x = 0 are refused.
    ASSERT_NE(Mesh(2, 1, {{"Head", "X()"}}), nullptr);
    A3DOverlay* o = New3D();
    // The type states which values are accepted: greater than 0.0, so a value of exactly 0 is
    // refused.
    o->SetExcludeType1(AOverlayValidRangInfo::kGreater);
    o->SetExcludeValue1(0.0);
    o->Compute(host, 0, nullptr);
    ASSERT_EQ(o->CountTriangles(), 2);
    std::set<std::int32_t> corners;
    for (std::int32_t t = 0; t < 2; ++t) {
        for (int k = 0; k < 3; ++k) {
            corners.insert(o->TriangleCorner(t, k));
            EXPECT_GT(o->GetPoints()[static_cast<std::size_t>(o->TriangleCorner(t, k))].x, 0.0);
            // Edges that now face the removed cell carry the same flag as the others; leaving out
            // triangles does not turn them into drawn edges.
            EXPECT_EQ(o->EdgeFlag(t, k), A3DOverlay::kEdgeBorderOnly);
        }
    }
    EXPECT_EQ(corners.size(), 4u);
    std::vector<std::int32_t> order = o->GetDrawOrder();
    // The painting order depends on the view, so it is sorted first. What counts is that each
    // remaining triangle appears once and that the numbering has no gap.
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<std::int32_t>{0, 1}));
    // Every node still has its point: point k is node k.
    EXPECT_EQ(o->GetPoints().size(), 6u);
}

TEST(ThreeDColorClasses, TheMeanOfTheCornersOverTheColourRange) {
    const struct {
        const char* what;
        // The first three values belong to the triangle's corners; a further one only widens the
        // range. In the second case the trailing 0 makes the range 0 to 10, so that a mean of 10
        // lands in class 10.
        std::vector<double> colors;
        // Accepts only values above -1, which keeps -30 out of the range. That leaves 0 to 10, and
        // the corners' mean of -30 lies below it and is held at class 0.
        bool excludeBelowZero;
        std::int32_t expected;
    } cases[] = {
        {"0, 5, 10 over 0..10", {0.0, 5.0, 10.0, 0.0}, false, 5},
        {"10, 10, 10 over 0..10", {10.0, 10.0, 10.0, 0.0}, false, 10},
        {"a mean below the accepted range", {-30.0, -30.0, -30.0, 10.0, 0.0}, true, 0},
        {"no colour range", {4.0, 4.0, 4.0, 4.0}, false, 5},
        {"no colour values", {}, false, 5},
        {"colour values of another node set", {0.0, 10.0}, false, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        A3DOverlay o;
        // There are as many nodes as colour values, with two exceptions: the two-value case gets 4
        // nodes so that the counts disagree, and the empty case gets 3 so that the triangle's
        // corners exist.
        const std::size_t nodes = std::max<std::size_t>(c.colors.size() == 2 ? 4 : c.colors.size(), 3);
        for (std::size_t i = 0; i < nodes; ++i) {
            o.SourceX().InsertAt(static_cast<double>(i));
            o.SourceY().InsertAt(0.0);
        }
        if (c.excludeBelowZero) {
            o.SetExcludeType1(AOverlayValidRangInfo::kGreater);
            o.SetExcludeValue1(-1.0);
        }
        o.SetColorValues(c.colors);
        o.AddTriangle(0, 1, 2, -1, -1, -1);
        o.ComputeColorClasses(0, 0);
        ASSERT_EQ(o.GetColorClasses().size(), 1u);
        EXPECT_EQ(o.GetColorClasses()[0], c.expected);
    }
}

// The value parameters are stacked from the top down in the order they were added. Triangles
// follow the same order: 0 to 3 the top, 4 to 15 the wall down to Middle, 16 to 27 the wall down
// to Base, 28 to 31 the bottom, 32 in all.
TEST_F(ThreeDTest, WallsJoinTheSurfacesAlongTheBoundaryAndABottomCloses) {
    // Two cells: the boundary is one loop of 6 nodes, 6 segments.
    ASSERT_NE(Mesh(2, 1, {{"Top", "10"}, {"Middle", "5 + X()"}, {"Base", "0"}}), nullptr);
    A3DOverlay* o = New3D();
    o->AddValueParameter("Top");
    o->AddValueParameter("Middle");
    o->AddValueParameter("Base");
    o->SetBuildWalls(1);
    o->Compute(host, 0, nullptr);
    const std::int32_t n = 6;
    const std::int32_t segments = 6;
    // Top 4, two walls of 2 triangles a segment, bottom 4.
    ASSERT_EQ(o->CountTriangles(), 4 + 2 * 2 * segments + 4);
    EXPECT_EQ(o->GetTopFirst(), 0);
    EXPECT_EQ(o->GetTopLast(), 3);
    // Points: the nodes, a ring of 6 per further parameter, the bottom.
    EXPECT_EQ(o->GetPoints().size(), static_cast<std::size_t>(n + 2 * segments + n));
    const std::vector<std::int32_t>& classes = o->GetColorClasses();
    // Walls and bottom have no colour class from 0 to 10 but a negative mark: -2 for the wall to
    // the second parameter, -3 for the wall to the third, and -4 for the bottom.
    for (std::int32_t t = 4; t < 4 + 2 * segments; ++t) EXPECT_EQ(classes[static_cast<std::size_t>(t)], -2) << t;
    for (std::int32_t t = 4 + 2 * segments; t < 4 + 4 * segments; ++t) EXPECT_EQ(classes[static_cast<std::size_t>(t)], -3);
    EXPECT_EQ(classes.back(), -4);
    // A wall pair's ring edges are drawn, its diagonal never.
    EXPECT_EQ(o->EdgeFlag(4, 0), A3DOverlay::kEdgeDrawn);
    EXPECT_EQ(o->EdgeFlag(4, 2), A3DOverlay::kEdgeHidden);
    EXPECT_EQ(o->EdgeFlag(5, 0), A3DOverlay::kEdgeHidden);
    EXPECT_EQ(o->EdgeFlag(5, 1), A3DOverlay::kEdgeDrawn);
    // Along the straight sides only the rectangle's corners have vertical
    // edges: 4 corners of the 6 loop entries.
    int vertical = 0;
    // The step of 2 visits the first triangle of each pair, whose edge 1 is the vertical one. The
    // two nodes at x = 1 lie in the middle of a straight side, so 6 minus 2 leaves 4.
    for (std::int32_t t = 4; t < 4 + 2 * segments; t += 2) vertical += o->EdgeFlag(t, 1) == A3DOverlay::kEdgeDrawn;
    EXPECT_EQ(vertical, 4);
    // Nothing rises above the surface before it.
    EXPECT_EQ(o->GetOverlapNames(), "");
    // A lower parameter above the top is named.
    o->ClearValueParameters();
    o->AddValueParameter("Middle");
    o->AddValueParameter("Top");
    o->Compute(host, 0, nullptr);
    // Top is 10 everywhere and Middle only 5 to 7, so Top rises above the surface before it. Each
    // name is added with its separator in front, hence the leading comma.
    EXPECT_EQ(o->GetOverlapNames(), ", Top");
}

// A normal along the (1, 1, 1) diagonal gives 0, and one at right angles to it gives 10. The (-2,
// -2, -2) case shows that neither sign nor length counts, and the zero normal, which has no
// direction, gives 0.
TEST(ThreeDShading, TheSlopeAgainstTheLightGivesTheShade) {
    const struct {
        double nx, ny, nz;
        std::int32_t shade;
    } cases[] = {
        {1, 1, 1, 0}, {-2, -2, -2, 0}, {1, -1, 0, 10}, {0, 0, 0, 0}, {0, 0, 1, 6}, {0, 1, 1, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(A3DOverlay::ShadeOfNormal(c.nx, c.ny, c.nz), c.shade) << c.nx << " " << c.ny << " " << c.nz;
    }
}

// Turns a colour back into its 16-bit channels, so that tests compare the colour itself and not
// the handle behind it.
kit::Rgb16 RgbOf(const AColor& color) {
    kit::Rgb16 rgb{};
    COLOR_QueryRgb(color.Get(), &rgb.r, &rgb.g, &rgb.b);
    return rgb;
}

// The arguments are the colour switch, the shade and the class. Grey runs from 12288 at shade 0 to
// 57343 at shade 10, colour from 20480 to 65535, so a higher shade is brighter. The hue falls from
// 43691 at class 0 to 1 at class 10.
TEST(ThreeDColors, CachedColoursByClassAndShade) {
    for (std::int32_t m = 0; m <= 10; ++m) {
        // The product is divided as an integer, so the fraction is cut off: shade 1 adds 4505, not
        // 4505.5. The multiplication has to come first, or each step would lose the half.
        const auto value = static_cast<std::uint16_t>(12288 + m * 45055 / 10);
        EXPECT_EQ(RgbOf(A3DOverlay::CachedColor(false, m, 3)), kit::HsvToRgb(0, 0, value)) << m;
        for (std::int32_t l = 0; l <= 10; ++l) {
            const auto hue = static_cast<std::uint16_t>((10 - l) * 4369 + 1);
            const auto v = static_cast<std::uint16_t>(20480 + m * 45055 / 10);
            EXPECT_EQ(RgbOf(A3DOverlay::CachedColor(true, m, l)), kit::HsvToRgb(hue, 65535, v)) << m << " " << l;
        }
    }
    // Shade 10 is the full value; classes past the table take its last.
    EXPECT_EQ(RgbOf(A3DOverlay::CachedColor(true, 10, 5)), kit::HsvToRgb(5 * 4369 + 1, 65535, 65535));
    EXPECT_EQ(RgbOf(A3DOverlay::CachedColor(true, 4, 12)), RgbOf(A3DOverlay::CachedColor(true, 4, 10)));
}

TEST_F(ThreeDTest, TheSurfaceIsPaintedInItsColourAndShade) {
    // A flat surface seen from the top: every triangle faces (0, 0, 1),
    // shade 6; one colour value, class 5.
    ASSERT_NE(Mesh(2, 2, {{"Head", "5"}}, "Mesh", 10.0, 10.0), nullptr);
    auto* scale = static_cast<AScaleManager*>(document->GetScaleManager());
    scale->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));
    A3DOverlay* o = New3D();
    AXformMatrix top;
    top.SetIdentity();
    o->SetViewMatrix(top);
    o->SetShowLegend(0);
    o->SetShowHeadTitle(0);
    o->StoreBoundRect(ARealRect(1.0, 1.0, 10.0, 10.0));
    // The frame takes the chart over, so the fixture gives up its ownership to avoid deleting it
    // twice. The pointer o stays usable for the rest of the test.
    APictPostProc* frame = NewPictPostProcForOverlay(host, three.release());
    host->objects.push_back(frame);
    layers->SetCurrentLayer(host);
    layers->GetLayer(0)->SetVisible(0);
    // Other layers are hidden so that nothing they draw can cover the pixel that is read.
    for (std::int32_t i = 0; i < layers->CountLayers(); ++i) {
        if (layers->GetLayer(i) != host) layers->GetLayer(i)->SetVisible(0);
    }
    document->GetMainWindow()->Show();
    // Shade 6 adds 27033, giving a grey of 39321 and a shaded colour value of 47513. Without
    // shading the colour has its full value, and with both switches off the surface is white.
    const struct {
        std::int32_t color, shading;
        kit::Rgb16 expected;
    } cases[] = {
        {0, 1, kit::HsvToRgb(0, 0, 12288 + 6 * 45055 / 10)},
        {1, 0, kit::HsvToRgb(5 * 4369 + 1, 65535, 65535)},
        {1, 1, kit::HsvToRgb(5 * 4369 + 1, 65535, 20480 + 6 * 45055 / 10)},
        {0, 0, kit::Rgb16{0xFFFF, 0xFFFF, 0xFFFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.color << " " << c.shading);
        o->SetShowColor(c.color);
        o->SetAddShading(c.shading);
        // Compute, invalidate and drain have to run in this order before the capture, or the shot
        // could still show the previous case.
        o->Compute(host, 0, nullptr);
        layers->InvalidateDrawing();
        kit::testing::Drain();
        kit::Window* window = document->GetMainWindow()->GetKitWindow();
        const kit::CairoSurface shot = kit::testing::CaptureWindow(window);
        // The capture can be taller than the window's own box. The surplus lies above the content,
        // so it is added to y when the pixel is read.
        const int bar = shot.Height() - WGT_GetBox(window).h;
        const ARealRect plot = o->GetPlotRect();
        // Inside a triangle, away from every edge.
        const kit::Point p = frametest::WindowPixel(*document, *host, plot.x + plot.width * 0.3, plot.y + plot.height * 0.1);
        const std::uint32_t pixel = shot.Pixel(p.x, p.y + bar);
        // The expected 16-bit channel is cut to 8 bits by a shift, while a display may scale it
        // instead: 47513 shifted is 185, but divided by 257 it is 184.9. The tolerance of 1 covers
        // that difference.
        EXPECT_NEAR((pixel >> 16) & 0xff, c.expected.r >> 8, 1);
        EXPECT_NEAR((pixel >> 8) & 0xff, c.expected.g >> 8, 1);
        EXPECT_NEAR(pixel & 0xff, c.expected.b >> 8, 1);
    }
}

// ---- chart text

TEST_F(ThreeDTest, TheChartTextKeepsTheViewAndTheSwitches) {
    ASSERT_NE(Mesh(1, 1, {{"Head", "X()"}, {"Conc", "Y()"}}), nullptr);
    A3DOverlay* o = New3D();
    o->AddValueParameter("Head");
    // The quotes inside the name force the writer to escape them, and since the source has no such
    // parameter the same name also exercises the fallback on reading.
    o->SetColorParameter("Conc \"c\"");
    AXformMatrix view = A3DOverlay::RotationXYZ(-12.5, 33.0, 171.0);
    // A rotation leaves this cell at 0, so a value here shows that the whole matrix is written.
    // One third has no finite decimal form and tests that enough digits are kept for the 1e-12
    // comparison.
    view.At(3, 0) = 1.0 / 3.0;
    o->SetViewMatrix(view);
    o->SetAddShading(0);
    std::ostringstream out;
    o->WriteChartBody(out);
    const std::string body = out.str();
    EXPECT_NE(body.find("Parameter: \"Head\"\r\nTop Color Value: \"Conc \\\"c\\\"\"\r\nMatrix: { Cell11:"),
              std::string::npos);
    EXPECT_NE(body.find("\r\nCell21:"), std::string::npos);
    EXPECT_NE(body.find("\r\n}\r\nShow Color: 1\r\nAdd Shading: 0\r\n"), std::string::npos);
    // A border that is off is not written at all; the reader has to take the missing line as 0, as
    // checked below.
    EXPECT_EQ(body.find("Show Border"), std::string::npos);

    std::unique_ptr<APictPostProc> read(ReadChartBlock("3D CHART", body, host));
    ASSERT_NE(read, nullptr);
    auto* r = dynamic_cast<A3DOverlay*>(read->GetOverlay());
    ASSERT_NE(r, nullptr);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(r->GetViewMatrix().At(i, j), view.At(i, j), 1e-12) << i << j;
    }
    EXPECT_EQ(r->GetShowBorder(), 0);
    EXPECT_EQ(r->GetShowColor(), 1);
    EXPECT_EQ(r->GetAddShading(), 0);
    EXPECT_EQ(r->GetValueParameters(), std::vector<std::string>{"Head"});
    // The colour value is not a parameter of the source: the first is taken.
    EXPECT_EQ(r->GetColorParameter(), "Head");

    // The reader also takes Value and Color Value as keys, and the heading in mixed case. This
    // block has no matrix, so the view must be the default one.
    std::unique_ptr<APictPostProc> other(
        ReadChartBlock("3D Chart", "Value: \"Conc\"\r\nColor Value: \"Conc\"\r\nShow Border: 1\r\n", host));
    auto* b = dynamic_cast<A3DOverlay*>(other->GetOverlay());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetShowBorder(), 1);
    EXPECT_EQ(b->GetColorParameter(), "Conc");
    EXPECT_EQ(b->GetValueParameters(), std::vector<std::string>{"Conc"});
    EXPECT_EQ(b->GetViewMatrix(), A3DOverlay::DefaultViewMatrix());
}

// ---- project record

// The overlay base as a file of the version holds it: the points (0,0)
// (1,0) (0,1), the value range 1 to 3, everything else at its default.
void WriteBase(AStream& out, int version) {
    // The reader takes fields by position alone, so a write added, dropped or moved here shifts
    // everything after it.
    out.WriteInt(3);
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, std::pair{1.0, 0.0}, std::pair{0.0, 1.0}})
        out.WriteDouble(x).WriteDouble(y);
    out.WriteString("");
    for (int i = 0; i < 8; ++i) out.WriteDouble(0.0);  // extent, bound rectangle
    for (double v : {0.0, 0.0, 1.0, 1.0}) out.WriteDouble(v);
    out.WriteBool(true).WriteBool(true);
    if (version >= 82) out.WriteBool(true);
    out.WriteBool(false).WriteBool(false).WriteBool(false);
    out.WriteBool(false).WriteString("").WriteBool(false).WriteString("").WriteString("");
    out.WriteBool(true);
    out.WriteLong(3);
    out.WriteDouble(1.0).WriteDouble(3.0);
    out.WriteShort(0);
    for (int i = 0; i < 6; ++i) out.WriteDouble(0.0);
    // Versions from 81 on hold two integers and two doubles here, 79 and 80 one of each, and older
    // ones nothing.
    if (version >= 81) {
        out.WriteInt(0).WriteInt(0).WriteDouble(0.0).WriteDouble(0.0);
    } else if (version >= 79) {
        out.WriteInt(0).WriteDouble(0.0);
    }
}

// A 3D record by hand of the version: three stored points (0,0) (1,0)
// (0,1) with values 1, 2, 3 and one triangle.
MemoryFile ThreeDFile(int version, std::int32_t corner = 2, std::int32_t flagCount = 1, std::int32_t classCount = 1) {
    return oldlayer::OldFile(version, [&](AStream& out) {
        out.WriteInt(1);
        out.WriteTag(AStreamTag("3DOv"));
        WriteBase(out, version);
        // Before version 71 a chart had a single value parameter, stored as a bare name; later
        // ones store a count and then the names.
        if (version < 71) {
            out.WriteString("Head");
        } else {
            out.WriteInt(1).WriteString("Head");
        }
        out.WriteString("Conc");
        out.WriteBool(true).WriteBool(true).WriteBool(false);
        if (version > 72) out.WriteBool(false).WriteBool(false);
        out.WriteDouble(0.5);
        WriteXformMatrix(out, A3DOverlay::DefaultViewMatrix());
        // The auto scale switch. Files older than 80 lack it and are read with auto scale on.
        if (version >= 80) out.WriteBool(false);
        out.WriteInt(3);
        for (double v : {1.0, 2.0, 3.0}) out.WriteDouble(v);
        // Older files hold a colour value per point, newer ones a class per triangle. The values
        // 0, 5 and 10 average to 5 over a range of 10, which is the class 5 expected on reading.
        if (version < 73) {
            out.WriteInt(3);
            for (double v : {0.0, 5.0, 10.0}) out.WriteDouble(v);
        } else {
            out.WriteInt(classCount);
            for (std::int32_t i = 0; i < classCount; ++i) out.WriteInt(-3);
        }
        out.WriteInt(1);
        out.WriteInt(0).WriteInt(1).WriteInt(corner);
        if (version < 73) {
            out.WriteInt(3);
            // The 9.0 coordinates match no other point in the record, so they would show up if the
            // reader used them instead of rebuilding the points.
            for (int i = 0; i < 3; ++i) out.WriteDouble(9.0).WriteDouble(9.0);
        } else {
            out.WriteInt(flagCount);
            for (std::int32_t i = 0; i < flagCount; ++i) out.WriteShort(1).WriteShort(-1).WriteShort(-2);
            out.WriteInt(3);
            for (int i = 0; i < 3; ++i) WriteHomogeneousPoint(out, AHomogeneousPoint(i, 0.0, i * 2.0, 1.0));
        }
        oldlayer::WriteEnd(out);
    });
}

// The versions lie on both sides of the format changes: 70 has the single name, 72 the list with
// old colours and points, 73 the classes, flags and full points, and 82 the auto scale switch as
// well.
TEST(ThreeDStream, VersionsRestoreWhatTheyHold) {
    const struct {
        int version;
        bool needsCompute;
        std::int32_t flag, autoScale, classOfTriangle;
    } cases[] = {
        {70, true, 0, 1, 5},
        {72, true, 0, 1, 5},
        {73, false, 1, 1, -3},
        {82, false, 1, 0, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        MemoryFile file = ThreeDFile(c.version);
        std::int32_t after = 0;
        std::unique_ptr<A3DOverlay> read(oldlayer::ReadLayer<A3DOverlay>(file, after));
        ASSERT_NE(read, nullptr);
        // The marker behind the record is reached only if the reader consumed exactly the fields
        // that this version holds.
        EXPECT_EQ(after, oldlayer::kAfter);
        EXPECT_EQ(read->GetValueParameters(), std::vector<std::string>{"Head"});
        EXPECT_EQ(read->GetColorParameter(), "Conc");
        EXPECT_EQ(read->GetNeedsCompute() != 0, c.needsCompute);
        EXPECT_EQ(read->GetAutoScale(), c.autoScale);
        EXPECT_EQ(read->GetQuickOrder(), c.version > 72 ? 0 : 1);
        EXPECT_EQ(read->GetBuildWalls(), 0);
        ASSERT_EQ(read->CountTriangles(), 1);
        EXPECT_EQ(read->EdgeFlag(0, 0), c.flag);
        EXPECT_EQ(read->EdgeFlag(0, 1), c.version < 73 ? 0 : -1);
        ASSERT_EQ(read->GetColorClasses().size(), 1u);
        EXPECT_EQ(read->GetColorClasses()[0], c.classOfTriangle);
        // Old points are rebuilt from the source points and the values.
        ASSERT_EQ(read->GetPoints().size(), 3u);
        // An old point gets its height from value times scale, 3 times 0.5 being 1.5. From version
        // 73 on the stored height is taken as it is, 2 times 2.0 being 4.0.
        EXPECT_EQ(read->GetPoints()[2].z, c.version < 73 ? 1.5 : 4.0);
        // Laid out before any drawing: the triangle has its place in the
        // painting order and its screen points.
        EXPECT_EQ(read->GetDrawOrder(), std::vector<std::int32_t>{0});
        EXPECT_EQ(read->GetScreenPoints().size(), 3u);
        // Written again, read and written once more: the same bytes.
        MemoryFile again = picturetest::WrittenAgain(read.get());
        // The comparison starts from the first rewrite, not from the file built by hand, which may
        // be of an older version. Even a chart from version 70 then comes back without needing
        // Compute.
        std::unique_ptr<A3DOverlay> reread(oldlayer::ReadLayer<A3DOverlay>(again, after));
        ASSERT_NE(reread, nullptr);
        EXPECT_EQ(picturetest::WrittenAgain(reread.get()).bytes, again.bytes);
        EXPECT_EQ(reread->GetNeedsCompute(), 0);
    }
}

TEST(ThreeDStream, CornersAndFlagCountsOutsideTheStoredPointsAreABadFormat) {
    // With three stored points the valid corners are 0 to 2, so 3 is the first one past the end.
    for (const std::int32_t corner : {3, -1, 1000}) {
        SCOPED_TRACE(corner);
        MemoryFile file = ThreeDFile(82, corner);
        picturetest::ExpectRefusedObject<A3DOverlay>(file);
    }
    // Two sets of edge flags for a single triangle.
    MemoryFile flags = ThreeDFile(82, 2, 2);
    picturetest::ExpectRefusedObject<A3DOverlay>(flags);
    MemoryFile old = ThreeDFile(70, 7);
    picturetest::ExpectRefusedObject<A3DOverlay>(old);
    // Classes that do not match the triangles are made again.
    MemoryFile classes = ThreeDFile(82, 2, 1, 2);
    std::int32_t after = 0;
    std::unique_ptr<A3DOverlay> read(oldlayer::ReadLayer<A3DOverlay>(classes, after));
    ASSERT_NE(read, nullptr);
    // Version 82 stores no colour values to work from, so the class made again is the middle one,
    // 5.
    EXPECT_EQ(read->GetColorClasses(), std::vector<std::int32_t>{5});
}

}  // namespace
