/*
 * Tests the request channel, through which short texts such as "show windows" or "open PATH"
 * become messages for a registered handler. Parsing is checked on its own, then delivery inside
 * the process, then the Unix socket that carries the same texts from other processes. The handler
 * appends what it gets to one static list, and the tests compare that list with what they sent.
 * The socket tests run sender and receiver in one process: they connect, write, and then call Poll
 * to have the waiting requests handled. The fixture points the environment at temporary folders,
 * so no socket lands in the user's real ones.
 */
#include "kit/platform/msw.h"

#include "tests/kit/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A copy of one handled message. The defaulted equality compares the data pointer by address, so a
// matching list also proves that the pointer registered with the handler came through.
struct Seen {
    std::uint32_t message;
    std::string path;
    void* data;
    bool operator==(const Seen&) const = default;
};

// The list outlives each test because it is a function-local static, so SetUp has to empty it.
std::vector<Seen>& Handled() {
    static std::vector<Seen> handled;
    return handled;
}

void Handler(const MSW_Message& message) {
    Handled().push_back({message.message, message.path, message.data});
}

// Its address serves as the handler's data; the value is not read.
int gData = 0;

TEST(RequestParseTest, RequestTexts) {
    // 5011 characters, more than the 4096 of PATH_MAX on Linux, so a fixed path buffer in the
    // parser would show up here.
    const std::string longPath = "/" + std::string(5000, 'p') + "/model.lwb";
    struct Case {
        std::string text;
        bool request;
        std::uint32_t message;
        std::string path;
    };
    // One line ending, "\n" or "\r\n", is dropped, while a second space after "open" belongs to
    // the path. The case with the NUL passes its length of 9, as the constructor would otherwise
    // stop at the NUL and test plain "open /a".
    const Case cases[] = {
        {"show windows", true, 1024, ""},
        {"show windows\r\n", true, 1024, ""},
        {"open /home/u/my model.lwb", true, 1025, "/home/u/my model.lwb"},
        {"open /x.lwb\n", true, 1025, "/x.lwb"},
        {"open " + longPath, true, 1025, longPath},
        {"open  lead", true, 1025, " lead"},
        {"open ", false, 0, ""},
        {"open", false, 0, ""},
        {"Show Windows", false, 0, ""},
        {"show windows please", false, 0, ""},
        {std::string("open /a\0b", 9), false, 0, ""},
        {"", false, 0, ""},
    };
    for (const Case& c : cases) {
        MSW_Message message;
        EXPECT_EQ(kit::requests::Parse(c.text, &message), c.request) << c.text;
        // For a refused text the message is left unchecked; the zeros in the table are fillers.
        if (!c.request) continue;
        EXPECT_EQ(message.message, c.message) << c.text;
        EXPECT_EQ(message.path, c.path) << c.text;
    }
}

class RequestsTest : public testing::Test {
protected:
    // Remember must run before setenv, or the temporary paths would be saved as the old values.
    void SetUp() override {
        Handled().clear();
        Remember("XDG_RUNTIME_DIR");
        Remember("TMPDIR");
        setenv("XDG_RUNTIME_DIR", runtime_.Path().c_str(), 1);
        setenv("TMPDIR", tmp_.Path().c_str(), 1);
        MSW_SetNonOiMswEventProcDS(Handler, &gData);
    }
    // The channel closes while its folder still exists, since the TempFolder members are destroyed
    // after TearDown. Allowed user and handler are state of the whole process and would otherwise
    // reach the next test.
    void TearDown() override {
        kit::requests::Close();
        kit::requests::SetAllowedPeerUid(geteuid());
        MSW_SetNonOiMswEventProcDS(nullptr, nullptr);
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    // Copies the value at once, because a later setenv may invalidate the pointer from getenv. An
    // unset variable is kept as nullopt, so that TearDown unsets it instead of leaving it empty.
    void Remember(const std::string& name) {
        const char* value = std::getenv(name.c_str());
        saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }

    // Connects to the channel; answers the connected socket.
    static int Connect() {
        const std::string path = kit::requests::SocketPath();
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The path and its closing NUL must fit into sun_path, which has 108 bytes on Linux.
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        return fd;
    }
    static void Send(int fd, const std::string& text) {
        EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // Closing the socket marks the end of the request. The bytes already written stay readable for
    // the receiver, so Poll can fetch them afterwards.
    static void SendRequest(const std::string& text) {
        const int fd = Connect();
        Send(fd, text);
        close(fd);
    }

    kittest::TempFolder runtime_;
    kittest::TempFolder tmp_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(RequestsTest, InjectedRequestsReachTheHandlerWithItsData) {
    EXPECT_TRUE(kit::requests::Deliver("show windows"));
    EXPECT_TRUE(kit::requests::Deliver("open /data/run 1.lwb"));
    EXPECT_FALSE(kit::requests::Deliver("reboot"));
    EXPECT_EQ(Handled(), (std::vector<Seen>{{1024, "", &gData}, {1025, "/data/run 1.lwb", &gData}}));

    // Without a handler the default handling ignores them.
    MSW_SetNonOiMswEventProcDS(nullptr, nullptr);
    // True says that the text is a known request, not that a handler took it.
    EXPECT_TRUE(kit::requests::Deliver("show windows"));
    MSW_DefNonOiMswEvent(MSW_Message{1025, "/x", nullptr});
    EXPECT_EQ(Handled().size(), 2u);
}

TEST_F(RequestsTest, RequestsOverTheSocketOfThisProcessAndUser) {
    ASSERT_TRUE(kit::requests::Open("kittest"));
    const std::string path = kit::requests::SocketPath();
    EXPECT_EQ(path, runtime_.Path().string() + "/kittest-" + std::to_string(getpid()) + ".sock");
    struct stat st {};
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EXPECT_EQ(kit::requests::Poll(), 0);
    const std::string longPath = "/" + std::string(20000, 'd') + "/model.lwb";
    SendRequest("open " + longPath);
    SendRequest("show windows\n");
    SendRequest("rm -rf /");
    // Three senders are waiting, but the count covers the two texts that parse; the third is
    // dropped without reaching the handler.
    EXPECT_EQ(kit::requests::Poll(), 2);
    EXPECT_EQ(Handled(), (std::vector<Seen>{{1025, longPath, &gData}, {1024, "", &gData}}));

    // A request counts once the sender has finished it.
    const int fd = Connect();
    Send(fd, "open /slow");
    EXPECT_EQ(kit::requests::Poll(), 0);
    Send(fd, "/model.lwb");
    // Ends the sending direction while the descriptor stays open, so the receiver sees the end of
    // the text before the socket is closed.
    shutdown(fd, SHUT_WR);
    EXPECT_EQ(kit::requests::Poll(), 1);
    close(fd);
    EXPECT_EQ(Handled().back().path, "/slow/model.lwb");

    // A forked child that closes the channel leaves the socket in place.
    const pid_t child = fork();
    if (child == 0) {
        kit::requests::Close();
        // Leaves without running the exit handlers the child inherited from the test program.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(std::filesystem::exists(path));
    SendRequest("show windows");
    EXPECT_EQ(kit::requests::Poll(), 1);

    kit::requests::Close();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(kit::requests::SocketPath(), "");
    EXPECT_EQ(kit::requests::Poll(), 0);
}

TEST_F(RequestsTest, ConnectionsOfAnotherUserAreRefused) {
    ASSERT_TRUE(kit::requests::Open("kittest"));
    // With the allowed user moved one up, this process's own connections count as foreign, and no
    // second account is needed.
    kit::requests::SetAllowedPeerUid(geteuid() + 1);
    SendRequest("open /etc/shadow");
    EXPECT_EQ(kit::requests::Poll(), 0);
    EXPECT_TRUE(Handled().empty());
    kit::requests::SetAllowedPeerUid(geteuid());
    SendRequest("show windows");
    EXPECT_EQ(kit::requests::Poll(), 1);
}

TEST_F(RequestsTest, SocketFolderMustBelongToThisUserAlone) {
    // A runtime folder open to others is passed over for a private folder.
    chmod(runtime_.Path().c_str(), 0755);
    ASSERT_TRUE(kit::requests::Open("kittest"));
    const std::string own = tmp_ / ("kittest-" + std::to_string(geteuid()));
    EXPECT_EQ(std::filesystem::path(kit::requests::SocketPath()).parent_path(), own);
    struct stat st {};
    ASSERT_EQ(lstat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    kit::requests::Close();

    // A folder of that name that others may enter, or that is someone
    // else's, or a link, is not used at all.
    chmod(own.c_str(), 0777);
    EXPECT_FALSE(kit::requests::Open("kittest"));
    chmod(own.c_str(), 0700);
    // Changing the owner normally takes root. The mode is back at 0700 by now, so the owner is the
    // one thing wrong with the folder.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(own.c_str(), 4242, 4242), 0);
        EXPECT_FALSE(kit::requests::Open("kittest"));
    }
    std::filesystem::remove_all(own);
    std::filesystem::create_directory(tmp_ / "elsewhere");
    // The link's target has the right owner and mode, which leaves the link itself as the reason
    // for the refusal.
    chmod((tmp_ / "elsewhere").c_str(), 0700);
    std::filesystem::create_directory_symlink(tmp_ / "elsewhere", own);
    EXPECT_FALSE(kit::requests::Open("kittest"));
    EXPECT_FALSE(kit::requests::Open("../kittest"));
}

}  // namespace
