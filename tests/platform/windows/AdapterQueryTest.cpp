// The adapter list built from a fake answer of the system's query: which adapters and addresses count, and a list
// that grows between two calls.
#include "platform/windows/AdapterQuery.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <deque>
#include <new>
#include <string>
#include <vector>
#include <ws2tcpip.h>

namespace
{
struct FakeAddress
{
    // A bare pointer: the text has to outlive each copy of the adapter, which string literals and
    // the strings in m_Late do.
    const char* address;
    UINT8 prefix;
};

struct FakeAdapter
{
    const wchar_t* name;
    IF_OPER_STATUS status = IfOperStatusUp;
    ULONG flags = 0;
    IFTYPE type = IF_TYPE_ETHERNET_CSMACD;
    std::vector<FakeAddress> addresses;
};

/** A system query over a list of adapters, laid out in the caller's buffer as the system does it. */
class FakeQuery
{
public:
    explicit FakeQuery(std::vector<FakeAdapter> adapters) : m_Adapters(std::move(adapters)) {}

    /** The list grows by one adapter before each of the next `count` calls. */
    void GrowBeforeEachCall(int count) { m_Growths = count; }

    int Calls() const { return m_Calls; }

    // Follows the system's convention: a buffer that is too small gets the needed size written to
    // *size and ERROR_BUFFER_OVERFLOW, with nothing laid out. Growth happens before the size is
    // compared, so a buffer sized from the previous answer can fall short again.
    ULONG operator()(IP_ADAPTER_ADDRESSES* buffer, ULONG* size)
    {
        ++m_Calls;
        if (m_Growths > 0)
        {
            --m_Growths;
            m_Adapters.push_back(
                { L"Late",
                  IfOperStatusUp,
                  0,
                  IF_TYPE_ETHERNET_CSMACD,
                  { { m_Late.emplace_back("10.84.9." + std::to_string(m_Late.size() + 1)).c_str(), 24 } } });
        }
        const ULONG needed = Needed();
        if (*size < needed)
        {
            *size = needed;
            return ERROR_BUFFER_OVERFLOW;
        }
        Lay(reinterpret_cast<char*>(buffer));
        return NO_ERROR;
    }

private:
    // Fixed strides shared by Needed() and Lay(): an adapter record is followed by room for a
    // 64-character name.
    static constexpr size_t kPerAdapter = sizeof(IP_ADAPTER_ADDRESSES) + 64 * sizeof(wchar_t);
    // The 16 spare bytes cover the 8-byte gap that Lay() leaves between the address record and its
    // sockaddr_in.
    static constexpr size_t kPerAddress = sizeof(IP_ADAPTER_UNICAST_ADDRESS) + sizeof(sockaddr_in) + 16;

    ULONG Needed() const
    {
        // For Host() this is 6 adapters and 8 addresses: 6 * kPerAdapter + 8 * kPerAddress.
        size_t total = 0;
        for (const auto& a : m_Adapters)
            total += kPerAdapter + a.addresses.size() * kPerAddress;
        return static_cast<ULONG>(total);
    }

    // Writes each adapter, its name and then its addresses one after another, linked by pointers
    // into the same buffer. It checks no bounds, so it must advance by exactly what Needed()
    // counted.
    void Lay(char* out) const
    {
        IP_ADAPTER_ADDRESSES* previous = nullptr;
        for (const auto& a : m_Adapters)
        {
            // The braces zero the record, so Next and FirstUnicastAddress stay null unless linked
            // below, and that null ends each list.
            auto* adapter = new (out) IP_ADAPTER_ADDRESSES {};
            auto* name = reinterpret_cast<wchar_t*>(out + sizeof(IP_ADAPTER_ADDRESSES));
            // The names used here are far shorter than 63 characters, so wcsncpy fills the rest
            // with zeros and the name is terminated.
            wcsncpy(name, a.name, 63);
            adapter->FriendlyName = name;
            adapter->OperStatus = a.status;
            adapter->Flags = a.flags;
            adapter->IfType = a.type;
            out += kPerAdapter;
            // Starts again at null for each adapter: the first address becomes the head of that
            // adapter's list, and later ones hang on the Next of the one before.
            IP_ADAPTER_UNICAST_ADDRESS* previousAddress = nullptr;
            for (const auto& fa : a.addresses)
            {
                auto* unicast = new (out) IP_ADAPTER_UNICAST_ADDRESS {};
                auto* socketAddress = new (out + sizeof(IP_ADAPTER_UNICAST_ADDRESS) + 8) sockaddr_in {};
                socketAddress->sin_family = AF_INET;
                inet_pton(AF_INET, fa.address, &socketAddress->sin_addr);
                unicast->Address.lpSockaddr = reinterpret_cast<sockaddr*>(socketAddress);
                unicast->Address.iSockaddrLength = sizeof(sockaddr_in);
                unicast->OnLinkPrefixLength = fa.prefix;
                (previousAddress != nullptr ? previousAddress->Next : adapter->FirstUnicastAddress) = unicast;
                previousAddress = unicast;
                out += kPerAddress;
            }
            if (previous != nullptr)
                previous->Next = adapter;
            previous = adapter;
        }
    }

    std::vector<FakeAdapter> m_Adapters;
    std::deque<std::string> m_Late; // stable storage for the late adapters' address texts
    int m_Growths = 0;
    int m_Calls = 0;
};

std::string Dotted(const uint8_t* bytes)
{
    return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." + std::to_string(bytes[2]) + "."
           + std::to_string(bytes[3]);
}

/** "name address/mask dhcp active", one per record. */
std::vector<std::string> Describe(const std::vector<platform::IPv4Interface>& list)
{
    std::vector<std::string> lines;
    for (const auto& i : list)
        lines.push_back(i.deviceName + " " + Dotted(i.address) + "/" + Dotted(i.mask) + (i.dhcp ? " dhcp" : " fixed")
                        + (i.active ? " up" : " down"));
    return lines;
}

// Each adapter stands for one rule. The loopback, the tunnel without multicast and the impossible
// prefix 33 are expected in neither result, and "Ethernet 2" only when inactive adapters are asked
// for.
std::vector<FakeAdapter> Host()
{
    return {
        { L"Loopback Pseudo-Interface 1", IfOperStatusUp, 0, IF_TYPE_SOFTWARE_LOOPBACK, { { "127.0.0.1", 8 } } },
        { L"Ethernet",
          IfOperStatusUp,
          IP_ADAPTER_DHCP_ENABLED,
          IF_TYPE_ETHERNET_CSMACD,
          { { "10.84.1.2", 24 }, { "10.84.2.2", 16 } } },
        { L"Ethernet 2", IfOperStatusDown, 0, IF_TYPE_ETHERNET_CSMACD, { { "169.254.7.8", 16 } } },
        { L"Tunnel", IfOperStatusUp, IP_ADAPTER_NO_MULTICAST, IF_TYPE_TUNNEL, { { "10.84.3.2", 24 } } },
        // The same address again: the first adapter keeps it.
        { L"Wi-Fi \u00e9t\u00e9", IfOperStatusUp, 0, IF_TYPE_IEEE80211, { { "10.84.1.2", 24 }, { "10.84.4.2", 30 } } },
        { L"Odd prefix", IfOperStatusUp, 0, IF_TYPE_ETHERNET_CSMACD, { { "10.84.5.2", 33 } } },
    };
}
} // namespace

TEST(AdapterQuery, ListsEachMulticastAddressOnceWithItsMaskAndFlags)
{
    struct Case
    {
        bool includeInactive;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        { false,
          { "Ethernet 10.84.1.2/255.255.255.0 dhcp up", "Ethernet 10.84.2.2/255.255.0.0 dhcp up",
            "Wi-Fi \xc3\xa9t\xc3\xa9 10.84.4.2/255.255.255.252 fixed up" } },
        { true,
          { "Ethernet 10.84.1.2/255.255.255.0 dhcp up", "Ethernet 10.84.2.2/255.255.0.0 dhcp up",
            "Ethernet 2 169.254.7.8/255.255.0.0 fixed down",
            "Wi-Fi \xc3\xa9t\xc3\xa9 10.84.4.2/255.255.255.252 fixed up" } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.includeInactive ? "with inactive" : "active only");
        FakeQuery query(Host());
        std::vector<platform::IPv4Interface> list;
        // std::ref lets the search call this very object, so no copy of the fake takes the state
        // with it.
        ASSERT_TRUE(platform::FindIPv4InterfacesWith(std::ref(query), list, c.includeInactive));
        EXPECT_EQ(Describe(list), c.expected);
    }
}

TEST(AdapterQuery, AListThatGrowsBetweenCallsIsAskedForAgain)
{
    struct Case
    {
        int growths;
        bool found;
        size_t records;
    };
    // The first buffer holds the host; each growth needs one more call; three calls are the most.
    const Case cases[] = { { 0, true, 3 }, { 1, true, 4 }, { 2, true, 5 }, { 3, false, 0 } };
    // With 2 growths, calls one and two overflow and the third fits, giving the host's 3 records
    // plus 2 late ones. With 3 growths the third call overflows too, and the search fails with an
    // empty list.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.growths);
        std::vector<FakeAdapter> host = Host();
        // Big enough that the first buffer is too small once the list grows.
        for (int i = 0; i < 40; ++i)
            host.push_back({ L"Filler", IfOperStatusDown, 0, IF_TYPE_ETHERNET_CSMACD, { { "10.84.8.1", 24 } } });
        // The fillers are down, so they enlarge the answer without adding records when only active
        // adapters are wanted.
        FakeQuery query(host);
        query.GrowBeforeEachCall(c.growths);
        std::vector<platform::IPv4Interface> list;
        EXPECT_EQ(platform::FindIPv4InterfacesWith(std::ref(query), list, false), c.found);
        EXPECT_EQ(list.size(), c.records);
        // Calls() is meaningful here only because the query was passed by reference.
        EXPECT_LE(query.Calls(), 3);
    }
}

TEST(AdapterQuery, EntriesAlreadyInTheListStayAndKeepTheirAddresses)
{
    std::vector<platform::IPv4Interface> list(1);
    list[0].deviceName = "Earlier";
    const uint8_t address[4] = { 10, 84, 1, 2 };
    std::memcpy(list[0].address, address, 4);
    FakeQuery query(Host());
    ASSERT_TRUE(platform::FindIPv4InterfacesWith(std::ref(query), list, false));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].deviceName, "Earlier");
    EXPECT_EQ(Dotted(list[1].address), "10.84.2.2");
}
