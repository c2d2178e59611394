// What the children that run commands through the program's main loop
// share: the headless program with its resources and a new project, the
// command that ends the loop, the loop run with the memory limit taken off
// however it ends, the alerts written out, and the program closed.
#pragma once

#include "document/project/AMeshDocument.h"
#include "expression/ATimeRecord.h"
#include "framework/AApplication.h"
#include "framework/ACommand.h"
#include "framework/ProgramEntry.h"
#include "kit/dialogs/answers.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"
#include "tests/children/MemoryLimit.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace childprogram {

inline double FixedClock() { return 146097.5; }

// Before the application is made: headless, nothing recorded, the clock
// fixed.
inline void Prepare() {
    setenv("KIT_BACKEND", "headless", 1);
    kit::testing::Reset();
    ABaseTimeRecord::SetClock(&FixedClock);
}

// The program's resources and start-up functions.
inline void Start(AApplication& application) {
    application.OpenResources("Loomwright", VELMO_SOURCE_DIR "/resources/Velmo.dat");
    RunStartupFunctions();
}

// A new project of the program's default layers.
inline AMeshDocument* NewProject(AApplication& application) {
    auto* document = new AMeshDocument;
    document->InitDocument(&application, nullptr, nullptr);
    document->SetUpNewDocument(0);
    return document;
}

// Ends the main loop once the commands before it have run.
class StopCommand : public ACommand {
public:
    explicit StopCommand(AApplication* application) : fApplication(application) {
        InitCommand(0, application, false, false, nullptr);
    }
    void DoIt() override { fApplication->StopMainLoop(); }

private:
    AApplication* fApplication;
};

// Runs the main loop to the StopCommand posted last; the memory limit is
// off afterwards.  0, or 1 (and a line "exception <what>") when an
// exception left the loop.
inline int RunMainLoop(AApplication& application) {
    int status = 0;
    try {
        application.MainLoop();
    } catch (const std::exception& e) {
        memorylimit::Disarm();
        std::printf("exception %s\n", e.what());
        status = 1;
    }
    memorylimit::Disarm();
    return status;
}

// A line "alert <text>" for each alert the program showed.
inline void PrintAlerts() {
    for (const kit::dialogs::AlertRecord& alert : kit::dialogs::Alerts()) std::printf("alert %s\n", alert.text.c_str());
}

// The project and the program closed.
inline void Close(AApplication& application, AMeshDocument* document) {
    std::fflush(stdout);
    delete document;
    while (AEvent* event = application.NextEvent()) delete event;
    kit::testing::Reset();
    kit::res::CloseAllLibraries();
}

}  // namespace childprogram
