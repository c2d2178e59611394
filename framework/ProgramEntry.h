// The program's way from its entry to the running main loop and back.
#pragma once

#include "framework/base/ABlock.h"
#include "kit/core/err.h"
#include "kit/platform/msw.h"

#include <optional>
#include <string>
#include <string_view>

class AApplication;

// The program's entry: starts the kit, splits the command line (the words
// after the program's name, separated by blanks) into the argument vector
// the kit keeps, and runs the program.  The instance handles and the show
// state are kept for the callers' form.  Answers the process's exit status.
int ProgramEntry(void* instance, void* previousInstance, char* commandLine, int showState);

// Runs the program: the kit's error frames and libraries, the application
// object with its resources, the start-up functions, the Hebrew fonts when
// asked for, and the application's main loop.  Answers 0.
int RunProgram(int count, char** vector);

// Starts the kit: chooses the display, installs the environment translation
// in front of the kit's, loads what the kit loads last (the script), and
// takes requests from other processes (NativeMessageHook).
void StartKitLibraries();

// Makes the program's application object and opens its resource file, which
// makes it the application (gApplication).
using AApplicationMaker = AApplication* (*)();
// Sets the maker that RunProgram uses; the program sets it before its entry.
// Without one the start-up ends with kit::StartupError.
void SetApplicationMaker(AApplicationMaker maker);

// The head of the error-frame chain, kept from the kit.
extern ERR_Chain gErrorChain;

// Requests from other processes: 1024 shows every window of the front
// document; 1025 opens the named file as a project, or brings it to the
// front when it is open already.  Anything else gets the kit's default
// handling.
void NativeMessageHook(const MSW_Message& message);

// The Hebrew fonts: the standard text font's family and the number fonts of
// contours, mesh nodes and elements become "Miriam".
void ApplyHebrewFonts();

// Splits a command line into the program's argument vector.  Only the blank
// (character 32) separates words; tabs, quotes and backslashes are ordinary
// characters, so a quoted name with a blank in it gives two words that keep
// their quote marks.  The words stay in the command-line text, which is cut
// in place (a zero replaces the first blank after each word).
//
// *vector is one heap block, freed with FreeArgumentVector: entry 0 the
// program's own file, then one entry per word, then a null entry.  *count is
// the number of entries before the null one (the words plus 1).  The
// instance is the program's module, kept for the callers' form.
void SplitCommandLine(void* instance, char* commandLine, int* count, char*** vector);
void FreeArgumentVector(char** vector);

// The environment translation the program installs in front of the kit's:
// "ND_PATH" gains the program's folder after the value from the
// environment (worked out on the first call and kept), "ND_NATIVEMENU" is
// "0", and every other name is left to the default translation (none).
std::optional<std::string> TranslateEnvironmentName(std::string_view name);

// For tests: forgets the kept "ND_PATH" answer.
void ForgetEnvironmentTranslation();

// A function run once at start-up, after the resource file is open and
// before the main loop.
using AStartupFunction = void (*)();

// A list of registered functions, filled by static registrars.
class ARegistrationList {
public:
    ARegistrationList() : functions_(10) {}

    void Add(AStartupFunction function) { functions_.InsertAt(function, -1); }
    int Count() const { return functions_.Count(); }
    AStartupFunction operator[](int i) const { return functions_[i]; }

    // Calls every function in the order of registration; a function that
    // registers another one sees it run in its turn.
    void RunAll() const;

private:
    ABlock<AStartupFunction> functions_;
};

// The start-up functions of the program, made on first use so that
// registrars may run before this list's own static initialisation.
ARegistrationList& StartupFunctionList();

// A static registrar of a start-up function:
//     static RegisterStartupFunction sLoadPens(&LoadPens);
// Registration only appends to a list, so registrars may run in any order of
// static initialisation.
struct RegisterStartupFunction {
    explicit RegisterStartupFunction(AStartupFunction function);
};

// Calls every registered start-up function in the order of registration.
void RunStartupFunctions();
