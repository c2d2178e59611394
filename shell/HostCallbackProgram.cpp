// Host callback codes of the program, memory, files and the main window.
#include "expression/XPlugInHost.h"
#include "shell/HostCallbackGroups.h"
#include "shell/PIEHostCallback.h"

#include "document/layers/ALoomwrightFile.h"
#include "document/project/ALoomwrightWindow.h"
#include "document/project/AMeshDocument.h"
#include "framework/base/AVersion.h"
#include "kit/core/time.h"
#include "kit/dialogs/filew.h"
#include "kit/events/event.h"
#include "kit/objects/win.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace hostcb {
namespace {

// The keep-alive lets the interface breathe when more than this has passed
// since its previous call.
constexpr int64_t kKeepAliveInterval = 500;

// In milliseconds, as TIME_GetCurMillisecs gives them; KeepAlive writes it on every call, and 0
// stands for no call so far.
int64_t gLastKeepAlive = 0;
void (*gKeepAliveUpdate)() = nullptr;

// Each of the three number slots and the text buffer may be null, and the plug-in then gets just
// the parts it gave room for. Slot 4 is the size of the buffer in slot 3.
intptr_t Version(const VLMArg* args) {
    const AVersion& version = ProgramVersion();
    if (auto* major = AddressIn<int32_t>(args[0])) *major = version.Major();
    if (auto* minor = AddressIn<int32_t>(args[1])) *minor = version.Minor();
    if (auto* release = AddressIn<int32_t>(args[2])) *release = version.Release();
    CopyText(version.DisplayText(), AddressIn<char>(args[3]), args[4].i);
    return 1;
}

intptr_t KeepAlive() {
    const int64_t now = TIME_GetCurMillisecs();
    if (now - gLastKeepAlive > kKeepAliveInterval) {
        if (gKeepAliveUpdate != nullptr) {
            gKeepAliveUpdate();
        } else {
            EVENT_Update();
        }
    }
    // Stored on every call, not only after an update, so the interval is measured between
    // neighbouring calls: calls at 1000, 1400 and 1800 update nothing at the last two, while a
    // next one at 2301 does (501 is more than 500). The time was read before the update ran, so a
    // slow update counts towards the next interval.
    gLastKeepAlive = now;
    return 1;
}

// Slot 0 holds the address of the plug-in's pointer and slot 1 the address of the size. The answer
// is 0 in every case; the plug-in learns the outcome from its pointer, which becomes null for a
// missing or negative size. A negative size must not reach the cast, where it would turn into a
// huge unsigned one.
intptr_t Allocate(const VLMArg* args) {
    auto* block = AddressIn<void*>(args[0]);
    const auto* size = AddressIn<const int64_t>(args[1]);
    if (block == nullptr) return 0;
    // Remembered, so that the host can tell its blocks from the plug-in's.
    *block = size != nullptr && *size >= 0 ? XPlugInHost::NewBlock(static_cast<std::size_t>(*size)) : nullptr;
    return 0;
}

// Slot 0 is the address of the plug-in's pointer, not the block itself, so that the pointer can be
// set to null once the block is gone.
intptr_t Free(const VLMArg* args) {
    auto* block = AddressIn<void*>(args[0]);
    if (block == nullptr) return 0;
    // A block of code 6 is forgotten as it goes; the host's other blocks
    // (texts, name lists, choices) come straight from malloc.
    if (!XPlugInHost::ReleaseBlock(*block)) std::free(*block);
    *block = nullptr;
    return 0;
}

// The open or the save dialog of the file object; the chosen path goes into
// the buffer.
intptr_t ChooseFile(AFile& file, const char* prompt, const char* defaultName, int64_t save, char* buffer,
                    int64_t size) {
    const std::string promptText = prompt != nullptr ? prompt : "";
    // The default name is used only for a new file. When nothing is chosen the answer is 0 and the
    // buffer keeps what it held.
    const int chosen = save != 0 ? file.ChooseNewFile(promptText, defaultName != nullptr ? defaultName : "")
                                 : file.ChooseExistingFile(promptText, "");
    if (chosen == 0) return 0;
    CopyText(file.GetPath(), buffer, size);
    return 1;
}

intptr_t ChooseFolder(const VLMArg* args) {
    const char* prompt = TextIn(args[0]);
    const std::optional<std::string> folder = FILEW_GetDirectoryName(prompt != nullptr ? prompt : "", IntIn(args[1]));
    if (!folder) return 0;
    CopyText(*folder, AddressIn<char>(args[2]), args[3].i);
    return 1;
}

intptr_t ChooseFileFiltered(const VLMArg* args) {
    AFile file;
    const char* pattern = TextIn(args[6]);
    const char* description = TextIn(args[7]);
    file.AddFilter(pattern != nullptr ? pattern : "*.*", description != nullptr ? description : "",
                   static_cast<uint32_t>(args[8].i), 1);
    const char* start = TextIn(args[1]);
    // With an error code is_directory answers false for a path it cannot examine instead of
    // throwing, and the dialog then opens without a change of folder.
    std::error_code error;
    const bool startThere = start != nullptr && std::filesystem::is_directory(start, error);
    // Read before the folder is changed, because the current folder belongs to the whole process
    // and has to be put back after the dialog, whether or not a file was chosen.
    const std::string previous = startThere ? FILEW_GetCurrentDir() : std::string();
    if (startThere) FILEW_SetCurrentDir(start);
    const intptr_t result =
        ChooseFile(file, TextIn(args[0]), TextIn(args[2]), args[3].i, AddressIn<char>(args[4]), args[5].i);
    if (startThere) FILEW_SetCurrentDir(previous);
    return result;
}

intptr_t WindowHandle(const APIEHostContext& context) {
    AMeshDocument* document = DocumentOf(context);
    ALoomwrightWindow* window = document != nullptr ? document->GetMainWindow() : nullptr;
    if (window == nullptr) return 0;
    return Handle(MSW_WgtGetWWindow(window->GetKitWindow()));
}

}  // namespace

// The slots may be null for the keep-alive, document-changed and window-handle codes, which
// PIEHostCallback lets through without them; those cases must not read args.
intptr_t Program(APIEHostContext& context, int32_t code, const VLMArg* args) {
    switch (code) {
        case kPIEVersion:
            return Version(args);
        case kPIEProjectData: {
            AMeshDocument* document = DocumentOf(context);
            auto* word = AddressIn<intptr_t>(args[0]);
            if (document == nullptr || word == nullptr) return 0;
            *word = document->GetProjectData();
            return 1;
        }
        case kPIEKeepAlive:
            return KeepAlive();
        case kPIEDocumentChanged:
            // Answers 1 even when the context has no project to mark.
            if (AMeshDocument* document = DocumentOf(context)) document->Changed(0, 0);
            return 1;
        case kPIEAllocate:
            return Allocate(args);
        case kPIEFree:
            return Free(args);
        case kPIEChooseFolder:
            return ChooseFolder(args);
        // Slot 1 is not read here; the filtered variant takes its starting folder from it, and the
        // slots around it mean the same in both.
        case kPIEChooseFile: {
            ALoomwrightFile file(ALoomwrightFile::kAnyText);
            return ChooseFile(file, TextIn(args[0]), TextIn(args[2]), args[3].i, AddressIn<char>(args[4]),
                              args[5].i);
        }
        // Both current-folder codes answer 0 also when they have done their work, so 0 is no sign
        // of failure for them.
        case kPIESetCurrentFolder:
            if (const char* folder = TextIn(args[0])) FILEW_SetCurrentDir(folder);
            return 0;
        case kPIEGetCurrentFolder:
            CopyText(FILEW_GetCurrentDir(), AddressIn<char>(args[0]), args[1].i);
            return 0;
        case kPIEChooseFileFiltered:
            return ChooseFileFiltered(args);
        case kPIEWindowHandle:
            return WindowHandle(context);
        default:
            return 0;
    }
}

void SetKeepAliveUpdate(void (*update)()) { gKeepAliveUpdate = update; }

void ResetKeepAliveClock() { gLastKeepAlive = 0; }

}  // namespace hostcb
