// The velmo program: starts the kit, opens the resource file and runs the
// main loop until the display (or the script) asks it to end.
#include "kit/backend/startup.h"
#include "kit/core/args.h"
#include "kit/core/err.h"
#include "kit/events/event.h"
#include "kit/res/res.h"

namespace {

bool gRunning = true;

void StopMainLoop() { gRunning = false; }

}  // namespace

int main(int argc, char** argv) {
    return kit::RunMain([&] {
        CORE_SetNDApp();
        MSWOS_SetInstance(nullptr);
        ARGS_Init(argc, argv);
        ERR_Master();
        ERR_Init();
        GW_LibInstall();
        GW_LibLoadInit();
        kit::res::OpenLibrary("Loomwright", "Velmo.dat");
        EVENT_SetMainLoopExitProc(&StopMainLoop);
        while (gRunning) EVENT_ProcessNext();
        return 0;
    });
}
