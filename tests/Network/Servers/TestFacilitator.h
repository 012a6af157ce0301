#pragma once
// A facilitator of the test's own: it pairs the peer that asks to reach a
// GUID with the connected peer of that GUID and tells both (each the other's
// address as it sees it), or, as told, reports the target missing, the
// target lost or a failed attempt.

#include "Runtime/Platform/RakNet/NatPunchthroughClient.h"
#include "tests/Network/Servers/TestServer.h"

class TestFacilitator : public TestServer
{
public:
    enum Mode
    {
        kPair,
        kFail,
        kLoseTarget,
    };

    TestFacilitator() : m_Plugin(*this, RakNet::kFrameNatPunchthrough) { m_Peer->AttachPlugin(&m_Plugin); }
    ~TestFacilitator() override { m_Peer->DetachPlugin(&m_Plugin); }

    void SetMode(Mode mode) { m_Mode = mode; }
    int Requests() const { return m_Requests; }

    void HandleFrame(const RakNet::SystemAddress& sender, RakNet::RakNetGUID guid, const uint8_t* payload, size_t length)
    {
        using namespace RakNet::NatPunchthroughFrames;
        RakNet::BitStream in(payload, length, false);
        uint8_t op = 0;
        RakNet::RakNetGUID target;
        if (!ReadOp(in, op) || op != kOpenRequest || !ReadGuid(in, target))
            return;
        ++m_Requests;
        const RakNet::SystemAddress targetAddress = m_Peer->GetSystemAddressFromGuid(target);
        RakNet::BitStream answer;
        if (targetAddress == RakNet::UNASSIGNED_SYSTEM_ADDRESS || m_Mode == kLoseTarget)
        {
            WriteTargetNotice(answer, targetAddress == RakNet::UNASSIGNED_SYSTEM_ADDRESS ? kTargetNotConnected
                                                                                        : kTargetConnectionLost,
                              target);
            m_Plugin.Reply(sender, answer);
            return;
        }
        Result toRequester;
        toRequester.initiated = true;
        toRequester.succeeded = m_Mode == kPair;
        toRequester.other = targetAddress;
        toRequester.otherGuid = target;
        WriteResult(answer, toRequester);
        m_Plugin.Reply(sender, answer);
        Result toTarget;
        toTarget.initiated = false;
        toTarget.succeeded = m_Mode == kPair;
        toTarget.other = sender;
        toTarget.otherGuid = guid;
        RakNet::BitStream other;
        WriteResult(other, toTarget);
        m_Plugin.Reply(targetAddress, other);
    }

private:
    TestServerPlugin<TestFacilitator> m_Plugin;
    Mode m_Mode = kPair;
    int m_Requests = 0;
};
