/*
 * Sends real HTTP requests from WebService to a small server on the loopback address and checks
 * what the caller gets back. A test sets the reply with Reply(), sends a form through Post() and
 * then looks at the Result, or at LastRequest() for what went over the wire. The server answers on
 * its own thread, so the reply and the recorded request are shared under a lock. The last test
 * skips the network and gives reply bodies to ReadReply() as streams.
 */
#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "foundation/WebService.h"
#include "tests/support/TempFolder.h"

namespace
{
/** A minimal HTTP/1.1 server on 127.0.0.1 for one test: one connection at a time, one request per connection. */
class TestHttpServer
{
public:
    struct Request
    {
        std::string method, path, body;
        std::map<std::string, std::string> headers; // names in lower case
    };
    struct Response
    {
        // An empty content type or cookie leaves that header out of the reply.
        int status = 200;
        std::string contentType;
        std::string body;
        std::string setCookie;
    };

    TestHttpServer()
    {
        m_Listener = ::socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        ::setsockopt(m_Listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, which getsockname() below reads back for Url();
        // tests running side by side do not collide.
        address.sin_port = 0;
        if (::bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
            || ::listen(m_Listener, 8) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        socklen_t length = sizeof(address);
        ::getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
        // Started last, when the socket is already listening, so a client may connect as soon as
        // the constructor returns. m_Thread is also the last member, so the others exist before
        // the thread uses them.
        m_Thread = std::thread([this] { _Serve(); });
    }

    ~TestHttpServer()
    {
        // The idle thread sees the flag within one poll of 50 ms. It is joined before the listener
        // is closed, so it never polls a closed descriptor.
        m_Stop = true;
        m_Thread.join();
        ::close(m_Listener);
    }

    // The reply stays in force for later requests until another one is set.
    void Reply(const Response& response)
    {
        const std::lock_guard<std::mutex> sl(m_Lock);
        m_Response = response;
    }

    // Returns a copy, so the caller can examine it while the server thread handles another
    // request.
    Request LastRequest()
    {
        const std::lock_guard<std::mutex> sl(m_Lock);
        return m_LastRequest;
    }

    juce::URL Url(const juce::String& path = "/backend/wsreport.php") const
    {
        return juce::URL("http://127.0.0.1:" + juce::String(m_Port) + path);
    }

private:
    void _Serve()
    {
        while (! m_Stop)
        {
            pollfd p { m_Listener, POLLIN, 0 };
            // The short timeout exists so that m_Stop is looked at regularly; accept() alone would
            // block with no client.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int connection = ::accept(m_Listener, nullptr, nullptr);
            if (connection < 0)
                continue;
            _Handle(connection);
            ::close(connection);
        }
    }

    // Appends one piece of at most 4096 bytes. False means 10 seconds without data, a closed
    // connection or an error, and the callers then stop reading.
    bool _ReadMore(int connection, std::string& data)
    {
        pollfd p { connection, POLLIN, 0 };
        if (::poll(&p, 1, 10000) <= 0)
            return false;
        char buffer[4096];
        const auto n = ::recv(connection, buffer, sizeof(buffer), 0);
        if (n <= 0)
            return false;
        data.append(buffer, static_cast<size_t>(n));
        return true;
    }

    // Reads one request, records it and sends the current reply. If the connection ends before the
    // blank line after the headers, nothing is recorded or sent.
    void _Handle(int connection)
    {
        std::string data;
        size_t headerEnd;
        // A read may already bring part of the body along; it stays in data and is taken over
        // below.
        while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos)
            if (! _ReadMore(connection, data))
                return;

        Request request;
        std::istringstream head(data.substr(0, headerEnd));
        std::string line;
        std::getline(head, line);
        std::istringstream requestLine(line);
        // Extraction stops at white space, so the version and the carriage return at the end of
        // the line do no harm.
        requestLine >> request.method >> request.path;
        while (std::getline(head, line))
        {
            if (! line.empty() && line.back() == '\r')
                line.pop_back();
            const auto colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            auto name = line.substr(0, colon);
            // Header names do not depend on case, so they are stored in lower case and the tests
            // look them up that way.
            for (auto& ch : name)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            request.headers[name] = juce::String(line.substr(colon + 1)).trim().toStdString();
        }
        // A client that sends this header may hold back the body until the interim answer arrives.
        // The lookup adds an empty entry when the header is missing, which does not match.
        if (request.headers["expect"] == "100-continue")
            _Send(connection, "HTTP/1.1 100 Continue\r\n\r\n");

        // A missing header reads as an empty text, which atoll() turns into 0, so no body is
        // waited for.
        const size_t length = static_cast<size_t>(std::atoll(request.headers["content-length"].c_str()));
        // Skips the four characters of the blank line and keeps the body bytes that came with the
        // headers.
        request.body = data.substr(headerEnd + 4);
        while (request.body.size() < length)
            if (! _ReadMore(connection, request.body))
                break;

        Response response;
        {
            // The request is recorded before the reply goes out, so a client that has its answer
            // finds its own request in LastRequest(). The lock is released before the slow sending
            // starts.
            const std::lock_guard<std::mutex> sl(m_Lock);
            m_LastRequest = request;
            response = m_Response;
        }
        // Like real servers, a Date header comes first: JUCE 7's curl back end drops the first header line
        // of a reply (it takes it for the status line), so nothing the client reads may stand there.
        std::string reply =
            "HTTP/1.1 " + std::to_string(response.status) + " Status\r\nDate: Thu, 01 Jan 2026 00:00:00 GMT\r\n";
        if (! response.contentType.empty())
            reply += "Content-Type: " + response.contentType + "\r\n";
        if (! response.setCookie.empty())
            reply += "Set-Cookie: " + response.setCookie + "\r\n";
        // The length is taken from the body, and closing the connection matches the one request
        // that is handled on each.
        reply +=
            "Content-Length: " + std::to_string(response.body.size()) + "\r\nConnection: close\r\n\r\n" + response.body;
        _Send(connection, reply);
    }

    static void _Send(int connection, const std::string& text)
    {
        size_t sent = 0;
        while (sent < text.size())
        {
            // send() may take only part of the text, hence the loop. MSG_NOSIGNAL keeps a client
            // that hung up early, as with a reply that is too long, from ending the test process
            // with SIGPIPE.
            const auto n = ::send(connection, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += static_cast<size_t>(n);
        }
    }

    int m_Listener = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stop { false };
    std::mutex m_Lock; // guards m_Response and m_LastRequest
    Response m_Response;
    Request m_LastRequest;
    std::thread m_Thread;
};

/** A port on 127.0.0.1 that nothing listens on. */
int UnusedPort()
{
    // Bound but never set to listen: the system assigns a port, which is read back and released,
    // so a connection to it is refused.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return ntohs(address.sin_port);
}

// The start values of code and message are ones the service does not give in these tests, so a
// value left unwritten shows up.
struct Result
{
    bool ok = false;
    juce::StringPairArray pairs;
    juce::String cookie;
    int code = -1;
    juce::String message = "unset";
};

class WebServiceTest : public ::testing::Test
{
protected:
    // Sends the same two form fields each time. The second holds spaces and an ampersand, so it
    // arrives intact only if it is escaped properly.
    Result Post(const juce::URL& url, const juce::String& cookie = {}, const juce::String& uploadName = {},
                const juce::File& file = {}, juce::Array<juce::StringPairArray>* list = nullptr)
    {
        juce::StringPairArray parameters;
        parameters.set("c", "crashreport");
        parameters.set("txt", "line one & two");
        Result r;
        // Put in before the call to show what happens to older values: a successful reply adds to
        // them, a reply with an error code clears them, and a bad HTTP status leaves them alone.
        r.pairs.set("stale", "value");
        r.cookie = cookie;
        r.ok = m_Service._ProcessRequest(url, parameters, uploadName, file, "application/octet-stream", r.pairs,
                                         r.cookie, list, r.code, r.message);
        return r;
    }

    TestHttpServer m_Server;
    WebService m_Service;
};
} // namespace

TEST_F(WebServiceTest, RepliesAreReadByContentTypeAndStatus)
{
    juce::StringPairArray stale;
    stale.set("stale", "value");
    juce::StringPairArray success;
    success.set("stale", "value");
    success.set("code", "0");
    success.set("id", "42");
    success.set("name", "unit 7");
    // Arrays inside arrays, levels deep (an array member, like an object member, is left out without a list).
    const auto deep = [](int levels) { return std::string((size_t) levels, '[') + std::string((size_t) levels, ']'); };
    // The outer object counts as one level, so s_MaxJsonDepth - 1 arrays inside it just reach the
    // limit and s_MaxJsonDepth arrays exceed it. At the limit the array is left out and "code"
    // remains.
    juce::StringPairArray atTheLimit;
    atTheLimit.set("stale", "value");
    atTheLimit.set("code", "0");

    struct Case
    {
        const char* what;
        TestHttpServer::Response response;
        bool ok;
        int code;
        juce::String message;
        juce::StringPairArray pairs;
        juce::String cookie;
    };
    // The cookie follows the content type and status: a JSON reply with status 200 replaces it,
    // even when the reply is an error or is nested too deeply, and clears it if no cookie is sent.
    // HTML replies and error statuses keep the old one. A text code is read as its leading number,
    // so " -3 oops" gives -3.
    const Case cases[] = {
        { "json success",
          { 200, "application/json; charset=utf-8", R"({"code":"0","message":"ignored","id":42,"name":"unit 7"})",
            "sid=new" },
          true,
          0,
          "",
          success,
          "sid=new" },
        { "json success without cookie",
          { 200, "application/json", R"({"code":0,"id":"42","name":"unit 7"})", "" },
          true,
          0,
          "",
          success,
          "" },
        { "json error",
          { 200, "application/json", R"({"code":17,"message":"bad"})", "sid=err" },
          false,
          17,
          "bad",
          {},
          "sid=err" },
        { "json error text code", { 200, "application/json", R"({"code":" -3 oops"})", "" }, false, -3, "", {}, "" },
        { "json array", { 200, "application/json", R"([{"code":"0"}])", "sid=arr" }, true, 0, "", stale, "sid=arr" },
        { "html page", { 200, "text/html", "<html><body>hello</body></html>", "sid=html" }, true, 0, "", stale, "old" },
        { "html error page", { 500, "text/html", "<html><body>oops</body></html>", "" }, false, 0, "", stale, "old" },
        { "json with an error status",
          { 503, "application/json", R"({"code":"0"})", "sid=503" },
          false,
          0,
          "",
          stale,
          "old" },
        { "not found", { 404, "application/xml", "<error/>", "" }, false, 0, "", stale, "old" },
        { "json nested far too deeply",
          { 200, "application/json", std::string(40000, '['), "sid=deep" },
          false,
          0,
          "",
          stale,
          "sid=deep" },
        { "json nested one level too deeply",
          { 200, "application/json", R"({"code":"0","deep":)" + deep(WebService::s_MaxJsonDepth) + "}", "" },
          false,
          0,
          "",
          stale,
          "" },
        { "json nested to the limit",
          { 200, "application/json", R"({"code":"0","deep":)" + deep(WebService::s_MaxJsonDepth - 1) + "}", "" },
          true,
          0,
          "",
          atTheLimit,
          "" },
        { "a reply as long as allowed",
          { 200, "text/html", std::string(WebService::s_MaxReplyBytes, 'x'), "" },
          true,
          0,
          "",
          stale,
          "old" },
        { "a reply longer than allowed",
          { 200, "application/xml", std::string(WebService::s_MaxReplyBytes + 1, 'x'), "" },
          false,
          0,
          "",
          stale,
          "old" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Set before the request, because the server copies the reply while it handles the
        // connection.
        m_Server.Reply(c.response);
        const auto r = Post(m_Server.Url(), "old");
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.pairs, c.pairs) << r.pairs.getDescription();
        EXPECT_EQ(r.cookie, c.cookie);
    }
}

TEST_F(WebServiceTest, TheRequestIsAFormPostWithTheCookie)
{
    m_Server.Reply({ 200, "application/xml", "<reply ok=\"1\"/>", "" });
    const auto r = Post(m_Server.Url(), "sid=abc");
    EXPECT_TRUE(r.ok);
    // The XML text is kept as it came, for the caller to read separately.
    EXPECT_EQ(m_Service.GetLastXmlResponse(), "<reply ok=\"1\"/>");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.message, "");

    const auto request = m_Server.LastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/backend/wsreport.php");
    EXPECT_EQ(request.headers.at("cookie"), "sid=abc");
    EXPECT_NE(request.headers.at("content-type").find("application/x-www-form-urlencoded"), std::string::npos);
    const auto body = juce::String(request.body);
    EXPECT_TRUE(body.startsWith("c=crashreport&txt=")) << body;
    // A plus sign stands for a space in a form body. It is replaced before the percent codes are
    // undone, so an escaped plus would not be mistaken for a space.
    EXPECT_EQ(juce::URL::removeEscapeChars(body.fromFirstOccurrenceOf("txt=", false, false).replace("+", " ")),
              "line one & two");

    // No cookie: no cookie header.
    Post(m_Server.Url());
    EXPECT_EQ(m_Server.LastRequest().headers.count("cookie"), 0u);
}

TEST_F(WebServiceTest, AFileIsUploadedAsAMultipartForm)
{
    testsupport::TempFolder folder("webservice");
    std::string content;
    for (int i = 0; i < 5000; ++i)
        content.push_back(static_cast<char>(i * 7)); // binary, with zero bytes
    const auto path = folder.WriteFile("data.zip", content);

    m_Server.Reply({ 200, "application/json", R"({"code":"0"})", "" });
    const auto r = Post(m_Server.Url(), {}, "dumpfile", juce::File(path.string()));
    EXPECT_TRUE(r.ok);

    const auto request = m_Server.LastRequest();
    // Only the start of the type is searched for, as a boundary text follows it.
    EXPECT_NE(request.headers.at("content-type").find("multipart/form-data"), std::string::npos);
    const auto& body = request.body;
    EXPECT_NE(body.find("name=\"c\"\r\n\r\ncrashreport\r\n"), std::string::npos);
    EXPECT_NE(body.find("name=\"txt\"\r\n\r\nline one & two\r\n"), std::string::npos);
    EXPECT_NE(body.find("name=\"dumpfile\"; filename=\"data.zip\""), std::string::npos);
    EXPECT_NE(body.find("Content-Type: application/octet-stream"), std::string::npos);
    // The 5000 bytes must appear in one unbroken run, with nothing escaped or converted.
    EXPECT_NE(body.find(content), std::string::npos);
}

TEST_F(WebServiceTest, AnUnreachableServiceFails)
{
    const auto r = Post(juce::URL("http://127.0.0.1:" + juce::String(UnusedPort()) + "/backend/wsreport.php"), "keep");
    EXPECT_FALSE(r.ok);
    // The code and the message are reset even though no reply came, while the cookie the caller
    // passed in is kept.
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.message, "");
    EXPECT_EQ(r.cookie, "keep");
}

TEST_F(WebServiceTest, ListResults)
{
    const char* reply = R"({"code":"0","count":2,"data":[{"id":1,"name":"a"},{"id":2,"name":"b"}],"owner":{"id":9}})";
    m_Server.Reply({ 200, "application/json", reply, "" });

    juce::Array<juce::StringPairArray> list;
    const auto r = Post(m_Server.Url(), {}, {}, {}, &list);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.pairs["count"], "2");
    // Two entries from the "data" array and one from the "owner" object, in the order of the
    // reply.
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0]["id"], "1");
    EXPECT_EQ(list[0]["name"], "a");
    EXPECT_EQ(list[1]["name"], "b");
    EXPECT_EQ(list[2]["id"], "9");

    // Without a list a "data" member cannot be returned: the request answers false.
    const auto without = Post(m_Server.Url());
    EXPECT_FALSE(without.ok);
    // The "stale" pair that Post() put in is gone too, so a failure of this kind hands back
    // nothing.
    EXPECT_EQ(without.pairs.size(), 0);

    // An object member without a list is left out, the rest is read.
    m_Server.Reply({ 200, "application/json", R"({"code":"0","owner":{"id":9},"id":5})", "" });
    const auto objects = Post(m_Server.Url());
    EXPECT_TRUE(objects.ok);
    EXPECT_EQ(objects.pairs["id"], "5");
    EXPECT_FALSE(objects.pairs.containsKey("owner"));
}

namespace
{
// Keeps the order of the entries, which the comparison below depends on. The texts are read as
// UTF-8, so the bytes c3 a9 become one accented letter.
juce::StringPairArray Pairs(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    juce::StringPairArray pairs;
    for (const auto& entry : entries)
        pairs.set(juce::String::fromUTF8(entry.first), juce::String::fromUTF8(entry.second));
    return pairs;
}
} // namespace

// Replies read straight from a stream: the values callers receive, in the reply's order, as JUCE's JSON reading
// gave them (arrays count as objects there).
TEST(WebServiceReplies, JsonValuesReachTheCallerAsText)
{
    struct Case
    {
        const char* what;
        const char* body;
        juce::StringPairArray pairs;
        // An array has no named members and gives an empty description, so a text that starts with
        // " / " has an array as its first entry.
        juce::String list; // the descriptions of the list results, joined by " / "
    };
    // Values arrive as text: true as "1", false as "0", null as an empty text, 1e3 as "1000.0",
    // and 12345678901234 in full although it exceeds 32 bits. A body that is not a JSON object or
    // array gives no pairs, yet the call still succeeds with code 0.
    const Case cases[] = {
        { "numbers", R"({"code":0,"i":7,"neg":-7,"min":-2147483648,"big":12345678901234,"real":2.5,"exp":1e3})",
          Pairs({ { "code", "0" },
                  { "i", "7" },
                  { "neg", "-7" },
                  { "min", "-2147483648" },
                  { "big", "12345678901234" },
                  { "real", "2.5" },
                  { "exp", "1000.0" } }),
          "" },
        { "literals", R"({"code":"0","t":true,"f":false,"n":null})",
          Pairs({ { "code", "0" }, { "t", "1" }, { "f", "0" }, { "n", "" } }), "" },
        { "escapes", R"({"code":"0","s":"a\"b\\c\u00e9\n\/"})",
          Pairs({ { "code", "0" }, { "s", "a\"b\\c\xc3\xa9\n/" } }), "" },
        { "arrays and objects go to the list, their own arrays and objects as JSON text",
          R"({"code":"0","arr":[1,"x"],"obj":{"k":null,"n":[1,{"a":2.5}]}})", Pairs({ { "code", "0" } }),
          R"( / k = , n = [1, {"a": 2.5}], )" },
        { "a repeated name keeps its place and takes the later value", R"({"code":"0","a":1,"b":2,"a":3})",
          Pairs({ { "code", "0" }, { "a", "3" }, { "b", "2" } }), "" },
        { "trailing commas and trailing text", R"({"code":"0","a":{"b":1,},"c":2,} and more)",
          Pairs({ { "code", "0" }, { "c", "2" } }), "b = 1, " },
        { "cut short: not JSON", R"({"code":"0","a":1)", {}, "" },
        { "a member without a name: not JSON", R"({"":1,"code":"0"})", {}, "" },
        { "a bare value", "17", {}, "" },
        { "empty", "", {}, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The stream reads the literal in place without copying it, which works because c.body
        // outlives it.
        juce::MemoryInputStream body(c.body, strlen(c.body), false);
        juce::StringPairArray headers;
        headers.set("Content-Type", "application/json");
        juce::StringPairArray pairs;
        juce::Array<juce::StringPairArray> list;
        juce::String cookie;
        int code = -1;
        juce::String message = "unset";
        WebService service;
        EXPECT_TRUE(service.ReadReply(body, 200, headers, pairs, cookie, &list, code, message));
        EXPECT_EQ(code, 0);
        EXPECT_EQ(message, "");
        // Descriptions list the pairs in their stored order, so comparing them checks the order as
        // well as the values.
        EXPECT_EQ(pairs.getDescription(), c.pairs.getDescription());
        juce::StringArray descriptions;
        for (const auto& entry : list)
            descriptions.add(entry.getDescription());
        EXPECT_EQ(descriptions.joinIntoString(" / "), c.list);
    }
}
