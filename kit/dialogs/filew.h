// FILEW_ file and folder dialogs.
//
// A file dialog is a modal window with the prompt, the folder's path
// ("Folder*TField"; Return there goes to the folder typed), a button to the
// parent folder ("Up*TButton"), the folder's list ("Files*LBox": its
// sub-folders, then its files that match the chosen filter, each sorted by
// name; hidden entries are not listed), the name ("Name*TField", which has
// the keyboard focus, its proposed name selected), the filter chooser
// ("Filter*CBox": the caller's filters in order), a line that says what is
// wrong ("Message*TArea") and the buttons "Cancel*TButton" and "Ok*TButton".
// A click on a row selects it (a file's name goes to the name field); a
// double click or Return on a row opens the folder or chooses the file; Up,
// Down, Home, End, Page Up and Page Down move the selection, characters typed
// in the list select the first name that begins with them, and a scroll bar
// ("Files*SBar") beside the list pages and drags it.  Tab moves the focus,
// Escape cancels.  A proposed name chooses the first filter that shows it and
// is selected when listed.  A typed name is taken in the shown
// folder ("~" is the home folder); naming a folder opens it.  Open mode
// refuses a name that does not exist, save mode asks before replacing a
// file and refuses a folder that does not exist; names with control
// characters or "\" are refused.  The folder dialog lists folders only and
// answers the selected or typed folder, or the shown one.
//
// Headless (and whenever the test driver has queued an answer) the next
// queued answer that fits the prompt is the answer as given (a relative one
// is taken in the dialogs' current folder), or a cancel; with a script
// playing, the script's next line must be the answer, or a line of input at
// the dialog, which then runs as for a person.  With no answer and no script
// the dialog is cancelled and the record says that nobody answered.  Every
// dialog is recorded (kit/testing).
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
