// A registered mesh layer of a new project, headless, for the tests that need the
// layer's pixels, selection and drags.
#pragma once

#include <string>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "framework/ProgramEntry.h"
#include "meshlayers/AMeshLayer.h"
#include "meshlayers/AQuadMeshLayer.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/meshlayers/MeshTestSupport.h"

namespace meshtest {

class MeshInLayerTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        NewProjectTest::SetUp();
        RunStartupFunctions();
        layer = dynamic_cast<AMeshLayer*>(document->GetLayerManager()->AddLayer("Mesh", "Mesh", nullptr));
        ASSERT_NE(layer, nullptr);
        static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));
        mesh = &layer->GetGraphicMesh();
    }

    ALocalPoint Pixel(double x, double y) {
        ALocalPoint p;
        layer->RealToScreen(ARealPoint(x, y), p);
        return p;
    }
    // The pixel that the finders take for the real point (they look one
    // pixel up and left of the pointer).
    ALocalPoint PointerAt(double x, double y) {
        const ALocalPoint p = Pixel(x, y);
        return ALocalPoint{p.x + 1, p.y + 1};
    }
    ARealPoint Real(ALocalPoint offset) {
        ARealPoint r;
        layer->GetScaleManager()->PixelDeltaToReal(offset, r);
        return r;
    }

    AMeshLayer* layer = nullptr;
    AGraphicMesh* mesh = nullptr;
};

// A lattice of (columns + 1) x (rows + 1) nodes at origin + (i, j) * step,
// each square split into two counter-clockwise triangles; nodes are
// numbered row by row from 1, triangles in order from 1.
inline std::vector<AGraphicNode*> Lattice(AGraphicMesh& mesh, int columns, int rows, double ox, double oy,
                                          double step) {
    std::vector<AGraphicNode*> nodes;
    for (int j = 0; j <= rows; ++j) {
        for (int i = 0; i <= columns; ++i) nodes.push_back(Node(ox + i * step, oy + j * step, j * (columns + 1) + i + 1));
    }
    const auto at = [&](int i, int j) { return nodes[static_cast<std::size_t>(j * (columns + 1) + i)]; };
    std::int32_t number = 0;
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            mesh.AddElement(Tri(at(i, j), at(i + 1, j), at(i + 1, j + 1), ++number));
            mesh.AddElement(Tri(at(i, j), at(i + 1, j + 1), at(i, j + 1), ++number));
        }
    }
    return nodes;
}

}  // namespace meshtest
