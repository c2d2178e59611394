// The KIT_SCRIPT player: a script file, one action a line, that stands in for
// a person so that the real program runs end to end headless.
//
// Syntax ("#" starts a comment; texts with blanks are quoted as in the
// resource file; a TARGET is WINDOW or WINDOW/CHILD, by resource names):
//   wait window NAME [MS]   until the window NAME is open; fails after MS
//                           milliseconds of kit time (default 5000)
//   wait MS                 let MS milliseconds of kit time pass
//   press TARGET [at X Y] [button N] [shift] [ctrl] [alt]
//                           (a window's menu bar lies above its client
//                           area: a negative Y reaches it)
//   release TARGET ...      (the same options)
//   move TARGET ...
//   click TARGET ...        a press and a release
//   doubleclick TARGET ...  two clicks in quick succession
//   key TARGET KEY          a key as in the resource file: a, Ctrl+O, Escape ...
//   type TARGET TEXT        one key per character
//   menu [WINDOW] ID        choose command ID of the window's menu bar (without
//                           WINDOW: the active window's); fails when the command
//                           is missing, hidden or disabled
//   alert ANSWER            answer the next alert: a number or a button label
//   file PATH | file cancel     answer the next file dialog
//   folder PATH | folder cancel answer the next folder dialog
//   popup LABEL | popup id N | popup dismiss   answer the next pop-up menu
//   snapshot WINDOW FILE    draw what waits to be drawn in the open window
//                           WINDOW and save it as a PNG file
//   quit                    ask the program to end (its main-loop exit procedure)
//
// The player runs when the program waits for input: it performs lines until
// one has given the program something to do (events, time).  Answer lines
// queue their answer and go on; a dialog that opens while no answer is
// queued takes the next line, which must then be its answer (snapshot lines
// just before it are taken first, while the dialog shows, and a "wait
// window" line for a window now open is passed), or a line of
// input at the alert's, file dialog's or pop-up menu's window, which then works it
// as a person would: the dialog runs and takes the lines that follow.  A failing line
// throws kit::NoInput naming the script's file and line; so does a program
// that still waits for input after the last line.
#pragma once

#include "kit/events/event.h"

#include <memory>
#include <string>
#include <vector>

namespace kit::testing {

class ScriptPlayer : public InputSupplier {
public:
    // Throws kit::StartupError naming file and line on a syntax error.
    ScriptPlayer(const std::string& text, const std::string& name);
    ~ScriptPlayer() override;
    bool Supply(Need need) override;
    bool Finished() const;

    struct Action;

private:
    // Performs the current line; answers whether the program got something.
    bool Perform(Action& action);
    [[noreturn]] void Fail(const Action& action, const std::string& problem) const;

    std::string name_;
    std::vector<std::unique_ptr<Action>> actions_;
    std::size_t next_ = 0;
};

}  // namespace kit::testing
