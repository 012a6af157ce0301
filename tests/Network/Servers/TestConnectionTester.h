#pragma once
// A connection tester of the test's own: to a NAT type request it answers
// the configured type byte; to a port test request (253) it answers 254, or
// connects back to the port asked for from its own socket, or, as told,
// stays silent.

#include "Runtime/Network/NetworkProtocol.h"
#include "Runtime/Platform/RakNet/NatTypeDetectionClient.h"
#include "tests/Network/Servers/TestServer.h"

class TestConnectionTester : public TestServer
{
public:
    enum Mode
    {
        kAnswer,      // the NAT type byte, or 254
        kConnectBack, // a port test connects to the port asked for
        kSilent,
    };

    TestConnectionTester() : m_Plugin(*this, RakNet::kFrameNatTypeDetection) { m_Peer->AttachPlugin(&m_Plugin); }
    ~TestConnectionTester() override { m_Peer->DetachPlugin(&m_Plugin); }

    void SetMode(Mode mode) { m_Mode = mode; }
    void SetNatType(uint8_t type) { m_NatType = type; }
    int32_t RequestedPort() const { return m_RequestedPort; }

    void HandleFrame(const RakNet::SystemAddress& sender, RakNet::RakNetGUID, const uint8_t* payload, size_t length)
    {
        if (m_Mode == kSilent || length != 1 || payload[0] != RakNet::NatTypeDetectionFrames::kDetectRequest)
            return;
        RakNet::BitStream answer;
        RakNet::NatTypeDetectionFrames::WriteDetectResult(answer, m_NatType);
        m_Plugin.Reply(sender, answer);
    }

protected:
    void Handle(const RakNet::Packet& packet) override
    {
        if (packet.length < 5 || packet.data[0] != kNetIdConnectionTestRequest || m_Mode == kSilent)
            return;
        RakNet::BitStream in(packet.data, packet.length, false);
        in.IgnoreBytes(1);
        in.Read(m_RequestedPort);
        if (m_Mode == kConnectBack)
        {
            const std::string ip = packet.systemAddress.ToString(false);
            m_Peer->Connect(ip.c_str(), uint16_t(m_RequestedPort), nullptr, 0);
            return;
        }
        RakNet::BitStream reply;
        reply.Write(uint8_t(kNetIdConnectionTestReply));
        Send(reply, packet.systemAddress);
    }

private:
    TestServerPlugin<TestConnectionTester> m_Plugin;
    Mode m_Mode = kAnswer;
    uint8_t m_NatType = 0;
    int32_t m_RequestedPort = 0;
};
