#pragma once
// NatPunchthroughClient: the plug-in through which a peer asks a
// facilitator (a server both sides are connected to) to open the way to
// another of its peers, named by GUID. The facilitator answers in frames of
// this plug-in; the plug-in raises the outcome as layer events:
// - 74 {74, 1 when this peer started the attempt, else 0} from the other
//   side's address (the way is open: connect to it);
// - 73 {73, one bit: this peer started it} from the other side's address,
//   the packet's GUID the other side's (the attempt failed);
// - 69 {69, target GUID (uint64)} from the facilitator (the target is not
//   connected to it); 71 {71, target GUID} (the facilitator lost the target).
//
// The frames (ours): request {kOpenRequest, target GUID}; answers
// {kTargetNotConnected | kTargetConnectionLost, GUID} and {kResult,
// initiated byte, succeeded byte, the other side's IPv4 (network order) and
// port, its GUID}. NatPunchthroughFrames holds their writers and readers for
// facilitators.
//
// Threads: the owning peer's.

#include <cstddef>
#include <cstdint>

#include "Runtime/Platform/RakNet/BitStream.h"
#include "Runtime/Platform/RakNet/PluginInterface.h"

namespace RakNet
{
namespace NatPunchthroughFrames
{
enum Op : uint8_t
{
    kOpenRequest = 1,
    kTargetNotConnected = 2,
    kTargetConnectionLost = 3,
    kResult = 4,
};

struct Result
{
    bool initiated = false;
    bool succeeded = false;
    SystemAddress other;
    RakNetGUID otherGuid;
};

void WriteOpenRequest(BitStream& out, RakNetGUID target);
void WriteTargetNotice(BitStream& out, Op op, RakNetGUID target);
void WriteResult(BitStream& out, const Result& result);
// The op of a frame (false for none), then the readers of each kind from after it.
bool ReadOp(BitStream& in, uint8_t& op);
bool ReadGuid(BitStream& in, RakNetGUID& guid);
bool ReadResult(BitStream& in, Result& result);
} // namespace NatPunchthroughFrames

class NatPunchthroughClient : public PluginInterface
{
public:
    uint8_t GetFrameId() const override { return kFrameNatPunchthrough; }
    // Asks the facilitator (a connected system) to open the way to target.
    // False when not attached or the facilitator is not connected.
    bool OpenNAT(RakNetGUID target, const SystemAddress& facilitator);
    void OnFrame(const SystemAddress& sender, RakNetGUID guid, const uint8_t* payload, size_t length) override;
};
} // namespace RakNet
