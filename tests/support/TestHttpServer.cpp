/*
 * Runs a small HTTP server on the loopback address whose answers, including slow, cut or stalled
 * ones, are set by the test. One thread accepts connections and starts a thread for each, which
 * reads one request, records it, sends the answer and closes. The answers and the records are
 * shared under m_Mutex, and a handler copies its answer so that it sends without the lock. Waits
 * are cut into short steps that look at m_Stop, which lets the destructor join the threads.
 */
#include "tests/support/TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace testsupport
{
TestHttpServer::TestHttpServer()
{
    // Never let a proxy setting send these requests anywhere else.
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    m_Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(m_Listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    // The port stays 0, so the system picks a free one; getsockname then reads it back for Url.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
        && ::listen(m_Listener, 64) == 0)
    {
        socklen_t length = sizeof(address);
        ::getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
        m_Listening = true;
    }
    // Started even when listening failed, so the destructor can join it without asking.
    m_Acceptor = std::thread([this] { _Accept(); });
}

TestHttpServer::~TestHttpServer()
{
    // The order matters: once the acceptor has ended, no further connection thread can be added.
    m_Stop = true;
    m_Acceptor.join();
    std::vector<std::thread> connections;
    {
        // The list is moved out and joined without the lock, because a handler may still need
        // m_Mutex to finish; joining under it would deadlock.
        std::lock_guard<std::mutex> lock(m_Mutex);
        connections.swap(m_Connections);
    }
    for (auto& t : connections)
        t.join();
    ::close(m_Listener);
}

juce::String TestHttpServer::Url(const juce::String& path) const
{
    return "http://127.0.0.1:" + juce::String(m_Port) + path;
}

void TestHttpServer::Serve(const std::string& target, Answer answer)
{
    // The target may carry a query or be a bare path, which then answers for any query without an
    // entry of its own. Serving a target again replaces its answer.
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Answers[target] = std::move(answer);
}

void TestHttpServer::Remove(const std::string& target)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Answers.erase(target);
}

void TestHttpServer::ServeOthers(Answer answer)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Others = std::move(answer);
    m_HasOthers = true;
}

int TestHttpServer::Requests(const std::string& target)
{
    // A target that was never asked for gives 0.
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Counts[target];
}

int TestHttpServer::TotalRequests()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return (int) m_Targets.size();
}

std::vector<std::string> TestHttpServer::Targets()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Targets;
}

std::vector<std::string> TestHttpServer::Heads()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Heads;
}

void TestHttpServer::WatchPrefix(const std::string& prefix)
{
    // Starts a new measurement of how many requests with this prefix are being handled at once.
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_WatchedPrefix = prefix;
    m_MostAtOnce = 0;
}

void TestHttpServer::ResetCounts()
{
    // Clears the records alone; the answers and the watched prefix stay.
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Counts.clear();
    m_Targets.clear();
    m_Heads.clear();
    m_MostAtOnce = 0;
}

int TestHttpServer::UnusedPort()
{
    // Binds to port 0 to learn a free port and closes the socket again, so nothing here listens on
    // the number returned.
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return ntohs(address.sin_port);
}

void TestHttpServer::_Accept()
{
    while (! m_Stop)
    {
        pollfd p { m_Listener, POLLIN, 0 };
        // The 50 ms limit bounds how long the loop takes to notice m_Stop.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int connection = ::accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Connections.emplace_back([this, connection] {
            _Handle(connection);
            ::close(connection);
        });
    }
}

bool TestHttpServer::_Send(int connection, const std::string& bytes)
{
    // send may take part of the bytes, so the loop goes on from what was sent. False means that
    // the server is stopping or the connection failed.
    for (size_t sent = 0; sent < bytes.size();)
    {
        pollfd p { connection, POLLOUT, 0 };
        if (m_Stop || ::poll(&p, 1, 50) < 0)
            return false;
        if ((p.revents & POLLOUT) == 0)
            continue;
        // MSG_NOSIGNAL turns a client that hung up into an error here instead of a SIGPIPE that
        // would end the test program.
        const auto n = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += (size_t) n;
    }
    return true;
}

void TestHttpServer::_Handle(int connection)
{
    std::string request;
    // Reads up to the blank line that ends the headers; a request body is not waited for.
    while (request.find("\r\n\r\n") == std::string::npos && ! m_Stop)
    {
        pollfd p { connection, POLLIN, 0 };
        if (::poll(&p, 1, 50) <= 0)
            continue;
        char buffer[4096];
        const auto n = ::recv(connection, buffer, sizeof(buffer), 0);
        // A client that leaves before its headers are complete is not recorded.
        if (n <= 0)
            return;
        request.append(buffer, (size_t) n);
    }
    if (m_Stop)
        return;

    // "GET /a?b=1 HTTP/1.1" has its spaces at 3 and 10, so the target is the 6 characters "/a?b=1"
    // and the path is "/a".
    const auto firstSpace = request.find(' ');
    const auto secondSpace = request.find(' ', firstSpace + 1);
    const auto target = request.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    const auto path = target.substr(0, target.find('?'));

    Answer answer;
    bool known = false;
    bool watched = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Targets.push_back(target);
        m_Heads.push_back(request.substr(0, request.find("\r\n\r\n")));
        watched = target.rfind(m_WatchedPrefix, 0) == 0;
        ++m_Counts[target];
        // A request with a query counts under both names, so asking for the bare path gives the
        // sum over its queries. TotalRequests still counts it once.
        if (path != target)
            ++m_Counts[path];
        // The exact target wins over the bare path, and that over the answer for others.
        auto found = m_Answers.find(target);
        if (found == m_Answers.end())
            found = m_Answers.find(path);
        if (found != m_Answers.end())
        {
            answer = found->second;
            known = true;
        }
        else if (m_HasOthers)
        {
            answer = m_Others;
            known = true;
        }
    }
    const int atOnce = watched ? ++m_AtOnce : 0;
    // Raises the maximum without a lock. A failed exchange reloads most, and the loop ends once
    // the stored value is at least atOnce: handlers arriving with 2 and 3 leave 3 in either order.
    for (int most = m_MostAtOnce.load(); atOnce > most && ! m_MostAtOnce.compare_exchange_weak(most, atOnce);)
    {
    }
    // Lowers the count on every way out of this method, so a request counts as running through its
    // delay, stall and sending.
    struct Leave
    {
        std::atomic<int>& count;
        bool watched;
        ~Leave()
        {
            if (watched)
                --count;
        }
    } leave { m_AtOnce, watched };
    if (answer.delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(answer.delayMs));

    if (! known)
    {
        answer.status = 404;
        answer.body = "";
    }

    if (answer.stallBeforeHeaders)
    {
        // Holds the connection open without a byte sent until the server stops.
        while (! m_Stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return;
    }

    // A range request on an answer that takes ranges gets the rest of the body from the byte asked.
    size_t rangeStart = 0;
    const std::string rangeHeader = "\r\nRange: bytes=";
    const auto rangeAt = request.find(rangeHeader);
    const bool partial = answer.ranges && answer.status == 200 && rangeAt != std::string::npos;
    // For "bytes=4-" and a body of 10 bytes, strtoull stops at the dash and gives 4: 6 bytes are
    // sent, labelled "bytes 4-9/10". The minimum keeps substr from throwing on a start past the
    // end.
    if (partial)
        rangeStart = std::min(answer.body.size(),
                              (size_t) std::strtoull(request.c_str() + rangeAt + rangeHeader.size(), nullptr, 10));
    const auto body = answer.body.substr(rangeStart);

    // A Date header comes first, as from real servers: the framework's client drops the first header line.
    const int status = partial ? 206 : answer.status;
    std::string head = "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Status")
                       + "\r\nDate: Thu, 01 Jan 2026 00:00:00 GMT\r\n";
    for (const auto& line : answer.headers)
        head += line + "\r\n";
    // A contentRange set by the test replaces the computed one, so it may disagree with the bytes
    // sent.
    if (partial)
        head += "Content-Range: "
                + (answer.contentRange.empty()
                       ? "bytes " + std::to_string(rangeStart) + "-" + std::to_string(answer.body.size() - 1) + "/"
                             + std::to_string(answer.body.size())
                       : answer.contentRange)
                + "\r\n";
    // A stalled answer promises 100000 bytes more than it has, so the client keeps waiting. With
    // neither chunks nor a length, closing the connection marks the end.
    if (answer.chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else if (! answer.noLength)
        head +=
            "Content-Length: " + std::to_string(answer.stallAfterHeaders ? body.size() + 100000 : body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";

    // The body as sent: whole, in slow pieces, or again and again.
    const auto sendBody = [&](const std::string& bytes) {
        if (answer.dribbleBytes == 0)
            return _Send(connection, bytes);
        // With dribbleBytes 4, a body of 10 bytes goes out as 4, 4 and 2, with a pause after each
        // piece.
        for (size_t at = 0; at < bytes.size(); at += answer.dribbleBytes)
        {
            if (! _Send(connection, bytes.substr(at, answer.dribbleBytes)))
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(answer.dribbleMs));
        }
        return true;
    };

    if (_Send(connection, head))
    {
        if (answer.chunked)
        {
            // Several pieces per read buffer, but few enough sends that a loaded machine still streams them fast.
            const size_t piece = 64000;
            // A body of 150000 bytes becomes chunks of 64000, 64000 and 22000, their sizes written
            // in hex as fa00, fa00 and 55f0. The chunk of size 0 ends the body.
            for (size_t at = 0; at < body.size(); at += piece)
            {
                const auto part = body.substr(at, piece);
                char size[32];
                std::snprintf(size, sizeof(size), "%zx\r\n", part.size());
                if (! _Send(connection, size + part + "\r\n"))
                    break;
            }
            _Send(connection, "0\r\n\r\n");
        }
        else if (answer.cutAfter != std::string::npos)
        {
            // The headers gave the full length unless noLength is set, so the client sees the
            // connection close too early.
            sendBody(body.substr(0, answer.cutAfter));
        }
        else if (answer.endless)
        {
            // Ends when a send fails, because the client left or the server is stopping. An empty
            // body would never send and so never end.
            while (! body.empty() && sendBody(body))
            {
            }
        }
        else
        {
            // The extra bytes are not part of the announced length.
            sendBody(body + answer.extraBytes);
        }
    }
    // Returning lets the caller close the connection, so a stalled answer stays here until the
    // server stops.
    while (answer.stallAfterHeaders && ! m_Stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}
} // namespace testsupport
