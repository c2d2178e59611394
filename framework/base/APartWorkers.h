// The threads that run the parts of RunInParts beside the calling thread.
// They are started once, when first needed, and wait between runs, so that
// a run costs a wake-up rather than starting and joining threads (hundreds
// of microseconds a run on a busy machine).
#pragma once

#include <cstddef>

class APartWorkers {
public:
    // How one part is run: run(work, part).
    using PartRun = void (*)(const void* work, std::size_t part);

    // Runs run(work, p) for every part p in [0, parts): part 0 on the calling
    // thread, each other on whichever thread takes it first, the workers or
    // the calling thread once its own is done; returns when every part is
    // done.  Returns false, running nothing, while the workers serve another
    // run, when the caller is a worker itself or for more than 65 535 parts:
    // the caller then starts threads of its own.
    static bool Run(std::size_t parts, PartRun run, const void* work);

    // The workers started so far.
    static std::size_t CountStarted();
};
