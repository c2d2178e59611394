// Environment translation.
//
// The kit asks for the value of a name (ND_PATH, ...) through ENV_Translate:
// the registered translation procedures are consulted in turn, and the first
// one that answers a text decides; when none does, the default translation
// (the process environment) answers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// A translation procedure: a text for the name, or none to let the next
// procedure (and finally the default translation) answer.
using ENV_TranslateProc = std::optional<std::string> (*)(std::string_view name);

// Registers a translation procedure.  With inFront non-zero it is consulted
// before every procedure registered so far (the newest first); with zero,
// after them (but still before the default translation).  Registering a
// procedure that is already registered moves it.
void ENV_RegisterTranslateProc(ENV_TranslateProc proc, int inFront);

// Removes a registered procedure; unknown procedures are ignored.
void ENV_UnregisterTranslateProc(ENV_TranslateProc proc);

// The default translation: the environment variable of that name, or none
// when it is not set.  A variable set to the empty text answers "".
std::optional<std::string> ENV_DefTranslate(std::string_view name);

// The kit's translation of a name: the registered procedures, then the
// default translation.
std::optional<std::string> ENV_Translate(std::string_view name);
