/*
 * Takes the program from its entry to the main loop. ProgramEntry cuts the command line into a
 * vector and passes it on; RunProgram then starts the kit, makes the application through the maker
 * set beforehand, calls the registered start-up functions and runs the loop. The kit calls back
 * into this code through two functions handed over in StartKitLibraries, one for environment names
 * and one for messages from other processes. The start-up list and the kept "ND_PATH" answer live
 * in function-local statics.
 */
#include "framework/ProgramEntry.h"

#include "framework/AApplication.h"
#include "framework/ADocument.h"
#include "framework/AFile.h"
#include "framework/Commands.h"
#include "framework/SystemServices.h"
#include "kit/start/startup.h"
#include "kit/core/args.h"
#include "kit/core/env.h"
#include "kit/draw/DrawResources.h"
#include "kit/draw/font.h"
#include "kit/platform/folders.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

ERR_Chain gErrorChain = nullptr;

namespace {

AApplicationMaker gApplicationMaker = nullptr;

// The name under which the program's requests socket is made.
constexpr const char* kRequestChannelName = "velmo";

}  // namespace

// ---------------------------------------------------------------------------
// Entry and start-up

int ProgramEntry(void* instance, void*, char* commandLine, int) {
    CORE_SetNDApp();
    MSWOS_SetInstance(instance);
    int count = 0;
    char** vector = nullptr;
    SplitCommandLine(instance, commandLine, &count, &vector);
    // The vector is given back whatever way the program ends.
    const std::unique_ptr<char*, void (*)(char**)> owner(vector, &FreeArgumentVector);
    ARGS_Init(count, vector);
    return RunProgram(count, vector);
}

void SetApplicationMaker(AApplicationMaker maker) { gApplicationMaker = maker; }

int RunProgram(int, char**) {
    gErrorChain = ERR_Master();
    ERR_Init();
    StartKitLibraries();
    // The maker has to be set before RunProgram is called; this test stops the start before a null
    // pointer is called.
    if (gApplicationMaker == nullptr) throw kit::StartupError("no application to run");
    // Made before the start-up functions run, so they can rely on the application. The pointer
    // destroys it when the loop returns or an error passes through.
    const std::unique_ptr<AApplication> application(gApplicationMaker());
    RunStartupFunctions();
    if (IsHebrewOn()) ApplyHebrewFonts();
    application->Run();
    return 0;
}

void StartKitLibraries() {
    GW_LibInstall();
    // Registered ahead of GW_LibLoadInit, so the program's answers are already in place while that
    // call loads.
    ENV_RegisterTranslateProc(&TranslateEnvironmentName, 1);
    GW_LibLoadInit();
    MSW_SetNonOiMswEventProcDS(&NativeMessageHook, nullptr);
    // Without the channel the program works as well; it only cannot be
    // reached from outside.
    kit::requests::Open(kRequestChannelName);
}

// ---------------------------------------------------------------------------
// Requests from other processes

void NativeMessageHook(const MSW_Message& message) {
    switch (message.message) {
        case MSW_MsgShowWindows:
            if (gApplication != nullptr) {
                // The cast gives null when there is no front window or when it is not a
                // document's, and the request is then ignored.
                if (auto* document = dynamic_cast<ADocument*>(gApplication->FrontWindowHandler())) {
                    document->ShowWindows(1);
                }
            }
            break;
        case MSW_MsgOpenFile:
            // The hook is installed before the application is made, so a request may find no
            // application yet; it is dropped, as is one without a path.
            if (gApplication != nullptr && !message.path.empty()) {
                if (AFile* file = gApplication->NewFile(cmd::kOpen)) {
                    file->SetName(message.path);
                    // The opening is posted as a command, not carried out inside the hook.
                    gApplication->PostCommand(new AOpenDocCommand(cmd::kOpen, file));
                }
            }
            break;
        default:
            MSW_DefNonOiMswEvent(message);
            break;
    }
}

// ---------------------------------------------------------------------------
// Hebrew fonts

namespace {

constexpr const char* kHebrewFace = "Miriam";

struct NumberFont {
    const char* module;
    const char* name;
    int points;
};

constexpr NumberFont kHebrewNumberFonts[] = {
    {"Contour", "NumberFont", 11},  {"Contour", "NumberFontPrint", 22},
    {"Mesh", "NodeNumberFont", 11}, {"Mesh", "NodeNumberFontPrint", 22},
    {"Element", "NumberFont", 11},  {"Element", "NumberFontPrint", 22},
};

}  // namespace

void ApplyHebrewFonts() {
    // The standard text font is changed through its family, the number fonts below one by one
    // through their own specs.
    if (kit::Font* text = FONT_Load("CommonResources", "fStdTextFont")) {
        if (kit::FontFamily* family = FONT_GetFamily(text)) {
            FFAM_SetSpec(family,
                         "name \"Miriam\";\n"
                         "mac_family \"Miriam\";\n"
                         "x_family \"Miriam\";\n"
                         "msw_facename \"Miriam\"\n");
        }
        kit::Unref(text);
    }
    for (const NumberFont& entry : kHebrewNumberFonts) {
        kit::Font* font = FONT_Load(entry.module, entry.name);
        // A font that cannot be loaded is passed over, and the others are still changed.
        if (font == nullptr) continue;
        // Starting from the font's present spec keeps the fields that are not set here.
        kit::FontSpec spec = FONT_QuerySpec(font);
        spec.face = kHebrewFace;
        // The spec counts in tenths of a point, so 11 points become 110.
        spec.sizeTenths = entry.points * 10;
        FONT_SetSpec(font, spec);
        kit::Unref(font);
    }
}

// ---------------------------------------------------------------------------
// Command line

void SplitCommandLine(void*, char* commandLine, int* count, char*** vector) {
    // Works in two passes over the text: the first counts the words to size the block, the second
    // stores and cuts them. Both must separate words by the same rule, or the entries would
    // overrun the block.
    constexpr char kBlank = ' ';
    // Stands in for a null command line, which then gives a count of 1 and just the program's
    // file.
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
    // Two more than the words, for the program file and the closing null: "a b" has 2 words and
    // needs 4 entries.
    const std::size_t entries = static_cast<std::size_t>(words) + 2;
    // A single block lets one free release both the entries and the file name. The words are not
    // in it: they point into the command line, which must outlive the vector.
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
        // Steps past the new zero, which the loop would otherwise take for the end of the text. In
        // "a  b" the first blank is cut, the second is skipped, and "b" becomes entry 2.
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
            // Asks the kit's default translation directly, so this function does not call itself.
            // An empty value counts as unset, which avoids a leading ";". With "/opt/res" set and
            // the program in "/opt/velmo" the answer is "/opt/res;/opt/velmo".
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
    // The count is read anew on each turn, so functions added during the run are reached too. Null
    // entries are skipped.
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
