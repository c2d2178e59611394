// A child process of the picture tests (CommandUnderMemoryLimit in
// tests/picture/CommandsUnderMemoryLimitTest.cpp): a new project, headless,
// runs one command through the application's main loop, with the memory
// that the program may take from the start of the loop held to the limit
// given (MemoryLimit.h says how):
// - "export <terms> <file>": the triangle mesh layer has a node parameter
//   "Long", a sum of that many terms (parsed before, compiled when first
//   evaluated), and "Export by template" writes every node's "Long" to the
//   file;
// - "image <file>": "Place Image" on the picture layer "Maps" places the
//   picture file.
//
// It writes one line for each alert the program showed ("alert <text>"),
// then for "export" "file" and the exported text when the file is there,
// or "no file"; for "image" the number of objects of "Maps".  Exit status 0
// when the main loop ended as it should, whatever the command did; 1 when
// an exception left it.
#include "document/layers/ALayerManager.h"
#include "document/layers/AParameterInfo.h"
#include "document/layers/LayerCommands.h"
#include "document/project/AMeshDocument.h"
#include "export/AExportLayerByTemplateCommand.h"
#include "expression/AExpression.h"
#include "expression/ExpressionValues.h"
#include "framework/AApplication.h"
#include "kit/testing/testing.h"
#include "meshlayers/AMeshLayer.h"
#include "picture/APictLayer.h"
#include "picture/APlaceImageCommand.h"
#include "tests/children/ChildProgram.h"
#include "tests/children/MemoryLimit.h"
#include "tests/meshlayers/MeshTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace {

int Usage() {
    std::fputs("usage: command_under_memory_limit <limit megabytes> (export <terms> <file> | image <file>)\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return Usage();
    const std::size_t limit = std::strtoull(argv[1], nullptr, 10) << 20;
    const std::string mode = argv[2];
    if ((mode == "export" && argc != 5) || (mode == "image" && argc != 4) || (mode != "export" && mode != "image")) {
        return Usage();
    }

    childprogram::Prepare();
    AApplication application;
    childprogram::Start(application);
    AMeshDocument* document = childprogram::NewProject(application);
    ALayerManager* layers = document->GetLayerManager();

    std::function<void()> report;
    if (mode == "export") {
        const long terms = std::strtol(argv[3], nullptr, 10);
        const std::string path = argv[4];
        std::remove(path.c_str());
        auto* mesh = dynamic_cast<AMeshLayer*>(layers->FindLayerByName("TriMesh"));
        if (mesh == nullptr) return 2;
        mesh->GetGraphicMesh().AddElement(meshtest::Tri(meshtest::Node(0.0, 0.0, 1), meshtest::Node(10.0, 0.0, 2),
                                                        meshtest::Node(0.0, 10.0, 3), 1));
        std::string formula = "1";
        for (long i = 1; i < terms; ++i) formula += "+1";
        auto* value = new AExpression(mesh, nullptr);
        value->SetText(formula);
        std::string message;
        if (value->Validate(message, 0x7fff, 1) == 0) return 2;
        mesh->AddParameter(AParameterInfo::kNodeKind, "Long", "", expr::RealHandler(), value);
        const std::string text = "File: " + path + "\nLoop: Nodes\nLine\nExpr: Long\nEnd line\nEnd loop\nEnd file\n";
        application.PostCommand(
            new AExportLayerByTemplateCommand(cmd::kExportByTemplate, mesh->GetNextHandler(), mesh, text, 0, 0));
        report = [path] {
            std::ifstream in(path, std::ios::binary);
            if (!in) {
                std::puts("no file");
                return;
            }
            std::printf("file\n%s",
                        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()).c_str());
        };
    } else {
        auto* maps = dynamic_cast<APictLayer*>(layers->FindLayerByName("Maps"));
        if (maps == nullptr) return 2;
        kit::testing::AnswerFile(argv[3]);
        application.PostCommand(new APlaceImageCommand(cmd::kPlaceImage, maps));
        report = [maps] { std::printf("objects %d\n", static_cast<int>(maps->GetContainer().Count())); };
    }
    application.PostCommand(new childprogram::StopCommand(&application));

    const bool armed = memorylimit::Arm(limit);
    const int status = childprogram::RunMainLoop(application);
    if (!armed) {
        std::puts("the memory could not be limited");
        return 2;
    }

    childprogram::PrintAlerts();
    report();
    childprogram::Close(application, document);
    return status;
}
