// The mesh's point, side and element questions answered through the bucket
// grid of element boxes agree with the plain scan of every element, also
// after nodes moved, and elements came and went.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "geometry/ARealSegment.h"
#include "tests/meshlayers/MeshInLayerFixture.h"

namespace {

using meshtest::Node;
using meshtest::Tri;

// The plain scans of the abstract mesh, for comparison.
std::int32_t ScanContaining(const AGraphicMesh& mesh, const ARealPoint& p) {
    for (std::int32_t i = 0; i < mesh.ElementCount(); ++i) {
        if (mesh.GetElement(i)->ContainsPoint(p)) return i;
    }
    return -1;
}
bool ScanCrosses(const AGraphicMesh& mesh, const ARealSegment& s) {
    for (std::int32_t i = 0; i < mesh.ElementCount(); ++i) {
        if (mesh.GetElement(i)->CrossedBySegment(s)) return true;
    }
    return false;
}
bool ScanOverlaps(const AGraphicMesh& mesh, const AElement& e) {
    for (std::int32_t i = 0; i < mesh.ElementCount(); ++i) {
        if (mesh.GetElement(i)->Overlaps(e)) return true;
    }
    return false;
}

void ExpectAgreement(AGraphicMesh& mesh, std::mt19937& random) {
    std::uniform_real_distribution<double> coordinate(-1.0, 22.0);
    std::uniform_real_distribution<double> step(-1.5, 1.5);
    for (int k = 0; k < 400; ++k) {
        const ARealPoint p(coordinate(random), coordinate(random));
        // Points on nodes and edges too.
        const ARealPoint q = k % 4 == 0 ? ARealPoint(std::round(p.x), std::round(p.y)) : p;
        ASSERT_EQ(mesh.ElementContaining(q), ScanContaining(mesh, q)) << q.x << "," << q.y;
        const ARealSegment side(q, ARealPoint(q.x + step(random), q.y + step(random)));
        ASSERT_EQ(mesh.SegmentCrossesElements(side), ScanCrosses(mesh, side)) << q.x << "," << q.y;
        AGraphicNode a(q), b(ARealPoint(q.x + 0.7, q.y)), c(ARealPoint(q.x, q.y + 0.7));
        AGraphicTriElement triangle(&a, &b, &c);
        ASSERT_EQ(mesh.OverlapsAnyElement(triangle), ScanOverlaps(mesh, triangle)) << q.x << "," << q.y;
        triangle.DetachFromNodes();
    }
}

TEST(MeshSearchTest, NearElementQuestionsAnswerAsThePlainScan) {
    AGraphicMesh mesh;
    std::mt19937 random(11);
    meshtest::Lattice(mesh, 20, 20, 0, 0, 1);  // 800 triangles
    ExpectAgreement(mesh, random);
    // Nodes move (the index must see it), elements go, numbers change order.
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    for (std::int32_t i = 0; i < mesh.NodeCount(); i += 3) {
        AGraphicNode* node = mesh.GetGraphicNode(i);
        node->SetPosition(ARealPoint(node->Position().x + jitter(random), node->Position().y + jitter(random)));
    }
    ExpectAgreement(mesh, random);
    for (int k = 0; k < 50; ++k) {
        AGraphicElement* handle = mesh.GetElementHandle(k * 7);
        mesh.RemoveElement(handle);
        handle->GetElement()->DetachFromNodes();
        handle->DeleteElement();
    }
    ExpectAgreement(mesh, random);
    // A low number goes first: every later element moves one place on.
    mesh.AddElement(Tri(Node(30, 30), Node(31, 30), Node(30, 31), 0));
    ExpectAgreement(mesh, random);
}

// Points just outside the mesh's side, within the tolerance of the
// elements' point test or just beyond it: the elements near them answer as
// the plain scan of every element does, for small elements and large ones.
TEST(MeshSearchTest, PointsBesideTheMeshSideAnswerAsThePlainScan) {
    for (const double size : {1.0, 1000.0}) {
        SCOPED_TRACE(size);
        AGraphicMesh mesh;
        meshtest::Lattice(mesh, 20, 20, 0, 0, size);  // 800 triangles
        // A millionth of a triangle's width plus height is 2e-6 of its side.
        for (const double offset : {1e-7, 1e-6, 1.9e-6, 2.1e-6, 3e-6}) {
            for (const double along : {0.5, 7.25, 19.9}) {
                for (const ARealPoint q : {ARealPoint(-offset * size, along * size),
                                           ARealPoint(along * size, (20.0 + offset) * size)}) {
                    EXPECT_EQ(mesh.ElementContaining(q), ScanContaining(mesh, q)) << q.x << "," << q.y;
                }
            }
        }
    }
}

}  // namespace
