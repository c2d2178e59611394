/*
 * Gives the rest of the program its system services: folders, clipboard text, temporary files and
 * the starting of other programs. The program and home folders are found on first request and kept
 * in one shared record until ForgetSystemSettings empties it. The two functions that start
 * something answer 1 or 0 and show a critical alert themselves on failure, with a text built from
 * the kit's reason number.
 */
#include "framework/SystemServices.h"

#include "framework/Alerts.h"
#include "kit/core/env.h"
#include "kit/platform/clipboard.h"
#include "kit/platform/folders.h"
#include "kit/platform/process.h"
#include "kit/res/res.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include <unistd.h>

namespace {

// The values found once and kept for the rest of the run.
struct KeptSettings {
    // An empty optional means not looked up yet, which differs from a folder found to be an empty
    // string.
    std::optional<std::string> programFolder;
    std::optional<std::string> homeFolder;
};

// The start reason of the "open" action when no opener exists.
constexpr int kNoOpener = 31;

KeptSettings& Kept() {
    static KeptSettings kept;
    return kept;
}

}  // namespace

bool IsWindowsNT() { return true; }

bool IsWin32s() { return false; }

const std::string& GetProgramFolder() {
    std::optional<std::string>& folder = Kept().programFolder;
    if (!folder) folder = kit::ProgramFolder();
    // The reference leads into the kept record, so it must not be used after ForgetSystemSettings.
    return *folder;
}

namespace {

// The first folder the program's resources are looked for in that holds the
// help pages: beside the program, or the installed data folder; the
// program's folder when none does.
std::string FindHelpFolder() {
    // Passing an error code makes is_directory answer false instead of throwing, so an unreadable
    // folder is simply passed over.
    std::error_code error;
    for (const std::string& folder : kit::res::SearchPath()) {
        // The pages lie two levels down, but the answer is the folder searched:
        // "/opt/velmo/VelmoHelp/VelmoHelp" gives "/opt/velmo".
        if (std::filesystem::is_directory(std::filesystem::path(folder) / "VelmoHelp" / "VelmoHelp", error)) {
            return folder;
        }
    }
    return GetProgramFolder();
}

}  // namespace

const std::string& GetHomeFolder() {
    std::optional<std::string>& folder = Kept().homeFolder;
    if (!folder) {
        std::optional<std::string> value = ENV_DefTranslate("VELMO_HOME_FOLDER");
        // A value from the environment wins and is taken as it stands, without a test that the
        // folder exists. Unset and empty both lead to the search.
        folder = (value && !value->empty()) ? std::move(*value) : FindHelpFolder();
    }
    return *folder;
}

// Answers 0 on success and -1 on failure, as chdir does. The change holds for the whole process,
// so relative paths used elsewhere are affected as well.
int ChangeCurrentFolder(const std::string& path) { return ::chdir(path.c_str()); }

std::string MakeTempFileName(const std::string& prefix) { return kit::MakeTempFile(prefix); }

std::string GetClipboardText() {
    // A clipboard without text gives an empty string, so callers cannot tell it from an empty
    // text.
    std::string text = kit::clipboard::GetText().value_or(std::string());
    // Removes each carriage return, so "a\r\nb" becomes "a\nb"; a lone one vanishes without
    // leaving a line break.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

bool PutClipboardText(const std::string& text) { return kit::clipboard::SetText(text); }

int RunExternalProgram(const std::string& commandLine) {
    const kit::StartResult result = kit::RunCommandLine(commandLine);
    // A 1 says only that the program was started; its later exit status is not looked at here.
    if (result.started) return 1;
    CriticalOkAlert(ExternalProgramFailureText(commandLine, result.reason));
    return 0;
}

// The callback holds its own copy of the name, because it may run after this function has returned
// 1 and the caller's string is gone.
int OpenDocumentWithShell(const std::string& name) {
    // An opener that starts and then finds nothing to show the document
    // with says so by its exit status, a moment later.
    const kit::StartResult result =
        kit::OpenWithSystem(name, [name] { CriticalOkAlert(OpenDocumentFailureText(name, kNoOpener)); });
    if (result.started) return 1;
    // With no opener at all, the user is told what could be installed. The same reason reported
    // later by the callback gets the general text instead, since an opener did start.
    CriticalOkAlert(result.reason == kNoOpener ? NoOpenerText(name) : OpenDocumentFailureText(name, result.reason));
    return 0;
}

std::string NoOpenerText(const std::string& name) {
    return "No program to open \"" + name +
           "\" was found: xdg-open, sensible-browser and x-www-browser are not installed and BROWSER names no "
           "program. Open it in a web browser, or install one of them.";
}

// The next request for either folder looks it up again. The kept "ND_PATH" answer is separate and
// is dropped by ForgetEnvironmentTranslation.
void ForgetSystemSettings() {
    Kept() = KeptSettings();
    ForgetHebrewSetting();
}

std::string ExternalProgramFailureText(const std::string& commandLine, int reason) {
    // Stays null for a reason without a text, and the number itself is then shown: 2 ends in "File
    // was not found.", 4 in "Unknown Error (4).".
    const char* why = nullptr;
    switch (reason) {
        case 0: why = "System was out of memory, executable file was corrupt, or relocations were invalid."; break;
        case 2: why = "File was not found."; break;
        case 3: why = "Path was not found."; break;
        case 5: why = "Attempt was made to dynamically link to a task, or there was a sharing or network-protection error."; break;
        case 6: why = "Library required separate data segments for each task."; break;
        case 8: why = "There was insufficient memory to start the application."; break;
        case 10: why = "Windows version was incorrect."; break;
        case 11: why = "Executable file was invalid. Either it was not a Windows application or there was an error in the .EXE image."; break;
        case 12: why = "Application was designed for a different operating system."; break;
        case 13: why = "Application was designed for MS-DOS 4.0."; break;
        case 14: why = "Type of executable file was unknown."; break;
        case 15: why = "Attempt was made to load a real-mode application (developed for an earlier version of Windows)."; break;
        case 16: why = "Attempt was made to load a second instance of an executable file containing multiple data segments that were not marked read-only."; break;
        case 19: why = "Attempt was made to load a compressed executable file. The file must be decompressed before it can be loaded."; break;
        case 20: why = "Dynamic-link library (DLL) file was invalid. One of the DLLs required to run this application was corrupt."; break;
        case 21: why = "Application requires Microsoft Windows 32-bit extensions."; break;
        default: break;
    }
    std::string text = "Error executing the command \"" + commandLine + "\" :";
    if (why != nullptr) {
        text += why;
    } else {
        text += "Unknown Error (" + std::to_string(reason) + ").";
    }
    return text;
}

std::string OpenDocumentFailureText(const std::string& name, int reason) {
    // This table is separate from the one for commands because the same number can read
    // differently: 5 is denied access here, but a sharing or linking error there. Reasons 26 to 32
    // have texts only here.
    const char* why = nullptr;
    switch (reason) {
        case 0: why = "Windows is out of memory or resources"; break;
        case 2: why = "File not found"; break;
        case 3: why = "Path was not found"; break;
        case 5: why = "The operating system denied access to the file"; break;
        case 8: why = "There was not enough memory to complete the operation"; break;
        case 11: why = "The .EXE file is invalid (non-Win32 .EXE of error in .EXE image)"; break;
        case 26: why = "A sharing violation occcured"; break;
        case 27: why = "The filename association is incomplete or invalid"; break;
        case 28: why = "The DDe transaction could not be completed because the request timed out"; break;
        case 29: why = "The DDE transaction failed"; break;
        case 30: why = "The DDE transaction could not be completed because othe DDE transactions were geing processed"; break;
        case 31: why = "There is no application associated with the given filename extension"; break;
        case 32: why = "The specified dynamic-link lybrary was not found"; break;
        default: break;
    }
    std::string text = "Error openning the document \"" + name + "\" :";
    if (why != nullptr) {
        text += why;
    } else {
        // A number without a text is still shown, so reason 7 ends in "7" and can be reported.
        text += "Unknow error " + std::to_string(reason);
    }
    return text;
}
