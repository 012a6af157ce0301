#pragma once
// ConnectionTester: tells a would-be server what connectivity it has, by
// asking an outside connection tester from a peer of its own. Kind 1 asks
// for the NAT type (the NAT type detection plug-in; 108 with the type byte);
// any other kind asks the tester to reach the network manager's bound port
// (message 253), and the tester answers 254 or connects back to the manager
// (17 from the tester's address, which the manager reports here).
//
// Status: -2 error or no answer (also after 60 s), -1 not determined, 2 the
// public address took the tester's connection, 3 the tester answered 254,
// 5 port restricted, 6 symmetric, 7 full cone, 8 address restricted (NAT
// types 0-4 map to 2, 7, 8, 5, 6).
//
// Threads: main thread, inside the network manager's frame.

#include <cstdint>

#include "Runtime/Platform/RakNet/RakNetTypes.h"

namespace RakNet
{
class NatTypeDetectionClient;
class RakPeerInterface;
} // namespace RakNet
class NetworkManager;

class ConnectionTester
{
public:
    ConnectionTester(NetworkManager& manager, const RakNet::SystemAddress& testerAddress);
    ~ConnectionTester();
    ConnectionTester(const ConnectionTester&) = delete;
    ConnectionTester& operator=(const ConnectionTester&) = delete;

    // Starts the peer and connects to the tester for a test of that kind
    // (the start-up the game's messages do not cover); false (status -2)
    // when the peer cannot start or the connect call is refused.
    bool Start(int32_t testKind);
    // Once per frame: see the type's steps; answers the status.
    int32_t Update();
    // The tester's peer is connected: asks for the test.
    void StartTest();
    // The tester reached the manager's port: status 2, the test is over.
    void ReportConnectedBack();

    int32_t GetStatus() const { return m_Status; }
    bool IsTestRunning() const { return m_TestRunning > 0; }
    RakNet::RakPeerInterface* GetPeer() const { return m_Peer; }

private:
    void EndTest(int32_t status);

    int32_t m_Status = -1;
    int32_t m_TestRunning = 0;
    RakNet::RakPeerInterface* m_Peer = nullptr;
    RakNet::NatTypeDetectionClient* m_NatTypeDetection = nullptr;
    RakNet::SystemAddress m_Address;
    double m_StartTime = 0.0;
    NetworkManager& m_Manager;
};
