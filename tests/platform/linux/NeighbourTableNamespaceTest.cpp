// The host's neighbour table read for one address: the peer's interface address once the host has talked to it,
// nothing for an address it never reached.
#include "platform/NeighbourTable.h"
#include "tests/support/NetNamespace.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <thread>

namespace
{
using testsupport::TestNetwork;

// Gives the command's first line, at most 127 characters, without trailing white space, or an
// empty string when the command cannot start or prints nothing.
std::string ReadLine(const std::string& command)
{
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[128] = {};
        if (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
            text = buffer;
        ::pclose(pipe);
    }
    while (! text.empty() && std::isspace((unsigned char) text.back()))
        text.pop_back();
    return text;
}

// The result is in network byte order, as sin_addr expects. Text that is no IPv4 address leaves it
// 0.
uint32_t Address(const std::string& text)
{
    in_addr address {};
    ::inet_pton(AF_INET, text.c_str(), &address);
    return address.s_addr;
}
} // namespace

TEST(NeighbourTableNamespaceTest, PeerAddressAfterTrafficNothingOtherwise)
{
    std::string reason;
    if (! TestNetwork::CanCreate(reason))
        GTEST_SKIP() << reason;
    TestNetwork net(2);
    ASSERT_TRUE(net.IsReady()) << net.GetError();

    std::string command;
    // The prefix makes the cat command run on the peer's side, so the expected address comes from
    // the peer itself and not from the host's table.
    for (const auto& word : net.ExecPrefix(1))
        command += word + " ";
    std::string peerMAC = ReadLine(command + "cat /sys/class/net/" + net.GetInterfaceName(0) + "/address");
    // The kernel prints the address in lower-case hex, while the lookup's result is compared in
    // upper case.
    for (auto& c : peerMAC)
        c = (char) std::toupper((unsigned char) c);
    // Six pairs of digits and five colons make 17 characters, so a failed read stops the test
    // here.
    ASSERT_EQ(peerMAC.size(), 17u);

    // A socket belongs to the network namespace it was created in, so entering comes before
    // socket().
    TestNetwork::ScopedEnter enter(net, 0);
    ASSERT_TRUE(enter.IsOK());
    const uint32_t peer = Address(net.GetAddress(1));
    EXPECT_EQ(platform::FindNeighbourMACAddress(peer), "") << "no traffic yet";

    // A datagram to the peer makes the host resolve its address.
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(9);
    to.sin_addr.s_addr = peer;
    std::string found;
    // Resolution runs in the background after a send, so each round sends, waits and looks again,
    // for about 5 seconds at most.
    for (int attempt = 0; attempt < 50 && found.empty(); ++attempt)
    {
        ::sendto(fd, "x", 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        found = platform::FindNeighbourMACAddress(peer);
    }
    ::close(fd);
    EXPECT_EQ(found, peerMAC);
    EXPECT_EQ(platform::FindNeighbourMACAddress(Address("10.77.1.200")), "");
}
