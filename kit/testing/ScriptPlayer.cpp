/*
 * Parses a whole script into Actions up front, so that a syntax error shows before any line runs,
 * then performs them as the program asks for input. Supply is the entry: it walks the lines with
 * next_, which only moves forward, and hands them to Perform, which posts events through the
 * kit::testing functions or queues dialog answers. A wait spans several calls of Supply, so its
 * start time is kept in the Action itself.
 */
#include "kit/testing/ScriptPlayer.h"

#include "kit/core/err.h"
#include "kit/core/time.h"
#include "kit/dialogs/answers.h"
#include "kit/objects/menu.h"
#include "kit/objects/win.h"
#include "kit/res/res.h"
#include "kit/testing/Capture.h"
#include "kit/testing/testing.h"

#include <charconv>
#include <optional>

namespace kit::testing {

// One parsed line. The verb decides which fields mean something: "number" is the milliseconds of a
// wait or the command of a menu line, and "path" is a dialog's answer (none for cancel) or the
// file of a snapshot.
struct ScriptPlayer::Action {
    int line = 0;
    std::string verb;
    std::string window;
    std::string child;
    Pointer pointer;
    res::Key key;
    std::string text;
    int number = 0;
    bool hasWindow = false;
    std::optional<std::string> path;
    dialogs::AlertAnswer alert;
    dialogs::PopUpAnswer popup;
    int timeout = 5000;
    // Set when Supply first reaches a wait, so that the time counts from there and not from the
    // parsing of the script.
    bool started = false;
    std::int64_t startTime = 0;
};

namespace {

// Waits pass kit time in steps of this size and return to the program after each. If nothing else
// moves the clock, "wait 25" takes three steps, since 20 is still short of it.
constexpr int kWaitStepMs = 10;

// The quotes are remembered because they turn a keyword or number into plain text.
struct Token {
    std::string text;
    bool quoted = false;
};

// Takes a token only when all of it is a number: "-5" passes, while "12x", "+5", a value too large
// for int and a quoted "5" give none.
std::optional<int> ToInt(const Token& t) {
    if (t.quoted || t.text.empty()) return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), value);
    if (ec != std::errc() || end != t.text.data() + t.text.size()) return std::nullopt;
    return value;
}

// Splits a line into words and quoted texts; answers an error text on failure.
std::string Split(const std::string& line, std::vector<Token>& out) {
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // A comment starts only where a new token could start; in a word such as a#b the sign is
        // an ordinary character.
        if (c == '#') break;
        Token t;
        if (c == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\\' && i < line.size()) {
                    const char e = line[i++];
                    t.text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                    continue;
                }
                t.text += d;
            }
            if (!closed) return "a quoted text is not closed";
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') t.text += line[i++];
        }
        // A closing quote ends its token at once, so "a"b gives two tokens, and "" gives one token
        // with an empty text.
        out.push_back(std::move(t));
    }
    return {};
}

}  // namespace

ScriptPlayer::ScriptPlayer(const std::string& text, const std::string& name) : name_(name) {
    int lineNo = 0;
    std::size_t pos = 0;
    // The position may equal the size: "quit\n" has five characters, so the second pass starts at
    // 5, reads an empty line and leaves the loop. An empty text ends the same way and gives no
    // actions.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(pos, end - pos);
        ++lineNo;
        pos = end + 1;
        std::vector<Token> tokens;
        // Does not return, so the code after each check may rely on it, for example when it reads
        // an optional just tested.
        const auto bad = [&](const std::string& problem) {
            throw StartupError("script " + name_ + ":" + std::to_string(lineNo) + ": " + problem);
        };
        if (std::string error = Split(line, tokens); !error.empty()) bad(error);
        if (tokens.empty()) {
            if (end == text.size()) break;
            continue;
        }
        auto action = std::make_unique<Action>();
        action->line = lineNo;
        action->verb = tokens[0].text;
        // A reference, not a copy: it follows when "wait window" renames the verb below.
        const std::string& verb = action->verb;
        std::size_t t = 1;
        // Cuts at the first slash: "main/a/b" is the child "a/b" of "main". "main" and "main/"
        // both leave the child empty, which means the window itself, and "/ok" is refused.
        const auto target = [&]() {
            if (t >= tokens.size()) bad("\"" + verb + "\" needs a target: WINDOW or WINDOW/CHILD");
            const std::string& s = tokens[t++].text;
            const auto slash = s.find('/');
            action->window = s.substr(0, slash);
            if (slash != std::string::npos) action->child = s.substr(slash + 1);
            if (action->window.empty()) bad("a target needs a window name");
        };
        if (tokens[0].quoted) bad("a line must begin with an action, not a quoted text");
        if (verb == "wait") {
            if (t < tokens.size() && !tokens[t].quoted && tokens[t].text == "window") {
                ++t;
                if (t >= tokens.size()) bad("\"wait window\" needs a window name");
                // An internal verb that tells this wait from a timed one; a script line that
                // itself begins with "wait-window" is refused as an unknown action.
                action->verb = "wait-window";
                action->window = tokens[t++].text;
                if (t < tokens.size()) {
                    auto ms = ToInt(tokens[t++]);
                    if (!ms || *ms <= 0) bad("the time to wait must be a positive number of milliseconds");
                    action->timeout = *ms;
                }
            } else {
                auto ms = t < tokens.size() ? ToInt(tokens[t++]) : std::nullopt;
                if (!ms || *ms < 0) bad("\"wait\" needs \"window NAME\" or a number of milliseconds");
                action->number = *ms;
            }
        } else if (verb == "press" || verb == "release" || verb == "move" || verb == "click" ||
                   verb == "doubleclick") {
            target();
            // Options come in any order. A repeated "at" or "button" replaces the earlier one,
            // while modifiers add up.
            while (t < tokens.size()) {
                const std::string& opt = tokens[t++].text;
                if (opt == "at") {
                    auto x = t < tokens.size() ? ToInt(tokens[t++]) : std::nullopt;
                    auto y = t < tokens.size() ? ToInt(tokens[t++]) : std::nullopt;
                    if (!x || !y) bad("\"at\" needs two numbers");
                    // Without "at" the position stays unset, and PostPointer then takes the middle
                    // of the widget.
                    action->pointer.at = Point{static_cast<std::int16_t>(*x), static_cast<std::int16_t>(*y)};
                } else if (opt == "button") {
                    auto b = t < tokens.size() ? ToInt(tokens[t++]) : std::nullopt;
                    if (!b || *b < 1 || *b > 3) bad("\"button\" is 1, 2 or 3");
                    action->pointer.button = *b;
                } else if (opt == "shift") {
                    action->pointer.mods |= kModShift;
                } else if (opt == "ctrl") {
                    action->pointer.mods |= kModControl;
                } else if (opt == "alt") {
                    action->pointer.mods |= kModAlt;
                } else {
                    bad("unknown option \"" + opt + "\" (at X Y, button N, shift, ctrl, alt)");
                }
            }
        } else if (verb == "key") {
            target();
            if (t >= tokens.size()) bad("\"key\" needs a key");
            auto key = res::ParseKey(tokens[t++].text);
            if (!key) bad("\"" + tokens[t - 1].text + "\" is not a key");
            action->key = *key;
        } else if (verb == "type") {
            target();
            if (t >= tokens.size()) bad("\"type\" needs a text");
            action->text = tokens[t++].text;
        } else if (verb == "menu") {
            // With two or more words left, the first is the window: "menu main 12" has three
            // tokens and names one, "menu 12" has two and does not.
            if (t + 1 < tokens.size()) {
                action->window = tokens[t++].text;
                action->hasWindow = true;
            }
            auto id = t < tokens.size() ? ToInt(tokens[t++]) : std::nullopt;
            if (!id || *id < 0 || *id > 65535) bad("\"menu\" needs a command number");
            action->number = *id;
        } else if (verb == "alert") {
            if (t >= tokens.size()) bad("\"alert\" needs an answer: a number or a button label");
            // Quotes decide between number and label: alert 3 answers with the value 3, alert "3"
            // with the button labelled 3.
            if (auto n = ToInt(tokens[t])) {
                action->alert.value = *n;
            } else {
                action->alert.button = tokens[t].text;
            }
            ++t;
        } else if (verb == "file" || verb == "folder") {
            if (t >= tokens.size()) bad("\"" + verb + "\" needs a path or \"cancel\"");
            // A quoted "cancel" is a path of that name; only the bare word leaves the path empty.
            if (!(tokens[t].text == "cancel" && !tokens[t].quoted)) action->path = tokens[t].text;
            ++t;
        } else if (verb == "popup") {
            if (t >= tokens.size()) bad("\"popup\" needs a label, \"id N\" or \"dismiss\"");
            if (tokens[t].text == "id" && !tokens[t].quoted) {
                ++t;
                auto id = t < tokens.size() ? ToInt(tokens[t++]) : std::nullopt;
                if (!id) bad("\"popup id\" needs a number");
                action->popup.id = *id;
            } else if (tokens[t].text == "dismiss" && !tokens[t].quoted) {
                // Neither label nor id is set, the same answer that DismissPopUp queues.
                ++t;
            } else {
                action->popup.label = tokens[t++].text;
            }
        } else if (verb == "snapshot") {
            if (t >= tokens.size()) bad("\"snapshot\" needs a window name and a file");
            action->window = tokens[t++].text;
            if (t >= tokens.size()) bad("\"snapshot\" needs a file to write");
            action->path = tokens[t++].text;
        } else if (verb == "quit") {
        } else {
            bad("unknown action \"" + verb + "\"");
        }
        // Each branch moves t past what it used, so a surplus word is an error and not silently
        // dropped.
        if (t < tokens.size()) bad("\"" + tokens[t].text + "\" is left over at the end of the line");
        actions_.push_back(std::move(action));
        if (end == text.size()) break;
    }
}

// Defined here, where Action is complete, because the vector's unique_ptr elements need the full
// type to delete it.
ScriptPlayer::~ScriptPlayer() = default;

bool ScriptPlayer::Finished() const { return next_ >= actions_.size(); }

// Reports a failure while the script runs; syntax errors throw StartupError instead, and RunMain
// gives the two different statuses.
void ScriptPlayer::Fail(const Action& action, const std::string& problem) const {
    throw NoInput("script " + name_ + ":" + std::to_string(action.line) + ": " + problem);
}

// Works in two ways. For a dialog's need it answers true when the next line answers the dialog or
// works its window, and false when the script has ended or the next line does neither. For
// Need::Input it performs lines until one gives the program something, and throws when none is
// left.
bool ScriptPlayer::Supply(Need need) {
    if (need != Need::Input) {
        // Snapshots before the answer show the dialog that asks for it; a
        // wait for a window that is open now (the dialog, opened by the
        // program in its own time) is over.
        for (; !Finished(); ++next_) {
            Action& a = *actions_[next_];
            if (a.verb == "snapshot") {
                // The line is passed by the loop's own step, after the picture has been saved.
                Perform(a);
            } else if (a.verb != "wait-window" || WIN_FindOpen(a.window) == nullptr) {
                break;
            }
        }
        if (Finished()) return false;
        Action& a = *actions_[next_];
        const bool fits = (need == Need::Alert && a.verb == "alert") ||
                          (need == Need::File && (a.verb == "file" || a.verb == "folder")) ||
                          (need == Need::PopUp && a.verb == "popup");
        // A line of input at the open dialog works it as a person would:
        // the dialog then runs and takes its input from the lines.
        const bool works = (need == Need::Alert || need == Need::File || need == Need::PopUp) &&
                           (a.verb == "press" || a.verb == "release" || a.verb == "move" || a.verb == "click" ||
                            a.verb == "doubleclick" || a.verb == "key" || a.verb == "type") &&
                           WIN_FindOpen(a.window) != nullptr;
        // The line is not consumed: it is still next when the running dialog asks for input.
        if (works) return true;
        if (!fits) return false;
        // Past the line before it runs: an action that opens a modal
        // dialog asks for the next line from inside.
        ++next_;
        // The result is ignored, since an answer line reports false for having posted no event,
        // yet it supplies just what was asked for.
        Perform(a);
        return true;
    }
    // Lines that only queue an answer, save a picture or wait 0 do not end the loop, so several
    // may run in one call.
    while (!Finished()) {
        Action& a = *actions_[next_];
        if (a.verb == "wait-window" || (a.verb == "wait" && a.number > 0)) {
            if (!a.started) {
                a.started = true;
                a.startTime = clock::Now();
            }
            if (a.verb == "wait-window") {
                // Looked up before the time is checked, so a window that is open when the limit is
                // reached still counts.
                if (WIN_FindOpen(a.window)) {
                    ++next_;
                    continue;
                }
                if (clock::Now() - a.startTime >= a.timeout)
                    Fail(a, "the window \"" + a.window + "\" did not open within " + std::to_string(a.timeout) +
                                " ms");
            } else if (clock::Now() - a.startTime >= a.number) {
                ++next_;
                continue;
            }
            // Lets one step pass and gives control back without moving next_, so that the program
            // can act and the next call tests the same wait again.
            clock::WaitUntil(clock::Now() + kWaitStepMs);
            return true;
        }
        // Passed before it runs, as with an answer line above; a line that fails here is therefore
        // not tried again.
        ++next_;
        if (Perform(a)) return true;
    }
    throw NoInput("script " + name_ + " ended without \"quit\", and the program waits for input");
}

// Windows and children are looked up by name when the line runs, so a line may name a window that
// an earlier one caused to open.
bool ScriptPlayer::Perform(Action& a) {
    const auto resolve = [&]() -> Widget* {
        Window* window = WIN_FindOpen(a.window);
        if (!window) Fail(a, "no open window \"" + a.window + "\"");
        if (a.child.empty()) return window;
        Widget* child = FindChild(window, a.child);
        if (!child) Fail(a, "the window \"" + a.window + "\" has no child \"" + a.child + "\"");
        return child;
    };
    const std::string& v = a.verb;
    if (v == "wait") return false;  // "wait 0"
    if (v == "press") {
        Press(resolve(), a.pointer);
    } else if (v == "release") {
        Release(resolve(), a.pointer);
    } else if (v == "move") {
        Move(resolve(), a.pointer);
    } else if (v == "click") {
        Click(resolve(), a.pointer);
    } else if (v == "doubleclick") {
        Widget* w = resolve();
        Click(w, a.pointer);
        // The events are press, release, press, release, and only the second press carries the
        // double-click mark. Both clicks go to the one widget found above.
        Pointer second = a.pointer;
        second.doubleClick = true;
        Click(w, second);
    } else if (v == "key") {
        Key(resolve(), a.key.code, a.key.ch, a.key.mods);
    } else if (v == "type") {
        Type(resolve(), a.text);
    } else if (v == "menu") {
        Window* window = a.hasWindow ? WIN_FindOpen(a.window) : WIN_GetActiveWin();
        if (!window) Fail(a, a.hasWindow ? "no open window \"" + a.window + "\"" : "no active window");
        if (!ChooseMenu(window, a.number))
            Fail(a, "menu command " + std::to_string(a.number) + " is missing, hidden or disabled");
    } else if (v == "alert") {
        dialogs::QueueAlertAnswer(a.alert);
        return false;
    } else if (v == "file" || v == "folder") {
        dialogs::QueueFileAnswer({{}, a.path});
        return false;
    } else if (v == "popup") {
        dialogs::QueuePopUpAnswer(a.popup);
        return false;
    } else if (v == "snapshot") {
        Window* window = WIN_FindOpen(a.window);
        if (!window) Fail(a, "no open window \"" + a.window + "\"");
        // A failed write is caught here so that it ends as NoInput with the script's line. The
        // pending error that the failure filled is cleared first.
        CatchFrame([&] { SaveWindowPng(window, *a.path); },
                   [&] {
                       ERR_Clear();
                       Fail(a, "the snapshot cannot be written to \"" + *a.path + "\"");
                   });
        return false;
    } else if (v == "quit") {
        Quit();
    }
    return true;
}

}  // namespace kit::testing
