#pragma once

// Test hosts in network namespaces of their own (Linux, root only), joined by veth pairs to
// bridges in a hub namespace. Interface k of every host sits on segment k, 10.77.(k+1).0/24,
// host h having the address 10.77.(k+1).(h+1). Names carry the process id, so parallel test
// programs never collide; everything is removed on destruction, at exit and on SIGINT/SIGTERM.

#include <string>
#include <vector>

namespace testsupport
{

class TestNetwork
{
public:
    /** interfaceNames: the interface names every host gets, one per segment. */
    explicit TestNetwork(int hostCount, std::vector<std::string> interfaceNames = { "veth0" });
    ~TestNetwork();

    TestNetwork(const TestNetwork&) = delete;
    TestNetwork& operator=(const TestNetwork&) = delete;

    /** Whether this process can create namespaces at all; reason says why not. */
    static bool CanCreate(std::string& reason);

    bool IsReady() const noexcept { return m_Ready; }
    const std::string& GetError() const noexcept { return m_Error; }
    int GetHostCount() const noexcept { return (int) m_Hosts.size(); }
    const std::string& GetNamespace(int host) const { return m_Hosts[(size_t) host]; }
    /** The namespace of the bridges; bridge "brK" joins segment K, port "pHsK" is host H's end on it. */
    const std::string& GetHubNamespace() const noexcept { return m_Hub; }
    std::string GetAddress(int host, int segment = 0) const;
    const std::string& GetInterfaceName(int segment) const { return m_InterfaceNames[(size_t) segment]; }

    /** Takes the link of a host's interface down or up. */
    bool SetLinkUp(int host, int segment, bool up);

    /** The words that run a program inside a host: ip netns exec NAME. */
    std::vector<std::string> ExecPrefix(int host) const;

    /** Moves the calling thread into a host's namespace for the scope. Sockets and threads
        created meanwhile belong to that host. */
    class ScopedEnter
    {
    public:
        ScopedEnter(const TestNetwork& network, int host);
        ~ScopedEnter();
        bool IsOK() const noexcept { return m_OK; }

    private:
        int m_Original = -1;
        bool m_OK = false;
    };

private:
    bool _Run(const std::vector<std::string>& words);
    /** Runs the lines through one "ip -batch" (inside a namespace unless netns is empty). */
    bool _RunBatch(const std::string& netns, const std::vector<std::string>& lines);
    void _Remove();

    std::string m_Prefix;
    std::string m_Hub;
    std::vector<std::string> m_Hosts;
    std::vector<std::string> m_InterfaceNames;
    bool m_Ready = false;
    std::string m_Error;
};

/** Runs a command without a shell; its exit status, or -1 when it could not run. */
int RunCommand(const std::vector<std::string>& words, bool quiet = true);

/** Runs ip commands, one a line, through one "ip -batch" process (inside a namespace unless netns is empty);
    its exit status, or -1. The batch stops at the first failing line. */
int RunIpBatch(const std::string& netns, const std::vector<std::string>& lines);

} // namespace testsupport
