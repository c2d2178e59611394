/*
 * Resolves names through an ordered list of procedures, falling back to the process environment.
 * Registration changes the list, and ENV_Translate walks it from the front.
 */
#include "kit/core/env.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

std::vector<ENV_TranslateProc>& Procs() {
    // Built at first use, so a static initializer elsewhere may register before this file's
    // globals would exist.
    static std::vector<ENV_TranslateProc> procs;
    return procs;
}

}  // namespace

void ENV_RegisterTranslateProc(ENV_TranslateProc proc, int inFront) {
    if (proc == nullptr) return;
    // Removing it first keeps each procedure in the list at most once.
    ENV_UnregisterTranslateProc(proc);
    auto& procs = Procs();
    if (inFront != 0) {
        procs.insert(procs.begin(), proc);
    } else {
        procs.push_back(proc);
    }
}

void ENV_UnregisterTranslateProc(ENV_TranslateProc proc) {
    auto& procs = Procs();
    procs.erase(std::remove(procs.begin(), procs.end(), proc), procs.end());
}

std::optional<std::string> ENV_DefTranslate(std::string_view name) {
    // getenv needs a terminated string, which a string_view does not promise.
    const std::string key(name);
    // A name with "=" or a NUL cannot be an environment variable.
    if (key.empty() || key.find('=') != std::string::npos || key.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    const char* value = std::getenv(key.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::optional<std::string> ENV_Translate(std::string_view name) {
    // A copy, so that a procedure may register or remove procedures.
    const std::vector<ENV_TranslateProc> procs = Procs();
    // A procedure removed during this walk is still called, and one added waits for the next call.
    // An empty text counts as an answer and ends the walk.
    for (ENV_TranslateProc proc : procs) {
        if (std::optional<std::string> text = proc(name)) return text;
    }
    return ENV_DefTranslate(name);
}
