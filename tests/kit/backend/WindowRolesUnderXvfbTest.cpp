// What the window manager is told about the kit's windows on a real display
// (a private Xvfb), with Openbox as a person's desktop has it and with no
// window manager at all: a dialog belongs to the window in front of it,
// stays above it when that window is clicked, and has the keyboard until it
// closes, when the window below gets it back.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Xvfb.h"
#include "kit/backend/SdlBackend.h"
#include "kit/backend/XErrors.h"
#include "kit/objects/Backend.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"
#include "tests/support/NeededTools.h"
#include "tests/support/Polling.h"

// Xlib last: its macros (None, Bool, Status) would clash with the headers above.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using kit::testsupport::FakeInput;
using kit::testsupport::HaveProgram;
using kit::testsupport::ScopedDisplayEnv;
using kit::testsupport::XvfbServer;

constexpr const char* kResources = R"(module WindowRoles
menubar wBar {
  menu "File" {
    item "Close" id 1550
  }
}
window wMain box 60 60 500 360 label "Main" mode modeless menubar wBar {
}
window dAsk box 200 160 240 120 label "Ask" mode modal {
}
window wTool box 420 80 200 160 label "Tool" mode modeless flags 8 {
}
window wGrow box 40 40 400 300 label "Grow" mode modeless resizable 300 200 {
  widget Stretch box 10 10 380 280 anchor ltrb
  widget Corner box 360 270 30 20 anchor rb
}
)";

// The server's view of a window and of the screen, read with Xlib.
class XView {
public:
    explicit XView(const std::string& name) : display_(XOpenDisplay(name.c_str())) {}
    ~XView() {
        if (display_) XCloseDisplay(display_);
    }
    XView(const XView&) = delete;
    XView& operator=(const XView&) = delete;
    bool Ok() const { return display_ != nullptr; }

    std::vector<unsigned long> Property(::Window window, const char* name, Atom type) {
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> out;
        if (XGetWindowProperty(display_, window, XInternAtom(display_, name, False), 0, 1024, False, type, &actual,
                               &format, &count, &after, &data) == Success &&
            data && format == 32) {
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            out.assign(values, values + count);
        }
        if (data) XFree(data);
        return out;
    }
    std::vector<unsigned long> RootProperty(const char* name, Atom type) {
        return Property(DefaultRootWindow(display_), name, type);
    }
    ::Window Root() { return DefaultRootWindow(display_); }
    Atom AtomNamed(const char* name) { return XInternAtom(display_, name, False); }
    ::Window TransientFor(::Window window) {
        ::Window owner = None;
        return XGetTransientForHint(display_, window, &owner) ? owner : None;
    }
    ::Window Focus() {
        ::Window focus = None;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        return focus;
    }
    // The managed window that holds the keyboard: the focus window or the
    // client window inside the frame that has it.
    bool HasKeyboard(::Window client) {
        for (::Window w = Focus(); w != None && w != PointerRoot;) {
            if (w == client) return true;
            ::Window root = None, parent = None, *children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(display_, w, &root, &parent, &children, &count)) return false;
            if (children) XFree(children);
            if (parent == root) break;
            w = parent;
        }
        // A window manager may give the keyboard to a frame's child of the
        // client; the active window then names it.
        const auto active = RootProperty("_NET_ACTIVE_WINDOW", XA_WINDOW);
        return !active.empty() && active[0] == client;
    }

private:
    ::Display* display_;
};

::Window XWindowOf(kit::SdlBackend& sdl, kit::Window* window) {
    auto* native = static_cast<SDL_Window*>(sdl.Display().NativeWindow(sdl.WindowId(*window)));
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!native || !SDL_GetWindowWMInfo(native, &info) || info.subsystem != SDL_SYSWM_X11) return None;
    return info.info.x11.window;
}

struct Desktop {
    const char* name;
    bool windowManager;
};

class WindowRolesUnderXvfb : public testing::TestWithParam<Desktop> {
protected:
    void SetUp() override {
        if (!HaveProgram("Xvfb") || (GetParam().windowManager && !HaveProgram("openbox"))) {
            VELMO_SKIP_WITHOUT_TOOL() << "Xvfb or openbox is not installed: window roles are not tried";
        }
        kit::testing::Reset();
        std::string why;
        ASSERT_TRUE(server.Start(800, 600, &why)) << why;
        env = std::make_unique<ScopedDisplayEnv>(server.Display());
        if (GetParam().windowManager) {
            ASSERT_TRUE(server.StartWindowManager(&why)) << why;
        }
        auto made = kit::SdlBackend::Make(&why);
        ASSERT_NE(made, nullptr) << why;
        sdl = made.get();
        kit::InstallBackend(std::move(made));
        kit::res::OpenLibraryText("WindowRoles", kResources, "windowroles.dat");
        view = std::make_unique<XView>(server.Display());
        ASSERT_TRUE(view->Ok());
    }
    void TearDown() override {
        view.reset();
        kit::testing::Reset();
        kit::res::CloseLibrary("WindowRoles");
        env.reset();
        server.Stop();
    }

    bool Await(const std::function<bool()>& done) {
        return ::testsupport::PollUntil(done, [] { kit::testing::Drain(); }, std::chrono::seconds(10));
    }
    // Whether `upper` is stacked above `lower`, as the window manager lists
    // them, or as the server stacks the top-level windows without one.
    bool StackedAbove(::Window upper, ::Window lower) {
        std::vector<unsigned long> order = view->RootProperty("_NET_CLIENT_LIST_STACKING", XA_WINDOW);
        if (!GetParam().windowManager) order = TopLevels();
        const auto u = std::find(order.begin(), order.end(), upper);
        const auto l = std::find(order.begin(), order.end(), lower);
        return u != order.end() && l != order.end() && u > l;
    }
    std::vector<unsigned long> TopLevels() {
        ::Display* d = XOpenDisplay(server.Display().c_str());
        std::vector<unsigned long> out;
        ::Window root = None, parent = None, *children = nullptr;
        unsigned int count = 0;
        if (d && XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) out.assign(children, children + count);
        if (children) XFree(children);
        if (d) XCloseDisplay(d);
        return out;
    }

    XvfbServer server;
    std::unique_ptr<ScopedDisplayEnv> env;
    kit::SdlBackend* sdl = nullptr;
    std::unique_ptr<XView> view;
};

TEST_P(WindowRolesUnderXvfb, ADialogStaysAboveItsWindowAndHoldsTheKeyboardUntilItCloses) {
    kit::Window* main = WIN_Load("WindowRoles", "wMain");
    ASSERT_NE(main, nullptr);
    WIN_Show(main);
    const ::Window mainX = XWindowOf(*sdl, main);
    ASSERT_NE(mainX, None);
    EXPECT_TRUE(Await([&] { return view->HasKeyboard(mainX); })) << "the main window did not take the keyboard";
    // SDL names the root window for a window that belongs to nobody.
    const ::Window mainOwner = view->TransientFor(mainX);
    EXPECT_TRUE(mainOwner == None || mainOwner == view->Root()) << "the main window is a normal top-level window";

    const unsigned long errorsBefore = kit::XProtocolErrorCount();
    kit::Window* dialog = WIN_Load("WindowRoles", "dAsk");
    ASSERT_NE(dialog, nullptr);
    WIN_Show(dialog);
    const ::Window dialogX = XWindowOf(*sdl, dialog);
    ASSERT_NE(dialogX, None);
    EXPECT_EQ(view->TransientFor(dialogX), mainX);
    EXPECT_EQ(view->Property(dialogX, "_NET_WM_WINDOW_TYPE", XA_ATOM),
              (std::vector<unsigned long>{view->AtomNamed("_NET_WM_WINDOW_TYPE_DIALOG")}));
    const auto state = view->Property(dialogX, "_NET_WM_STATE", XA_ATOM);
    EXPECT_NE(std::find(state.begin(), state.end(), view->AtomNamed("_NET_WM_STATE_MODAL")), state.end())
        << "the modal dialog is not marked modal";
    EXPECT_TRUE(Await([&] { return view->HasKeyboard(dialogX) && StackedAbove(dialogX, mainX); }))
        << "the dialog did not come up above its window with the keyboard";

    // A click on the main window's bar leaves the dialog in front.
    FakeInput input;
    std::string why;
    if (!input.Open(server.Display(), &why)) VELMO_SKIP_WITHOUT_TOOL() << why;
    const kit::Rect frame = WIN_QueryAbsFrame(main);
    input.Click(frame.x + 300, frame.y + 5, 1);
    // Nothing to wait for: the click and the restacking it could cause land
    // within this while.
    ::testsupport::PollUntil([] { return false; }, [] { kit::testing::Drain(); }, std::chrono::milliseconds(800));
    EXPECT_TRUE(StackedAbove(dialogX, mainX)) << "the dialog went behind its window";

    WIN_SelfTerminate(dialog);
    EXPECT_TRUE(Await([&] { return view->HasKeyboard(mainX); })) << "the window below did not get the keyboard back";
    // Nothing asked the server about the closed dialog's window.
    ::testsupport::PollUntil([] { return false; }, [] { kit::testing::Drain(); }, std::chrono::milliseconds(300));
    EXPECT_EQ(kit::XProtocolErrorCount(), errorsBefore) << "a request named a window already destroyed";
}

TEST_P(WindowRolesUnderXvfb, AResizableWindowFollowsTheDisplayWithItsChildren) {
    kit::Window* grow = WIN_Load("WindowRoles", "wGrow");
    ASSERT_NE(grow, nullptr);
    WIN_Show(grow);
    const ::Window growX = XWindowOf(*sdl, grow);
    ASSERT_NE(growX, None);
    // The window manager is told the smallest size and that it may resize.
    ::Display* d = XOpenDisplay(server.Display().c_str());
    ASSERT_NE(d, nullptr);
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(d, growX, &hints, &supplied));
    EXPECT_TRUE(hints.flags & PMinSize);
    EXPECT_EQ(hints.min_width, 300);
    EXPECT_EQ(hints.min_height, 200);
    EXPECT_FALSE((hints.flags & PMaxSize) && hints.max_width == 400) << "the window keeps its first size";

    // Resized from outside, as a person drags its corner.
    XResizeWindow(d, growX, 600, 450);
    XFlush(d);
    EXPECT_TRUE(Await([&] { return WIN_QueryAbsFrame(grow).w == 600 && WIN_QueryAbsFrame(grow).h == 450; }))
        << "the kit's frame did not follow the display";
    EXPECT_EQ(WGT_GetBox(grow->FindDescendant("Stretch")), (kit::Rect{10, 10, 580, 430}));
    EXPECT_EQ(WGT_GetBox(grow->FindDescendant("Corner")), (kit::Rect{560, 420, 30, 20}));

    if (GetParam().windowManager) {
        // Maximised by the window manager: the window fills the screen and
        // knows it is maximised.
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = growX;
        e.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = 1;  // add
        e.xclient.data.l[1] = static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
        e.xclient.data.l[2] = static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False));
        e.xclient.data.l[3] = 1;
        XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XFlush(d);
        EXPECT_TRUE(Await([&] { return WIN_IsMaximized(grow) && WIN_QueryAbsFrame(grow).w > 700; }))
            << "the window was not maximised";
        EXPECT_EQ(WGT_GetBox(grow->FindDescendant("Stretch")).w, WIN_QueryAbsFrame(grow).w - 20);
    }
    XCloseDisplay(d);
    WIN_SelfTerminate(grow);
}

TEST_P(WindowRolesUnderXvfb, AToolWindowIsAWindowOfItsOwnThatMinimisesAlone) {
    kit::Window* main = WIN_Load("WindowRoles", "wMain");
    ASSERT_NE(main, nullptr);
    WIN_Show(main);
    kit::Window* tool = WIN_Load("WindowRoles", "wTool");
    ASSERT_NE(tool, nullptr);
    WIN_Show(tool);
    const ::Window mainX = XWindowOf(*sdl, main);
    const ::Window toolX = XWindowOf(*sdl, tool);
    ASSERT_NE(toolX, None);
    const ::Window owner = view->TransientFor(toolX);
    EXPECT_TRUE(owner == None || owner == view->Root()) << "the tool window belongs to no window";
    if (!GetParam().windowManager) return;  // nobody minimises without a window manager

    ::Display* d = XOpenDisplay(server.Display().c_str());
    ASSERT_NE(d, nullptr);
    const auto viewable = [&](::Window w) {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(d, w, &attributes) != 0 && attributes.map_state == IsViewable;
    };
    EXPECT_TRUE(Await([&] { return viewable(mainX) && viewable(toolX); })) << "the windows did not show";
    // The person minimises the tool window through the window manager.
    XIconifyWindow(d, toolX, DefaultScreen(d));
    XFlush(d);
    EXPECT_TRUE(Await([&] { return !viewable(toolX); })) << "the tool window did not minimise";
    // The main window is still there, after the window manager had its time.
    ::testsupport::PollUntil([] { return false; }, [] { kit::testing::Drain(); }, std::chrono::milliseconds(500));
    EXPECT_TRUE(viewable(mainX)) << "minimising the tool window minimised the main window too";
    XCloseDisplay(d);
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowRolesUnderXvfb,
                         testing::Values(Desktop{"Openbox", true}, Desktop{"NoWindowManager", false}),
                         [](const testing::TestParamInfo<Desktop>& info) { return std::string(info.param.name); });

}  // namespace
