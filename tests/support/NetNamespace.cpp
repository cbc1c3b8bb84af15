#include "tests/support/NetNamespace.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport
{

namespace
{
// Namespaces still to remove, readable from a signal handler: fixed slots, no allocation.
constexpr int kMaxNames = 64;
char g_Names[kMaxNames][64];
std::atomic<bool> g_Used[kMaxNames];
std::mutex g_RegistryLock;
std::once_flag g_HandlersOnce;

void DeleteNamespaceRaw(const char* name)
{
    const pid_t child = fork();
    if (child == 0)
    {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
        {
            dup2(null, 1);
            dup2(null, 2);
        }
        execlp("ip", "ip", "netns", "del", name, (char*) nullptr);
        _exit(127);
    }
    if (child > 0)
        waitpid(child, nullptr, 0);
}

void CleanupAll()
{
    for (int i = 0; i < kMaxNames; ++i)
        if (g_Used[i].exchange(false))
            DeleteNamespaceRaw(g_Names[i]);
}

void OnSignal(int signal)
{
    CleanupAll();
    std::signal(signal, SIG_DFL);
    raise(signal);
}

void Register(const std::string& name)
{
    std::call_once(g_HandlersOnce, [] {
        std::atexit(CleanupAll);
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        std::signal(SIGABRT, OnSignal);
    });
    std::lock_guard<std::mutex> l(g_RegistryLock);
    for (int i = 0; i < kMaxNames; ++i)
        if (! g_Used[i])
        {
            std::snprintf(g_Names[i], sizeof(g_Names[i]), "%s", name.c_str());
            g_Used[i] = true;
            return;
        }
}

void Unregister(const std::string& name)
{
    std::lock_guard<std::mutex> l(g_RegistryLock);
    for (int i = 0; i < kMaxNames; ++i)
        if (g_Used[i] && name == g_Names[i])
            g_Used[i] = false;
}

// Namespaces left by test programs that were killed outright.
void RemoveStaleNamespaces()
{
    DIR* dir = opendir("/var/run/netns");
    if (dir == nullptr)
        return;
    std::vector<std::string> stale;
    while (auto* entry = readdir(dir))
    {
        int pid = 0;
        if (std::sscanf(entry->d_name, "tvk%d_", &pid) == 1 && pid > 0 && pid != getpid())
        {
            struct stat info
            {
            };
            if (stat(("/proc/" + std::to_string(pid)).c_str(), &info) != 0)
                stale.push_back(entry->d_name);
        }
    }
    closedir(dir);
    for (auto& name : stale)
        DeleteNamespaceRaw(name.c_str());
}
} // namespace

int RunCommand(const std::vector<std::string>& words, bool quiet)
{
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0)
    {
        if (quiet)
        {
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0)
            {
                dup2(null, 1);
                dup2(null, 2);
            }
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) < 0)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool TestNetwork::CanCreate(std::string& reason)
{
    if (geteuid() != 0)
    {
        reason = "network namespaces need root; run the network tests as root (CI does)";
        return false;
    }
    if (RunCommand({ "ip", "-V" }) != 0)
    {
        reason = "the ip command (iproute2) is missing";
        return false;
    }
    return true;
}

TestNetwork::TestNetwork(int hostCount, std::vector<std::string> interfaceNames)
    : m_InterfaceNames(std::move(interfaceNames))
{
    static std::atomic<int> counter { 0 };
    m_Prefix = "tvk" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    m_Hub = m_Prefix + "hub";

    std::string reason;
    if (! CanCreate(reason))
    {
        m_Error = reason;
        return;
    }
    RemoveStaleNamespaces();

    for (int h = 0; h < hostCount; ++h)
        m_Hosts.push_back(m_Prefix + "h" + std::to_string(h));

    bool ok = true;
    for (const auto& name : std::vector<std::string>(1, m_Hub))
    {
        Register(name);
        ok = ok && _Run({ "ip", "netns", "add", name });
    }
    for (const auto& name : m_Hosts)
    {
        Register(name);
        ok = ok && _Run({ "ip", "netns", "add", name }) && _Run({ "ip", "-n", name, "link", "set", "lo", "up" });
    }
    for (size_t s = 0; ok && s < m_InterfaceNames.size(); ++s)
    {
        const std::string bridge = "br" + std::to_string(s);
        ok = _Run({ "ip", "-n", m_Hub, "link", "add", bridge, "type", "bridge", "mcast_snooping", "0" })
             && _Run({ "ip", "-n", m_Hub, "link", "set", bridge, "up" });
        for (int h = 0; ok && h < hostCount; ++h)
        {
            const std::string peer = "p" + std::to_string(h) + "s" + std::to_string(s);
            ok = _Run({ "ip", "-n", m_Hub, "link", "add", peer, "type", "veth", "peer", "name", m_InterfaceNames[s],
                        "netns", m_Hosts[(size_t) h] })
                 && _Run({ "ip", "-n", m_Hub, "link", "set", peer, "master", bridge, "up" })
                 && _Run({ "ip", "-n", m_Hosts[(size_t) h], "addr", "add", GetAddress(h, (int) s) + "/24", "dev",
                           m_InterfaceNames[s] })
                 && _Run({ "ip", "-n", m_Hosts[(size_t) h], "link", "set", m_InterfaceNames[s], "up" });
        }
    }
    m_Ready = ok;
    if (! ok)
        _Remove();
}

TestNetwork::~TestNetwork()
{
    _Remove();
}

void TestNetwork::_Remove()
{
    for (const auto& name : m_Hosts)
    {
        RunCommand({ "ip", "netns", "del", name });
        Unregister(name);
    }
    RunCommand({ "ip", "netns", "del", m_Hub });
    Unregister(m_Hub);
}

bool TestNetwork::_Run(const std::vector<std::string>& words)
{
    if (RunCommand(words) == 0)
        return true;
    if (m_Error.empty())
    {
        m_Error = "failed:";
        for (auto& w : words)
            m_Error += " " + w;
    }
    return false;
}

std::string TestNetwork::GetAddress(int host, int segment) const
{
    return "10.77." + std::to_string(segment + 1) + "." + std::to_string(host + 1);
}

bool TestNetwork::SetLinkUp(int host, int segment, bool up)
{
    return _Run(
        { "ip", "-n", m_Hosts[(size_t) host], "link", "set", m_InterfaceNames[(size_t) segment], up ? "up" : "down" });
}

std::vector<std::string> TestNetwork::ExecPrefix(int host) const
{
    return { "ip", "netns", "exec", m_Hosts[(size_t) host] };
}

TestNetwork::ScopedEnter::ScopedEnter(const TestNetwork& network, int host)
{
    m_Original = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int target = open(("/var/run/netns/" + network.GetNamespace(host)).c_str(), O_RDONLY | O_CLOEXEC);
    m_OK = m_Original >= 0 && target >= 0 && setns(target, CLONE_NEWNET) == 0;
    if (target >= 0)
        close(target);
}

TestNetwork::ScopedEnter::~ScopedEnter()
{
    if (m_Original >= 0)
    {
        if (m_OK)
            setns(m_Original, CLONE_NEWNET);
        close(m_Original);
    }
}

} // namespace testsupport
