#pragma once
// NatTypeDetectionClient: the plug-in through which a peer asks a
// connection tester (a connected system) what kind of address translation
// stands between them. The tester answers in a frame of this plug-in, which
// the plug-in raises as the layer event 108 {108, NAT type byte} from the
// tester (0 none, 1 full cone, 2 address restricted, 3 port restricted, 4
// symmetric; other bytes are passed on as they came).
//
// The frames (ours): request {kDetectRequest}; answer {kDetectResult, type}.
//
// Threads: the owning peer's.

#include <cstddef>
#include <cstdint>

#include "Runtime/Platform/RakNet/BitStream.h"
#include "Runtime/Platform/RakNet/PluginInterface.h"

namespace RakNet
{
namespace NatTypeDetectionFrames
{
enum Op : uint8_t
{
    kDetectRequest = 1,
    kDetectResult = 2,
};
void WriteDetectRequest(BitStream& out);
void WriteDetectResult(BitStream& out, uint8_t natType);
} // namespace NatTypeDetectionFrames

class NatTypeDetectionClient : public PluginInterface
{
public:
    uint8_t GetFrameId() const override { return kFrameNatTypeDetection; }
    // False when not attached or the tester is not connected.
    bool DetectNATType(const SystemAddress& tester);
    void OnFrame(const SystemAddress& sender, RakNetGUID guid, const uint8_t* payload, size_t length) override;
};
} // namespace RakNet
