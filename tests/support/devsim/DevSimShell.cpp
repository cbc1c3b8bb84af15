/*
 * Simulates a command shell whose result is a text log. OnGeneralPurposeString looks a command up
 * and appends it, its output and a prompt to m_Log, and one server thread hands copies of that log
 * to HTTP clients, one connection after another. Options must be parsed before Start, which writes
 * the padding and opens the port. m_Lock covers the log alone, while m_Stop ends the server's loop
 * and its stall.
 */
#include "DevSimShell.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// Base 0 goes by the prefix: "16", "0x10" and "020" all read as 16. On false the value is left as
// it was.
bool ReadNumber(const std::string& text, uint32_t& value)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long v = std::strtoul(text.c_str(), &end, 0);
    if (text.empty() || errno != 0 || *end != '\0' || v > 0xFFFFFFFFul)
        return false;
    value = (uint32_t) v;
    return true;
}

// What the simulated shell prints for each command it knows; anything else gets the error line.
struct CannedOutput
{
    const char* command;
    const char* output;
};
const CannedOutput kOutputs[] = {
    { "ps", "PID NAME\n1 init\n2 audio\n" }, { "sys time", "uptime 12:34:56\n" },
    { "sys net", "eth0 10.77.1.2/24 up\n" }, { "ptpt hist", "offset histogram: 0 0 3 9 3 0 0\n" },
    { "ptpt l 0", "ptp logging off\n" },     { "ptpt l 1", "ptp logging on\n" },
    { "sync l 0", "sync logging off\n" },    { "sync l 1", "sync logging on\n" },
    { "ptpt reset", "ptp reset\n" },
};
} // namespace

DevSimShell::~DevSimShell()
{
    // The order matters: m_Stop first, then shutdown to wake a blocked accept, then the join, and
    // close last, so that the server thread never waits on a closed descriptor.
    m_Stop = true;
    if (m_Listener >= 0)
        shutdown(m_Listener, SHUT_RDWR);
    if (m_Server.joinable())
        m_Server.join();
    if (m_Listener >= 0)
        close(m_Listener);
}

const char* DevSimShell::Usage()
{
    return "  --shell-http 0|1  --ptp-master 0|1  --shell-padding N  --shell-stall-ms N\n"
           "                              the shell log served on port 80 as /shell_log.txt\n";
}

int DevSimShell::ParseOption(const std::string& arg, const std::string& value)
{
    uint32_t number = 0;
    const bool ok = ReadNumber(value, number);
    if (arg == "--shell-http" || arg == "--ptp-master")
    {
        if (! ok || number > 1)
            return -1;
        (arg == "--shell-http" ? m_Http : m_PtpMaster) = number == 1;
        return 1;
    }
    if (arg == "--shell-padding" || arg == "--shell-stall-ms")
    {
        if (! ok)
            return -1;
        (arg == "--shell-padding" ? m_Padding : m_StallMs) = number;
        return 1;
    }
    return 0;
}

bool DevSimShell::Start()
{
    {
        std::lock_guard<std::mutex> l(m_Lock);
        // Whole lines of 64 bytes are written, so the size rounds up: a padding of 100 gives two
        // lines, 128 bytes.
        for (uint32_t written = 0; written < m_Padding; written += 64)
            m_Log += std::string(63, 'x') + "\n";
        m_Log += std::string(Prompt) + "\n";
    }
    if (! m_Http)
        return true;

    m_Listener = socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    setsockopt(m_Listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(80);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (m_Listener < 0 || bind(m_Listener, (sockaddr*) &address, sizeof(address)) != 0 || listen(m_Listener, 8) != 0)
    {
        // Another simulator of the same host holds the port: this one runs without a served log.
        std::fprintf(stderr, "devsim: the shell log is not served: %s\n", std::strerror(errno));
        if (m_Listener >= 0)
            close(m_Listener);
        m_Listener = -1;
        return true;
    }
    m_Server = std::thread([this] { _Serve(); });
    std::printf("SHELL HTTP\n");
    std::fflush(stdout);
    return true;
}

void DevSimShell::_Serve()
{
    while (! m_Stop)
    {
        const int connection = accept(m_Listener, nullptr, nullptr);
        if (connection < 0)
        {
            // After the shutdown accept fails with EINVAL; other errors, such as a connection
            // dropped before it was accepted, just lead to the next accept.
            if (m_Stop || errno == EINVAL || errno == EBADF)
                return;
            continue;
        }
        _Answer(connection);
        close(connection);
    }
}

void DevSimShell::_Answer(int connection)
{
    // The request head, up to its blank line.
    std::string request;
    char buffer[1024];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384)
    {
        // A client that sends nothing for 2 s is dropped, since it holds up the others.
        pollfd p { connection, POLLIN, 0 };
        if (poll(&p, 1, 2000) <= 0)
            return;
        const ssize_t n = recv(connection, buffer, sizeof(buffer), 0);
        if (n <= 0)
            return;
        request.append(buffer, (size_t) n);
    }
    // Sleeps in 50 ms steps, so a stop cuts the stall short; 120 ms becomes three steps, 150 ms.
    for (uint32_t waited = 0; waited < m_StallMs && ! m_Stop; waited += 50)
        usleep(50 * 1000);

    std::string body, status = "200 OK";
    if (request.rfind("GET /shell_log.txt ", 0) == 0)
    {
        // Copied under the lock, so a slow client does not hold up new commands during the send.
        std::lock_guard<std::mutex> l(m_Lock);
        body = m_Log;
    }
    else
    {
        status = "404 Not Found";
    }
    const std::string reply = "HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: "
                              + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    for (size_t sent = 0; sent < reply.size();)
    {
        // send may take only part of the reply, hence the loop; MSG_NOSIGNAL turns a client that
        // has gone into an error instead of a SIGPIPE, which by default ends the process.
        const ssize_t n = send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += (size_t) n;
    }
}

std::string DevSimShell::_Output(const std::string& command) const
{
    // Answered ahead of the table because its text depends on an option.
    if (command == "ptpt")
        return m_PtpMaster ? "PTP State: PTP2_STATE_MASTER\n" : "PTP State: PTP2_STATE_SLAVE\n";
    for (auto& c : kOutputs)
        if (command == c.command)
            return c.output;
    return "unknown command: " + command + "\n";
}

void DevSimShell::OnGeneralPurposeString(uint32_t id, const std::string& text)
{
    if (id == ClearShellLogID)
    {
        std::lock_guard<std::mutex> l(m_Lock);
        m_Log.clear();
        return;
    }
    if (id != ShellCommandID)
        return;
    const std::string output = _Output(text);
    {
        std::lock_guard<std::mutex> l(m_Lock);
        // For "sys time" this appends three lines: the command, "uptime 12:34:56" and the prompt.
        m_Log += text + "\n" + output + Prompt + "\n";
    }
    std::printf("SHELL %s\n", text.c_str());
    std::fflush(stdout);
}
