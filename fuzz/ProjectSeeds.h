// Seeds of the project-reading targets, made by the program itself: new
// projects, projects whose layers hold contours, a mesh, global variables,
// time periods and search requests, and one with every kind of overlay
// over a mesh; each is written as a project
// file, and the bodies of its contour families and meshes as objects of
// their own.
#pragma once

#include "document/functions/AVariableFunCx.h"
#include "document/layers/ALayer.h"
#include "document/layers/ALayerInfo.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/ASearchRequest.h"
#include "document/layers/AParameterInfo.h"
#include "expression/AExpression.h"
#include "document/layers/ATimeManager.h"
#include "document/layers/ParametersInfoBlock.h"
#include "document/layers/GlobalVariablesText.h"
#include "document/layers/LayerDescriptionText.h"
#include "document/project/DefaultProject.h"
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
#include "picture/APictArc.h"
#include "picture/APictCircle.h"
#include "picture/APictLayer.h"
#include "picture/APictPolygon.h"
#include "tests/framework/base/AliasingStream.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <locale>
#include <sstream>
#include <string_view>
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

// The body of an object by reference as the body targets read it: the
// layer's parameter expressions first (the keys of the body's value
// tables), then the object; the layer itself is written as none.
inline std::vector<char> BodyBytes(XSaveable* object, ALayer* layer) {
    AMemoryFile file;
    {
        AliasingStream stream(file, layer->Saveable(), nullptr);
        stream.SetBinary(1);
        const ParametersInfoBlock& parameters = layer->GetLayerInfo().GetParameterList();
        stream.WriteInt(parameters.Count());
        for (std::int32_t i = 0; i < parameters.Count(); ++i) WriteObjectRef(stream, parameters[i]->GetExpression());
        WriteObjectRef(stream, object);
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
    // Each of the layer's own kind: a domain layer's are domain contours.
    contours->AddContour(contours->NewContour(Square(0, 0, 100)), false);
    contours->AddContour(contours->NewContour(Square(20, 20, 30)), false);
    contours->AddContour(contours->NewContour(APolygon{ARealPoint(-5, 50), ARealPoint(105, 60)}), false);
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

// A polygon with an extra-info text, an arc through 0 degrees and a circle
// on a picture layer.
inline void AddPictures(ALayer* layer) {
    auto* pictures = dynamic_cast<APictLayer*>(layer);
    if (pictures == nullptr) return;
    auto* polygon = new APictPolygon(APolygon{ARealPoint(0, 0), ARealPoint(40, 0), ARealPoint(40, 30)});
    polygon->SetExtraInfo("pond");
    pictures->AddToContainer(polygon);
    pictures->AddToContainer(new APictArc(ARealPoint(50, 50), 10, 350, 10));
    auto* circle = new APictCircle(ARealPoint(20, 70), 5);
    circle->SetColorIndex(-3);
    pictures->AddToContainer(circle);
}

// Every kind of overlay over the first mesh layer (given a mesh), in frames
// of the first picture layer, made as a chart description is imported.
inline void AddOverlays(ALayerManager* layers) {
    std::string mesh;
    APictLayer* pictures = nullptr;
    for (std::int32_t i = 0; i < layers->CountLayers(); ++i) {
        ALayer* layer = layers->GetLayer(i);
        if (mesh.empty() && dynamic_cast<AMeshLayer*>(layer) != nullptr) {
            AddMesh(layer);
            mesh = layer->GetName();
        }
        if (pictures == nullptr) pictures = dynamic_cast<APictLayer*>(layer);
    }
    if (mesh.empty() || pictures == nullptr) return;
    std::string text = "*";
    for (const char* chart : {"Contours Chart", "Arrows Chart", "Color Map Chart", "CrossSection Chart",
                              "Path Lines Chart", "3D Chart"}) {
        text += std::string(chart) + ":{Source Layer: \"" + mesh + "\"\nBound Rect: { Origin: { x: 0\ny: 0}\n" +
                "Extent:{x: 5\ny: 5}}\n}\n";
    }
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    ARealRect extent(0.0, 0.0, -1.0, -1.0);
    // The import's undo record: the objects stay with the layer.
    std::unique_ptr<AObject> record(pictures->Import(in, 0, extent, 0, 0, 0, nullptr));
}

// Writes the seeds of the project, mesh, contour and text targets below
// `folder` (project/, mesh_body/, contour_body/, layertext/).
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
                AddPictures(layer);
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
            if (auto* contours = dynamic_cast<AContourLayer*>(layer); contours != nullptr && contours->FindContourFamily() != nullptr) {
                WriteFile(folder + "/contour_body", (layer->GetLayerInfoConst().GetTypeName() == "Domain" ? "domain" : "information") + std::string("-family.bin"),
                          BodyBytes(contours->FindContourFamily(), layer));
            }
        }
    }
    {
        auto project = std::make_unique<AMeshDocument>();
        project->InitDocument(application, nullptr, nullptr);
        project->SetUpNewDocument(0);
        AddOverlays(project->GetLayerManager());
        WriteFile(folder + "/project", "overlays.lwb", StreamBytes([&](AStream& stream) { project->Write(stream); }));
    }
    {
        AMeshLayer layer;
        AddMesh(&layer);
        WriteFile(folder + "/mesh_body", "strip.bin", BodyBytes(&layer.GetGraphicMesh(), &layer));
    }
    // The texts: the default project's layers, every layer of a project as
    // the layers dialog writes it, and global variables as the dialog
    // copies them.
    const auto text = [](char reader, const std::string& body) {
        std::vector<char> bytes{reader};
        bytes.insert(bytes.end(), body.begin(), body.end());
        return bytes;
    };
    WriteFile(folder + "/layertext", "default-layers", text('L', DefaultProjectText()));
    WriteFile(folder + "/layertext", "default-dialog", text('D', DefaultProjectText()));
    {
        auto project = std::make_unique<AMeshDocument>();
        project->InitDocument(application, nullptr, nullptr);
        project->SetUpNewDocument(0);
        std::string layersText;
        for (std::int32_t i = 0; i < project->GetLayerManager()->CountLayers(); ++i) {
            layersText += LayerDescriptionText(project->GetLayerManager()->GetLayer(i)->GetLayerInfoConst());
        }
        WriteFile(folder + "/layertext", "written-layers", text('L', layersText));
    }
    AStringBlock names, types, layers, values;
    for (const char* line : {"Pi", "Depth", "Flag", "Near"}) names.InsertAt(line);
    for (const char* type : {"Real", "Integer", "Boolean", "Real"}) types.InsertAt(type);
    for (const char* layer : {"No Layer", "Layer 1", "No Layer", "Top"}) layers.InsertAt(layer);
    for (const char* value : {"3.14159", "12", "1", "X()"}) values.InsertAt(value);
    std::string variables;
    FormatGlobalVariables(variables, names, types, layers, values, "\r\n");
    WriteFile(folder + "/layertext", "variables", text('V', variables + "# a comment\r\n\t# another = 1\r\n"));
    while (!application->QueueIsEmpty()) delete application->NextEvent();
}

// Writes the damaged files that reached the faults mended with these
// targets below `folder` (project/, mesh_body/, contour_body/, layertext/):
// objects of two owners, a time that is not a number, bodies cut short, an
// indented "#" variable and layer texts with parameters.
inline void WriteDamagedInputs(AApplication* application, const std::string& folder) {
    auto project = std::make_unique<AMeshDocument>();
    project->InitDocument(application, nullptr, nullptr);
    project->SetUpNewDocument(0);
    ALayerManager* layers = project->GetLayerManager();
    ALayer* second = layers->AddLayer("Second", "Information", nullptr);
    AContourLayer* firstContours = nullptr;
    for (std::int32_t i = 0; i < layers->CountLayers(); ++i) {
        ALayer* layer = layers->GetLayer(i);
        AddContours(layer);
        AddMesh(layer);
        layer->GetLayerInfo().SetSearchRequest(ASearchRequest());
        if (auto* contours = dynamic_cast<AContourLayer*>(layer); contours != nullptr && layer != second &&
                                                                   layer->GetLayerInfoConst().GetTypeName() == "Information") {
            firstContours = contours;
        }
    }
    const auto aliased = [&](const XSaveable* alias, const XSaveable* target) {
        AMemoryFile file;
        {
            AliasingStream stream(file, alias, target);
            project->Write(stream);
            stream.Flush();
        }
        return file.Bytes();
    };
    WriteFile(folder + "/project", "search-request-of-two-layers",
              aliased(layers->GetLayer(1)->GetLayerInfo().GetSearchRequest(),
                      layers->GetLayer(0)->GetLayerInfo().GetSearchRequest()));
    if (firstContours != nullptr) {
        WriteFile(folder + "/project", "contour-family-of-two-layers",
                  aliased(dynamic_cast<AContourLayer*>(second)->FindContourFamily(), firstContours->FindContourFamily()));
    }
    const std::vector<char> whole = StreamBytes([&](AStream& stream) { project->Write(stream); });
    // The current time made not a number: it follows the time manager's
    // periods (name, length, repeat count, kind, steps, factor), time unit,
    // start, selection and enabled flag.
    {
        const std::size_t tag = std::string_view(whole.data(), whole.size()).find("TMgr");
        const auto intAt = [&](std::size_t at) {
            std::int32_t value = 0;
            std::memcpy(&value, whole.data() + at, sizeof value);
            return value;
        };
        std::size_t at = tag + 8;
        for (std::int32_t i = 0; i < intAt(tag + 4); ++i) at += 4 + static_cast<std::size_t>(intAt(at)) + 28;
        at += 4 + 8 + 4 + 1;
        std::vector<char> bytes = whole;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        std::memcpy(bytes.data() + at, &nan, sizeof nan);
        WriteFile(folder + "/project", "current-time-not-a-number", bytes);
    }
    // Cut inside the contours and the mesh: what was read before goes.
    for (const double share : {0.35, 0.55, 0.75}) {
        const auto cut = static_cast<std::ptrdiff_t>(share * static_cast<double>(whole.size()));
        WriteFile(folder + "/project", "cut-at-" + std::to_string(static_cast<int>(share * 100)),
                  std::vector<char>(whole.begin(), whole.begin() + cut));
    }
    const auto cuts = [&](const std::string& target, const std::string& name, const std::vector<char>& body) {
        for (const double share : {0.5, 0.8}) {
            const auto cut = static_cast<std::ptrdiff_t>(share * static_cast<double>(body.size()));
            WriteFile(folder + target, name + "-cut-at-" + std::to_string(static_cast<int>(share * 100)),
                      std::vector<char>(body.begin(), body.begin() + cut));
        }
    };
    if (firstContours != nullptr) {
        cuts("/contour_body", "family", BodyBytes(firstContours->FindContourFamily(), firstContours));
    }
    {
        AMeshLayer layer;
        AddMesh(&layer);
        cuts("/mesh_body", "strip", BodyBytes(&layer.GetGraphicMesh(), &layer));
    }
    const auto text = [](char reader, const std::string& body) {
        std::vector<char> bytes{reader};
        bytes.insert(bytes.end(), body.begin(), body.end());
        return bytes;
    };
    WriteFile(folder + "/layertext", "indented-comment-variable", text('V', " #x\t=\t1\r\n"));
    WriteFile(folder + "/layertext", "dialog-entry-with-parameters",
              text('D', "Layer: { Name: \"A\" Parameter: { Name: \"P\" Value: \"1 + 2\" } }"));
    while (!application->QueueIsEmpty()) delete application->NextEvent();
}

}  // namespace fuzzseeds
