// Fuzz target of opening a project file as the user does: the bytes become
// a file that the application opens (the project reads it, sets itself up
// with its main window and layers, and is closed again when refused).  An
// opened project is drawn, reverted from its file, drawn again and closed.
// The target checks:
// - a refused file fails with "Bad file format." (or the project's own
//   read error) and nothing else;
// - a revert of an opened project gives back a project that draws with the
//   managers it read;
// - an opened project saved, opened again and saved once more writes the
//   same bytes;
// and the sanitizers watch for double deletes, leaks and undefined
// behaviour on every path.
//
// With VELMO_FUZZ_WRITE_SEEDS set to a folder, the target first writes
// projects made by the program into it (the seed corpus); with
// VELMO_FUZZ_WRITE_CRASHES, the damaged inputs that reached the faults
// mended with it.
#include "document/layers/ALayer.h"
#include "document/layers/ALayerInfo.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/ALoomwrightFile.h"
#include "document/layers/ASearchRequest.h"
#include "document/layers/ATimeManager.h"
#include "document/functions/AVariableFunCx.h"
#include "document/project/ALoomwrightWindow.h"
#include "document/project/AMeshDocument.h"
#include "expression/ATimeRecord.h"
#include "framework/base/AErrorState.h"
#include "framework/base/AFileStream.h"
#include "framework/base/AMemoryFile.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ProjectSeeds.h"
#include "kit/testing/Capture.h"
#include "shell/ALoomwrightApplication.h"
#include "shell/APIEManager.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using fuzzsupport::Check;

namespace {

double FixedClock() { return 146097.5; }

ALoomwrightApplication* gProgram = nullptr;
std::string gPath;

void CheckRefusal() {
    const kit::ErrorRecord& r = AErrorState::Record();
    // A silent cancellation may come from a document-type plug-in; there is
    // none here.
    Check(r.code == -996 || r.code == -999, "a refused project raised something else than a read error");
    if (r.code == -996) {
        Check(r.args[1] == "Bad file format." || r.args[1] == "Bad file format",
              "a refused project did not say \"Bad file format.\"");
    }
}

void DropQueuedCommands() {
    while (!gProgram->QueueIsEmpty()) delete gProgram->NextEvent();
}

AMeshDocument* OpenedProject() {
    for (ADocument* document : gProgram->Documents()) {
        if (auto* project = dynamic_cast<AMeshDocument*>(document)) return project;
    }
    return nullptr;
}

// The project as a save writes it.
std::vector<char> Saved(AMeshDocument& project) {
    AMemoryFile file;
    {
        AFileStream stream(file, AStream::kWriteMode);
        project.Write(stream);
        stream.Flush();
    }
    return file.Bytes();
}

void WriteFile(const char* data, std::size_t size) {
    std::ofstream out(gPath, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
}

// Opens the file at gPath as the user does; answers whether it opened.
bool Open() {
    ERR_Clear();
    const bool opened = kit::CatchFrame(
        [&] {
            auto* file = new ALoomwrightFile(ALoomwrightFile::kProject);
            file->SetName(gPath);
            gProgram->OpenDocument(0, file);
        },
        [] {
            CheckRefusal();
            return kit::FrameEnd::Recover;
        });
    ERR_Clear();
    return opened;
}

void Draw(AMeshDocument& project) {
    Check(project.GetMainWindow() != nullptr, "an opened project has no main window");
    kit::testing::CaptureWindow(project.GetMainWindow()->GetKitWindow());
}

// Opens and draws a new project once, before the first input: the first
// text drawn loads fontconfig's configuration and the fonts, and the first
// window sets up the kit's classes, which on a loaded machine takes longer
// than a unit may.  Done here, no timed unit pays for it.
void OpenAndDrawNewProject() {
    // Opening a project makes its folder the working one; libFuzzer reads
    // the inputs named on the command line after this.
    const std::filesystem::path workingFolder = std::filesystem::current_path();
    std::vector<char> bytes;
    {
        AMeshDocument project;
        project.InitDocument(gProgram, nullptr, nullptr);
        project.SetUpNewDocument(0);
        bytes = Saved(project);
    }
    DropQueuedCommands();
    WriteFile(bytes.data(), bytes.size());
    Check(Open(), "a new project could not be opened");
    AMeshDocument* project = OpenedProject();
    Check(project != nullptr, "a new project opened as nothing");
    Draw(*project);
    delete project;
    DropQueuedCommands();
    ERR_Clear();
    std::filesystem::current_path(workingFolder);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ABaseTimeRecord::SetClock(&FixedClock);
    // No plug-ins: an empty folder of this run's own.
    const std::string folder = std::filesystem::temp_directory_path() / ("velmo-fuzz-pies-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    setenv("VELMO_PIE_FOLDER", folder.c_str(), 1);
    static APIEManager plugIns;
    gProgram = new ALoomwrightApplication(plugIns);
    gProgram->LoadResources();
    gPath = std::filesystem::temp_directory_path() / ("velmo-fuzz-project-" + std::to_string(getpid()) + ".lwb");
    if (const char* seeds = std::getenv("VELMO_FUZZ_WRITE_SEEDS")) fuzzseeds::WriteProjectSeeds(gProgram, seeds);
    if (const char* damaged = std::getenv("VELMO_FUZZ_WRITE_CRASHES")) {
        fuzzseeds::WriteDamagedInputs(gProgram, damaged);
    }
    OpenAndDrawNewProject();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteFile(reinterpret_cast<const char*>(data), size);
    bool opened = Open();
    AMeshDocument* project = OpenedProject();
    Check(opened == (project != nullptr), "an open that failed left a project, or one that succeeded none");
    if (project != nullptr) {
        Draw(*project);
        // The file is the same: the revert reads what the open read.
        kit::CatchFrame([&] { project->Revert(); },
                        [] {
                            CheckRefusal();
                            return kit::FrameEnd::Recover;
                        });
        ERR_Clear();
        Draw(*project);
        Check(project->GetLayerManager() != nullptr && project->GetProjectScaleManager() != nullptr,
              "a reverted project lost its managers");
        // Saved, opened again and saved once more, the project writes the
        // same bytes: nothing it holds is changed or lost on the way.
        const std::vector<char> saved = Saved(*project);
        delete project;
        DropQueuedCommands();
        WriteFile(saved.data(), saved.size());
        Check(Open(), "a saved project could not be opened again");
        AMeshDocument* reopened = OpenedProject();
        Check(reopened != nullptr, "a saved project opened as nothing");
        Check(Saved(*reopened) == saved, "a saved project opened again saved other bytes");
        delete reopened;
    }
    DropQueuedCommands();
    ERR_Clear();
    return 0;
}
