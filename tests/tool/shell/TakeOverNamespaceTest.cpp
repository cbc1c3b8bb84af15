#include "tests/support/NetNamespace.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TempFolder.h"
#include "tests/support/X11TestDisplay.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
using testsupport::TestNetwork;

/** One tool instance (the probe) in a test host's namespace: commands on its stdin, answers from its stdout. */
class Instance
{
public:
    Instance(const TestNetwork& net, int host, const std::string& data, const std::string& document)
    {
        std::vector<std::string> words = net.ExecPrefix(host);
        words.insert(words.end(), { INSTANCE_PROBE, data, document });
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            return;
        m_Pid = ::fork();
        if (m_Pid == 0)
        {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            for (int fd : { in[0], in[1], out[0], out[1] })
                ::close(fd);
            std::vector<char*> argv;
            for (auto& w : words)
                argv.push_back(w.data());
            argv.push_back(nullptr);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        m_In = in[1];
        m_Reader = std::thread([this, fd = out[0]] {
            std::string line;
            char c;
            while (::read(fd, &c, 1) == 1)
            {
                if (c != '\n')
                {
                    line += c;
                    continue;
                }
                std::lock_guard<std::mutex> lock(m_Lock);
                m_Lines.push_back(line);
                line.clear();
            }
            ::close(fd);
        });
    }

    ~Instance()
    {
        Send("quit");
        if (m_In >= 0)
            ::close(m_In);
        int status = 0;
        for (int i = 0; i < 500 && m_Pid > 0 && ::waitpid(m_Pid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (m_Pid > 0 && ::waitpid(m_Pid, &status, WNOHANG) == 0)
        {
            ::kill(m_Pid, SIGKILL);
            ::waitpid(m_Pid, &status, 0);
        }
        if (m_Reader.joinable())
            m_Reader.join();
    }

    void Send(const std::string& command)
    {
        const std::string line = command + "\n";
        if (m_In >= 0)
            (void) ! ::write(m_In, line.data(), line.size());
    }

    /** The first line starting with the prefix that arrives after this call, or empty after the time-out. */
    std::string Ask(const std::string& command, const std::string& prefix, int timeoutMs = 10000)
    {
        size_t seen;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            seen = m_Lines.size();
        }
        Send(command);
        return WaitFor(prefix, seen, timeoutMs);
    }

    std::string WaitFor(const std::string& prefix, size_t from = 0, int timeoutMs = 15000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end)
        {
            {
                std::lock_guard<std::mutex> lock(m_Lock);
                for (size_t i = from; i < m_Lines.size(); ++i)
                    if (m_Lines[i].rfind(prefix, 0) == 0)
                        return m_Lines[i];
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return {};
    }

    std::string State() { return Ask("state", "STATE"); }

private:
    pid_t m_Pid = -1;
    int m_In = -1;
    std::thread m_Reader;
    std::mutex m_Lock;
    std::vector<std::string> m_Lines;
};

/** Polls until the predicate holds or the time-out passes. */
template <typename Predicate>
bool PollUntil(Predicate predicate, int timeoutMs = 20000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end)
    {
        if (predicate())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return predicate();
}

bool Has(const std::string& state, const char* part)
{
    return state.find(part) != std::string::npos;
}
} // namespace

TEST(TakeOverNamespaceTest, TheClaimingInstanceControlsAndTheOtherTurnsGrey)
{
    std::string reason;
    if (! TestNetwork::CanCreate(reason))
        GTEST_SKIP() << reason;
    TestNetwork net(2);
    ASSERT_TRUE(net.IsReady()) << net.GetError();

    // The window-manager atoms the instances' windows need, interned on the test's display for the whole run.
    ASSERT_NE(testsupport::X11TestDisplay(), nullptr);
    testsupport::TempFolder folder("takeover");
    // The same system, in each instance's own library, one with the name in other letter cases.
    const std::string document = std::string(TAKEOVER_DOCUMENT);
    Instance a(net, 0, (folder / "a").string(), document);
    Instance b(net, 1, (folder / "b").string(), document);
    ASSERT_FALSE(a.WaitFor("READY").empty());
    ASSERT_FALSE(b.WaitFor("READY").empty());

    // A claims until B, once it has discovered A, gives way.
    ASSERT_TRUE(PollUntil([&] {
        a.Send("claim");
        return Has(b.State(), "taken=1");
    })) << b.State();
    EXPECT_TRUE(Has(b.State(), "grey=1"));
    EXPECT_TRUE(Has(a.State(), "taken=0 grey=0"));

    // Both windows side by side: A in control in colour, B taken over in grey.
    const auto shotA = testsupport::ScreenshotFolder("tool").getChildFile("takeover-a.png");
    const auto shotB = testsupport::ScreenshotFolder("tool").getChildFile("takeover-b.png");
    ASSERT_FALSE(a.Ask("shot " + shotA.getFullPathName().toStdString(), "SHOT").empty());
    ASSERT_FALSE(b.Ask("shot " + shotB.getFullPathName().toStdString(), "SHOT").empty());
    {
        juce::ScopedJuceInitialiser_GUI juce;
        const juce::Image left = juce::ImageFileFormat::loadFrom(shotA);
        const juce::Image right = juce::ImageFileFormat::loadFrom(shotB);
        ASSERT_TRUE(left.isValid() && right.isValid());
        juce::Image both(juce::Image::RGB, left.getWidth() + right.getWidth() + 10, left.getHeight(), true);
        {
            juce::Graphics g(both);
            g.fillAll(juce::Colours::white);
            g.drawImageAt(left, 0, 0);
            g.drawImageAt(right, left.getWidth() + 10, 0);
        }
        const auto file = testsupport::ScreenshotFolder("tool").getChildFile("takeover.png");
        file.deleteFile();
        juce::FileOutputStream out(file);
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(both, out));

        // The orange patch stays orange in A and has no colour left in B.
        const juce::Colour inA = left.getPixelAt(100, 80), inB = right.getPixelAt(100, 80);
        EXPECT_GT(inA.getSaturation(), 0.5f);
        EXPECT_LT(inB.getSaturation(), 0.05f);
    }

    // While A shows a popup, B's claim does nothing.
    a.Send("popup");
    ASSERT_TRUE(PollUntil([&] { return Has(b.State(), "holdoff=1") || Has(b.State(), "holdoff=2"); })) << b.State();
    b.Send("claim");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(Has(a.State(), "taken=0")) << a.State();
    EXPECT_TRUE(Has(b.State(), "taken=1")) << b.State();

    // Once A's popup is gone and B's hold-off has run down, B takes control and A goes grey.
    a.Send("close");
    ASSERT_TRUE(PollUntil([&] { return Has(b.State(), "holdoff=0"); })) << b.State();
    ASSERT_TRUE(PollUntil([&] {
        // Claim again only while B's claim has not gone out: a second one still on its way would take control
        // back from A in the next step.
        if (Has(b.State(), "taken=1"))
            b.Send("claim");
        return Has(a.State(), "taken=1 grey=1");
    })) << a.State();
    EXPECT_TRUE(Has(b.State(), "taken=0 grey=0")) << b.State();

    // A claim that arrives while a popup is up, before the busy flag is out, closes the popup.
    ASSERT_TRUE(PollUntil([&] { return Has(a.State(), "holdoff=0"); })) << a.State();
    b.Send("popup");
    ASSERT_TRUE(Has(b.State(), "popups=1"));
    a.Send("claim");
    ASSERT_TRUE(PollUntil([&] { return Has(b.State(), "taken=1 grey=1 popups=0"); }, 5000)) << b.State();
    EXPECT_TRUE(Has(a.State(), "taken=0 grey=0")) << a.State();
}
