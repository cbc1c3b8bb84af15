/*
 * Plays a device's reset on a thread of its own: disconnect the engine, wait, run an optional
 * hook, change the address if asked, then connect again. OnResetRequest only sets a flag and wakes
 * Run, which does the slow work without holding m_Lock. m_Requested and m_Stopping share that
 * lock, and stopping ends either of Run's waits early. ReconnectDevSimEngine also works alone,
 * without a DevSimReset object.
 */
#include "tests/support/devsim/DevSimReset.h"

#include "protocol/CNMTime.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

const char* const kDevSimResetUsage =
    "  --reset-after MS             on a reset request go silent and come back after MS (default 12000,\n"
    "                               a reboot: longer than a tool waits before it counts a device lost);\n"
    "                               never to stay silent for good\n"
    "  --reset-address IF=IP/PREFIX come back from a reset with this address on interface IF\n";

namespace
{
// Accepts 1 to 40 letters, digits, dots, slashes, dashes or underscores, so spaces, '=' and the
// colons of IPv6 are refused.
bool IsSafeWord(const std::string& text)
{
    if (text.empty() || text.size() > 40)
        return false;
    for (char c : text)
        if (! (std::isalnum((unsigned char) c) || c == '.' || c == '/' || c == '-' || c == '_'))
            return false;
    return true;
}

/** Runs `ip` with the arguments, without a shell; true when it exits 0. */
bool RunIpCommand(std::initializer_list<const char*> args)
{
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0)
    {
        std::vector<char*> argv { const_cast<char*>("ip") };
        for (auto* a : args)
            argv.push_back(const_cast<char*>(a));
        argv.push_back(nullptr);
        execvp("ip", argv.data());
        // Reached only when execvp failed; _exit leaves without flushing the stdio buffers copied
        // from the parent, which would print their text twice.
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace

int ParseResetOption(const std::string& arg, const std::string& value, DevSimResetOptions& options)
{
    if (arg == "--reset-after")
    {
        if (value == "never")
        {
            options.neverBack = true;
            return 1;
        }
        char* end = nullptr;
        errno = 0;
        const unsigned long ms = std::strtoul(value.c_str(), &end, 10);
        // The whole text must be a number of at most 3600000 ms, one hour: "5000" passes, "5000ms"
        // and "3600001" do not.
        if (value.empty() || errno != 0 || *end != '\0' || ms > 3600000ul)
            return -1;
        options.backAfterMs = (uint32_t) ms;
        return 1;
    }
    if (arg == "--reset-address")
    {
        const auto eq = value.find('=');
        if (eq == std::string::npos)
            return -1;
        options.newAddressInterface = value.substr(0, eq);
        options.newAddress = value.substr(eq + 1);
        return IsSafeWord(options.newAddressInterface) && IsSafeWord(options.newAddress) ? 1 : -1;
    }
    return 0;
}

DevSimReset::DevSimReset(CNM::Engine& engine, CNM::NetworkInterfaceList& interfaces, DevSimResetOptions options)
    : m_Engine(engine), m_Interfaces(interfaces), m_Options(std::move(options))
{
}

DevSimReset::~DevSimReset()
{
    {
        // Set under the lock, so Run cannot miss it between testing its condition and going to
        // sleep.
        std::lock_guard<std::mutex> l(m_Lock);
        m_Stopping = true;
    }
    m_Wake.notify_all();
    if (m_Thread.joinable())
        m_Thread.join();
}

void DevSimReset::OnResetRequest()
{
    {
        std::lock_guard<std::mutex> l(m_Lock);
        m_Requested = true;
        // The first reset starts the thread: a device that is never reset keeps none.
        if (! m_Thread.joinable() && ! m_Stopping)
            m_Thread = std::thread([this] { Run(); });
    }
    m_Wake.notify_all();
}

bool DevSimReset::ChangeAddress()
{
    // The flush removes the addresses the interface has; the new one is added only when that
    // worked.
    const char* itf = m_Options.newAddressInterface.c_str();
    return RunIpCommand({ "addr", "flush", "dev", itf })
           && RunIpCommand({ "addr", "add", m_Options.newAddress.c_str(), "dev", itf });
}

void DevSimReset::Run()
{
    pthread_setname_np(pthread_self(), "devsim reset");
    std::unique_lock<std::mutex> lock(m_Lock);
    for (;;)
    {
        m_Wake.wait(lock, [this] { return m_Requested || m_Stopping; });
        if (m_Stopping)
            return;
        m_Requested = false;

        // Silent: nothing goes out and nothing is answered until the device is back.
        lock.unlock();
        m_Engine.Disconnect();
        std::printf("RESET\n");
        std::fflush(stdout);
        lock.lock();

        // True means the destructor ended the wait. With neverBack nothing else ends it; otherwise
        // wait_for gives false once backAfterMs has passed, and the device comes back.
        const bool stopped = m_Options.neverBack
                                 ? (m_Wake.wait(lock, [this] { return m_Stopping; }), true)
                                 : m_Wake.wait_for(lock, std::chrono::milliseconds(m_Options.backAfterMs),
                                                   [this] { return m_Stopping; });
        if (stopped)
            return;
        m_Requested = false; // requests sent while silent never arrived
        lock.unlock();

        if (m_BeforeReconnect)
            m_BeforeReconnect();
        // A failed change is only reported, and the reconnect is tried all the same.
        if (! m_Options.newAddress.empty() && ! ChangeAddress())
            std::fprintf(stderr, "devsim: could not set the address %s\n", m_Options.newAddress.c_str());
        const bool connected = ReconnectDevSimEngine(m_Engine, m_Interfaces);
        std::printf(connected ? "BACK\n" : "BACK FAILED\n");
        std::fflush(stdout);
        lock.lock();
    }
}

bool ReconnectDevSimEngine(CNM::Engine& engine, CNM::NetworkInterfaceList& interfaces)
{
    // 50 attempts with 200 ms after each failure make the 10 s, plus the time Connect itself
    // takes.
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        interfaces.Reset();
        if (engine.Connect())
            return true;
        CNM::SleepMs(200);
    }
    return false;
}
