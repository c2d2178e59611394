// The linear contour map against an independent tracer: on a mesh of 2 000
// random nodes (their Delaunay triangulation), every point of every line
// lies where matplotlib's tricontour puts a crossing of the same level, and
// every crossing matplotlib finds is a point of one of the lines.
#include "overlays/AContoursOverlay.h"

#include "geometry/XTopologyHandler.h"
#include "meshlayers/AMeshLayer.h"
#include "overlays/AOverlayKindRegistry.h"
#include "tests/meshlayers/MeshTestSupport.h"
#include "tests/overlays/ColorMapFixture.h"
#include "tests/support/NeededTools.h"
#include "tests/support/PythonModule.h"
#include "tests/support/TriangulatedNodes.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

// Reads a header of three counts (nodes, triangles, levels), then a line "x y z" for each node, a
// line of three node indices for each triangle and one line with the levels. It writes a line
// "level x y" for each contour point, the level as its index from 0. The test's writer and reader
// below must keep to this layout. The Agg backend lets it run without a display.
constexpr const char* kTracer = R"(
import sys
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
from matplotlib.tri import Triangulation
lines = open(sys.argv[1]).read().split("\n")
n, t, l = map(int, lines[0].split())
x, y, z = [], [], []
for i in range(1, n + 1):
    a, b, c = map(float, lines[i].split())
    x.append(a); y.append(b); z.append(c)
tris = [list(map(int, lines[1 + n + k].split())) for k in range(t)]
levels = [float(v) for v in lines[1 + n + t].split()]
cs = plt.tricontour(Triangulation(x, y, tris), z, levels=levels)
with open(sys.argv[2], "w") as out:
    for i, segs in enumerate(cs.allsegs):
        for seg in segs:
            for p in seg:
                out.write("%d %.17g %.17g\n" % (i, p[0], p[1]))
)";

// The process id keeps test processes that run at the same time from overwriting each other's
// files.
std::string TempName(const char* stem) {
    return "/tmp/velmo-contours-" + std::to_string(getpid()) + "-" + stem;
}

// Adds nothing to the fixture; it gives the suite its own name and takes over the layers and host
// used below.
class ContoursAgainstMatplotlib : public colormaptest::ColorMapTest {};

TEST_F(ContoursAgainstMatplotlib, EveryLinePointIsACrossingOfTheSameLevel) {
    const std::string python = testsupport::PythonWithModule("matplotlib");
    if (python.empty()) VELMO_SKIP_WITHOUT_TOOL() << "python3-matplotlib is not installed";
    const testsupport::NodeSet nodes = testsupport::RandomNodes(2000, 94);
    // Only the triangles are taken from this topology, so a value of 0 at every node does; the
    // contoured values come from the Head expression.
    const auto delaunay = testsupport::DelaunayTopology(nodes, [](double, double) { return 0.0; });
    ASSERT_NE(delaunay, nullptr);
    auto* mesh = dynamic_cast<AMeshLayer*>(layers->AddLayer("Random", "Mesh", nullptr));
    ASSERT_NE(mesh, nullptr);
    std::vector<AGraphicNode*> graphicNodes;
    // Node i goes to index i, so the vertex numbers of the triangulation index this vector
    // directly; the number given to the node itself counts from 1.
    for (std::int32_t i = 0; i < nodes.Count(); ++i)
        graphicNodes.push_back(meshtest::Node(nodes.x[static_cast<std::size_t>(i)],
                                              nodes.y[static_cast<std::size_t>(i)], i + 1));
    for (std::int32_t t = 0; t < delaunay->TriangleCount(); ++t) {
        mesh->GetGraphicMesh().AddElement(meshtest::Tri(graphicNodes[static_cast<std::size_t>(delaunay->TriangleVertex(t, 0))],
                                                        graphicNodes[static_cast<std::size_t>(delaunay->TriangleVertex(t, 1))],
                                                        graphicNodes[static_cast<std::size_t>(delaunay->TriangleVertex(t, 2))]));
    }
    mesh->GetLayerInfo().GetParameterList().DeleteAll();
    auto* expression = new AExpression(mesh, ADataHandlerManager::FindByName("Real"));
    expression->SetText("SIN(3 * X()) + COS(5 * Y()) * X()");
    mesh->AddParameter(ALayer::kNodeParameters, "Head", "", ADataHandlerManager::FindByName("Real"), expression);

    std::unique_ptr<AContoursOverlay> contours(
        dynamic_cast<AContoursOverlay*>(NewOverlayOfKind(AContoursOverlay::kKindName, host)));
    ASSERT_NE(contours, nullptr);
    contours->SetValueParameter("Head");
    contours->SetAlgorithm("Linear");
    contours->Compute(host, 1, nullptr);
    const auto& levels = contours->GetLevels();
    // Too few levels would leave little to compare.
    ASSERT_GE(levels.size(), 10u);

    // The topology contoured: its nodes (with their values) and triangles,
    // and the levels of the linear contouring.
    XTopologyHandler* topology = mesh->GetTopologyHandler();
    ASSERT_NE(topology, nullptr);
    // A node dropped or merged on the way into the mesh would show here.
    ASSERT_EQ(topology->VertexCount(), nodes.Count());
    const std::string input = TempName("in.txt");
    const std::string output = TempName("out.txt");
    {
        std::ofstream out(input);
        // 17 significant digits bring a double back unchanged; the default 6 would shift the
        // crossings by far more than the tolerance of 1e-9.
        out.precision(17);
        out << topology->VertexCount() << " " << topology->TriangleCount() << " " << levels.size() << "\n";
        for (std::int32_t i = 0; i < topology->VertexCount(); ++i) {
            const ARealPoint p = topology->VertexPoint(i);
            out << p.x << " " << p.y << " " << *topology->VertexValue(i, 1) << "\n";
        }
        for (std::int32_t t = 0; t < topology->TriangleCount(); ++t)
            out << topology->TriangleVertex(t, 0) << " " << topology->TriangleVertex(t, 1) << " "
                << topology->TriangleVertex(t, 2) << "\n";
        // The values must be those the linear contouring traces, a hundredth of delta above the
        // round level: a minimum of 0 and a delta of 10 give 0.1, 10.1, 20.1. Their order ties the
        // tracer's index to levels[i].
        for (std::size_t i = 0; i < levels.size(); ++i)
            out << contours->GetMinimum() + 0.01 * contours->GetDelta() + static_cast<double>(i) * contours->GetDelta()
                << " ";
        out << "\n";
    }
    const std::string script = TempName("tracer.py");
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before Python starts.
    std::ofstream(script) << kTracer;
    const std::string command = python + " " + script + " " + input + " " + output;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // Sized by the levels, so a level without any crossing keeps an empty list.
    std::vector<std::vector<ARealPoint>> theirs(levels.size());
    {
        std::ifstream in(output);
        std::size_t level = 0;
        double x = 0.0;
        double y = 0.0;
        while (in >> level >> x >> y) {
            ASSERT_LT(level, theirs.size());
            theirs[level].push_back({x, y});
        }
    }
    for (const std::string& file : {input, output, script}) std::remove(file.c_str());

    // The tolerance applies to each coordinate separately and absorbs the rounding of two
    // different interpolations.
    auto near = [](const std::vector<ARealPoint>& points, const ARealPoint& p) {
        for (const ARealPoint& q : points) {
            if (std::fabs(q.x - p.x) <= 1e-9 && std::fabs(q.y - p.y) <= 1e-9) return true;
        }
        return false;
    };
    std::size_t compared = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        std::vector<ARealPoint> ours;
        // The lines of a level are joined into one list, so neither their order nor where they
        // start and end matters.
        for (const auto& line : levels[i]) ours.insert(ours.end(), line.begin(), line.end());
        ASSERT_FALSE(theirs[i].empty() && !ours.empty()) << "level " << i;
        for (const ARealPoint& p : ours) {
            ASSERT_TRUE(near(theirs[i], p)) << "level " << i << " point " << p.x << " " << p.y;
            ++compared;
        }
        // The way back: without it, a line the overlay failed to trace would go unnoticed.
        for (const ARealPoint& p : theirs[i]) ASSERT_TRUE(near(ours, p)) << "level " << i << " missed " << p.x << " " << p.y;
    }
    // Two empty lists agree at every level, so a minimum number of compared points is asked for.
    EXPECT_GT(compared, 1000u);
}

}  // namespace
