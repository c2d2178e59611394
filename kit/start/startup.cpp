/*
 * Chooses and installs the display backend with a clock to match, starts the script named in the
 * environment, and runs the program's body so that known failures become one line on stderr and an
 * exit status. The two GW_ functions throw StartupError, which is reported that way only when they
 * are called from inside the body given to RunMain.
 */
#include "kit/start/startup.h"

#include "kit/backend/SdlBackend.h"
#include "kit/objects/Backend.h"
#include "kit/core/err.h"
#include "kit/core/time.h"
#include "kit/draw/DisplayScale.h"
#include "kit/events/event.h"
#include "kit/objects/internal.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"

#include <cstdio>
#include <cstdlib>
#include <string>

void CORE_SetNDApp() {}

void MSWOS_SetInstance(void*) {}

void GW_LibInstall() {
    if (!kit::IsBackendRegistered("sdl")) kit::RegisterSdlBackend();
    const char* backendVar = std::getenv("KIT_BACKEND");
    const std::string choice = backendVar ? backendVar : "";
    const char* scriptVar = std::getenv("KIT_SCRIPT");
    // A variable set to an empty text counts as unset, for KIT_SCRIPT here and for KIT_BACKEND
    // through the empty choice.
    const bool script = scriptVar && *scriptVar;

    std::unique_ptr<kit::Backend> backend;
    if (choice == "headless") {
        backend = std::make_unique<kit::HeadlessBackend>();
    } else if (choice == "sdl") {
        backend = kit::MakeRegisteredBackend("sdl");
        if (!backend)
            throw kit::StartupError(
                "KIT_BACKEND=sdl, but no display can be reached through SDL (or this program has no SDL "
                "backend); unset KIT_BACKEND or set it to headless with a script in KIT_SCRIPT");
    } else if (choice.empty()) {
        backend = kit::MakeRegisteredBackend("sdl");
        if (!backend) {
            // Only this silent fallback insists on a script; KIT_BACKEND=headless is taken without
            // one.
            if (!script)
                throw kit::StartupError(
                    "no display can be reached; start velmo on a desktop (DISPLAY or WAYLAND_DISPLAY set), "
                    "or run it headless with a script: KIT_SCRIPT=<file> velmo");
            backend = std::make_unique<kit::HeadlessBackend>();
        }
    } else {
        throw kit::StartupError("KIT_BACKEND must be \"headless\" or \"sdl\", not \"" + choice + "\"");
    }
    // A desktop of twice the usual density draws every window at twice its size.
    kit::SetDisplayScale(kit::ScaleFromEnvironment());
    if (backend->Interactive()) {
        kit::clock::UseReal();
    } else {
        // The hand-driven clock starts at the present reading, not at zero.
        kit::clock::UseManual(kit::clock::Now());
    }
    kit::InstallBackend(std::move(backend));
}

void GW_LibLoadInit() {
    const char* scriptVar = std::getenv("KIT_SCRIPT");
    if (scriptVar && *scriptVar) kit::testing::PlayScript(scriptVar);
}

namespace kit {

int RunMain(const std::function<int()>& body) {
    const int status = RunOutermost([&]() -> int {
        try {
            // Caught inside the outermost frame, these three types become plain statuses; any
            // other exception passes on to RunOutermost.
            return body();
        } catch (const StartupError& e) {
            std::fprintf(stderr, "velmo: %s\n", e.what());
            return 2;
        } catch (const NoInput& e) {
            std::fprintf(stderr, "velmo: %s\n", e.what());
            return 1;
        } catch (const res::ResourceError& e) {
            std::fprintf(stderr, "velmo: %s\n", e.Record().args[0].c_str());
            return 1;
        }
    });
    Shutdown();
    return status;
}

// Events are reset last, so that whatever disposal leaves in the queue is dropped too.
void Shutdown() {
    kit::testing::StopScript();
    detail::DisposeAll();
    ResetEvents();
}

}  // namespace kit
