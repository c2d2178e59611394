// Seeds of the project-reading targets, made by the program itself: new
// projects, and projects whose layers hold contours, a mesh, global
// variables, time periods and search requests; each is written as a project
// file, and the bodies of its contour families and meshes as objects of
// their own.
#pragma once

#include "document/functions/AVariableFunCx.h"
#include "document/layers/ALayer.h"
#include "document/layers/ALayerInfo.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/ASearchRequest.h"
#include "document/layers/ATimeManager.h"
#include "document/project/AMeshDocument.h"
#include "framework/AApplication.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AFileStream.h"
#include "framework/base/AMemoryFile.h"
#include "framework/base/GeneralValue.h"
#include "geometry/APolygon.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "meshlayers/AGraphicTriElement.h"
#include "meshlayers/AMeshLayer.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fuzzseeds {

inline void WriteFile(const std::string& folder, const std::string& name, const std::vector<char>& bytes) {
    std::filesystem::create_directories(folder);
    std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A stream in the project body's sub-mode, written by `write`.
template <class Write>
std::vector<char> StreamBytes(Write write) {
    AMemoryFile file;
    {
        AFileStream stream(file, AStream::kWriteMode);
        stream.SetBinary(1);
        write(stream);
        stream.Flush();
    }
    return file.Bytes();
}

inline APolygon Square(double x, double y, double side) {
    return APolygon{ARealPoint(x, y), ARealPoint(x + side, y), ARealPoint(x + side, y + side), ARealPoint(x, y + side),
                    ARealPoint(x, y)};
}

inline void AddContours(ALayer* layer) {
    auto* contours = dynamic_cast<AContourLayer*>(layer);
    if (contours == nullptr) return;
    contours->AddContour(new AGraphicContour(Square(0, 0, 100)), false);
    contours->AddContour(new AGraphicContour(Square(20, 20, 30)), false);
    contours->AddContour(new AGraphicContour(APolygon{ARealPoint(-5, 50), ARealPoint(105, 60)}), false);
}

inline void AddMesh(ALayer* layer) {
    auto* mesh = dynamic_cast<AMeshLayer*>(layer);
    if (mesh == nullptr) return;
    std::vector<AGraphicNode*> nodes;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) nodes.push_back(new AGraphicNode(ARealPoint(10.0 * x, 10.0 * y)));
    }
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            AGraphicNode* a = nodes[static_cast<std::size_t>(3 * y + x)];
            AGraphicNode* b = nodes[static_cast<std::size_t>(3 * y + x + 1)];
            AGraphicNode* c = nodes[static_cast<std::size_t>(3 * y + x + 3)];
            AGraphicNode* d = nodes[static_cast<std::size_t>(3 * y + x + 4)];
            mesh->GetGraphicMesh().AddElement(new AGraphicTriElement(a, b, d));
            mesh->GetGraphicMesh().AddElement(new AGraphicTriElement(a, d, c));
        }
    }
}

// Writes the seeds of the project, mesh and contour targets below `folder`
// (project/, mesh_body/, contour_body/).
inline void WriteProjectSeeds(AApplication* application, const std::string& folder) {
    for (int filled = 0; filled < 2; ++filled) {
        auto project = std::make_unique<AMeshDocument>();
        project->InitDocument(application, nullptr, nullptr);
        project->SetUpNewDocument(0);
        ALayerManager* layers = project->GetLayerManager();
        if (filled != 0) {
            for (std::int32_t i = 0; i < layers->CountLayers(); ++i) {
                ALayer* layer = layers->GetLayer(i);
                AddContours(layer);
                AddMesh(layer);
                if (i < 2) layer->GetLayerInfo().SetSearchRequest(ASearchRequest());
            }
            ADataHandler* real = ADataHandlerManager::FindByCode(valuetype::kReal);
            project->GetGlobalVariables()->AddVariable("Depth", real, "12.5", "");
            project->GetGlobalVariables()->AddVariable("Twice", real, "Depth * 2", "");
            ATimePeriod period;
            period.name = "Spring";
            project->GetTimeManager()->Periods().push_back(period);
        }
        WriteFile(folder + "/project", filled != 0 ? "filled.lwb" : "new.lwb",
                  StreamBytes([&](AStream& stream) { project->Write(stream); }));
        for (std::int32_t i = 0; filled != 0 && i < layers->CountLayers(); ++i) {
            ALayer* layer = layers->GetLayer(i);
            if (auto* mesh = dynamic_cast<AMeshLayer*>(layer); mesh != nullptr && mesh->GetGraphicMesh().ElementCount() > 0) {
                WriteFile(folder + "/mesh_body", layer->GetName() + ".bin", StreamBytes([&](AStream& stream) {
                              WriteObjectRef(stream, &mesh->GetGraphicMesh());
                          }));
            }
            if (auto* contours = dynamic_cast<AContourLayer*>(layer); contours != nullptr && contours->FindContourFamily() != nullptr) {
                WriteFile(folder + "/contour_body", layer->GetName() + ".bin",
                          StreamBytes([&](AStream& stream) { WriteObjectRef(stream, contours->FindContourFamily()); }));
            }
        }
    }
    while (!application->QueueIsEmpty()) delete application->NextEvent();
}

}  // namespace fuzzseeds
