/*
 * Answers HTTP requests from a table of paths, so that tests can load over a real socket without a
 * network. One thread accepts connections and hands each to a thread of its own, which reads the
 * request head, counts the path, copies the answer and sends it. The test thread fills the table
 * and reads the counts under the same mutex. Waits are cut into short slices so that the threads
 * notice the stop flag set by the destructor.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace etvtest
{
/** A small HTTP server on 127.0.0.1 (a port of its own) that serves canned answers by path and counts requests.
    Answers can stall: headers and some bytes, then nothing until the server goes. One thread per connection. */
class TestHttpServer
{
public:
    struct Answer
    {
        std::string body;
        bool stallAfterHeaders = false; ///< announce the body, send a few bytes, then hang
    };

    TestHttpServer()
    {
        // Never let a proxy setting send these requests anywhere else.
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        // Both spellings are set because HTTP clients differ in which one they read.
        setenv("NO_PROXY", "127.0.0.1,localhost", 1);
        // Port 0 lets the system choose a free port, so servers running side by side do not
        // collide. Url() asks the listener which one it got.
        m_Listening = m_Listener.createListener(0, "127.0.0.1");
        // Started in the constructor's body, when all members exist: the thread uses the mutex and
        // the vector, which are declared after it.
        m_Acceptor = std::thread([this] { _Accept(); });
    }

    ~TestHttpServer()
    {
        m_Stop = true;
        // The acceptor ends first, so no connection can be added to the vector while it is being
        // walked.
        m_Acceptor.join();
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (auto& t : m_Connections)
            t.join();
    }

    bool IsListening() const { return m_Listening; }

    juce::String Url(const juce::String& path) const
    {
        // The path must begin with a slash, since nothing is put between it and the port.
        return "http://127.0.0.1:" + juce::String(m_Listener.getBoundPort()) + path;
    }

    void Serve(const std::string& path, Answer answer)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Replaces an earlier answer for the same path. A connection that has already looked its
        // answer up keeps its own copy.
        m_Answers[path] = std::move(answer);
    }

    int Requests(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // A path never requested gives 0. The lookup adds an entry for it, which is why the method
        // is not const.
        return m_Counts[path];
    }

private:
    void _Accept()
    {
        while (! m_Stop)
        {
            if (m_Listener.waitUntilReady(true, 50) != 1)
                continue;

            // Shared with the connection's thread, whose copy keeps the socket open until _Handle
            // returns.
            std::shared_ptr<juce::StreamingSocket> connection(m_Listener.waitForNextConnection());
            if (connection == nullptr)
                continue;

            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Connections.emplace_back([this, connection] { _Handle(*connection); });
        }
    }

    void _Handle(juce::StreamingSocket& socket)
    {
        std::string request;
        char buffer[1024];

        while (request.find("\r\n\r\n") == std::string::npos && ! m_Stop)
        {
            if (socket.waitUntilReady(true, 50) != 1)
                continue;
            // The last argument asks for whatever has arrived. Waiting for a full buffer would
            // hang on a request shorter than 1024 bytes.
            const int n = socket.read(buffer, sizeof(buffer), false);
            if (n <= 0)
                return;
            request.append(buffer, (size_t) n);
        }

        // The path lies between the first two spaces: in "GET /a.png HTTP/1.1" they are at 3 and
        // 10, which gives 6 characters from position 4, "/a.png".
        const auto firstSpace = request.find(' ');
        const auto secondSpace = request.find(' ', firstSpace + 1);
        const auto path = request.substr(firstSpace + 1, secondSpace - firstSpace - 1);

        Answer answer;
        bool known = false;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // Counted before the lookup and before anything is sent, so unknown paths count too,
            // and a test can use the count to see that a request has arrived.
            ++m_Counts[path];
            auto found = m_Answers.find(path);
            if (found != m_Answers.end())
            {
                // Copied so that the mutex is free while the answer is sent or stalls.
                answer = found->second;
                known = true;
            }
        }

        if (! known)
        {
            _Send(socket, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            return;
        }

        // A stalling answer announces more than it has: 10 bytes are sent as 100010, so the client
        // goes on waiting for the rest.
        const auto length = answer.stallAfterHeaders ? answer.body.size() + 100000 : answer.body.size();
        _Send(socket, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(length) + "\r\nConnection: close\r\n\r\n");
        _Send(socket, answer.body);

        // Returning would close the socket and end the client's wait, so the thread stays here
        // until the server stops.
        while (answer.stallAfterHeaders && ! m_Stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    static void _Send(juce::StreamingSocket& socket, const std::string& bytes)
    {
        for (size_t sent = 0; sent < bytes.size();)
        {
            // A write may take less than offered, so the loop goes on from what was sent. The cap
            // keeps the length within an int: 150000 bytes are offered as 65536, 65536 and 18928
            // if each write takes all of it.
            const int n = socket.write(bytes.data() + sent, (int) std::min<size_t>(bytes.size() - sent, 65536));
            if (n <= 0)
                return;
            sent += (size_t) n;
        }
    }

    juce::StreamingSocket m_Listener;
    bool m_Listening = false;
    std::atomic<bool> m_Stop { false };
    std::thread m_Acceptor;
    std::mutex m_Mutex; // guards the answers, the counts and the connection threads
    std::map<std::string, Answer> m_Answers;
    std::map<std::string, int> m_Counts;
    std::vector<std::thread> m_Connections;
};
} // namespace etvtest
