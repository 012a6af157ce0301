/*
 * Sends a request to open the way to a peer and turns the facilitator's answers into packets for
 * the caller. OpenNAT records the facilitator, target and pending flag; OnFrame drops frames from
 * other senders, and TakeAnswer uses up the pending flag when an answer to this peer's own request
 * arrives. The frame writers and readers must keep the same field order.
 */
#include "Runtime/Platform/RakNet/NatPunchthroughClient.h"

namespace RakNet
{
namespace NatPunchthroughFrames
{
void WriteOpenRequest(BitStream& out, RakNetGUID target)
{
    out.Write(uint8_t(kOpenRequest));
    out.Write(target.g);
}

void WriteTargetNotice(BitStream& out, Op op, RakNetGUID target)
{
    out.Write(uint8_t(op));
    out.Write(target.g);
}

void WriteResult(BitStream& out, const Result& result)
{
    out.Write(uint8_t(kResult));
    out.Write(uint8_t(result.initiated ? 1 : 0));
    out.Write(uint8_t(result.succeeded ? 1 : 0));
    out.Write(result.other.binaryAddress);
    out.Write(result.other.port);
    out.Write(result.otherGuid.g);
}

bool ReadOp(BitStream& in, uint8_t& op)
{
    return in.Read(op);
}

bool ReadGuid(BitStream& in, RakNetGUID& guid)
{
    return in.Read(guid.g);
}

bool ReadResult(BitStream& in, Result& result)
{
    uint8_t initiated = 0;
    uint8_t succeeded = 0;
    if (!in.Read(initiated) || !in.Read(succeeded) || !in.Read(result.other.binaryAddress) ||
        !in.Read(result.other.port) || !in.Read(result.otherGuid.g))
        return false;
    result.initiated = initiated != 0;
    result.succeeded = succeeded != 0;
    return true;
}
} // namespace NatPunchthroughFrames

void NatPunchthroughClient::OnDetach()
{
    // Cleared so that an answer arriving after a later attach cannot match a request from before
    // it.
    m_Pending = false;
    m_Facilitator = UNASSIGNED_SYSTEM_ADDRESS;
    PluginInterface::OnDetach();
}

bool NatPunchthroughClient::OpenNAT(RakNetGUID target, const SystemAddress& facilitator)
{
    m_Facilitator = facilitator;
    BitStream frame;
    NatPunchthroughFrames::WriteOpenRequest(frame, target);
    if (!SendFrame(facilitator, frame.GetData(), frame.GetNumberOfBytesUsed()))
        return false;
    // Set only once the request has gone out. A second call replaces the target, so answers for an
    // earlier, different one no longer match.
    m_Target = target;
    m_Pending = true;
    return true;
}

bool NatPunchthroughClient::TakeAnswer(RakNetGUID target)
{
    // The first matching answer clears the flag, so a duplicate returns false and raises nothing.
    if (!m_Pending || target != m_Target)
        return false;
    m_Pending = false;
    return true;
}

void NatPunchthroughClient::OnFrame(const SystemAddress& sender, RakNetGUID, const uint8_t* payload, size_t length)
{
    using namespace NatPunchthroughFrames;
    if (m_Facilitator == UNASSIGNED_SYSTEM_ADDRESS || sender != m_Facilitator)
        return;
    BitStream in(payload, length, false);
    uint8_t op = 0;
    if (!ReadOp(in, op))
        return;
    BitStream event;
    switch (op)
    {
        case kTargetNotConnected:
        case kTargetConnectionLost:
        {
            RakNetGUID target;
            if (!ReadGuid(in, target) || !TakeAnswer(target))
                return;
            event.Write(uint8_t(op == kTargetNotConnected ? ID_NAT_TARGET_NOT_CONNECTED : ID_NAT_TARGET_CONNECTION_LOST));
            event.Write(target.g);
            RaisePacket(event.GetData(), event.GetNumberOfBytesUsed(), sender, target);
            return;
        }
        case kResult:
        {
            Result result;
            // The pending request is consulted only for attempts this peer started. A result of
            // the other side's attempt passes without ending a request that is still waiting.
            if (!ReadResult(in, result) || (result.initiated && !TakeAnswer(result.otherGuid)))
                return;
            if (result.succeeded)
            {
                event.Write(uint8_t(ID_NAT_PUNCHTHROUGH_SUCCEEDED));
                event.Write(uint8_t(result.initiated ? 1 : 0));
            }
            else
            {
                event.Write(uint8_t(ID_NAT_PUNCHTHROUGH_FAILED));
                // A bool goes out as a single bit, unlike the byte in the success event, so the
                // receiver must read it as a bit.
                event.Write(result.initiated);
            }
            RaisePacket(event.GetData(), event.GetNumberOfBytesUsed(), result.other, result.otherGuid);
            return;
        }
        default:
            return;
    }
}
} // namespace RakNet
