// Shared pieces of the fuzz targets: the checks that end the run with a
// message when a reader breaks its promise, and the catching frame.
#pragma once

#include "kit/core/err.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzsupport {

// Ends the run: libFuzzer keeps the input that got here.
[[noreturn]] inline void Broken(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

inline void Check(bool holds, const char* what) {
    if (!holds) Broken(what);
}

// Ends the pending error in this frame, as the program's frames do.
inline void EndError() {
    ERR_Catched();
    ERR_Recover();
    ERR_Clear();
}

// The refusal of a stream: severity 3, code -996, message 7, "Bad file
// format." (or "Bad file format" for a wrong end mark).
inline void CheckBadFormat(const kit::Failure& failure) {
    const kit::ErrorRecord& r = failure.Record();
    if (r.severity != 3 || r.code != -996 || r.messageId != 7 ||
        (r.args[1] != "Bad file format." && r.args[1] != "Bad file format"))
        Broken("a refused stream raised something else than a bad file format: " +
               std::string(failure.what()) + " [" + r.args[1] + "]");
}

}  // namespace fuzzsupport
