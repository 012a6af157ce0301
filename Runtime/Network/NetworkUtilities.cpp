/*
 * Finds this machine's addresses, resolves host names and times a ping. Interface listing and most
 * socket calls go through a replaceable table of function pointers, while getsockname and
 * getaddrinfo are called directly. GetLocalIP asks the routing first and falls back on GetIPs.
 * PingThread shares a PingTime with other threads: values pass through its locked accessors, and a
 * reference count decides who deletes it. The thread gives up one reference on every way out.
 */
#include "Runtime/Network/NetworkUtilities.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Network/NetworkSettings.h"
#include "Runtime/Platform/RakNet/GetTime.h"

namespace
{
// The wrappers here exist because the table uses plain types where the system calls want
// socklen_t, sockaddr and ssize_t.
int RealSetSocketOption(int fd, int level, int name, const void* value, unsigned int length)
{
    return setsockopt(fd, level, name, value, socklen_t(length));
}

int RealConnectSocket(int fd, const void* address, unsigned int length)
{
    return connect(fd, static_cast<const sockaddr*>(address), socklen_t(length));
}

long RealSendSocket(int fd, const void* data, size_t length, int flags)
{
    return long(send(fd, data, length, flags));
}

long RealReceiveSocket(int fd, void* data, size_t length, int flags)
{
    return long(recv(fd, data, length, flags));
}

NetworkSystemCalls RealSystemCalls()
{
    // Filled by position, so the order must follow the members of NetworkSystemCalls.
    return NetworkSystemCalls{&getifaddrs,          &freeifaddrs,          &socket,         &RealSetSocketOption,
                              &RealConnectSocket,   &RealSendSocket,       &RealReceiveSocket, &close};
}
} // namespace

// Returns the live table, so an assignment through the reference affects every later call. The
// table has no lock and PingThread reads it, so entries should not be changed while a ping is
// running.
NetworkSystemCalls& GetNetworkSystemCalls()
{
    static NetworkSystemCalls s_Calls = RealSystemCalls();
    return s_Calls;
}

void ResetNetworkSystemCalls()
{
    GetNetworkSystemCalls() = RealSystemCalls();
}

// Collects the IPv4 addresses of interfaces that are up, as text, and returns how many were
// stored. A failed listing gives 0 and cleared slots.
int GetIPs(InterfaceAddresses& addresses)
{
    std::memset(addresses, 0, sizeof(addresses));
    const NetworkSystemCalls& calls = GetNetworkSystemCalls();
    ifaddrs* list = nullptr;
    if (calls.getInterfaceAddresses(&list) != 0)
    {
        perror("Error getting interface addresses");
        return 0;
    }
    int count = 0;
    for (ifaddrs* entry = list; entry != nullptr && count < kMaxInterfaceAddresses; entry = entry->ifa_next)
    {
        // The null test must stay first, since an interface can come without an address and the
        // family is read through that pointer.
        if (entry->ifa_addr == nullptr || (entry->ifa_flags & IFF_UP) == 0 || entry->ifa_addr->sa_family != AF_INET)
            continue;
        const sockaddr_in* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, addresses[count], kInterfaceAddressSize) == nullptr)
        {
            PrintConsoleMessage("%s: inet_ntop failed!\n", entry->ifa_name != nullptr ? entry->ifa_name : "");
            continue;
        }
        // The loopback address is not counted: the next address takes its slot.
        if (std::strcmp(addresses[count], "127.0.0.1") != 0)
            ++count;
    }
    if (list != nullptr)
        calls.freeInterfaceAddresses(list);
    return count;
}

// Connecting a datagram socket makes the system choose a local address for that route, and
// getsockname reads it back. If a step of this fails, the first address from GetIPs is used, and
// with none of those the all-zero address is returned.
std::string GetLocalIP()
{
    std::string result = "0.0.0.0";
    const NetworkSystemCalls& calls = GetNetworkSystemCalls();
    const int fd = calls.openSocket(AF_INET, SOCK_DGRAM, 0);
    if (fd <= 0)
    {
        perror("GetLocalIP: Error setting socket");
        return result;
    }
    const std::string& route = GetNetworkSettings().routeLookupAddress;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(80);
    // Without a route-lookup address the interface list answers.
    const bool haveRoute = inet_pton(AF_INET, route.c_str(), &target.sin_addr) == 1;
    const bool connected = haveRoute && calls.connectSocket(fd, &target, sizeof(target)) == 0;
    if (haveRoute && !connected)
        perror("GetLocalIP: Error during connect");
    if (connected)
    {
        sockaddr_in local{};
        socklen_t length = sizeof(local);
        char text[INET_ADDRSTRLEN] = {};
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0)
            perror("GetLocalIP: Error using getsockname");
        else if (inet_ntop(AF_INET, &local.sin_addr, text, sizeof(text)) != nullptr)
        {
            // This return skips the shared close further down, so the socket has to be closed
            // here.
            calls.closeSocket(fd);
            return text;
        }
    }
    InterfaceAddresses addresses;
    const int count = GetIPs(addresses);
    calls.closeSocket(fd);
    if (count > 0)
        result = addresses[0];
    return result;
}

// Fills in only the IP, already in network byte order, and leaves the port alone. An address that
// is already set is kept without a lookup. On failure the address stays unset and an error is
// logged; nothing is returned, so callers must check IsIPSet. The lookup can block.
void ResolveAddress(RakNet::SystemAddress& address, const std::string& defaultHostName, const char* errorMessage)
{
    if (address.IsIPSet())
        return;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* result = nullptr;
    if (!defaultHostName.empty() && getaddrinfo(defaultHostName.c_str(), nullptr, &hints, &result) == 0 &&
        result != nullptr)
    {
        address.binaryAddress = reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr.s_addr;
        freeaddrinfo(result);
        return;
    }
    if (result != nullptr)
        freeaddrinfo(result);
    LogMessage(errorMessage != nullptr ? errorMessage : "", 0, "", __LINE__, kLogError, 0);
}

PingTime::PingTime(const std::string& ip) : m_IP(ip)
{
}

PingTime* CreatePingTime(const std::string& ip)
{
    // The label must match the one Release passes to TAVIX_DELETE.
    return TAVIX_NEW(PingTime, kMemNetwork)(ip);
}

int32_t PingTime::GetTime()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Time;
}

void PingTime::SetTime(int32_t milliseconds)
{
    Mutex::AutoLock lock(m_Mutex);
    m_Time = milliseconds;
}

bool PingTime::GetIsDone()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Done;
}

void PingTime::SetIsDone(bool done)
{
    Mutex::AutoLock lock(m_Mutex);
    m_Done = done;
}

std::string PingTime::GetIP()
{
    // The copy is made under the lock, so the caller's string is unaffected by a later SetIP.
    Mutex::AutoLock lock(m_Mutex);
    return m_IP;
}

void PingTime::SetIP(const std::string& ip)
{
    Mutex::AutoLock lock(m_Mutex);
    m_IP = ip;
}

void PingTime::Retain()
{
    m_ReferenceCount.fetch_add(1, std::memory_order_acq_rel);
}

// fetch_sub returns the count before the subtraction, so 1 means this was the last reference. The
// acquire-release order makes the other holders' writes visible before the delete. A caller must
// not touch the object afterwards.
void PingTime::Release()
{
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        TAVIX_DELETE(this, kMemNetwork);
}

uint16_t InternetChecksum(const uint8_t* data, size_t length)
{
    uint32_t sum = 0;
    size_t i = 0;
    for (; i + 1 < length; i += 2)
        sum += uint32_t(data[i]) << 8 | data[i + 1];
    if (i < length)
        sum += data[i];
    // Adds the carries back into the low 16 bits, twice because the first addition can carry
    // again. Words 0xFFFF and 0x0002 sum to 0x10001, fold to 2, and give 0xFFFD once inverted.
    sum = (sum >> 16) + (sum & 0xFFFF);
    sum += sum >> 16;
    return uint16_t(~sum);
}

void BuildEchoRequest(uint8_t request[kEchoRequestSize])
{
    std::memset(request, 'X', kEchoRequestSize);
    request[0] = 8; // echo request
    request[1] = 0;
    // The checksum covers its own field, so these bytes must be zero until it has been computed.
    request[2] = request[3] = 0;
    request[4] = request[5] = 0; // identifier
    request[6] = request[7] = 0; // sequence
    const uint16_t checksum = InternetChecksum(request, kEchoRequestSize);
    request[2] = uint8_t(checksum >> 8);
    request[3] = uint8_t(checksum & 0xFF);
}

// Thread entry; data is a PingTime on which the starter has taken a reference for this thread.
// Anyone who reads the result later needs a reference of their own, because the one given up here
// may be the last.
void* PingThread(void* data)
{
    PingTime* ping = static_cast<PingTime*>(data);
    ping->SetTime(-1);
    ping->SetIsDone(false);
    const std::string ip = ping->GetIP();
    if (ip.empty())
    {
        ErrorString("No IP present in PingTime structure.");
        ping->Release();
        return nullptr;
    }
    const NetworkSystemCalls& calls = GetNetworkSystemCalls();
    // A datagram ICMP socket can send echo requests without the privileges a raw socket needs.
    const int fd = calls.openSocket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (fd < 0)
    {
        perror("Ping: Error creating socket");
        ping->Release();
        return nullptr;
    }
    // One second; without a limit, a lost reply would block the thread in the receive call.
    timeval timeout{1, 0};
    if (calls.setSocketOption(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout)) != 0)
    {
        perror("Ping: Error setting socket options");
        calls.closeSocket(fd); // not left open for the life of the process
        ping->Release();
        return nullptr;
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    bool parsed = inet_pton(AF_INET, ip.c_str(), &target.sin_addr) == 1;
    if (!parsed)
        errno = EINVAL;
    if (!parsed || calls.connectSocket(fd, &target, sizeof(target)) != 0)
    {
        perror("Ping: Error during connect");
        calls.closeSocket(fd);
        ping->Release();
        return nullptr;
    }
    uint8_t request[kEchoRequestSize];
    BuildEchoRequest(request);
    // Taken just before sending, so the measured time covers the send, the trip and the receive.
    const RakNet::Time start = RakNet::GetTime();
    if (calls.sendSocket(fd, request, sizeof(request), 0) < long(sizeof(request)))
    {
        perror("Ping: Error sending ICMP packet");
        calls.closeSocket(fd);
        ping->Release();
        return nullptr;
    }
    uint8_t reply[kEchoRequestSize];
    const long received = calls.receiveSocket(fd, reply, sizeof(reply), 0);
    // Stays -1 when the receive fails or times out; that still counts as a finished ping below.
    int32_t result = -1;
    if (received < 0)
        perror("Ping: Error receiving ICMP packet response. Possibly a timeout.");
    else if (received == 0)
    {
        PrintConsoleMessage("Ping: Nothing to receive");
        calls.closeSocket(fd);
        ping->Release();
        return nullptr;
    }
    else
        result = int32_t(RakNet::GetTime() - start);
    if (calls.closeSocket(fd) != 0)
        perror("Ping: Error closing socket");
    // The time goes in before the done flag, so a thread that sees done as true reads the final
    // time.
    ping->SetTime(result);
    ping->SetIsDone(true);
    ping->Release();
    return nullptr;
}
