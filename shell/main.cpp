// The velmo program.
//
// The words after the program's name are joined with blanks into the command
// tail that the program's entry splits again; the kit reports anything that
// ends the start-up early (no display and no script, a broken resource file)
// in one line with a non-zero status.
#include "framework/ProgramEntry.h"
#include "kit/start/startup.h"
#include "shell/ALoomwrightApplication.h"

#include <string>

namespace {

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
    SetApplicationMaker(&MakeLoomwrightApplication);
    return kit::RunMain([&] { return ProgramEntry(nullptr, nullptr, tail.data(), 0); });
}
