// The quadrilateral mesh layer "QuadMesh" ("Quad Mesh", saved under
// "QMsl"): a mesh layer with its own export template, quadrilateral
// generation, no refinement, and the command that reads a mesh from a grid.
#pragma once

#include "meshlayers/AMeshLayer.h"

class AQuadMeshLayer : public AMeshLayer {
public:
    // An empty layer that Read fills and Attach binds.
    AQuadMeshLayer() = default;
    AQuadMeshLayer(ACommandHandler* nextHandler, AView* superView, ALocalPoint origin, const std::string& typeName,
                   ALayerManager* manager);

    AStreamTag StreamTag() const override;
    std::int32_t GeneratesTriangles() const override { return 0; }
    void SetUpMenus() override;
    void DoMenuCommand(std::int32_t number) override;
    // Whether some layer of the project holds a grid.
    std::int32_t GridLayerAvailable() const;
};
