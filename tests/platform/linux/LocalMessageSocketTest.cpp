/*
 * Runs a message server on a Unix domain socket in a temporary folder and sends to it from this
 * process, from a forked child and over raw connections. The server's callback adds each message
 * to a list in the fixture, and a test waits there until the expected number has come. Senders are
 * judged by their return value and the server by that list, so a message refused to the sender
 * must be missing from it too.
 */
#include "platform/LocalMessageSocket.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
/** A server in a private folder that collects what it receives. */
class LocalMessageSocketTest : public ::testing::Test
{
protected:
    LocalMessageSocketTest()
    {
        // Closes the folder to other users before a server puts its socket there; one case opens
        // it again on purpose.
        chmod(m_Folder.Path().c_str(), 0700);
        m_Path = (m_Folder / "tool.socket").string();
    }

    bool StartServer(platform::LocalMessageServer& server, std::size_t cap = 64)
    {
        // The callback uses the fixture through this, so a server has to end before the fixture
        // does. The tests keep theirs as local variables, which go first. It takes the lock
        // because it may run on another thread than the test.
        return server.Start(m_Path, cap, [this](const std::string& message) {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Received.push_back(message);
            m_Arrived.notify_all();
        });
    }

    std::vector<std::string> Received(std::size_t expected)
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        // Returns as soon as enough messages are there, or after 5 s with what has come. Callers
        // therefore check the size or the content themselves. Messages are not removed, so the
        // count runs over the whole test.
        m_Arrived.wait_for(lock, std::chrono::seconds(5), [&] { return m_Received.size() >= expected; });
        return m_Received;
    }

    /** Runs the sender in a child process as the user "nobody"; its answer. */
    bool SendAsOtherUser(const std::string& message)
    {
        const pid_t child = fork();
        if (child == 0)
        {
            // The group goes first: once the user id is given up, the process may no longer change
            // its group. Status 3 counts as "not sent", just like 1.
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(3);
            _exit(platform::SendLocalMessage(m_Path, message, 1000) ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    testsupport::TempFolder m_Folder { "local-socket" };
    std::string m_Path;
    std::mutex m_Lock;
    std::condition_variable m_Arrived;
    std::vector<std::string> m_Received;
};

TEST_F(LocalMessageSocketTest, EachConnectionDeliversOneMessageToAnOwnerOnlySocket)
{
    platform::LocalMessageServer server;
    ASSERT_TRUE(StartServer(server));

    struct stat info
    {
    };
    // lstat looks at the entry itself, so a link to a socket would not pass.
    ASSERT_EQ(lstat(m_Path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    EXPECT_TRUE(platform::SendLocalMessage(m_Path, "/home/a\nfirst.rlns", 2000));
    // The length is given because the text holds a zero byte: 4 + 1 + 4 = 9. Without it the string
    // would stop after "with".
    EXPECT_TRUE(platform::SendLocalMessage(m_Path, std::string("with\0zero", 9), 2000));
    const auto received = Received(2);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], "/home/a\nfirst.rlns");
    EXPECT_EQ(received[1], std::string("with\0zero", 9));

    server.Stop();
    EXPECT_NE(access(m_Path.c_str(), F_OK), 0) << "the socket file goes with the server";
    EXPECT_FALSE(platform::SendLocalMessage(m_Path, "late", 500));
}

TEST_F(LocalMessageSocketTest, AMessageAboveTheCapIsDroppedAndTheSenderToldSo)
{
    platform::LocalMessageServer server;
    // With a cap of 16, the 16-byte message is the largest to get through and 17 bytes is the
    // first to be refused.
    ASSERT_TRUE(StartServer(server, 16));
    EXPECT_TRUE(platform::SendLocalMessage(m_Path, std::string(16, 'a'), 2000));
    EXPECT_FALSE(platform::SendLocalMessage(m_Path, std::string(17, 'b'), 2000));
    EXPECT_FALSE(platform::SendLocalMessage(m_Path, std::string(100000, 'c'), 2000));
    EXPECT_TRUE(platform::SendLocalMessage(m_Path, "after", 2000)) << "the server goes on after a refusal";
    const auto received = Received(2);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], std::string(16, 'a'));
    EXPECT_EQ(received[1], "after");
}

TEST_F(LocalMessageSocketTest, ALiveServerKeepsItsSocketAndAStaleOneIsReplaced)
{
    {
        platform::LocalMessageServer first;
        ASSERT_TRUE(StartServer(first));
        platform::LocalMessageServer second;
        // Both servers would write to the same list, so the refusal has to show in the return
        // value.
        EXPECT_FALSE(StartServer(second)) << "a second server must not take over a live one";
        EXPECT_TRUE(platform::SendLocalMessage(m_Path, "to the first", 2000));
        EXPECT_EQ(Received(1).size(), 1u);
    }

    // What a crashed server leaves: the socket file with nobody listening on it.
    const int orphan = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    m_Path.copy(address.sun_path, m_Path.size());
    // bind fails when the path exists, so this also shows that the first server took its file away
    // at the end of the block.
    ASSERT_EQ(bind(orphan, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // Closing the socket does not delete its file, and listen was not called, so a connect to the
    // path is refused.
    close(orphan);
    ASSERT_EQ(access(m_Path.c_str(), F_OK), 0);
    EXPECT_FALSE(platform::SendLocalMessage(m_Path, "nobody there", 500));

    platform::LocalMessageServer restarted;
    ASSERT_TRUE(StartServer(restarted));
    EXPECT_TRUE(platform::SendLocalMessage(m_Path, "to the new one", 2000));
    // The list still holds "to the first" from the block above, which is why the new message is
    // the second.
    EXPECT_EQ(Received(2).back(), "to the new one");
}

TEST_F(LocalMessageSocketTest, AnotherUserIsNeitherLetInNorHeard)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    platform::LocalMessageServer server;
    ASSERT_TRUE(StartServer(server));
    // Lets the other user pass through the folder, so that the first refusal comes from the socket
    // file's own 0600 mode and not from the folder.
    chmod(m_Folder.Path().c_str(), 0755);

    EXPECT_FALSE(SendAsOtherUser("through the owner-only file"));

    // Even with the file opened to everybody the server asks who is calling.
    chmod(m_Path.c_str(), 0666);
    // File and folder now both let the user connect, which leaves the server's own check as the
    // reason for a refusal.
    EXPECT_FALSE(SendAsOtherUser("past the file's mode"));
    EXPECT_TRUE(platform::SendLocalMessage(m_Path, "own user", 2000));
    const auto received = Received(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], "own user");
}

TEST_F(LocalMessageSocketTest, TheRuntimeFolderIsUsedOnlyWhenItIsClosedToOthers)
{
    // Copied into strings, because the pointer from getenv need not survive the setenv calls
    // below.
    const std::string previousRuntime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    const std::string previousTemp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    const auto runtime = m_Folder / "runtime";
    const auto temp = m_Folder / "tmp";
    mkdir(runtime.c_str(), 0700);
    mkdir(temp.c_str(), 0777);
    setenv("TMPDIR", temp.c_str(), 1);

    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    EXPECT_EQ(platform::UserRuntimeFolder("tarvik"), runtime.string());

    chmod(runtime.c_str(), 0755);
    // The user id in the name keeps users apart in a shared folder: for id 1000 it is
    // "tarvik-1000". The call below has to create it, with mode 0700.
    const auto fallback = temp / ("tarvik-" + std::to_string(geteuid()));
    EXPECT_EQ(platform::UserRuntimeFolder("tarvik"), fallback.string());
    struct stat info
    {
    };
    ASSERT_EQ(lstat(fallback.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A fallback name that someone opened up (or planted) is refused rather than used.
    unsetenv("XDG_RUNTIME_DIR");
    chmod(fallback.c_str(), 0777);
    // An empty string is the answer when no folder will do.
    EXPECT_EQ(platform::UserRuntimeFolder("tarvik"), "");

    // The environment belongs to the whole process, so later tests would inherit the changes. An
    // empty saved value is treated as not set.
    if (previousRuntime.empty())
        unsetenv("XDG_RUNTIME_DIR");
    else
        setenv("XDG_RUNTIME_DIR", previousRuntime.c_str(), 1);
    if (previousTemp.empty())
        unsetenv("TMPDIR");
    else
        setenv("TMPDIR", previousTemp.c_str(), 1);
}
} // namespace

namespace
{
/** A raw connection to the server that sends part of a message and then nothing. */
int ConnectIdle(const std::string& path, const std::string& part)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    const int handle = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (handle < 0 || connect(handle, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        return -1;
    // The sending side stays open, so the server sees no end of the message. MSG_NOSIGNAL turns a
    // connection that is already gone into an error result instead of a SIGPIPE that would end the
    // test program.
    send(handle, part.data(), part.size(), MSG_NOSIGNAL);
    return handle;
}

TEST_F(LocalMessageSocketTest, IdleConnectionsNeitherHoldUpARealStartNorDeliverLater)
{
    platform::LocalMessageServer server;
    ASSERT_TRUE(StartServer(server));
    std::vector<int> idle;
    // Nine connections are open and unfinished at once, each with a text of its own ("stale 0" to
    // "stale 8").
    for (int i = 0; i < 9; ++i)
    {
        idle.push_back(ConnectIdle(m_Path, "stale " + std::to_string(i)));
        ASSERT_GE(idle.back(), 0);
    }
    // A real second start gives up after a second; the idle ones must not stand in its way.
    EXPECT_TRUE(platform::SendLocalMessage(m_Path, "real", 1000));

    // The server drops each idle connection at its deadline (the peer then sees the end) ...
    for (const int handle : idle)
    {
        char byte = 0;
        // recv blocks until the server closes the connection; 0 is the end of the stream with no
        // answer byte before it.
        EXPECT_EQ(recv(handle, &byte, 1, 0), 0) << "dropped without an answer";
    }
    // ... and what their senders add afterwards never arrives.
    for (const int handle : idle)
    {
        send(handle, " rest", 5, MSG_NOSIGNAL);
        shutdown(handle, SHUT_WR);
        close(handle);
    }
    EXPECT_TRUE(platform::SendLocalMessage(m_Path, "after", 2000));
    const auto received = Received(2);
    // The full list is compared, so a late "stale 0 rest" would show up as an extra entry.
    EXPECT_EQ(received, std::vector<std::string>({ "real", "after" }));
}
} // namespace
