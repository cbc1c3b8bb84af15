/*
 * Builds a small test network out of Linux network namespaces by running the ip command, and takes
 * it down again. The TestNetwork constructor makes a hub and the hosts, links them through bridges
 * and gives out addresses; any failure leaves m_Ready false and the first message in m_Error.
 * Namespace names are also kept in a process-wide table, so that exit and signal handlers can
 * delete what a destructor did not reach. Names go into that table before the namespaces are made
 * and leave it after they are deleted.
 */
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
// A true flag means that the name in the same slot is complete and its namespace may still exist.
std::atomic<bool> g_Used[kMaxNames];
// Guards the choice of a slot in Register and Unregister. CleanupAll does without it, because a
// signal may interrupt the very thread that holds it.
std::mutex g_RegistryLock;
std::once_flag g_HandlersOnce;

// Does not go through RunCommand, which builds a vector: this also runs from the signal handler,
// where allocating could deadlock. Waits for ip, so the deletion has been tried by the time it
// returns.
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
        // _exit skips the atexit handlers. With exit, a child that could not start ip would run
        // its inherited copy of CleanupAll and delete the parent's live namespaces.
        _exit(127);
    }
    if (child > 0)
        waitpid(child, nullptr, 0);
}

void CleanupAll()
{
    // The exchange hands each name to one caller, so an exit handler and a signal handler that
    // both get here do not delete it twice.
    for (int i = 0; i < kMaxNames; ++i)
        if (g_Used[i].exchange(false))
            DeleteNamespaceRaw(g_Names[i]);
}

void OnSignal(int signal)
{
    CleanupAll();
    // With the default action back in place, the raised signal ends the process as usual, and its
    // parent sees which signal it was.
    std::signal(signal, SIG_DFL);
    raise(signal);
}

void Register(const std::string& name)
{
    // The handlers are installed with the first name, so a program that never builds a network
    // keeps its own signal handling.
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
            // The name is written before the flag is set: a signal between the two lines finds the
            // slot unused rather than a half-written name.
            std::snprintf(g_Names[i], sizeof(g_Names[i]), "%s", name.c_str());
            g_Used[i] = true;
            return;
        }
}

void Unregister(const std::string& name)
{
    // A name that is not in the table is ignored, so removing a network twice does no harm.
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
    // Names are collected first and deleted after the folder is closed, so the listing does not
    // change while it is read.
    std::vector<std::string> stale;
    while (auto* entry = readdir(dir))
    {
        int pid = 0;
        // The process id is read back from the name: "tvk4242_0h1" gives 4242. This process's own
        // id is passed over, since another TestNetwork in it may be in use.
        if (std::sscanf(entry->d_name, "tvk%d_", &pid) == 1 && pid > 0 && pid != getpid())
        {
            struct stat info
            {
            };
            // /proc has no entry for a process that is gone, so a failing stat marks the namespace
            // as left behind.
            if (stat(("/proc/" + std::to_string(pid)).c_str(), &info) != 0)
                stale.push_back(entry->d_name);
        }
    }
    closedir(dir);
    for (auto& name : stale)
        DeleteNamespaceRaw(name.c_str());
}
} // namespace

// A program that cannot be started gives 127, from the child's _exit; -1 stands for a failed fork
// or wait, or a child ended by a signal.
int RunCommand(const std::vector<std::string>& words, bool quiet)
{
    // The pointers borrow the text of words, which must stay unchanged until the fork; execvp
    // needs the null at the end.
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

int RunIpBatch(const std::string& netns, const std::vector<std::string>& lines)
{
    std::vector<std::string> words { "ip" };
    if (! netns.empty())
        words.insert(words.end(), { "-n", netns });
    words.insert(words.end(), { "-batch", "-" });
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    std::string input;
    for (auto& line : lines)
        input += line + "\n";

    // The lines go into the pipe before ip starts (they fit its buffer), so an ip that ends early cannot
    // break a write with SIGPIPE.
    int fds[2];
    // Close-on-exec keeps both pipe ends out of ip; the copy that dup2 puts on descriptor 0 does
    // not inherit the flag and stays open.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    // The limit stays below the usual 64 KiB pipe buffer on Linux. Nobody reads yet, so a larger
    // input would block the write for good; it is refused with -1 instead.
    bool written = input.size() < 60000;
    for (size_t done = 0; written && done < input.size();)
    {
        const ssize_t n = write(fds[1], input.data() + done, input.size() - done);
        written = n > 0;
        done += written ? (size_t) n : 0;
    }
    // Closed before the fork, so no process holds a write end and ip meets the end of its input
    // after the last line.
    close(fds[1]);
    const pid_t child = written ? fork() : -1;
    if (child < 0)
    {
        close(fds[0]);
        return -1;
    }
    if (child == 0)
    {
        dup2(fds[0], 0);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
        {
            dup2(null, 1);
            dup2(null, 2);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(fds[0]);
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
    // Tells apart several networks in one process. For process 4242 the first prefix is
    // "tvk4242_0", its hub "tvk4242_0hub" and its second host "tvk4242_0h1".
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

    // One ip process per namespace rather than one per step: on a busy machine every process start costs,
    // and a test network took seconds to build.
    std::vector<std::string> namespaces { "netns add " + m_Hub };
    // Registered before the batch runs, so a signal halfway through the creation still finds the
    // names.
    Register(m_Hub);
    for (const auto& name : m_Hosts)
    {
        Register(name);
        namespaces.push_back("netns add " + name);
    }
    bool ok = _RunBatch("", namespaces);

    std::vector<std::string> hub;
    for (size_t s = 0; s < m_InterfaceNames.size(); ++s)
    {
        const std::string bridge = "br" + std::to_string(s);
        // With snooping off the bridge floods multicast to all its ports, not just to those where
        // it has seen a listener.
        hub.push_back("link add " + bridge + " type bridge mcast_snooping 0");
        hub.push_back("link set " + bridge + " up");
        for (int h = 0; h < hostCount; ++h)
        {
            const std::string peer = "p" + std::to_string(h) + "s" + std::to_string(s);
            // The host's end is created directly inside the host's namespace, so hosts can share
            // interface names without a clash in the hub.
            hub.push_back("link add " + peer + " type veth peer name " + m_InterfaceNames[s] + " netns "
                          + m_Hosts[(size_t) h]);
            hub.push_back("link set " + peer + " master " + bridge + " up");
        }
    }
    ok = ok && _RunBatch(m_Hub, hub);

    for (int h = 0; ok && h < hostCount; ++h)
    {
        // A new namespace starts with its loopback interface down.
        std::vector<std::string> host { "link set lo up" };
        for (size_t s = 0; s < m_InterfaceNames.size(); ++s)
        {
            host.push_back("addr add " + GetAddress(h, (int) s) + "/24 dev " + m_InterfaceNames[s]);
            host.push_back("link set " + m_InterfaceNames[s] + " up");
        }
        ok = _RunBatch(m_Hosts[(size_t) h], host);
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
    // Also runs after a failed construction and again in the destructor; deleting a namespace that
    // is gone merely fails.
    std::vector<std::string> lines;
    for (const auto& name : m_Hosts)
        lines.push_back("netns del " + name);
    lines.push_back("netns del " + m_Hub);
    // The batch stops at a namespace that was never made; then each goes on its own.
    if (RunIpBatch("", lines) != 0)
    {
        for (const auto& name : m_Hosts)
            RunCommand({ "ip", "netns", "del", name });
        RunCommand({ "ip", "netns", "del", m_Hub });
    }
    for (const auto& name : m_Hosts)
        Unregister(name);
    Unregister(m_Hub);
}

bool TestNetwork::_Run(const std::vector<std::string>& words)
{
    if (RunCommand(words) == 0)
        return true;
    // The first failure is kept, as later ones often just follow from it.
    if (m_Error.empty())
    {
        m_Error = "failed:";
        for (auto& w : words)
            m_Error += " " + w;
    }
    return false;
}

bool TestNetwork::_RunBatch(const std::string& netns, const std::vector<std::string>& lines)
{
    if (RunIpBatch(netns, lines) == 0)
        return true;
    if (m_Error.empty())
    {
        m_Error = "failed: ip" + (netns.empty() ? std::string() : " -n " + netns) + " -batch with:";
        for (auto& line : lines)
            m_Error += "\n  " + line;
    }
    return false;
}

std::string TestNetwork::GetAddress(int host, int segment) const
{
    // Both numbers are shifted by one: host 2 on segment 1 gets 10.77.2.3.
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
    // The descriptor of the thread's present namespace is the way back. setns moves the calling
    // thread alone, so the object must be destroyed on the thread that made it.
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
