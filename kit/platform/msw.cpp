/*
 * Receives requests from other processes over a Unix socket and passes them to one installed
 * handler. Nothing runs by itself: Poll accepts the waiting connections, reads each without
 * blocking and, once the sender has closed its side, sends the gathered text through Deliver and
 * Parse to the handler. The single channel object and the handler with its data are globals of
 * this file, used without locking. Open has to succeed before Poll does anything, but Deliver
 * works without a channel.
 */
#include "kit/platform/msw.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

MSW_EventProc gProc = nullptr;
void* gProcData = nullptr;

// Bounds on what a sender may make the program hold: open connections and
// the size of one request.
constexpr std::size_t kMaxConnections = 16;
// This is 1048576 bytes. A request of exactly that size is still taken; one byte more drops the
// connection.
constexpr std::size_t kMaxRequest = 1 << 20;

// One sender's text so far, which may take several polls to arrive. There is no destructor to
// close fd, so code that takes a connection out of the list must close it or put it back.
struct Connection {
    int fd = -1;
    std::string text;
};

class Channel {
public:
    ~Channel() { Close(); }

    bool Open(std::string_view name);
    void Close();
    int Poll();

    const std::string& Path() const { return path_; }
    void SetAllowedUid(uid_t uid) { allowedUid_ = uid; }

private:
    void Accept();
    bool PeerAllowed(int fd) const;
    // Reads what has arrived; answers true when the connection is finished.
    bool ReadFrom(Connection& connection, int* delivered);

    int listenFd_ = -1;
    std::string path_;
    pid_t owner_ = 0;  // the process that made the socket
    std::vector<Connection> connections_;
    uid_t allowedUid_ = ::geteuid();
};

Channel gChannel;

// A folder of this user that no one else may enter.
bool IsPrivateFolder(const std::string& folder) {
    struct stat st {};
    // lstat does not follow a link in the folder's place, so such a link fails the folder test.
    // The mask 077 covers every group and other permission: 0700 passes and 0750 does not.
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

// Answers an empty string when no private folder can be had. With the name "app" and user 1000 the
// fallback is "/tmp/app-1000".
std::string SocketFolder(std::string_view name) {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime != nullptr && runtime[0] == '/' && IsPrivateFolder(runtime)) {
        return runtime;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = (tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp";
    if (folder.back() != '/') folder += '/';
    folder += std::string(name) + "-" + std::to_string(::geteuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
    // Made just now or found: either way it must be ours and closed.
    return IsPrivateFolder(folder) ? folder : std::string();
}

bool Channel::Open(std::string_view name) {
    // The old channel goes first, so a failure further down leaves the channel closed rather than
    // on its former socket.
    Close();
    // A "/" in the name would move the socket out of the checked folder.
    if (name.empty() || name.find('/') != std::string_view::npos) return false;
    const std::string folder = SocketFolder(name);
    if (folder.empty()) return false;
    std::string path = folder + "/" + std::string(name) + "-" + std::to_string(::getpid()) + ".sock";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Equality is refused too, because the copy below includes the closing NUL.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ::unlink(path.c_str());  // left by an earlier process of this number
    // The mode is set before listen, and until listen nobody can connect, so no connection gets in
    // under the wider mode that bind may have left.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        ::unlink(path.c_str());
        return false;
    }
    listenFd_ = fd;
    path_ = std::move(path);
    owner_ = ::getpid();
    return true;
}

// Harmless when nothing is open, which Open and the destructor rely on. Unfinished requests are
// discarded, not delivered.
void Channel::Close() {
    for (Connection& connection : connections_) ::close(connection.fd);
    connections_.clear();
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        // A forked child that ends must not take the parent's socket along.
        if (owner_ == ::getpid()) ::unlink(path_.c_str());
    }
    listenFd_ = -1;
    path_.clear();
}

// The kernel supplies the peer's user, so the sender cannot state a false one. If the lookup fails
// the connection is refused.
bool Channel::PeerAllowed(int fd) const {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == allowedUid_;
}

void Channel::Accept() {
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // nothing more waiting (or the socket failed: try next time)
        }
        // An unwanted connection is accepted and then closed, since leaving it in the queue would
        // hold up those behind it.
        if (!PeerAllowed(fd) || connections_.size() >= kMaxConnections) {
            ::close(fd);
            continue;
        }
        connections_.push_back(Connection{fd, std::string()});
    }
}

bool Channel::ReadFrom(Connection& connection, int* delivered) {
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(connection.fd, chunk, sizeof chunk);
        if (n > 0) {
            connection.text.append(chunk, static_cast<std::size_t>(n));
            if (connection.text.size() > kMaxRequest) return true;  // dropped
            continue;
        }
        if (n == 0) {
            // End of input is the only sign that a request is complete. Text that Parse refuses is
            // not counted, but the connection is finished all the same.
            if (kit::requests::Deliver(connection.text)) ++*delivered;
            return true;
        }
        if (errno == EINTR) continue;
        // Having nothing to read yet is the one case that keeps the connection for the next poll.
        return errno != EAGAIN && errno != EWOULDBLOCK;  // a failed connection is dropped
    }
}

int Channel::Poll() {
    if (listenFd_ < 0) return 0;
    // Accepting before reading lets a sender that has already written and closed be served in this
    // same call.
    Accept();
    int delivered = 0;
    // A handler may poll again: take the finished connections out first.
    for (std::size_t i = 0; i < connections_.size();) {
        Connection connection = std::move(connections_[i]);
        connections_.erase(connections_.begin() + static_cast<long>(i));
        if (ReadFrom(connection, &delivered)) {
            ::close(connection.fd);
        } else {
            // The index is still right here: an unfinished connection has called no handler, so
            // the list has not changed since the erase. After a finished one the index stays put
            // and the size is tested afresh.
            connections_.insert(connections_.begin() + static_cast<long>(i), std::move(connection));
            ++i;
        }
    }
    return delivered;
}

}  // namespace

void MSW_SetNonOiMswEventProcDS(MSW_EventProc proc, void* data) {
    gProc = proc;
    gProcData = data;
}

void MSW_DefNonOiMswEvent(const MSW_Message&) {}

namespace kit::requests {

bool Parse(std::string_view text, MSW_Message* message) {
    // One line end at most is removed: "open /a\r\n" yields the path "/a", while "show
    // windows\n\n" is no request.
    if (text.ends_with("\r\n")) {
        text.remove_suffix(2);
    } else if (text.ends_with('\n')) {
        text.remove_suffix(1);
    }
    constexpr std::string_view kShow = "show windows";
    constexpr std::string_view kOpen = "open ";
    if (text == kShow) {
        *message = MSW_Message{MSW_MsgShowWindows, std::string(), nullptr};
        return true;
    }
    // A NUL cannot be part of a path.
    if (text.starts_with(kOpen) && text.size() > kOpen.size() &&
        text.find('\0') == std::string_view::npos) {
        *message = MSW_Message{MSW_MsgOpenFile, std::string(text.substr(kOpen.size())), nullptr};
        return true;
    }
    return false;
}

bool Deliver(std::string_view text) {
    MSW_Message message;
    if (!Parse(text, &message)) return false;
    // Parse leaves data null, so it is filled in here before either handler sees the message.
    message.data = gProcData;
    if (gProc != nullptr) {
        gProc(message);
    } else {
        MSW_DefNonOiMswEvent(message);
    }
    return true;
}

bool Open(std::string_view name) { return gChannel.Open(name); }

void Close() { gChannel.Close(); }

std::string SocketPath() { return gChannel.Path(); }

int Poll() { return gChannel.Poll(); }

void SetAllowedPeerUid(uid_t uid) { gChannel.SetAllowedUid(uid); }

}  // namespace kit::requests
