/*
 * Checks when two lists of network adapters count as the same set: order is ignored, while a
 * change of name, address or addressing method makes them differ.
 */
#include "network/NetworkAdapterChangeDetector.h"

#include <gtest/gtest.h>

namespace
{
CNM::NetworkInterface Interface(const char* name, bool dhcp, uint8_t last)
{
    CNM::NetworkInterface itf;
    itf.m_Name = name;
    itf.m_DHCP = dhcp ? 1 : 0;
    itf.m_Address = CNM::IPAddress(10, 77, 1, last);
    itf.m_Mask = CNM::IPAddress(255, 255, 255, 0);
    itf.m_Network = itf.m_Address & itf.m_Mask;
    return itf;
}

TEST(AdapterChangeDetectorTest, AnAdapterItsAddressOrItsAddressingMethodMakeAChange)
{
    struct Case
    {
        const char* what;
        std::vector<CNM::NetworkInterface> before, after;
        bool same;
    };
    const auto a = Interface("eth0 Ethernet", true, 2);
    const auto b = Interface("eth1 Ethernet", false, 3);
    // The changed adapters differ from the originals in one respect each. In the last case the
    // count, address and method all match and only the name differs, so comparing list sizes or
    // addresses alone would miss it.
    const Case cases[] = {
        { "nothing at all, twice", {}, {}, true },
        { "the same adapters in another order", { a, b }, { b, a }, true },
        { "an adapter added", { a }, { a, b }, false },
        { "the last adapter lost", { a }, {}, false },
        { "DHCP to a fixed address, same address", { a }, { Interface("eth0 Ethernet", false, 2) }, false },
        { "a new address", { a }, { Interface("eth0 Ethernet", true, 9) }, false },
        { "one adapter replaced by another", { a, b }, { a, Interface("eth2 Ethernet", false, 3) }, false },
    };
    for (auto& c : cases)
    {
        CNM::NetworkInterfaceList before, after;
        for (auto& itf : c.before)
            before.Add(itf);
        for (auto& itf : c.after)
            after.Add(itf);
        EXPECT_EQ(NetworkAdapterChangeDetector::IsSameInterfaceSet(after, before), c.same) << c.what;
    }
}
} // namespace
