// External programs and the system's "open" action.
//
// Programs are started directly with an argument vector, never through a
// shell, so nothing in a command line or a file name is taken as a shell
// command.  They are not waited for; a watched program's end is noticed by
// the event loop, which polls for it while it waits for input and reports
// it from EVENT_ProcessNext.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// The outcome of starting a program.  reason is 0 when it started, else one
// of the reason numbers the program's messages know:
//   2 file not found, 3 path not found, 5 access denied, 8 not enough
//   memory, 11 not an executable, 31 (the "open" action) no application to
//   open the file with; any other failure answers the system's errno.
struct StartResult {
    bool started = false;
    int reason = 0;
};

// Splits a command line into words.  Blanks (spaces and tabs) separate
// words; double or single quotes group blanks into a word and are dropped
// ("a b"c is one word, a bc; "" is an empty word).  A backslash is an
// ordinary character, so Windows paths survive.  An unclosed quote runs to
// the end of the line.
std::vector<std::string> SplitCommandLine(std::string_view line);

// Starts the program named by the first word of the line (searched along
// PATH when it holds no "/") with the other words as its arguments.
StartResult RunCommandLine(std::string_view line);

// Starts a program with the given argument vector (the first entry names
// the program, searched along PATH when it holds no "/").
StartResult StartProgram(const std::vector<std::string>& arguments);

// What a watched program's end calls, with the program's exit status.
using ProgramEndProc = std::function<void(int status)>;

// Starts a program as StartProgram does and watches it: once it has exited,
// RunEndedProgramProcs calls `ended` with its exit status.  The end of a
// program killed by a signal is not reported.
StartResult StartWatchedProgram(const std::vector<std::string>& arguments, ProgramEndProc ended);

// Collects the programs that have ended, never waiting; answers how many
// watched ones have ended since the last call.  The event loop calls it
// while it waits, and goes back to its caller when one has ended.
int CollectEndedPrograms();

// Calls the procedures of the watched programs that have ended, each once;
// answers how many it called.  EVENT_ProcessNext calls it as it would
// dispatch an event, so a procedure may show an alert.
int RunEndedProgramProcs();

// The reason number for a start failure with the given errno.
int StartFailureReason(int err);

// Hands a file or an address to the desktop's "open" action.  A text that
// names an existing file ("\" read as "/") is passed as an absolute path;
// else a text that begins with a scheme ("http:", "mailto:" ...) is passed
// as it is; anything else answers reason 2 (file not found).  The openers of
// OpenerCommands are tried in turn until one starts; when none of their
// programs exists the answer is 31.
StartResult OpenWithSystem(std::string_view target);

// The same, and when an opener started, it is watched: `failed` is called
// (by RunEndedProgramProcs) when it exits with a status other than 0, as
// xdg-open does when nothing on the desktop can open the target, and as
// sensible-browser does when no browser is installed.  These openers hand
// the target on and return at once, or show it and return when it is
// closed.
using OpenFailedProc = std::function<void()>;
StartResult OpenWithSystem(std::string_view target, OpenFailedProc failed);

// The programs that may open a target, in the order they are tried, each
// as its argument vector: xdg-open, sensible-browser and x-www-browser with
// the target as their one argument, then each command of $BROWSER (a list
// separated by ":", each a command line split as SplitCommandLine does),
// with "%s" in its words replaced by the target ("%%" is "%"), or the
// target added as its last argument when it has no "%s".
std::vector<std::vector<std::string>> OpenerCommands(const std::string& target);

// Test hook: while set, OpenWithSystem hands the final argument (the
// absolute path or the address) to the hook instead of starting xdg-open
// and answers the hook's result (nothing is watched).  An empty hook
// restores the real action.
using OpenActionHook = std::function<StartResult(const std::string& target)>;
void SetOpenActionHook(OpenActionHook hook);

// Collects programs started earlier that have ended, so that none lingers as
// a zombie; answers how many are still running.  Starting a program does it
// too.
int ReapFinishedPrograms();

// Waits until every program started so far has ended (for tests and for an
// orderly end).  The procedures of watched ones are left for
// RunEndedProgramProcs.
void WaitForStartedPrograms();

}  // namespace kit
