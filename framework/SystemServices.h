// What the operating system offers the program directly: the system's
// version, the Hebrew setting (kept with the character classes), the
// program's and the home folder, temporary files, the working folder, the
// clipboard's plain text, starting external programs and the desktop's
// "open" action.
//
// None of these raises an error.  Starting a program and opening a document
// tell the user about a failure in an error alert.
#pragma once

#include <string>
#include <string_view>

#include "framework/base/CharClasses.h"

// The system family: the program always runs on a full 32-bit system.
bool IsWindowsNT();
// A 16-bit system with 32-bit extensions, limited to short file names and
// one-colour patterns: never.
bool IsWin32s();


// The folder of the program's file, without a trailing separator; found once.
const std::string& GetProgramFolder();

// VELMO_HOME_FOLDER when it is set and not empty, else the first folder of
// the resources' search path that holds the help pages, else the program's
// folder; found once.  The help pages lie below it.
const std::string& GetHomeFolder();

// Changes the working folder; the system's answer (0 on success).
int ChangeCurrentFolder(const std::string& path);

// Makes a new empty file with a unique name beginning with the prefix in the
// temporary folder and answers its full name ("" when none can be made).
std::string MakeTempFileName(const std::string& prefix);

// The clipboard's text with every carriage return removed; "" when it holds
// no text.
std::string GetClipboardText();

// Puts the text on the clipboard as it is; answers whether the clipboard
// took it.
bool PutClipboardText(const std::string& text);

// Starts the program named by the first word of the command line with the
// other words as its arguments (no shell: nothing in the line is a shell
// command), without waiting for it.  Answers 1 when it started; otherwise
// tells the user why in an error alert and answers 0.
int RunExternalProgram(const std::string& commandLine);

// Hands a file or an address to the desktop's "open" action (the openers of
// kit::OpenWithSystem, tried in turn).  Answers 1 when that started;
// otherwise tells the user why in an error alert and answers 0: where no
// opener exists, NoOpenerText says so with the file's path.  An opener that
// started and then could not open the document (its exit status says so) is
// reported from the event loop with the failure text of reason 31.
int OpenDocumentWithShell(const std::string& name);

// The alert texts of the two failures above for a reason number.
std::string ExternalProgramFailureText(const std::string& commandLine, int reason);
std::string OpenDocumentFailureText(const std::string& name, int reason);
// The alert text when the desktop has no program that opens the file or
// address.
std::string NoOpenerText(const std::string& name);

// For tests: forgets the values found once (Hebrew setting, folders), so
// that the next calls read the environment again.
void ForgetSystemSettings();
