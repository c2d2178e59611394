// The real pointer of a display worked by xdotool: moves, presses and drags
// over a widget in screen coordinates while the kit takes the display's
// events.  For the tests on a private Xvfb server; they skip themselves
// without xdotool (VELMO_SKIP_WITHOUT_TOOL).
#pragma once

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "tests/support/Polling.h"

extern char** environ;

namespace realpointer {

// Screen coordinates of a point of a widget, as xdotool words.
inline std::vector<std::string> ScreenAt(kit::Widget* w, int x, int y) {
    kit::Point p{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
    WGT_ConvertWgtToAbs(w, p);
    return {std::to_string(p.x), std::to_string(p.y)};
}

// The words that move the pointer to a point of the widget and let it rest.
inline void MoveTo(std::vector<std::string>& args, kit::Widget* w, kit::Point p) {
    args.insert(args.end(), {"mousemove", "--sync"});
    for (const std::string& word : ScreenAt(w, p.x, p.y)) args.push_back(word);
    args.insert(args.end(), {"sleep", "0.15"});
}

// Runs xdotool with the words and takes the display's events until it has
// finished and a little after.
inline void Run(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    args.insert(args.end(), {"sleep", "0.3"});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    const auto takeEvents = [] {
        while (EVENT_IsPending()) EVENT_ProcessNext();
    };
    ::testsupport::PollUntil([&] { return waitpid(pid, &status, WNOHANG) != 0; }, takeEvents);
    takeEvents();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "xdotool did not finish";
}

// Drags the pointer along the points of a widget with the left button down.
inline void DragAlong(kit::Widget* w, const std::vector<kit::Point>& points) {
    std::vector<std::string> args;
    MoveTo(args, w, points.front());
    args.insert(args.end(), {"mousedown", "1", "sleep", "0.15"});
    for (std::size_t i = 1; i < points.size(); ++i) MoveTo(args, w, points[i]);
    args.insert(args.end(), {"mouseup", "1"});
    Run(args);
}

}  // namespace realpointer
