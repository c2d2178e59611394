// Waiting for the X server's next event without SDL's own wait.  When an
// event comes while SDL 2 waits, SDL wakes itself with a message that it
// sends to the program's newest window over a second connection of its own.
// The program may close that window on the very input that came (a menu on
// its choice, a dialog on its OK), and the server, which serves the two
// connections in its own order, may then find the window gone when it comes
// to the message: a BadWindow error on SendEvent.  Waiting on the
// connection here sends nothing.
#pragma once

struct SDL_Window;

namespace kit {

// The X connection (Display*) that the window is on; null when it is no X11
// window.
void* XConnectionOf(SDL_Window* window);

// Sends what the connection has still to send and waits until it has an
// event to read, at most `timeoutMs`.
void WaitForXEvent(void* connection, int timeoutMs);

}  // namespace kit
