#include "kit/backend/XErrors.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>

namespace kit {
namespace {

std::atomic<unsigned long> gErrors{0};

int NoteProtocolError(Display* display, XErrorEvent* event) {
    if (gErrors.fetch_add(1) == 0) {
        char text[128] = {};
        XGetErrorText(display, event->error_code, text, sizeof text - 1);
        // An extension's request (major code 128 and above) is told apart by
        // its minor code: both name the request that failed.
        std::fprintf(stderr, "X protocol error ignored: %s (request %u.%u, resource 0x%lx)\n", text,
                     unsigned(event->request_code), unsigned(event->minor_code),
                     static_cast<unsigned long>(event->resourceid));
    }
    return 0;
}

}  // namespace

void SurviveXProtocolErrors() { XSetErrorHandler(NoteProtocolError); }

void ReadOwedXErrors(void* connection) {
    if (connection) XSync(static_cast<Display*>(connection), False);
}

unsigned long XProtocolErrorCount() { return gErrors.load(); }

}  // namespace kit
