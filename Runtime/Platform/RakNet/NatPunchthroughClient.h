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
// Trust: a result sends this peer's owner to connect to the address it
// names, so only the facilitator the plug-in was told to use is heard
// (frames of any other connected system are dropped), and a result or
// notice for an attempt this peer started counts only while that request is
// pending (it ends with the first answer). Results of attempts the other
// side started are raised with byte 1 zero and ask for nothing.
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
    void OnDetach() override;
    // The facilitator whose frames this plug-in takes (a host that waits to
    // be reached sets it when it connects to the facilitator).
    void SetFacilitator(const SystemAddress& facilitator) { m_Facilitator = facilitator; }
    const SystemAddress& GetFacilitator() const { return m_Facilitator; }
    // Asks the facilitator (a connected system) to open the way to target;
    // the facilitator becomes the one heard and the request is pending.
    // False when not attached or the facilitator is not connected.
    bool OpenNAT(RakNetGUID target, const SystemAddress& facilitator);
    bool IsRequestPending() const { return m_Pending; }
    void OnFrame(const SystemAddress& sender, RakNetGUID guid, const uint8_t* payload, size_t length) override;

private:
    // True when an answer to this peer's own request for target ends it.
    bool TakeAnswer(RakNetGUID target);

    SystemAddress m_Facilitator;
    RakNetGUID m_Target;
    bool m_Pending = false;
};
} // namespace RakNet
