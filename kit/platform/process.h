// External programs and the system's "open" action.
//
// Programs are started directly with an argument vector, never through a
// shell, so nothing in a command line or a file name is taken as a shell
// command.  They are not waited for.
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

// The reason number for a start failure with the given errno.
int StartFailureReason(int err);

// Hands a file or an address to the desktop's "open" action.  A text that
// names an existing file ("\" read as "/") is passed as an absolute path;
// else a text that begins with a scheme ("http:", "mailto:" ...) is passed
// as it is; anything else answers reason 2 (file not found).  The openers of
// OpenerCommands are tried in turn until one starts; when none of their
// programs exists the answer is 31.
StartResult OpenWithSystem(std::string_view target);

// The programs that may open a target, in the order they are tried, each
// as its argument vector: xdg-open, sensible-browser and x-www-browser with
// the target as their one argument, then each command of $BROWSER (a list
// separated by ":", each a command line split as SplitCommandLine does),
// with "%s" in its words replaced by the target ("%%" is "%"), or the
// target added as its last argument when it has no "%s".
std::vector<std::vector<std::string>> OpenerCommands(const std::string& target);

// Test hook: while set, OpenWithSystem hands the final argument (the
// absolute path or the address) to the hook instead of starting xdg-open
// and answers the hook's result.  An empty hook restores the real action.
using OpenActionHook = std::function<StartResult(const std::string& target)>;
void SetOpenActionHook(OpenActionHook hook);

// Collects programs started earlier that have ended, so that none lingers as
// a zombie; answers how many are still running.  Starting a program does it
// too.
int ReapFinishedPrograms();

// Waits until every program started so far has ended (for tests and for an
// orderly end).
void WaitForStartedPrograms();

}  // namespace kit
