// A project for the overlays' benchmarks: a mesh layer "Big" of about a
// given number of triangles over a square of unit cells, with node
// parameters, beside an empty "Maps" layer "Charts" that hosts the chart,
// the drawing being the square.  Headless, on the program's resources.
#pragma once

#include "bench/HeadlessProject.h"
#include "bench/TriangleLattice.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/project/AMeshDocument.h"
#include "expression/AExpression.h"
#include "framework/base/ADataHandlerManager.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"
#include "meshlayers/AMeshLayer.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace benchsupport {

struct MeshChartProject {
    MeshChartProject(std::int32_t triangles, const std::vector<std::pair<std::string, std::string>>& parameters) {
        benchsupport::OpenHeadlessResources();
        document = std::make_unique<AMeshDocument>();
        document->InitDocument(nullptr, nullptr, nullptr);
        document->SetUpNewDocument(0);
        side = static_cast<std::int32_t>(std::ceil(std::sqrt(triangles / 2.0)));
        static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(0, 0, side, side));
        ALayerManager* layers = document->GetLayerManager();
        mesh = static_cast<AMeshLayer*>(layers->AddLayer("Big", "Mesh", nullptr));
        FillTriangleLattice(mesh->GetGraphicMesh(), side);
        mesh->GetLayerInfo().GetParameterList().DeleteAll();
        ADataHandler* real = ADataHandlerManager::FindByName("Real");
        for (const auto& [name, text] : parameters) {
            auto* expression = new AExpression(mesh, real);
            expression->SetText(text);
            mesh->AddParameter(ALayer::kNodeParameters, name, "", real, expression);
        }
        host = layers->AddLayer("Charts", "Maps", nullptr);
    }
    MeshChartProject(const MeshChartProject&) = delete;
    MeshChartProject& operator=(const MeshChartProject&) = delete;
    ~MeshChartProject() {
        document.reset();
        kit::res::CloseAllLibraries();
    }

    std::unique_ptr<AMeshDocument> document;
    AMeshLayer* mesh = nullptr;
    ALayer* host = nullptr;
    std::int32_t side = 0;
};

}  // namespace benchsupport
