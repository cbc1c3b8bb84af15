// The ICMP echo contract, the same cases against each system's half: the host's own loopback address answers,
// and only the reply to the request waited for counts.
#include "platform/IcmpEcho.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
uint32_t Address(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    const uint8_t bytes[4] = { a, b, c, d };
    uint32_t address = 0;
    std::memcpy(&address, bytes, sizeof(address));
    return address;
}
} // namespace

TEST(IcmpEchoContract, OnlyTheReplyToTheRequestWaitedForCounts)
{
    platform::IcmpEchoSocket socket;
    ASSERT_TRUE(socket.IsOpen()) << socket.GetError();
    EXPECT_TRUE(socket.GetError().empty());
    uint32_t loopback = 0;
    ASSERT_TRUE(platform::IcmpEchoSocket::Resolve("127.0.0.1", loopback));
    ASSERT_EQ(loopback, Address(127, 0, 0, 1));

    ASSERT_TRUE(socket.SendRequest(loopback, 7));
    EXPECT_EQ(socket.WaitForReply(loopback, 7, 20000), platform::IcmpEchoSocket::kReplied);
    // No request 9 went out; request 10's reply is not 11's; nor is a reply from another host.
    EXPECT_EQ(socket.WaitForReply(loopback, 9, 300), platform::IcmpEchoSocket::kTimedOut);
    ASSERT_TRUE(socket.SendRequest(loopback, 10));
    EXPECT_EQ(socket.WaitForReply(loopback, 11, 300), platform::IcmpEchoSocket::kTimedOut);
    ASSERT_TRUE(socket.SendRequest(loopback, 12));
    EXPECT_EQ(socket.WaitForReply(Address(127, 0, 0, 2), 12, 300), platform::IcmpEchoSocket::kTimedOut);
    // The socket still answers afterwards.
    ASSERT_TRUE(socket.SendRequest(loopback, 13));
    EXPECT_EQ(socket.WaitForReply(loopback, 13, 20000), platform::IcmpEchoSocket::kReplied);
}

TEST(IcmpEchoContract, DottedAddressesResolveToTheirBytesAndTheChecksumIsTheInternets)
{
    struct Case
    {
        const char* text;
        uint32_t address;
    };
    const Case cases[] = { { "10.1.2.3", Address(10, 1, 2, 3) }, { "192.168.255.1", Address(192, 168, 255, 1) } };
    for (const auto& c : cases)
    {
        uint32_t address = 0;
        EXPECT_TRUE(platform::IcmpEchoSocket::Resolve(c.text, address)) << c.text;
        EXPECT_EQ(address, c.address) << c.text;
    }
    const uint8_t words[] = { 0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7 };
    EXPECT_EQ(platform::IcmpEchoSocket::Checksum(words, 8), (uint16_t) ~0xddf2);
    const uint8_t odd[] = { 0x01, 0x02, 0x03 };
    EXPECT_EQ(platform::IcmpEchoSocket::Checksum(odd, 3), (uint16_t) ~0x0402);
}
