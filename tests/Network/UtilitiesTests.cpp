/*
 * Checks the address helpers and the ping worker through a replaceable table of system calls. The
 * fixture resets that table and the settings, then routes interface enumeration to a list that
 * starts empty and is filled with AddFakeInterface, so GetIPs and GetLocalIP see a machine of the
 * test's choosing. The timeout test also replaces the socket calls, while the route lookup and the
 * loopback ping keep the default ones. TearDown puts the defaults back.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "Runtime/Network/NetworkSettings.h"
#include "Runtime/Network/NetworkUtilities.h"
#include "Runtime/Threads/Thread.h"
#include "tests/Support/LogCapture.h"

namespace utilities_tests
{
// An interface list made by the test: entries point into these arrays.
struct FakeInterfaces
{
    // The three vectors run in parallel: index i of each describes the same interface.
    std::vector<ifaddrs> entries;
    std::vector<sockaddr_in> addresses;
    std::vector<std::string> names;
};
// Global because the replacement calls are plain function pointers and can carry no state.
FakeInterfaces s_FakeInterfaces;

void AddFakeInterface(const char* name, const char* ip, unsigned flags, int family = AF_INET)
{
    sockaddr_in address{};
    // Only the family tag follows the parameter; the address is always parsed as IPv4, enough for
    // an entry to be skipped by its family.
    address.sin_family = sa_family_t(family);
    inet_pton(AF_INET, ip, &address.sin_addr);
    s_FakeInterfaces.addresses.push_back(address);
    s_FakeInterfaces.names.push_back(name);
    ifaddrs entry{};
    entry.ifa_flags = flags;
    s_FakeInterfaces.entries.push_back(entry);
}

// The pointers are set here and not while adding, since a later push_back may move the arrays.
// Interfaces must therefore not be added while a returned list is in use.
int GetFakeInterfaces(ifaddrs** list)
{
    FakeInterfaces& fake = s_FakeInterfaces;
    for (size_t i = 0; i < fake.entries.size(); ++i)
    {
        fake.entries[i].ifa_name = fake.names[i].data();
        fake.entries[i].ifa_addr = reinterpret_cast<sockaddr*>(&fake.addresses[i]);
        fake.entries[i].ifa_next = i + 1 < fake.entries.size() ? &fake.entries[i + 1] : nullptr;
    }
    *list = fake.entries.empty() ? nullptr : fake.entries.data();
    return 0;
}

// Nothing to free: the entries belong to the vectors of s_FakeInterfaces.
void FreeFakeInterfaces(ifaddrs*)
{
}

class NetworkUtilitiesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_FakeInterfaces = FakeInterfaces();
        // The reset comes first; after the two assignments it would undo them.
        ResetNetworkSystemCalls();
        GetNetworkSystemCalls().getInterfaceAddresses = &GetFakeInterfaces;
        GetNetworkSystemCalls().freeInterfaceAddresses = &FreeFakeInterfaces;
        GetNetworkSettings() = NetworkSettings();
    }
    void TearDown() override
    {
        ResetNetworkSystemCalls();
        GetNetworkSettings() = NetworkSettings();
    }
};

TEST_F(NetworkUtilitiesTest, GetIPsListsTenUsableIPv4AddressesWithoutLoopback)
{
    AddFakeInterface("lo", "127.0.0.1", IFF_UP | IFF_LOOPBACK);
    AddFakeInterface("down0", "10.9.9.9", 0);
    AddFakeInterface("six0", "10.8.8.8", IFF_UP, AF_INET6);
    // Twelve usable entries, two more than the limit, behind three that must be skipped: loopback,
    // down and IPv6.
    for (int i = 0; i < 12; ++i)
        AddFakeInterface("eth", ("192.168.1." + std::to_string(i + 1)).c_str(), IFF_UP);
    InterfaceAddresses addresses;
    ASSERT_EQ(GetIPs(addresses), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_STREQ(addresses[i], ("192.168.1." + std::to_string(i + 1)).c_str());

    // With no route-lookup address the first listed address answers.
    EXPECT_EQ(GetLocalIP(), "192.168.1.1");
}

TEST_F(NetworkUtilitiesTest, LoopbackOnlyGivesNoAddress)
{
    AddFakeInterface("lo", "127.0.0.1", IFF_UP | IFF_LOOPBACK);
    InterfaceAddresses addresses;
    EXPECT_EQ(GetIPs(addresses), 0);
    EXPECT_EQ(GetLocalIP(), "0.0.0.0");
}

TEST_F(NetworkUtilitiesTest, TheRouteLookupFindsTheLocalAddress)
{
    // The route to 127.0.0.1 goes out from 127.0.0.1.
    GetNetworkSettings().routeLookupAddress = "127.0.0.1";
    // No interface was added, so this answer can only come from the route lookup.
    EXPECT_EQ(GetLocalIP(), "127.0.0.1");
}

TEST_F(NetworkUtilitiesTest, ResolveAddressFillsOnlyAnUnsetIP)
{
    RakNet::SystemAddress unset;
    unset.port = 23466;
    ResolveAddress(unset, "localhost", "unused");
    // The port set beforehand survives; just the IP is filled in.
    EXPECT_EQ(unset, RakNet::SystemAddress("127.0.0.1", 23466));

    RakNet::SystemAddress set("10.0.0.1", 5);
    ResolveAddress(set, "localhost", "unused");
    EXPECT_EQ(set, RakNet::SystemAddress("10.0.0.1", 5));

    LogCapture capture;
    RakNet::SystemAddress nothing;
    nothing.port = 1;
    ResolveAddress(nothing, "", "Cannot resolve it.");
    EXPECT_FALSE(nothing.IsIPSet());
    EXPECT_EQ(CountOccurrences(capture.Stop(), "Cannot resolve it."), 1);
}

// A socket that never answers: the receive times out.
long ReceiveNothing(int, void*, size_t, int)
{
    // The error a socket reports when its receive timeout runs out.
    errno = EAGAIN;
    return -1;
}
// An ordinary UDP socket stands in for the ICMP one.
int OpenFakeSocket(int, int, int)
{
    // Unlike an ICMP socket, this one needs no special permission.
    return socket(AF_INET, SOCK_DGRAM, 0);
}
int ConnectFakeSocket(int, const void*, unsigned int)
{
    return 0;
}
long SendFakeSocket(int, const void*, size_t length, int)
{
    return long(length);
}

TEST_F(NetworkUtilitiesTest, PingResults)
{
    // An empty IP: the error, and done stays false.
    {
        LogCapture capture;
        PingTime* ping = CreatePingTime("");
        // The test's own reference keeps the object readable after PingThread has finished with
        // it.
        ping->Retain();
        PingThread(ping);
        EXPECT_NE(capture.Stop().find("No IP present in PingTime structure."), std::string::npos);
        EXPECT_FALSE(ping->GetIsDone());
        EXPECT_EQ(ping->GetTime(), -1);
        ping->Release();
    }
    // Nobody answers: time -1 and done, run on a thread as the manager does.
    {
        NetworkSystemCalls& calls = GetNetworkSystemCalls();
        calls.openSocket = &OpenFakeSocket;
        calls.connectSocket = &ConnectFakeSocket;
        calls.sendSocket = &SendFakeSocket;
        calls.receiveSocket = &ReceiveNothing;
        PingTime* ping = CreatePingTime("192.0.2.1");
        ping->Retain();
        Thread worker;
        ASSERT_TRUE(worker.Run(&PingThread, ping, 0, 2));
        // The results are read only once the worker has ended.
        worker.WaitForExit();
        EXPECT_TRUE(ping->GetIsDone());
        // The time is -1 here and for the empty IP alike; GetIsDone tells the two apart.
        EXPECT_EQ(ping->GetTime(), -1);
        ping->Release();
    }
}

TEST_F(NetworkUtilitiesTest, PingOfTheLoopbackAnswers)
{
    const int probe = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (probe < 0)
        GTEST_SKIP() << "ICMP datagram sockets are not allowed here (net.ipv4.ping_group_range)";
    close(probe);
    PingTime* ping = CreatePingTime("127.0.0.1");
    ping->Retain();
    PingThread(ping);
    EXPECT_TRUE(ping->GetIsDone());
    // Zero is allowed, as a loopback answer can take less than a millisecond.
    EXPECT_GE(ping->GetTime(), 0);
    ping->Release();
}
} // namespace utilities_tests
