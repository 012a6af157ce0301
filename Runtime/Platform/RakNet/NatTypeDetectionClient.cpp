/*
 * Sends a one-byte detection request to a tester and raises its two-byte answer as a packet,
 * keeping no state in between.
 */
#include "Runtime/Platform/RakNet/NatTypeDetectionClient.h"

namespace RakNet
{
namespace NatTypeDetectionFrames
{
void WriteDetectRequest(BitStream& out)
{
    out.Write(uint8_t(kDetectRequest));
}

void WriteDetectResult(BitStream& out, uint8_t natType)
{
    out.Write(uint8_t(kDetectResult));
    out.Write(natType);
}
} // namespace NatTypeDetectionFrames

bool NatTypeDetectionClient::DetectNATType(const SystemAddress& tester)
{
    BitStream frame;
    NatTypeDetectionFrames::WriteDetectRequest(frame);
    return SendFrame(tester, frame.GetData(), frame.GetNumberOfBytesUsed());
}

void NatTypeDetectionClient::OnFrame(const SystemAddress& sender, RakNetGUID guid, const uint8_t* payload, size_t length)
{
    // The exact length makes payload[1] valid below and drops empty, short and overlong frames.
    // The type byte is passed on without a range check.
    if (length != 2 || payload[0] != NatTypeDetectionFrames::kDetectResult)
        return;
    const uint8_t event[2] = {uint8_t(ID_NAT_TYPE_DETECTION_RESULT), payload[1]};
    RaisePacket(event, sizeof(event), sender, guid);
}
} // namespace RakNet
