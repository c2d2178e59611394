// FILEW_ file and folder dialogs.
//
// A file dialog is a modal window with the prompt, a name field ("Name*TField",
// which has the keyboard focus, its proposed name selected) and the buttons
// "Ok*TButton" and "Cancel*TButton"; Return chooses, Escape cancels.  Headless (and whenever
// the test driver has queued an answer) the next queued answer that fits the
// prompt fills the field and presses OK, or presses Cancel; with a script
// playing, the script's next line must be the answer.  With no answer and no
// script the dialog is cancelled and the record says that nobody answered.
// A relative answer is taken in the dialogs' current folder.  Every dialog is
// recorded (kit/testing).
#pragma once

#include <optional>
#include <string>
#include <vector>

struct FILEW_Filter {
    std::string description;
    std::string glob;
    std::string kind;  // four-character kind; "" for none
    bool operator==(const FILEW_Filter&) const = default;
};

struct FILEW_SearchPattern {
    std::vector<FILEW_Filter> filters;
};

enum FILEW_Mode : int {
    FILEW_Open = 0,  // choose an existing file
    FILEW_Save = 1,  // name a file to write (may be new)
};

void FILEW_ResetSearchPattern(FILEW_SearchPattern* pattern);
// Adds a filter; the kit keeps copies of the texts.
void FILEW_SearchPatternAddFilter(FILEW_SearchPattern* pattern, const std::string& description,
                                  const std::string& glob, const std::string& kind);

// Answers the chosen path, or none when the user cancelled.  The folder of a
// chosen file becomes the dialogs' current folder.
std::optional<std::string> FILEW_GetFileName(const std::string& prompt, const std::string& initialName,
                                             const FILEW_SearchPattern* pattern, int mode = FILEW_Open);
// Folder chooser; the second argument is kept for the callers' form.
std::optional<std::string> FILEW_GetDirectoryName(const std::string& prompt, int word);

// The dialogs' current folder (the process's working folder is not changed);
// the working folder until set.
void FILEW_SetCurrentDir(const std::string& folder);
std::string FILEW_GetCurrentDir();
