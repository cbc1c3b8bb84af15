#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport
{
/** A small HTTP/1.1 server on 127.0.0.1 (a port of its own) for tests: canned answers by request target (the
    path with its query, else the path alone), request counts, and misbehaving answers (error statuses, HTML
    pages, chunked bodies, bodies without a length, more or fewer bytes than announced, stalls before or after
    the head, bodies that dribble or never end, byte ranges). One thread per connection, one request per
    connection. Unknown paths answer 404. */
class TestHttpServer
{
public:
    struct Answer
    {
        Answer() = default;
        Answer(std::string bodyBytes, bool stall = false, int statusCode = 200)
            : body(std::move(bodyBytes)), stallAfterHeaders(stall), status(statusCode)
        {
        }
        /** A reply of that status with one more header line. */
        static Answer WithHeader(int statusCode, const std::string& header)
        {
            Answer answer({}, false, statusCode);
            answer.headers.push_back(header);
            return answer;
        }

        std::string body;
        bool stallAfterHeaders = false; ///< announce the body, send a few bytes, then hang until the server goes
        int status = 200;
        bool stallBeforeHeaders = false;     ///< read the request and never answer
        bool chunked = false;                ///< send the body in chunks, without a length
        bool noLength = false;               ///< no length: the body ends when the connection closes
        std::string extraBytes;              ///< sent after the announced body
        size_t cutAfter = std::string::npos; ///< announce the whole body, send this many bytes, close
        std::vector<std::string> headers;    ///< further header lines ("Name: value")
        int delayMs = 0;                     ///< wait before answering
        bool ranges = false;                 ///< answer "Range: bytes=<n>-" with 206 and the rest of the body
        std::string contentRange;            ///< with ranges: this Content-Range instead of the right one
        size_t dribbleBytes = 0;             ///< send the body in pieces of this size ...
        int dribbleMs = 0;                   ///< ... this far apart
        bool endless = false;                ///< send the body again and again until the client or the server goes
    };

    TestHttpServer();
    ~TestHttpServer();

    bool IsListening() const { return m_Listening; }
    int GetPort() const { return m_Port; }

    /** "http://127.0.0.1:<port>" followed by the path. */
    juce::String Url(const juce::String& path = {}) const;

    /** The answer for a path ("/sw/list.txt") or a full target with its query. */
    void Serve(const std::string& target, Answer answer);
    void Remove(const std::string& target);
    /** The answer for every target that has none of its own (default: 404). */
    void ServeOthers(Answer answer);

    /** Requests for a target (as served: path alone counts every query of it). */
    int Requests(const std::string& target);
    int TotalRequests();
    /** Every request target received, in order. */
    std::vector<std::string> Targets();
    /** The head of every request received (request line and headers), in order. */
    std::vector<std::string> Heads();
    /** The most requests whose target starts with the watched prefix that were being answered at once. */
    int MostAtOnce() const { return m_MostAtOnce.load(); }
    void WatchPrefix(const std::string& prefix);
    void ResetCounts();

    /** A port on 127.0.0.1 that nothing listens on (connections are refused). */
    static int UnusedPort();

private:
    void _Accept();
    void _Handle(int connection);
    bool _Send(int connection, const std::string& bytes);

    int m_Listener = -1;
    int m_Port = 0;
    bool m_Listening = false;
    std::atomic<bool> m_Stop { false };
    std::atomic<int> m_AtOnce { 0 };
    std::atomic<int> m_MostAtOnce { 0 };
    std::thread m_Acceptor;
    std::mutex m_Mutex; // guards the answers, the counts, the targets and the connection threads
    std::map<std::string, Answer> m_Answers;
    bool m_HasOthers = false;
    std::string m_WatchedPrefix;
    Answer m_Others;
    std::map<std::string, int> m_Counts;
    std::vector<std::string> m_Targets;
    std::vector<std::string> m_Heads;
    std::vector<std::thread> m_Connections;
};
} // namespace testsupport
