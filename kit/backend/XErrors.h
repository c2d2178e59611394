// Xlib's default answer to a protocol error is to end the process.  A request
// that names a window the server has already destroyed (a race between the
// display library and the window manager, or a window closed while its events
// are still on their way) is no reason to lose the user's work.
#pragma once

namespace kit {

// Installs a handler that notes protocol errors on standard error (the first
// one only) and goes on.  Connection loss still ends the program, as Xlib's
// I/O error handler does.
void SurviveXProtocolErrors();

// Waits until the server has answered every request sent on the connection
// (a Display*), so that the errors it still owed meet the handler in place
// now.
void ReadOwedXErrors(void* connection);

// How many protocol errors the handler has met.
unsigned long XProtocolErrorCount();

}  // namespace kit
