#include "platform/LocalMessageSocket.h"

#include "platform/windows/UserIdentity.h"
#include "platform/windows/WideText.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>
#include <windows.h>

#include <sddl.h>

namespace platform
{
namespace
{
// Here the "socket" is a named pipe whose name is made from the path: owner-only, local clients only, and gone
// with the last handle of its server, so a crashed server leaves nothing behind. A message travels as a 4-byte
// length (little-endian) and its bytes; the server answers one byte once it has taken it.

/** How long one connection may take to bring its message; others are served meanwhile. */
constexpr int kReadTimeoutMs = 1000;
/** Connections read side by side; one more pushes out the oldest. */
constexpr std::size_t kMaxConnections = 16;
constexpr DWORD kPollMs = 200;
constexpr char kAcknowledge = 'K';
constexpr std::size_t kMaxPipeName = 256;

using Clock = std::chrono::steady_clock;

std::wstring PipeName(const std::string& path)
{
    if (path.empty())
        return {};
    // A pipe's name may hold any character but the backslash; names compare without regard to case, as paths do.
    std::wstring name = L"\\\\.\\pipe\\" + Widen(path);
    for (std::size_t i = 9; i < name.size(); ++i)
        if (name[i] == L'\\')
            name[i] = L'/';
    return name.size() <= kMaxPipeName ? name : std::wstring();
}

int MillisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

/** Ends an overlapped operation that was started: its byte count, or false when it failed or the deadline came
    first (then it is cancelled). */
bool FinishIo(HANDLE handle, OVERLAPPED& overlapped, Clock::time_point deadline, DWORD& done)
{
    if (WaitForSingleObject(overlapped.hEvent, static_cast<DWORD>(MillisecondsLeft(deadline))) != WAIT_OBJECT_0)
    {
        CancelIo(handle);
        GetOverlappedResult(handle, &overlapped, &done, TRUE);
        return false;
    }
    return GetOverlappedResult(handle, &overlapped, &done, FALSE) != FALSE;
}

/** Writes or reads all of size bytes before the deadline. */
bool TransferAll(HANDLE handle, bool write, char* data, DWORD size, Clock::time_point deadline)
{
    OVERLAPPED overlapped {};
    overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (overlapped.hEvent == nullptr)
        return false;
    bool ok = true;
    DWORD offset = 0;
    while (ok && offset < size)
    {
        ResetEvent(overlapped.hEvent);
        DWORD done = 0;
        const BOOL started = write ? WriteFile(handle, data + offset, size - offset, nullptr, &overlapped)
                                   : ReadFile(handle, data + offset, size - offset, nullptr, &overlapped);
        if (! started && GetLastError() != ERROR_IO_PENDING)
            ok = false;
        else if (! FinishIo(handle, overlapped, deadline, done) || done == 0)
            ok = false;
        else
            offset += done;
    }
    CloseHandle(overlapped.hEvent);
    return ok;
}
/** Names the thread where the system can (Windows 10 on; older systems and Wine's may lack the call). */
void NameThisThread(const wchar_t* name)
{
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    if (const HMODULE kernel = GetModuleHandleW(L"kernel32.dll"))
        if (const auto set = reinterpret_cast<SetDescription>(
                reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription"))))
            set(GetCurrentThread(), name);
}
} // namespace

std::string UserRuntimeFolder(const std::string& fallbackName)
{
    // Windows has no session runtime folder: the user's own temporary folder holds ours, named after the user.
    wchar_t temporary[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
    const std::wstring user = CurrentUserSid();
    if (length == 0 || length > MAX_PATH || user.empty())
        return {};
    std::wstring folder(temporary, length);
    // Every start of the user must meet in one folder, and the pipe is named after its path: a temporary folder
    // given in its short (8.3) form is spelled out.
    wchar_t spelledOut[MAX_PATH + 1] = {};
    const DWORD spelledLength = GetLongPathNameW(folder.c_str(), spelledOut, MAX_PATH + 1);
    if (spelledLength > 0 && spelledLength <= MAX_PATH)
        folder.assign(spelledOut, spelledLength);
    if (folder.back() != L'\\' && folder.back() != L'/')
        folder += L'\\';
    folder += Widen(fallbackName) + L"-" + user;

    const PSECURITY_DESCRIPTOR descriptor = NewOwnerOnlyDescriptor();
    if (descriptor == nullptr)
        return {};
    SECURITY_ATTRIBUTES attributes { sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE };
    const bool created = CreateDirectoryW(folder.c_str(), &attributes) != FALSE;
    const DWORD error = GetLastError();
    LocalFree(descriptor);
    if (! created && error != ERROR_ALREADY_EXISTS)
        return {};
    // An existing entry counts only when it is a plain folder (not a link) that the user owns.
    const DWORD kind = GetFileAttributesW(folder.c_str());
    if (kind == INVALID_FILE_ATTRIBUTES || (kind & FILE_ATTRIBUTE_DIRECTORY) == 0
        || (kind & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return {};
    const HANDLE handle =
        CreateFileW(folder.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    DWORD size = 0;
    GetKernelObjectSecurity(handle, OWNER_SECURITY_INFORMATION, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    bool ours = false;
    if (size > 0 && GetKernelObjectSecurity(handle, OWNER_SECURITY_INFORMATION, buffer.data(), size, &size))
    {
        PSID owner = nullptr;
        BOOL defaulted = FALSE;
        ours = GetSecurityDescriptorOwner(buffer.data(), &owner, &defaulted) && IsOwnSid(owner);
    }
    CloseHandle(handle);
    return ours ? Narrow(folder) : std::string();
}

//==============================================================================
struct LocalMessageServer::Impl
{
    std::wstring name;
    std::size_t maxSize = 0;
    Callback callback;
    std::atomic<bool> stop { false };
    std::thread thread;
    PSECURITY_DESCRIPTOR descriptor = nullptr;

    /** The instance waiting for the next client. */
    HANDLE listener = INVALID_HANDLE_VALUE;
    OVERLAPPED listening {};
    bool connectPending = false;

    /** A connection being read; served side by side with the others, each until its own deadline. */
    struct Connection
    {
        HANDLE pipe = INVALID_HANDLE_VALUE;
        OVERLAPPED overlapped {};
        char buffer[1024];
        std::string bytes;    // the length's 4 bytes, then the message
        bool pending = false; // a read is under way
        Clock::time_point deadline;
    };
    std::vector<std::unique_ptr<Connection>> connections; // the server thread's alone

    ~Impl()
    {
        if (listening.hEvent != nullptr)
            CloseHandle(listening.hEvent);
        if (descriptor != nullptr)
            LocalFree(descriptor);
    }

    HANDLE NewInstance(bool first)
    {
        SECURITY_ATTRIBUTES attributes { sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE };
        return CreateNamedPipeW(name.c_str(),
                                PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0),
                                PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, &attributes);
    }

    /** Waits for a client on the listening instance; true when one is connected already. */
    bool Listen()
    {
        ResetEvent(listening.hEvent);
        connectPending = false;
        if (ConnectNamedPipe(listener, &listening))
            return true;
        const DWORD error = GetLastError();
        if (error == ERROR_PIPE_CONNECTED)
            return true;
        connectPending = error == ERROR_IO_PENDING;
        if (! connectPending)
        {
            // A client that came and went before the wait (ERROR_NO_DATA) leaves the instance unusable.
            DisconnectNamedPipe(listener);
            CloseHandle(listener);
            listener = INVALID_HANDLE_VALUE;
        }
        return false;
    }

    static void Close(Connection& connection)
    {
        // Only a read under way is waited for: a record that no read uses would never be signalled.
        if (connection.pending)
        {
            CancelIo(connection.pipe);
            DWORD ignored = 0;
            GetOverlappedResult(connection.pipe, &connection.overlapped, &ignored, TRUE);
        }
        CloseHandle(connection.pipe);
        CloseHandle(connection.overlapped.hEvent);
    }

    static constexpr int kReading = 0, kComplete = 1, kFailed = 2;

    /** Bytes still wanted: the length first, then the message. */
    std::size_t Wanted(const Connection& connection) const
    {
        if (connection.bytes.size() < 4)
            return 4 - connection.bytes.size();
        const auto* b = reinterpret_cast<const unsigned char*>(connection.bytes.data());
        const std::uint32_t length = b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t(b[3]) << 24);
        return 4 + std::size_t(length) - connection.bytes.size();
    }

    bool TooLarge(const Connection& connection) const
    {
        return connection.bytes.size() >= 4 && Wanted(connection) + connection.bytes.size() - 4 > maxSize;
    }

    /** Starts reads until one is pending; the state after what arrived. */
    int ReadSome(Connection& connection)
    {
        for (;;)
        {
            if (TooLarge(connection))
                return kFailed;
            const std::size_t wanted = Wanted(connection);
            if (wanted == 0)
                return kComplete;
            ResetEvent(connection.overlapped.hEvent);
            const DWORD chunk = static_cast<DWORD>(std::min(wanted, sizeof(connection.buffer)));
            DWORD done = 0;
            if (! ReadFile(connection.pipe, connection.buffer, chunk, &done, &connection.overlapped))
            {
                connection.pending = GetLastError() == ERROR_IO_PENDING;
                if (connection.pending)
                    return kReading;
                return kFailed;
            }
            if (! GetOverlappedResult(connection.pipe, &connection.overlapped, &done, FALSE) || done == 0)
                return kFailed;
            connection.bytes.append(connection.buffer, done);
        }
    }

    /** A pending read has ended: its bytes, then the next reads. */
    int Continue(Connection& connection)
    {
        connection.pending = false;
        DWORD done = 0;
        if (! GetOverlappedResult(connection.pipe, &connection.overlapped, &done, FALSE) || done == 0)
            return kFailed;
        connection.bytes.append(connection.buffer, done);
        return ReadSome(connection);
    }

    /** Hands on a complete message once its sender has been told; an empty one is another start probing. */
    void Deliver(Connection& connection)
    {
        if (connection.bytes.size() <= 4)
            return;
        // The sender counts the message as delivered only on this answer; one who has gone cannot take it, and
        // then the message is not delivered either.
        char answer = kAcknowledge;
        if (! TransferAll(connection.pipe, true, &answer, 1, Clock::now() + std::chrono::milliseconds(kPollMs)))
            return;
        // The sender reads the answer before it closes its end; the answer stays readable after ours closes.
        if (callback)
            callback(connection.bytes.substr(4));
    }

    void Accept()
    {
        const HANDLE pipe = listener;
        listener = NewInstance(false);
        ULONG client = 0;
        // The pipe admits only this user and local clients; the caller's process is asked as well.
        if (! GetNamedPipeClientProcessId(pipe, &client) || ! ProcessRunsAsCurrentUser(client))
        {
            CloseHandle(pipe);
            return;
        }
        auto connection = std::make_unique<Connection>();
        connection->pipe = pipe;
        connection->overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        connection->deadline = Clock::now() + std::chrono::milliseconds(kReadTimeoutMs);
        if (connection->overlapped.hEvent == nullptr)
        {
            CloseHandle(pipe);
            return;
        }
        if (connections.size() >= kMaxConnections)
        {
            // Idle connections cannot keep a real start out: the oldest gives way.
            Close(*connections.front());
            connections.erase(connections.begin());
        }
        const int state = ReadSome(*connection);
        if (state == kReading)
        {
            connections.push_back(std::move(connection));
            return;
        }
        if (state == kComplete)
            Deliver(*connection);
        Close(*connection);
    }

    void Run()
    {
        NameThisThread(L"LocalMessageServer");
        std::vector<HANDLE> events;
        while (! stop.load())
        {
            if (listener == INVALID_HANDLE_VALUE)
                listener = NewInstance(false);
            if (listener != INVALID_HANDLE_VALUE && ! connectPending && Listen())
            {
                Accept();
                continue;
            }
            events.clear();
            if (connectPending)
                events.push_back(listening.hEvent);
            for (const auto& connection : connections)
                events.push_back(connection->overlapped.hEvent);
            if (events.empty())
                Sleep(kPollMs);
            else
                WaitForMultipleObjects(static_cast<DWORD>(events.size()), events.data(), FALSE, kPollMs);

            const auto now = Clock::now();
            for (std::size_t i = connections.size(); i-- > 0;)
            {
                auto& connection = *connections[i];
                const bool ready = WaitForSingleObject(connection.overlapped.hEvent, 0) == WAIT_OBJECT_0;
                const int state = ready ? Continue(connection) : kReading;
                if (state == kReading && now < connection.deadline)
                    continue;
                if (state == kComplete)
                    Deliver(connection);
                // Dropped, too large or too late: a message the sender has given up on is never delivered.
                Close(connection);
                connections.erase(connections.begin() + static_cast<std::ptrdiff_t>(i));
            }

            if (connectPending && WaitForSingleObject(listening.hEvent, 0) == WAIT_OBJECT_0)
            {
                connectPending = false;
                DWORD ignored = 0;
                if (GetOverlappedResult(listener, &listening, &ignored, FALSE))
                    Accept();
                else
                {
                    CloseHandle(listener);
                    listener = INVALID_HANDLE_VALUE;
                }
            }
        }
        for (auto& connection : connections)
            Close(*connection);
        connections.clear();
        if (listener != INVALID_HANDLE_VALUE)
        {
            CancelIo(listener);
            DWORD ignored = 0;
            if (connectPending)
                GetOverlappedResult(listener, &listening, &ignored, TRUE);
            CloseHandle(listener);
            listener = INVALID_HANDLE_VALUE;
        }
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
    auto impl = std::make_unique<Impl>();
    impl->name = PipeName(path);
    impl->maxSize = maxMessageSize;
    impl->callback = std::move(callback);
    impl->descriptor = NewOwnerOnlyDescriptor();
    impl->listening.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (impl->name.empty() || impl->descriptor == nullptr || impl->listening.hEvent == nullptr)
        return false;
    // The first instance of the name, or nothing: a live server there keeps it. Asked first as well (without
    // connecting), for systems that do not keep the first-instance rule.
    if (WaitNamedPipeW(impl->name.c_str(), 1) || GetLastError() != ERROR_FILE_NOT_FOUND)
        return false;
    impl->listener = impl->NewInstance(true);
    if (impl->listener == INVALID_HANDLE_VALUE)
        return false;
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
    // The pipe's name goes with its last handle.
    m_Impl.reset();
}

//==============================================================================
bool SendLocalMessage(const std::string& path, const std::string& message, int timeoutMs)
{
    const std::wstring name = PipeName(path);
    if (name.empty() || message.size() > 0xffffffffu - 4)
        return false;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    HANDLE pipe = INVALID_HANDLE_VALUE;
    for (;;)
    {
        // Identification only: a server that is not ours cannot act as us with this handle.
        pipe = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
        if (pipe != INVALID_HANDLE_VALUE || GetLastError() != ERROR_PIPE_BUSY)
            break;
        const int left = MillisecondsLeft(deadline);
        if (left == 0 || ! WaitNamedPipeW(name.c_str(), static_cast<DWORD>(left)))
            return false;
    }
    if (pipe == INVALID_HANDLE_VALUE)
        return false;

    ULONG server = 0;
    bool sent = GetNamedPipeServerProcessId(pipe, &server) && ProcessRunsAsCurrentUser(server);
    if (sent)
    {
        const auto length = static_cast<std::uint32_t>(message.size());
        std::string framed { char(length & 0xff), char((length >> 8) & 0xff), char((length >> 16) & 0xff),
                             char(length >> 24) };
        framed += message;
        char answer = 0;
        sent = TransferAll(pipe, true, framed.data(), static_cast<DWORD>(framed.size()), deadline)
               && TransferAll(pipe, false, &answer, 1, deadline) && answer == kAcknowledge;
    }
    CloseHandle(pipe);
    return sent;
}

} // namespace platform
