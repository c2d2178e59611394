// A new project on the headless kit with the program's resource file (found
// on ND_PATH, else beside the sources), for the benchmarks of layers.  The
// caller closes the resource libraries when the project has gone.
#pragma once

#include "document/layers/ALayerManager.h"
#include "document/project/AMeshDocument.h"
#include "framework/ProgramEntry.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"
#include "meshlayers/AMeshLayer.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace benchsupport {

inline std::unique_ptr<AMeshDocument> NewHeadlessProject() {
    setenv("KIT_BACKEND", "headless", 1);
    kit::testing::Reset();
    const std::filesystem::path source = std::filesystem::path(__FILE__).parent_path().parent_path();
    setenv("ND_PATH", (std::filesystem::absolute(source) / "resources").string().c_str(), 0);
    kit::res::OpenLibrary("Loomwright", "Velmo.dat");
    RunStartupFunctions();
    auto document = std::make_unique<AMeshDocument>();
    document->InitDocument(nullptr, nullptr, nullptr);
    document->SetUpNewDocument(0);
    return document;
}

// A new project and its triangle mesh layer "TriMesh", made once for the
// benchmarks of mesh layers.
struct TriMeshProject {
    TriMeshProject() {
        document = NewHeadlessProject();
        layer = dynamic_cast<AMeshLayer*>(document->GetLayerManager()->FindLayerByName("TriMesh"));
    }
    std::unique_ptr<AMeshDocument> document;
    AMeshLayer* layer = nullptr;
};

inline TriMeshProject& TheTriMeshProject() {
    static TriMeshProject project;
    return project;
}

}  // namespace benchsupport
