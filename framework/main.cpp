// The velmo program.
//
// The words after the program's name are joined with blanks into the command
// tail that the program's entry splits again; the kit reports anything that
// ends the start-up early (no display and no script, a broken resource file)
// in one line with a non-zero status.
#include "framework/AApplication.h"
#include "framework/ProgramEntry.h"
#include "kit/start/startup.h"

#include <memory>
#include <string>

namespace {

// The application while the program's own application class is not part of
// the build: the framework's main loop over the resource file, with no
// document kinds, so there is nothing to open at start or on request.
class AFrameworkApplication : public AApplication {
public:
    AFile* NewFile(std::int32_t) override { return nullptr; }
    void Run() override {
        gApplication = this;
        MainLoop();
    }
};

AApplication* MakeApplication() {
    auto application = std::make_unique<AFrameworkApplication>();
    application->OpenResources("Loomwright", "Velmo.dat");
    return application.release();
}

std::string CommandTail(int argc, char** argv) {
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) tail += ' ';
        tail += argv[i];
    }
    return tail;
}

}  // namespace

int main(int argc, char** argv) {
    std::string tail = CommandTail(argc, argv);
    SetApplicationMaker(&MakeApplication);
    return kit::RunMain([&] { return ProgramEntry(nullptr, nullptr, tail.data(), 0); });
}
