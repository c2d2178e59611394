// A new project on the headless kit with the program's resource file (found
// on ND_PATH, else in the source tree the benchmark was built in), for the
// benchmarks of layers.  The caller closes the resource libraries when the
// project has gone.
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

// The source tree's resource folder: the first folder above the running
// binary (build folders live inside the tree) that holds resources/Velmo.dat;
// else the one beside this header, which a compiler cache may have made
// relative to the folder the build ran in.
inline std::filesystem::path SourceResources() {
    std::error_code failed;
    std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", failed).parent_path();
    for (; !failed && !folder.empty() && folder != folder.root_path(); folder = folder.parent_path()) {
        if (std::filesystem::exists(folder / "resources" / "Velmo.dat")) return folder / "resources";
    }
    return std::filesystem::absolute(std::filesystem::path(__FILE__).parent_path().parent_path() / "resources");
}

// Sets the kit up headless with the program's resource file open.  The kit
// is reset, which disposes every window: a project made before loses its
// windows, so a binary that keeps a project for its benchmarks keeps one.
inline void OpenHeadlessResources() {
    setenv("KIT_BACKEND", "headless", 1);
    kit::testing::Reset();
    setenv("ND_PATH", SourceResources().string().c_str(), 0);
    kit::res::OpenLibrary("Loomwright", "Velmo.dat");
}

inline std::unique_ptr<AMeshDocument> NewHeadlessProject() {
    OpenHeadlessResources();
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
