#pragma once
// Small platform functions of the legacy networking: this device's IPv4
// address (GetLocalIP), its interface addresses (GetIPs), filling an unset
// address from a host name (ResolveAddress), and one ICMP echo on a worker
// thread (PingTime, PingThread). Failed system calls are printed with
// perror and the given prefix.
//
// Threads: GetLocalIP, GetIPs and ResolveAddress on the main thread;
// PingThread on the ping worker, which shares only its PingTime (time, done
// and IP under the request's mutex, the reference count atomic).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Platform/RakNet/RakNetTypes.h"
#include "Runtime/Threads/Mutex.h"

struct ifaddrs;

// 10 slots of a NUL-terminated dotted IPv4 text each.
const int kMaxInterfaceAddresses = 10;
const int kInterfaceAddressSize = 16;
typedef char InterfaceAddresses[kMaxInterfaceAddresses][kInterfaceAddressSize];

// "0.0.0.0" when nothing is found.
std::string GetLocalIP();
// Zero-fills the buffer and writes the up, IPv4 interface addresses in list
// order, "127.0.0.1" not counted; at most 10. Returns the count.
int GetIPs(InterfaceAddresses& addresses);
// Leaves an address whose IP is set alone; otherwise sets its IP (not its
// port) from the host name, or logs errorMessage as an error.
void ResolveAddress(RakNet::SystemAddress& address, const std::string& defaultHostName, const char* errorMessage);

// One ping request, reference counted: made by CreatePingTime with one
// reference, freed by the last Release.
class PingTime
{
public:
    explicit PingTime(const std::string& ip);
    ~PingTime() = default;
    PingTime(const PingTime&) = delete;
    PingTime& operator=(const PingTime&) = delete;

    int32_t GetTime();
    void SetTime(int32_t milliseconds);
    bool GetIsDone();
    void SetIsDone(bool done);
    std::string GetIP();
    void SetIP(const std::string& ip);

    void Retain();
    // Drops one reference; the last frees the request.
    void Release();

private:
    int32_t m_Time = -1;
    bool m_Done = false;
    std::string m_IP;
    std::atomic<int32_t> m_ReferenceCount{1};
    Mutex m_Mutex;
};
PingTime* CreatePingTime(const std::string& ip);

// Thread entry: one echo to the request's IP, then the round trip in
// milliseconds (-1 without an answer) and done. Releases one reference.
void* PingThread(void* pingTime);

// The 64-byte echo request: type 8, code 0, checksum, identifier and
// sequence 0, then the letter X.
const size_t kEchoRequestSize = 64;
void BuildEchoRequest(uint8_t request[kEchoRequestSize]);
// RFC 1071: one's-complement sum of the big-endian 16-bit words (an odd
// last byte added as it is), carries folded twice, complemented.
uint16_t InternetChecksum(const uint8_t* data, size_t length);

// The system calls behind these functions; tests put their own in (and
// null restores each). Set before use, on the main thread.
struct NetworkSystemCalls
{
    int (*getInterfaceAddresses)(ifaddrs** list);
    void (*freeInterfaceAddresses)(ifaddrs* list);
    int (*openSocket)(int domain, int type, int protocol);
    int (*setSocketOption)(int fd, int level, int name, const void* value, unsigned int length);
    int (*connectSocket)(int fd, const void* address, unsigned int length);
    long (*sendSocket)(int fd, const void* data, size_t length, int flags);
    long (*receiveSocket)(int fd, void* data, size_t length, int flags);
    int (*closeSocket)(int fd);
};
NetworkSystemCalls& GetNetworkSystemCalls();
void ResetNetworkSystemCalls();
