#include "Xvfb.h"
#include "tests/support/Polling.h"

#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace kit::testsupport {
namespace {

using Clock = std::chrono::steady_clock;

// Waits up to `timeout` for a child; true when it ended.
bool WaitChild(int pid, std::chrono::milliseconds timeout, int* status) {
    bool gone = false;
    ::testsupport::PollUntil(
        [&] {
            const int r = waitpid(pid, status, WNOHANG);
            gone = r == pid;
            return r != 0;
        },
        timeout);
    return gone;
}

// Starts a program with this process's environment; with `display` set,
// DISPLAY names that display instead.
int Spawn(const std::vector<std::string>& args, posix_spawn_file_actions_t* actions,
          const std::string& display = {}) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e)
        if (display.empty() || std::string_view(*e).substr(0, 8) != "DISPLAY=") envText.emplace_back(*e);
    if (!display.empty()) envText.push_back("DISPLAY=" + display);
    std::vector<char*> envp;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), envp.data()) != 0) return -1;
    return pid;
}

std::uint32_t Be32(const std::string& b, std::size_t at) {
    return std::uint32_t(std::uint8_t(b[at])) << 24 | std::uint32_t(std::uint8_t(b[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 8 | std::uint32_t(std::uint8_t(b[at + 3]));
}

// Servers still running: should a test end the process early (a failed
// assertion in a helper thread, Xlib's exit on an error it was not told to
// survive), exit handlers stop them, so none lingers past its test.
std::vector<int>& Running() {
    static std::vector<int> pids;
    return pids;
}

void StopAllAtExit() {
    for (int pid : Running()) kill(pid, SIGTERM);
}

int Shift(std::uint32_t mask) {
    int s = 0;
    while (mask && !(mask & 1u)) mask >>= 1, ++s;
    return s;
}

}  // namespace

bool HaveProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string full = (dir.empty() ? "." : dir) + "/" + name;
        if (access(full.c_str(), X_OK) == 0) return true;
    }
    return false;
}

XvfbServer::~XvfbServer() { Stop(); }

ScopedDisplayEnv::ScopedDisplayEnv(const std::string& display) {
    const char* old = std::getenv("DISPLAY");
    had_ = old != nullptr;
    saved_ = old ? old : "";
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
}

ScopedDisplayEnv::~ScopedDisplayEnv() {
    unsetenv("SDL_VIDEODRIVER");
    if (had_) setenv("DISPLAY", saved_.c_str(), 1);
    else unsetenv("DISPLAY");
}

CairoSurface Crop(const CairoSurface& s, const Rect& r) {
    CairoSurface out(r.w, r.h);
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) out.SetPixel(x, y, s.Pixel(r.x + x, r.y + y));
    return out;
}

namespace {

// Whether the window is framed: its parent is no longer the root.
bool IsFramed(::Display* display, ::Window window) {
    ::Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    const bool asked = XQueryTree(display, window, &root, &parent, &children, &count) != 0;
    if (children) XFree(children);
    return asked && parent != root;
}

// Maps a small window and waits until the window manager frames it, mapping
// it again each second it has not; the window goes before the answer.
bool ProbeWindowIsFramed(::Display* display) {
    const ::Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    bool framed = false;
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (!framed && Clock::now() < end) {
        XUnmapWindow(display, probe);
        XMapWindow(display, probe);
        XSync(display, False);
        framed = ::testsupport::PollUntil([&] { return IsFramed(display, probe); }, [] {}, std::chrono::seconds(1));
    }
    XDestroyWindow(display, probe);
    XSync(display, False);
    return framed;
}

}  // namespace

bool XvfbServer::Start(int width, int height, std::string* why) {
    int fds[2];
    if (pipe(fds) != 0) {
        *why = "no pipe";
        return false;
    }
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Keep Xvfb's chatter out of the test output, and its hands off the
    // test's output pipe: a runner waits for every holder of it to close.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten",
                  "tcp", "-noreset"},
                 &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        *why = "Xvfb could not be started";
        return false;
    }
    static const bool registered = std::atexit(StopAllAtExit) == 0;
    (void)registered;
    Running().push_back(pid_);
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    const auto end = Clock::now() + std::chrono::seconds(15);
    while (Clock::now() < end) {
        pollfd p{fds[0], POLLIN, 0};
        const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
        if (poll(&p, 1, left > 0 ? left : 0) <= 0) break;
        char buf[16];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, std::size_t(n));
        if (number.find('\n') != std::string::npos) break;
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    if (number.empty()) {
        *why = "Xvfb did not report a display within 15 s";
        Stop();
        return false;
    }
    display_ = ":" + number;
    return true;
}

bool WindowManagerAsked() {
    const char* manager = std::getenv("VELMO_TEST_WINDOW_MANAGER");
    return manager != nullptr && std::string(manager) == "openbox";
}

bool XvfbServer::StartDesktop(int width, int height, std::string* why) {
    if (!Start(width, height, why)) return false;
    return !WindowManagerAsked() || StartWindowManager(why);
}

bool XvfbServer::StartWindowManager(std::string* why) {
    if (display_.empty()) {
        *why = "no server";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Openbox finds the server through DISPLAY, set to this server whatever
    // the test's own DISPLAY names yet.
    managerPid_ = Spawn({"openbox", "--sm-disable"}, &actions, display_);
    posix_spawn_file_actions_destroy(&actions);
    if (managerPid_ < 0) {
        *why = "openbox could not be started";
        return false;
    }
    Running().push_back(managerPid_);
    // A window manager owns the screen's WM_S0 selection once it manages it.
    ::Display* display = XOpenDisplay(display_.c_str());
    if (!display) {
        *why = "the server cannot be reached";
        return false;
    }
    const Atom selection = XInternAtom(display, "WM_S0", False);
    bool managed =
        ::testsupport::PollUntil([&] { return XGetSelectionOwner(display, selection) != None; }, [] {},
                                 std::chrono::seconds(10));
    // Openbox takes the selection before it is through starting, and a map
    // request that reaches it meanwhile can be lost: the window then stays
    // unmapped, and a program that waits for its window to be mapped (SDL
    // does) waits for ever.  A probe window is mapped, again if need be,
    // until Openbox frames it.
    if (managed) managed = ProbeWindowIsFramed(display);
    XCloseDisplay(display);
    if (!managed) *why = "openbox did not take the screen and frame a window within 10 s";
    return managed;
}

void XvfbServer::Stop() {
    if (managerPid_ > 0) {
        std::erase(Running(), managerPid_);
        kill(managerPid_, SIGTERM);
        int status = 0;
        if (!WaitChild(managerPid_, std::chrono::seconds(5), &status)) {
            kill(managerPid_, SIGKILL);
            WaitChild(managerPid_, std::chrono::seconds(5), &status);
        }
        managerPid_ = -1;
    }
    if (pid_ <= 0) return;
    std::erase(Running(), pid_);
    kill(pid_, SIGTERM);
    int status = 0;
    if (!WaitChild(pid_, std::chrono::seconds(5), &status)) {
        kill(pid_, SIGKILL);
        WaitChild(pid_, std::chrono::seconds(5), &status);
    }
    pid_ = -1;
}

CairoSurface ReadXwd(const std::string& b) {
    if (b.size() < 100) return {};
    std::uint32_t h[25];
    for (int i = 0; i < 25; ++i) h[i] = Be32(b, std::size_t(i) * 4);
    const std::uint32_t headerSize = h[0], version = h[1], format = h[2];
    const std::uint32_t width = h[4], height = h[5], byteOrder = h[7];
    const std::uint32_t bpp = h[11], bytesPerLine = h[12];
    const std::uint32_t redMask = h[14], greenMask = h[15], blueMask = h[16], ncolors = h[19];
    if (version != 7 || format != 2 || (bpp != 32 && bpp != 24) || width == 0 || height == 0 ||
        width > 16384 || height > 16384)
        return {};
    const std::size_t start = std::size_t(headerSize) + std::size_t(ncolors) * 12;
    if (b.size() < start || (b.size() - start) / bytesPerLine < height) return {};
    CairoSurface out{int(width), int(height)};
    const int rs = Shift(redMask), gs = Shift(greenMask), bs = Shift(blueMask);
    const std::size_t bytes = bpp / 8;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t at = start + std::size_t(y) * bytesPerLine + std::size_t(x) * bytes;
            std::uint32_t v = 0;
            for (std::size_t i = 0; i < bytes; ++i) {
                const std::uint32_t byte = std::uint8_t(b[at + i]);
                v |= byteOrder == 0 ? byte << (8 * i) : byte << (8 * (bytes - 1 - i));
            }
            const std::uint32_t r = (v & redMask) >> rs, g = (v & greenMask) >> gs,
                                bl = (v & blueMask) >> bs;
            out.SetPixel(int(x), int(y), 0xFF000000u | r << 16 | g << 8 | bl);
        }
    }
    return out;
}

bool CaptureScreen(const std::string& display, CairoSurface* out, std::string* why) {
    char pattern[] = "/tmp/kitcaptureXXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0) {
        *why = "no temporary file";
        return false;
    }
    close(fd);
    const std::string path = pattern;
    const int pid = Spawn({"xwd", "-root", "-silent", "-display", display, "-out", path}, nullptr);
    int status = 0;
    bool ok = pid > 0 && WaitChild(pid, std::chrono::seconds(10), &status) && WIFEXITED(status) &&
              WEXITSTATUS(status) == 0;
    if (pid > 0 && !ok) {
        kill(pid, SIGKILL);
        WaitChild(pid, std::chrono::seconds(2), &status);
    }
    std::string bytes;
    if (ok) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    unlink(path.c_str());
    if (!ok) {
        *why = "xwd failed";
        return false;
    }
    *out = ReadXwd(bytes);
    if (out->IsNull()) {
        *why = "xwd wrote a dump that is not a 24- or 32-bit ZPixmap";
        return false;
    }
    return true;
}

}  // namespace kit::testsupport
