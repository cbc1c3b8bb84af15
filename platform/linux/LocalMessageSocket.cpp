#include "platform/LocalMessageSocket.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform
{
namespace
{
/** A folder that is ours and closed to everybody else. */
bool IsPrivateFolderOfUser(const std::string& path)
{
    struct stat info
    {
    };
    if (path.empty() || path[0] != '/' || lstat(path.c_str(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

bool MakeAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    return true;
}

int NewSocket()
{
    return socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

bool PeerIsSameUser(int handle)
{
    ucred credentials {};
    socklen_t length = sizeof(credentials);
    if (getsockopt(handle, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof(credentials))
        return false;
    return credentials.uid == geteuid();
}

/** Waits for the handle to become ready for the events, resuming after signals, until the deadline. */
bool WaitFor(int handle, short events, std::chrono::steady_clock::time_point deadline)
{
    for (;;)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return false;
        pollfd entry { handle, events, 0 };
        const int ready = poll(&entry, 1, (int) left);
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

/** Connects to the socket at the address; the handle, or -1 with errno kept. */
int ConnectTo(const sockaddr_un& address)
{
    const int handle = NewSocket();
    if (handle < 0)
        return -1;
    int result;
    do
        result = connect(handle, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    while (result != 0 && errno == EINTR);
    if (result != 0)
    {
        const int error = errno;
        close(handle);
        errno = error;
        return -1;
    }
    return handle;
}

/** How long one connection may take to bring its message; others are served meanwhile. */
constexpr int kReadTimeoutMs = 1000;
/** Connections read side by side; one more pushes out the oldest. */
constexpr std::size_t kMaxConnections = 16;
constexpr int kPollMs = 200;
constexpr char kAcknowledge = 'K';
} // namespace

std::string UserRuntimeFolder(const std::string& fallbackName)
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"))
        if (IsPrivateFolderOfUser(runtime))
            return runtime;

    const char* temporary = std::getenv("TMPDIR");
    std::string folder = temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp";
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    folder += "/" + fallbackName + "-" + std::to_string((unsigned long) geteuid());
    // An existing entry counts only when it is our own closed folder, not a link or someone else's folder.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    return IsPrivateFolderOfUser(folder) ? folder : std::string();
}

//==============================================================================
struct LocalMessageServer::Impl
{
    std::string path;
    std::size_t maxSize = 0;
    Callback callback;
    int listener = -1;
    dev_t device = 0;
    ino_t inode = 0;
    std::atomic<bool> stop { false };
    std::thread thread;

    /** A connection being read; served side by side with the others, each until its own deadline. */
    struct Connection
    {
        int handle = -1;
        std::string message;
        std::chrono::steady_clock::time_point deadline;
    };
    std::vector<Connection> connections; // the server thread's alone

    void Run()
    {
        pthread_setname_np(pthread_self(), "LocalMessageSrv");
        std::vector<pollfd> entries;
        while (! stop.load())
        {
            entries.assign(1, pollfd { listener, POLLIN, 0 });
            for (const auto& connection : connections)
                entries.push_back(pollfd { connection.handle, POLLIN, 0 });
            if (poll(entries.data(), (nfds_t) entries.size(), kPollMs) < 0 && errno != EINTR)
                continue;

            const auto now = std::chrono::steady_clock::now();
            // Connections first: their poll entries follow the listener's in the same order.
            for (std::size_t i = connections.size(); i-- > 0;)
            {
                const bool ready = (entries[i + 1].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
                const int state = ready ? ReadSome(connections[i]) : kReading;
                if (state == kReading && now < connections[i].deadline)
                    continue;
                if (state == kComplete)
                    Deliver(connections[i]);
                // Dropped, too large or too late: a message the sender has given up on is never delivered.
                close(connections[i].handle);
                connections.erase(connections.begin() + (std::ptrdiff_t) i);
            }

            if ((entries[0].revents & POLLIN) == 0)
                continue;
            const int peer = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (peer < 0)
                continue;
            if (! PeerIsSameUser(peer))
            {
                close(peer);
                continue;
            }
            if (connections.size() >= kMaxConnections)
            {
                // Idle connections cannot keep a real start out: the oldest gives way.
                close(connections.front().handle);
                connections.erase(connections.begin());
            }
            connections.push_back({ peer, {}, now + std::chrono::milliseconds(kReadTimeoutMs) });
        }
        for (auto& connection : connections)
            close(connection.handle);
        connections.clear();
    }

    static constexpr int kReading = 0, kComplete = 1, kFailed = 2;

    /** Reads what has arrived without waiting: complete when the peer has ended its side. */
    int ReadSome(Connection& connection)
    {
        char buffer[1024];
        for (;;)
        {
            const ssize_t got = recv(connection.handle, buffer, sizeof(buffer), MSG_DONTWAIT);
            if (got == 0)
                return kComplete;
            if (got < 0)
            {
                if (errno == EINTR)
                    continue;
                return errno == EAGAIN || errno == EWOULDBLOCK ? kReading : kFailed;
            }
            if (connection.message.size() + (std::size_t) got > maxSize)
                return kFailed;
            connection.message.append(buffer, (std::size_t) got);
        }
    }

    /** Hands on a complete message once its sender has been told; an empty one is another start probing. */
    void Deliver(const Connection& connection)
    {
        if (connection.message.empty())
            return;
        // The sender counts the message as delivered only on this answer; one who has gone cannot take it,
        // and then the message is not delivered either.
        if (send(connection.handle, &kAcknowledge, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1)
            return;
        if (callback)
            callback(connection.message);
    }

    bool Bind(const sockaddr_un& address)
    {
        if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
            return true;
        if (errno != EADDRINUSE)
            return false;

        // Somebody's socket file is there: a live server answers, one left by a crash refuses.
        const int probe = ConnectTo(address);
        if (probe >= 0)
        {
            close(probe);
            return false;
        }
        if (errno != ECONNREFUSED)
            return false;
        struct stat info
        {
        };
        if (lstat(path.c_str(), &info) != 0 || ! S_ISSOCK(info.st_mode) || info.st_uid != geteuid())
            return false;
        unlink(path.c_str());
        return bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    }
};

LocalMessageServer::LocalMessageServer() = default;

LocalMessageServer::~LocalMessageServer()
{
    Stop();
}

bool LocalMessageServer::IsRunning() const
{
    return m_Impl != nullptr;
}

bool LocalMessageServer::Start(const std::string& path, std::size_t maxMessageSize, Callback callback)
{
    Stop();
    sockaddr_un address {};
    if (! MakeAddress(path, address))
        return false;

    auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->maxSize = maxMessageSize;
    impl->callback = std::move(callback);
    impl->listener = NewSocket();
    if (impl->listener < 0)
        return false;
    // Owner-only from the moment the file appears.
    const mode_t previousMask = umask(077);
    const bool bound = impl->Bind(address);
    umask(previousMask);
    struct stat info
    {
    };
    if (! bound || chmod(path.c_str(), 0600) != 0 || lstat(path.c_str(), &info) != 0 || listen(impl->listener, 8) != 0)
    {
        close(impl->listener);
        return false;
    }
    impl->device = info.st_dev;
    impl->inode = info.st_ino;
    auto* running = impl.get();
    impl->thread = std::thread([running] { running->Run(); });
    m_Impl = std::move(impl);
    return true;
}

void LocalMessageServer::Stop()
{
    if (m_Impl == nullptr)
        return;
    m_Impl->stop = true;
    if (m_Impl->thread.joinable())
        m_Impl->thread.join();
    close(m_Impl->listener);
    // Another server may have replaced our file meanwhile; only our own socket is removed.
    struct stat info
    {
    };
    if (lstat(m_Impl->path.c_str(), &info) == 0 && info.st_dev == m_Impl->device && info.st_ino == m_Impl->inode)
        unlink(m_Impl->path.c_str());
    m_Impl.reset();
}

//==============================================================================
bool SendLocalMessage(const std::string& path, const std::string& message, int timeoutMs)
{
    sockaddr_un address {};
    if (! MakeAddress(path, address))
        return false;
    const int handle = ConnectTo(address);
    if (handle < 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool sent = PeerIsSameUser(handle);
    std::size_t done = 0;
    while (sent && done < message.size())
    {
        if (! WaitFor(handle, POLLOUT, deadline))
        {
            sent = false;
            break;
        }
        const ssize_t n = send(handle, message.data() + done, message.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (n <= 0)
            sent = false;
        else
            done += (std::size_t) n;
    }
    if (sent)
    {
        // The end of our side tells the server the message is complete; its answer that it took it.
        shutdown(handle, SHUT_WR);
        sent = false;
        while (WaitFor(handle, POLLIN, deadline))
        {
            char answer = 0;
            const ssize_t n = recv(handle, &answer, 1, MSG_DONTWAIT);
            if (n == 1)
                sent = answer == kAcknowledge;
            if (n >= 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
                break;
        }
    }
    close(handle);
    return sent;
}

} // namespace platform
