/*
 * Holds the network settings a tool writes until the restart, then applies them by running the ip
 * command. OnGeneralPurposeString checks and stores the text, ApplyOnRestart consumes it, and
 * Answer joins the live address with the DHCP flag and gateway last applied. Remember must have
 * succeeded before settings are applied, since it supplies the interface name and the address DHCP
 * returns to. The m_Current callback and the child processes run without m_Lock held.
 */
#include "tests/support/devsim/DevSimNetwork.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace devsim
{
namespace
{
/** Runs `ip` with the arguments, without a shell; true when it exits 0. */
bool RunIp(const std::vector<std::string>& args)
{
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0)
    {
        std::vector<char*> argv { const_cast<char*>("ip") };
        for (auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp("ip", argv.data());
        // Reached only when the exec failed. _exit skips the exit handlers and stdio buffers
        // copied from the parent, which would otherwise run or be printed twice.
        _exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait; without the retry the child would stay unreaped and its
    // result unknown.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool IsAddress(const std::string& text, uint32_t* value = nullptr)
{
    in_addr address {};
    // 15 characters is the longest dotted form, as in 255.255.255.255.
    if (text.size() > 15 || inet_pton(AF_INET, text.c_str(), &address) != 1)
        return false;
    if (value != nullptr)
        *value = ntohl(address.s_addr);
    return true;
}

bool IsSafeInterfaceName(const std::string& name)
{
    if (name.empty() || name.size() > 15)
        return false;
    // The cast matters: isalnum is undefined for negative char values.
    for (char c : name)
        if (! (std::isalnum((unsigned char) c) || c == '-' || c == '_' || c == '.'))
            return false;
    return true;
}

void Print(const char* what, const std::string& text)
{
    std::printf("%s %s\n", what, text.c_str());
    std::fflush(stdout);
}
} // namespace

int Network::ParseOption(const std::string& arg, const std::string& value, bool& apply)
{
    if (arg != "--network-settings")
        return 0;
    if (value != "apply" && value != "keep")
        return -1;
    apply = value == "apply";
    return 1;
}

const char* Network::Usage()
{
    return "  --network-settings apply     take the network settings a tool writes at the next restart (fixed\n"
           "                               address or DHCP) and report them; only inside a test's namespace.\n"
           "                               keep (default): answer from the live address as before\n";
}

Network::Network(std::function<Interface()> current) : m_Current(std::move(current)) {}

bool Network::Parse(const std::string& text, bool& dhcp, std::string& ip, std::string& mask, std::string& gateway)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;)
    {
        const auto comma = text.find(',', start);
        // The piece is stored before the end is tested, so a trailing comma adds an empty fifth
        // part and the text is refused.
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (parts.size() != 4 || (parts[0] != "0" && parts[0] != "1") || ! IsAddress(parts[1]) || ! IsAddress(parts[2])
        || ! IsAddress(parts[3]))
        return false;
    dhcp = parts[0] == "1";
    ip = parts[1];
    mask = parts[2];
    gateway = parts[3];
    return true;
}

int Network::PrefixLength(const std::string& mask)
{
    uint32_t value = 0;
    if (! IsAddress(mask, &value))
        return -1;
    int length = 0;
    while (length < 32 && (value & (0x80000000u >> length)) != 0)
        ++length;
    const uint32_t contiguous = length == 0 ? 0 : ~0u << (32 - length);
    return value == contiguous ? length : -1;
}

bool Network::OnGeneralPurposeString(uint32_t id, const std::string& text)
{
    if (id != GPSID_NetworkSettings)
        return false;
    bool dhcp = false;
    std::string ip, mask, gateway;
    // Settings the device cannot run with are not taken; it keeps what it has.
    const bool valid = Parse(text, dhcp, ip, mask, gateway) && (dhcp || PrefixLength(mask) > 0);
    Print(valid ? "NETWORK SETTINGS" : "NETWORK SETTINGS REFUSED", text);
    // A newer text replaces one still waiting. With DHCP the mask need not be contiguous, as the
    // starting mask is used instead.
    if (valid)
    {
        std::lock_guard<std::mutex> l(m_Lock);
        m_Pending = true;
        m_PendingText = text;
    }
    return true;
}

void Network::Remember()
{
    const auto current = m_Current();
    std::lock_guard<std::mutex> l(m_Lock);
    // Only the first call that finds an interface counts, so an address applied later never
    // replaces the one DHCP gives back.
    if (m_Started || current.name.empty())
        return;
    m_Started = true;
    m_Interface = current.name;
    m_StartAddress = current.address;
    m_StartMask = current.mask;
}

bool Network::Answer(uint32_t id, CNM::String& text)
{
    if (id != GPSID_NetworkSettings)
        return false;
    const auto current = m_Current();
    std::lock_guard<std::mutex> l(m_Lock);
    text = CNM::String((m_DHCP ? "1," : "0,") + current.address + "," + current.mask + "," + m_Gateway);
    return true;
}

void Network::ApplyOnRestart()
{
    std::string pendingText;
    {
        std::lock_guard<std::mutex> l(m_Lock);
        if (! m_Pending)
            return;
        // Cleared before the attempt, so settings that fail are not tried again at the next
        // restart.
        m_Pending = false;
        pendingText = m_PendingText;
    }
    bool dhcp = false;
    std::string ip, mask, gateway;
    // The result needs no check: only texts that Parse accepted are stored.
    Parse(pendingText, dhcp, ip, mask, gateway);

    std::string itf, address;
    int prefix = -1;
    {
        std::lock_guard<std::mutex> l(m_Lock);
        itf = m_Interface;
        address = dhcp ? m_StartAddress : ip;
        prefix = PrefixLength(dhcp ? m_StartMask : mask);
    }
    const auto cidr = address + "/" + std::to_string(prefix);
    // The checks come first, so nothing is flushed for bad values; without a remembered interface
    // the name is empty and stops it here. The flush precedes the add so that the old address does
    // not stay beside the new one.
    if (! IsSafeInterfaceName(itf) || ! IsAddress(address) || prefix <= 0 || ! RunIp({ "addr", "flush", "dev", itf })
        || ! RunIp({ "addr", "add", cidr, "dev", itf }))
    {
        std::fprintf(stderr, "devsim: could not set %s on the interface '%s'\n", cidr.c_str(), itf.c_str());
        Print("NETWORK APPLY FAILED", pendingText);
        return;
    }
    {
        // Reached only when both commands succeeded, so after a failure Answer still gives the
        // former flag and gateway.
        std::lock_guard<std::mutex> l(m_Lock);
        m_DHCP = dhcp;
        m_Gateway = dhcp ? "0.0.0.0" : gateway;
    }
    Print("NETWORK APPLIED", pendingText);
}
} // namespace devsim
