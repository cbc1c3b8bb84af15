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

constexpr int kReadTimeoutMs = 2000;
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

    void Run()
    {
        pthread_setname_np(pthread_self(), "LocalMessageSrv");
        while (! stop.load())
        {
            pollfd entry { listener, POLLIN, 0 };
            if (poll(&entry, 1, kPollMs) <= 0)
                continue;
            const int peer = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer < 0)
                continue;
            std::string message;
            // An empty connection is another start probing whether this server lives.
            if (PeerIsSameUser(peer) && ReadMessage(peer, message) && ! message.empty())
            {
                // The sender counts the message as delivered only on this answer.
                send(peer, &kAcknowledge, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (callback)
                    callback(message);
            }
            close(peer);
        }
    }

    /** Reads until the peer ends its side; false on a time-out or a message above the cap. */
    bool ReadMessage(int peer, std::string& message)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadTimeoutMs);
        char buffer[1024];
        for (;;)
        {
            if (stop.load() || ! WaitFor(peer, POLLIN, deadline))
                return false;
            const ssize_t got = recv(peer, buffer, sizeof(buffer), MSG_DONTWAIT);
            if (got == 0)
                return true;
            if (got < 0)
            {
                if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                    continue;
                return false;
            }
            if (message.size() + (std::size_t) got > maxSize)
                return false;
            message.append(buffer, (std::size_t) got);
        }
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
