// Requests from outside the running program.
//
// Another process of the same user can ask the running program to show its
// windows or to open a file.  Such a request reaches the handler installed
// with MSW_SetNonOiMswEventProcDS as message 1024 (show windows) or 1025
// (open the file in path).
//
// The requests come over a local stream socket of this process (see
// kit::requests::Open).  One connection carries one request, ended by the
// sender closing its side:
//   "show windows"
//   "open " followed by the file's path (any length; a path relative to the
//           sender's folder means nothing here, so send absolute paths)
// A single line end after the request is ignored.  Connections from other
// users are refused; anything else is ignored.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

enum : std::uint32_t {
    MSW_MsgShowWindows = 1024,
    MSW_MsgOpenFile = 1025,
};

struct MSW_Message {
    std::uint32_t message = 0;
    std::string path;     // the file of an open request
    void* data = nullptr;  // as given to MSW_SetNonOiMswEventProcDS
};

using MSW_EventProc = void (*)(const MSW_Message& message);

// Installs the handler of external requests, with data handed back in every
// message.  Null removes it: requests then go to MSW_DefNonOiMswEvent.
void MSW_SetNonOiMswEventProcDS(MSW_EventProc proc, void* data);

// The default handling of a request: it is ignored.
void MSW_DefNonOiMswEvent(const MSW_Message& message);

namespace kit::requests {

// Reads a request text; answers false for anything that is not a request.
bool Parse(std::string_view text, MSW_Message* message);

// Hands a request text to the installed handler (the way a request from the
// socket goes); answers whether it was a request.
bool Deliver(std::string_view text);

// Opens the channel: a socket "<name>-<pid>.sock" in a folder of this user
// only, $XDG_RUNTIME_DIR when that is a folder of this user closed to
// others, else "<name>-<uid>" in $TMPDIR or /tmp, made with mode 0700.  A
// folder there that belongs to another user or is open to others is not
// used.  Answers whether the channel is open.  Opening again reopens it.
bool Open(std::string_view name);

// Closes the channel and removes its socket; done at exit too.
void Close();

// The socket's path while the channel is open, else "".
std::string SocketPath();

// Accepts waiting connections and delivers the requests that are complete;
// never blocks.  Answers how many requests were delivered.  The event loop
// calls it now and then.
int Poll();

// For tests: the user whose connections are accepted (normally this
// process's effective user).
void SetAllowedPeerUid(uid_t uid);

}  // namespace kit::requests
