#pragma once
// Where the legacy networking finds the outside servers it needs: every
// host name and address is a setting, empty until the game or a test sets
// it. An empty route-lookup address makes GetLocalIP fall back to the
// interface list; an empty host name makes ResolveAddress fail with its
// caller's error.
//
// Threads: main thread (read by the network manager, the master server
// interface and GetLocalIP).

#include <cstdint>
#include <string>

struct NetworkSettings
{
    // The dotted IPv4 address the peers the engine starts bind to (empty:
    // every interface).
    std::string bindAddress;
    // A public IPv4 address (dotted) GetLocalIP "connects" a UDP socket to
    // (port 80, nothing is sent) to learn which local address routes there.
    std::string routeLookupAddress;
    std::string masterServerHost;
    uint16_t masterServerPort = 23466;
    std::string proxyHost;
    uint16_t proxyPort = 10746;
    std::string facilitatorHost;
    uint16_t facilitatorPort = 50005;
    std::string connectionTesterHost;
    uint16_t connectionTesterPort = 10737;
};

NetworkSettings& GetNetworkSettings();
