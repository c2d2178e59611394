#include "framework/ProgramEntry.h"

#include "framework/SystemServices.h"
#include "kit/core/env.h"
#include "kit/platform/folders.h"

#include <cstdlib>
#include <cstring>
#include <new>

// ---------------------------------------------------------------------------
// Command line

void SplitCommandLine(void*, char* commandLine, int* count, char*** vector) {
    constexpr char kBlank = ' ';
    static char none[1] = {'\0'};
    char* const text = commandLine != nullptr ? commandLine : none;

    int words = 0;
    for (char* p = text; *p != '\0';) {
        while (*p == kBlank) ++p;
        if (*p == '\0') break;
        ++words;
        while (*p != '\0' && *p != kBlank) ++p;
    }

    // One block: the entries (program file, words, null), then the program's
    // file name.
    const std::string fileName = kit::ProgramFile();
    const std::size_t entries = static_cast<std::size_t>(words) + 2;
    void* block = std::malloc(entries * sizeof(char*) + fileName.size() + 1);
    if (block == nullptr) throw std::bad_alloc();
    char** argv = static_cast<char**>(block);
    char* nameBuffer = reinterpret_cast<char*>(argv + entries);
    std::memcpy(nameBuffer, fileName.c_str(), fileName.size() + 1);
    argv[0] = nameBuffer;

    int n = 1;
    for (char* p = text; *p != '\0';) {
        while (*p == kBlank) ++p;
        if (*p == '\0') break;
        argv[n++] = p;
        while (*p != '\0' && *p != kBlank) ++p;
        if (*p == kBlank) *p++ = '\0';
    }
    argv[n] = nullptr;

    *count = n;
    *vector = argv;
}

void FreeArgumentVector(char** vector) { std::free(vector); }

// ---------------------------------------------------------------------------
// Environment translation

namespace {

std::optional<std::string>& KeptToolkitPath() {
    static std::optional<std::string> kept;
    return kept;
}

}  // namespace

std::optional<std::string> TranslateEnvironmentName(std::string_view name) {
    if (name == "ND_PATH") {
        std::optional<std::string>& kept = KeptToolkitPath();
        if (!kept) {
            const std::optional<std::string> fromEnvironment = ENV_DefTranslate(name);
            if (fromEnvironment && !fromEnvironment->empty()) {
                kept = *fromEnvironment + ";" + GetProgramFolder();
            } else {
                kept = GetProgramFolder();
            }
        }
        return kept;
    }
    if (name == "ND_NATIVEMENU") return std::string("0");
    return std::nullopt;
}

void ForgetEnvironmentTranslation() { KeptToolkitPath().reset(); }

// ---------------------------------------------------------------------------
// Start-up functions

void ARegistrationList::RunAll() const {
    for (int i = 0; i < functions_.Count(); ++i) {
        if (functions_[i] != nullptr) functions_[i]();
    }
}

ARegistrationList& StartupFunctionList() {
    static ARegistrationList list;
    return list;
}

RegisterStartupFunction::RegisterStartupFunction(AStartupFunction function) {
    StartupFunctionList().Add(function);
}

void RunStartupFunctions() { StartupFunctionList().RunAll(); }
